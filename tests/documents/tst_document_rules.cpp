// Snapshot names, the default extension of Save As and the notice about
// characters that become line breaks.
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "app/paths.h"
#include "documents/line_break_notice.h"
#include "documents/save_as_rule.h"
#include "documents/snapshot_names.h"
#include "support/test_home.h"

// Each test function gets its own TestHome, made in init and destroyed in cleanup.
class TestDocumentRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // The rows expect .txt to be added only when the last path component has no extension of its
    // own. A leading dot, as in .env, does not count as one, but a trailing dot does. A dot in a
    // folder name is ignored. "/d/..." counts as having no extension, so .txt is appended and the
    // result ends in four dots.
    void default_extension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nominal: no extension") << "/d/notes"
                                               << "/d/notes.txt";
        QTest::newRow("nominal: own extension kept") << "/d/notes.md"
                                                     << "/d/notes.md";
        QTest::newRow("nominal: two extensions kept") << "/d/archive.tar.gz"
                                                      << "/d/archive.tar.gz";
        QTest::newRow("edge: trailing dot kept") << "/d/notes."
                                                 << "/d/notes.";
        QTest::newRow("edge: hidden name gets one") << "/d/.env"
                                                    << "/d/.env.txt";
        QTest::newRow("edge: hidden name with extension") << "/d/.env.local"
                                                          << "/d/.env.local";
        QTest::newRow("edge: dots only") << "/d/..."
                                         << "/d/....txt";
        QTest::newRow("edge: dot in folder only") << "/d/v1.2/notes"
                                                  << "/d/v1.2/notes.txt";
        QTest::newRow("edge: relative name") << "notes"
                                             << "notes.txt";
    }

    void default_extension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(with_default_extension(chosen), expected);
    }

    // Each snapshot kind maps to its own file name prefix in TEMP_DIR: temp_ for untitled buffers
    // and shadow_ for opened files.
    void snapshot_names_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("untitled buffer") << int(SnapshotKind::Temp) << "temp_";
        QTest::newRow("opened file") << int(SnapshotKind::Shadow) << "shadow_";
    }

    void snapshot_names()
    {
        QFETCH(int, kind);
        QFETCH(QString, prefix);
        // After the escaped folder and prefix come 32 lowercase hex digits, then .txt. The
        // thirteenth digit is fixed at 4 and the seventeenth is one of 8, 9, a or b, which is the
        // layout of a random (version 4) UUID with its hyphens removed.
        const QRegularExpression shape(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(TEMP_DIR + "/" + prefix)
            + "[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}\\.txt"));
        // Fifty draws must give fifty distinct paths, and none of them may exist on disk, because
        // choosing a name does not create the file.
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString path = new_snapshot_path(SnapshotKind(kind));
            QVERIFY2(shape.match(path).hasMatch(), qPrintable(path));
            QVERIFY2(!QFileInfo::exists(path), "choosing a name creates no file");
            seen.insert(path);
        }
        QCOMPARE(seen.size(), 50);
    }

    // The rows expect notice lines only for U+2029 and for U+FDD0 and U+FDD1. Each distinct
    // character gets one indented line with its code point, its name and its count. For example,
    // the frame markers row holds one U+FDD0 and two U+FDD1, so it expects counts of 1 and 2.
    void line_break_notice_names_what_changes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");  // the lines naming characters; none: no notice
        QTest::newRow("nominal: ordinary text") << QStringLiteral("a\nb\tc") << QStringList{};
        QTest::newRow("survivors: no-break space and line separator")
            << QStringLiteral("a\u00a0b\u2028c") << QStringList{};
        QTest::newRow("paragraph separators counted")
            << QStringLiteral("a\u2029b\u2029c") << QStringList{"  U+2029 PARAGRAPH SEPARATOR: 2"};
        QTest::newRow("frame markers")
            << QStringLiteral("\ufdd0x\ufdd1\ufdd1")
            << QStringList{"  U+FDD0 NONCHARACTER: 1", "  U+FDD1 NONCHARACTER: 2"};
        // These four code points sit right next to counted ones, yet none of them may produce a
        // notice.
        QTest::newRow("edge: neighbours are left alone")
            << QStringLiteral("\u2028\u202a\ufdcf\ufdd2") << QStringList{};
    }
    void line_break_notice_names_what_changes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // The file name carries HTML markup, and the expected first line repeats it exactly as
        // given.
        const QString notice = line_break_notice(QStringLiteral("<b>x</b>.txt"), text);
        if (lines.isEmpty()) {
            QVERIFY(notice.isEmpty());
            return;
        }
        // The first and last lines are fixed text; mid(1, size - 2) keeps only the character lines
        // between them, in order.
        QStringList got = notice.split(QLatin1Char('\n'));
        QCOMPARE(got.first(),
                 QStringLiteral(
                     "<b>x</b>.txt contains characters that this editor shows as line breaks:"));
        QCOMPARE(got.last(),
                 QStringLiteral("If you save the file, each of them is written as a line break."));
        QCOMPARE(got.mid(1, got.size() - 2), lines);
    }
};

QTEST_MAIN(TestDocumentRules)
#include "tst_document_rules.moc"
