// Name and folder rules of the project tree's file operations.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "sidebar/tree_rules.h"
#include "support/test_home.h"

// Checks pure path rules: the .txt suffix on new files, which folder an operation targets, how
// names are joined, and how links count.
class TestTreeRules : public QObject {
    Q_OBJECT

private slots:
    void txt_suffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("created");
        // A .txt ending is kept in any letter case, but only on the last path component: "txt"
        // alone, a folder named a.txt and a trailing dot all still get ".txt" appended.
        QTest::newRow("no extension") << "/p/readme"
                                      << "/p/readme.txt";
        QTest::newRow("other extension kept") << "/p/notes.md"
                                              << "/p/notes.md.txt";
        QTest::newRow("upper-case txt kept") << "/p/A.TXT"
                                             << "/p/A.TXT";
        QTest::newRow("mixed-case txt kept") << "/p/b.TxT"
                                             << "/p/b.TxT";
        QTest::newRow("txt only inside the name") << "/p/txt"
                                                  << "/p/txt.txt";
        QTest::newRow("dot txt in a folder name") << "/p/a.txt/b"
                                                  << "/p/a.txt/b.txt";
        QTest::newRow("trailing dot") << "/p/c."
                                      << "/p/c..txt";
    }
    void txt_suffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, created);
        QCOMPARE(with_txt_suffix(chosen), created);
    }

    void target_folder_and_join()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/sub");
        const QString file = folder + QStringLiteral("/a.txt");
        write_all(file, "x");
        // A folder is its own target and a file's target is its parent folder; join_in_folder puts
        // a relative name under the folder, while an absolute name is returned unchanged.
        QCOMPARE(target_folder_of(folder), folder);
        QCOMPARE(target_folder_of(file), folder);

        QCOMPARE(join_in_folder(folder, QStringLiteral("x/y")), folder + QStringLiteral("/x/y"));
        QCOMPARE(join_in_folder(folder, QStringLiteral("/elsewhere/z")),
                 QStringLiteral("/elsewhere/z"));
    }

    void dangling_link_is_present()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing")), link));
        // A dangling link counts as present although its target does not exist.
        QVERIFY(path_present(link));
        QVERIFY(!path_present(dir.filePath(QStringLiteral("missing"))));

        // Removing the link never reaches through to a target.
        QString error;
        QVERIFY2(remove_file_or_empty_folder(link, &error), qPrintable(error));
        QVERIFY(!path_present(link));
    }
};

// Nothing here needs widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestTreeRules)
#include "tst_tree_rules.moc"
