// The editor's preferences file: defaults, a round trip, and bad files.
#include <QtTest>

#include "settings/editor_preferences.h"
#include "support/test_home.h"

class TestEditorPreferences : public QObject {
    Q_OBJECT

private slots:
    void kept_in_the_configuration_folder_not_the_home_folder()
    {
        // The preferences path must lie in ".config" under this test's home folder, not directly
        // in that folder; the path is printed if the check fails.
        TestHome home;
        const QString path = EditorPreferences::path();
        QVERIFY2(path.startsWith(home.path() + QStringLiteral("/.config/")), qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral("/editor.json")));
    }

    // Six fields are set, the file goes to a path inside nested folders, and reading it back must
    // give an equal object with an empty error.
    void written_values_come_back()
    {
        TestHome home;
        EditorPreferences changed;
        changed.word_wrap = false;
        changed.show_white_space = true;
        changed.highlight_current_line = true;
        changed.indent_with_tabs = true;
        changed.indent_width = 8;
        changed.trim_trailing_white_space_on_save = true;
        const QString path = home.file(QStringLiteral("deep/folder/editor.json"));
        QString error;
        QVERIFY2(changed.write(path, &error), qPrintable(error));
        QString read_error;
        QCOMPARE(EditorPreferences::read(path, &read_error), changed);
        QVERIFY(read_error.isEmpty());
    }

    void bad_files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wrap");   // word_wrap as read
        QTest::addColumn<int>("width");   // indent_width as read
        QTest::addColumn<QString>("error");  // a part of the error, "" for none
        QTest::newRow("missing keys: defaults") << QByteArray("{}") << true << 4 << QString();
        // Only the key present changes; every other field keeps its default.
        QTest::newRow("one good value kept") << QByteArray(R"({"word_wrap": false})") << false
                                            << 4 << QString();
        QTest::newRow("not JSON") << QByteArray("{word_wrap") << true << 4 << "not JSON";
        QTest::newRow("empty") << QByteArray() << true << 4 << "empty";
        QTest::newRow("an array") << QByteArray("[true]") << true << 4 << "not a JSON object";
        // Keys are judged one by one: the text where a flag belongs is refused and named in the
        // error, yet the good width 2 is still taken.
        QTest::newRow("a flag of the wrong kind beside a good width")
            << QByteArray(R"({"word_wrap": "no", "indent_width": 2})") << true << 2 << "word_wrap";
        // Widths that are zero, beyond an int or not whole are each refused, and the default 4
        // stays.
        QTest::newRow("width zero") << QByteArray(R"({"indent_width": 0})") << true << 4
                                    << "indent_width";
        QTest::newRow("width huge") << QByteArray(R"({"indent_width": 99999999999})") << true
                                    << 4 << "indent_width";
        QTest::newRow("width fractional") << QByteArray(R"({"indent_width": 2.5})") << true << 4
                                          << "indent_width";
        // 70 KiB of spaces before a valid "{}" is refused for its size alone.
        QTest::newRow("too large") << QByteArray(70 * 1024, ' ') + "{}" << true << 4
                                   << "too large";
    }

    void bad_files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wrap);
        QFETCH(int, width);
        QFETCH(QString, error);
        TestHome home;
        const QString path = home.file(QStringLiteral("editor.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString got_error;
        const EditorPreferences read = EditorPreferences::read(path, &got_error);
        QCOMPARE(read.word_wrap, wrap);
        QCOMPARE(read.indent_width, width);
        // Any reported error must also begin with the file's path.
        if (error.isEmpty())
            QVERIFY2(got_error.isEmpty(), qPrintable(got_error));
        else
            QVERIFY2(got_error.contains(error) && got_error.startsWith(path), qPrintable(got_error));
    }

    // A folder standing where the file should be: reading reports it and gives all defaults, and
    // writing there fails.
    void a_folder_in_its_place_is_reported_not_read()
    {
        TestHome home;
        const QString path = home.file(QStringLiteral("editor.json"));
        QVERIFY(QDir().mkpath(path));
        QString error;
        QCOMPARE(EditorPreferences::read(path, &error), EditorPreferences());
        QVERIFY(!error.isEmpty());
        QVERIFY(!EditorPreferences().write(path, &error));
    }
};

QTEST_GUILESS_MAIN(TestEditorPreferences)
#include "tst_editor_preferences.moc"
