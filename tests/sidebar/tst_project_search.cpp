// Project search on small generated trees, through both engines.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <unistd.h>

#include "documents/text_encoding.h"
#include "sidebar/project_search.h"
#include "support/test_home.h"

namespace {

using Backend = ProjectSearch::Backend;

struct Outcome {
    // Both lists are sorted once the search finishes, so comparisons do not depend on the order in
    // which workers deliver batches.
    QStringList matches;  // "relative:line:column+length", sorted
    QStringList lines;    // "relative:line:text" of each match, sorted
    ProjectSearchSummary summary;
    // The number of matches_found emissions, whatever their sizes.
    int batches = 0;
    // Stays false when the timeout expires. The lists are then left unsorted and the summary
    // default.
    bool finished = false;
};

// One search from start to finish, in the event loop.
Outcome search(ProjectSearch &engine, const ProjectSearchRequest &request, int timeout_ms = 300000)
{
    // guard is the connection's context. The connection ends when this function returns, so the
    // lambda, which holds outcome by reference, never runs after outcome is gone.
    Outcome outcome;
    QObject guard;
    QObject::connect(
        &engine, &ProjectSearch::matches_found, &guard, [&](const QVector<ProjectMatch> &batch) {
            ++outcome.batches;
            for (const ProjectMatch &m : batch) {
                outcome.matches << QStringLiteral("%1:%2:%3+%4")
                                       .arg(m.relative_path)
                                       .arg(m.line)
                                       .arg(m.column)
                                       .arg(m.length);
                outcome.lines
                    << QStringLiteral("%1:%2:%3").arg(m.relative_path).arg(m.line).arg(m.line_text);
            }
        });
    // The spy is attached before start, so a finished emitted during start itself, as a bad
    // request may do, is already recorded. That is why isEmpty is checked before waiting.
    QSignalSpy finished(&engine, &ProjectSearch::finished);
    engine.start(request);
    if (finished.isEmpty() && !finished.wait(timeout_ms))
        return outcome;
    outcome.finished = true;
    // The summary is the first argument of the first finished emission.
    outcome.summary = finished.first().first().value<ProjectSearchSummary>();
    outcome.matches.sort();
    outcome.lines.sort();
    return outcome;
}

ProjectSearchRequest request_for(const QString &root, const QString &needle,
                                 const QString &flags = QString())
{
    ProjectSearchRequest request;
    request.root = root;
    // The flag letters pass through options_of; rows pair "c" with case-sensitive and "r" with
    // pattern searches.
    request.query = FindQuery(needle, options_of(flags));
    return request;
}

// The small tree most tests search.
void build_tree(const QString &root)
{
    write_all(root + "/a.txt", "alpha beta\nfoo alpha\nAlpha\n");
    // Columns are 2 (inside "alphabet"), 11 (inside "alpha_1", where '_' is a word character) and
    // 19. Only 19 is a whole word.
    write_all(root + "/sub/b.txt", "x alphabet alpha_1 alpha\n");
    // No "alpha". This file is the only match for "nothing here".
    write_all(root + "/sub/deeper/c.md", "nothing here\n");
    // CR LF ends, so an anchored "alpha$" has to match before the CR.
    write_all(root + "/crlf.txt", "alpha\r\nend alpha\r\n");
    // Columns count UTF-16 units. é is 0, the first alpha 2, the emoji takes 8 and 9, and the
    // second alpha is at 11, where UTF-8 bytes would give 13.
    write_all(root + "/utf.txt", QStringLiteral("é alpha \U0001F600 alpha\n").toUtf8());
    // A dot file that is searched, unlike the version-control entries below.
    write_all(root + "/.hidden", "alpha hidden\n");
    write_all(root + "/.git/config", "alpha in git\n");
    write_all(root + "/sub/.svn/entries", "alpha in svn\n");
    // In a worktree .git is a file, not a folder, and it is still left out.
    write_all(root + "/worktree/.git", "alpha: a worktree's git file\n");
    // The explicit length 13 keeps the NUL; the file counts as binary.
    write_all(root + "/bin.dat", QByteArray("alpha\0binary\n", 13));
    // The NUL comes after more than 100000 bytes, so the early "alpha" must be dropped once the
    // file proves binary.
    write_all(root + "/late_binary.dat",
              "alpha first\n" + QByteArray(100000, 'x') + QByteArray("\n\0\n", 3));
    QFile::link(root + "/a.txt", root + "/link.txt");
    // The link back to root forms a cycle; links are not followed, so the walk ends.
    QFile::link(root, root + "/sub/loop");
}

// Each name both suffixes row names and is what summary.backend reports.
const QStringList BACKENDS = {QStringLiteral("ripgrep"), QStringLiteral("built-in")};

// `text` in the codec, after the byte-order mark `bom`.
QByteArray encoded(const QString &text, const char *codec, const QByteArray &bom = QByteArray())
{
    // IgnoreHeader stops the codec writing its own byte-order mark, so the bytes start with
    // exactly `bom`, or with none.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return bom
           + QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

// A folder where a search for the pattern takes a second or more: a small
// file with a match, found at once, and a large one of long words the
// pattern tries hard on. Each worker takes one of them.
ProjectSearchRequest slow_request(const QString &folder)
{
    // "go gox" matches at column 0 with length 6.
    write_all(folder + "/match.txt", "go gox\n");
    // 10000 lines of 200 'a' and 150 'b'. The backreference pattern retries every split of \w+ and
    // never finds the 'x'.
    write_all(folder + "/words.txt",
              (QByteArray(200, 'a') + ' ' + QByteArray(150, 'b') + '\n').repeated(10000));
    return request_for(folder, "(\\w+)\\s\\1x", "rc");
}

}  // namespace

class TestProjectSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // Lives inside home, so cleanup resets it before home.
    std::unique_ptr<QTemporaryDir> dir;
    QString root;

    // ripgrep_program is empty when no rg is found on PATH.
    bool have_rg() const { return !ProjectSearch::ripgrep_program().isEmpty(); }

    Backend backend_named(const QString &name)
    {
        // Any name other than "ripgrep" maps to the built-in engine.
        return name == QStringLiteral("ripgrep") ? Backend::Ripgrep : Backend::BuiltIn;
    }

    // Adds one row per backend, named like "case blind [ripgrep]", with the backend name as the
    // first value. Every data function using it must declare backend as its first column.
    void add_backend_rows(const char *name, const std::function<void(QTestData &)> &fill)
    {
        for (const QString &backend : BACKENDS) {
            QTestData &row = QTest::newRow(
                qPrintable(QStringLiteral("%1 [%2]").arg(QLatin1String(name), backend)));
            row << backend;
            fill(row);
        }
    }

    // A folder whose rg runs no search: one built without PCRE2 says so and stops.
    QString failing_rg_folder()
    {
        // A shell script named rg that prints the message to stderr and exits 2. Tests put its
        // folder alone on PATH.
        const QString bin = home->path() + "/bin";
        write_all(bin + "/rg",
                  "#!/bin/sh\necho 'PCRE2 is not available in this build' >&2\nexit 2\n");
        QFile::setPermissions(bin + "/rg", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return bin;
    }

    void skip_without_rg(const QString &backend)
    {
        // Only ripgrep rows are skipped; built-in rows always run.
        if (backend == QStringLiteral("ripgrep") && !have_rg())
            QSKIP("rg is not installed");
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        dir = std::make_unique<QTemporaryDir>(home->path() + "/project-XXXXXX");
        root = dir->path();
        // A fresh tree for every test function and data row.
        build_tree(root);
    }
    void cleanup()
    {
        dir.reset();
        home.reset();
    }

    // Lines are 1-based, columns 0-based. search_lines treats each line as its own subject.
    void lines_of_a_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("expected");  // "line:column+length"
        QTest::newRow("nominal: lines and columns")
            << "ab\nxab ab\n"
            << "ab"
            << "c" << QStringList{"1:0+2", "2:1+2", "2:4+2"};
        // "cab" fails because ^ requires the line start.
        QTest::newRow("nominal: a pattern sees each line's edges")
            << "ab\ncab\nab"
            << "^ab$"
            << "r" << QStringList{"1:0+2", "3:0+2"};
        QTest::newRow("nominal: a pattern never spans lines") << "a\nb\nab"
                                                              << "a\\s*b"
                                                              << "r" << QStringList{"3:0+2"};
        QTest::newRow("nominal: lookbehind stops at the line start") << "xa\na"
                                                                     << "(?<!x)a"
                                                                     << "r" << QStringList{"2:0+1"};
        // \A and \z bound each line, so both lines match.
        QTest::newRow("nominal: whole-text anchors mean the line")
            << "ab\nab"
            << "\\Aab\\z"
            << "r" << QStringList{"1:0+2", "2:0+2"};
        // All matches on a line come in order before the next line's.
        QTest::newRow("nominal: many matches on one line, then the next")
            << "ab ab ab\nab"
            << "ab"
            << "c" << QStringList{"1:0+2", "1:3+2", "1:6+2", "2:0+2"};
        // Three lines give three zero-length matches; the empty rest after the final break is no
        // fourth line.
        QTest::newRow("robustness: no line after the final break")
            << "a\n\nb\n"
            << "^"
            << "r" << QStringList{"1:0+0", "2:0+0", "3:0+0"};
        QTest::newRow("robustness: an empty text has no lines") << ""
                                                                << "^"
                                                                << "r" << QStringList{};
        // Lines never contain a break, so a plain needle holding one cannot match.
        QTest::newRow("robustness: a needle with a line break finds nothing")
            << "a\nb"
            << "a\nb"
            << "" << QStringList{};
    }
    void lines_of_a_text()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(QStringList, expected);
        QStringList seen;
        search_lines(text, FindQuery(needle, options_of(flags)),
                     [&](int line, int, int, int column, int length) {
                         seen << QStringLiteral("%1:%2+%3").arg(line).arg(column).arg(length);
                         return true;
                     });
        QCOMPARE(seen, expected);
    }

    // Expected lists are sorted as strings, so "sub/b.txt:1:11+5" comes before "sub/b.txt:1:2+5".
    void matches_and_positions_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("expected");
        add_backend_rows("case blind", [](QTestData &row) {
            row << "alpha"
                << "" << QStringList{".hidden:1:0+5",    "a.txt:1:0+5",      "a.txt:2:4+5",
                                     "a.txt:3:0+5",      "crlf.txt:1:0+5",   "crlf.txt:2:4+5",
                                     "sub/b.txt:1:11+5", "sub/b.txt:1:19+5", "sub/b.txt:1:2+5",
                                     "utf.txt:1:11+5",   "utf.txt:1:2+5"};
        });
        add_backend_rows("case sensitive", [](QTestData &row) {
            row << "Alpha"
                << "c" << QStringList{"a.txt:3:0+5"};
        });
        // Adding "c" drops "Alpha", and whole words drop "alphabet" and "alpha_1".
        add_backend_rows("whole word", [](QTestData &row) {
            row << "alpha"
                << "cw" << QStringList{".hidden:1:0+5",  "a.txt:1:0+5",    "a.txt:2:4+5",
                                       "crlf.txt:1:0+5", "crlf.txt:2:4+5", "sub/b.txt:1:19+5",
                                       "utf.txt:1:11+5", "utf.txt:1:2+5"};
        });
        add_backend_rows("pattern with a class", [](QTestData &row) {
            // "alpha_1" gives 11+7 and "alphabet" gives 2+8.
            row << "alpha_\\d|alphab\\w+"
                << "r" << QStringList{"sub/b.txt:1:11+7", "sub/b.txt:1:2+8"};
        });
        add_backend_rows("pattern anchored at line ends, CR LF files too", [](QTestData &row) {
            row << "alpha$"
                << "rc"
                << QStringList{"a.txt:2:4+5", "crlf.txt:1:0+5", "crlf.txt:2:4+5",
                               "sub/b.txt:1:19+5", "utf.txt:1:11+5"};
        });
        add_backend_rows("non-ASCII text and columns", [](QTestData &row) {
            // Emoji (2 units), space and ALPHA give length 8 at column 8, found case-blind.
            row << QStringLiteral("\U0001F600 ALPHA") << "" << QStringList{"utf.txt:1:8+8"};
        });
    }
    void matches_and_positions()
    {
        QFETCH(QString, backend);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(QStringList, expected);
        skip_without_rg(backend);
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        const Outcome outcome = search(engine, request_for(root, needle, flags));
        QVERIFY(outcome.finished);
        // The summary names the engine that actually served the request.
        QCOMPARE(outcome.summary.backend, backend);
        QVERIFY(outcome.summary.error.isEmpty());
        QCOMPARE(outcome.matches, expected);
        QCOMPARE(outcome.summary.matches, expected.size());
    }

    // Files in the encodings and with the line ends the editor opens: each
    // match at the line and column the editor shows, on the line it shows.
    void finds_what_the_editor_shows_data()
    {
        // Each row's bytes are written to a file of their own and searched; the reported columns
        // must follow the decoded text, not the bytes.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QByteArray>("bytes");
        // The encoding column checks that detection reads the fixture bytes the way the row
        // intends.
        QTest::addColumn<QString>("encoding");  // the editor's name for it: checks the fixture
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("expected");  // "line:column+length"
        QTest::addColumn<QString>("first_line");    // the line of the first match

        const QString russian = QStringLiteral(
            "Первая строка текста.\nВо второй строке есть слово поиск, и его надо найти.\n");
        const QString russian_line =
            QStringLiteral("Во второй строке есть слово поиск, и его надо найти.");
        const QString french =
            QStringLiteral("Le café est très bon.\nUne crème brûlée, s'il vous plaît.\n");
        const QString wide = QStringLiteral("first line\nsecond line with ünïcode alpha\n");
        // Wraps add_backend_rows so each call below yields one row per backend.
        auto row = [&](const char *name, const QByteArray &bytes, const QString &encoding,
                       const QString &needle, const QString &flags, const QStringList &expected,
                       const QString &first_line) {
            add_backend_rows(name, [&](QTestData &data) {
                data << bytes << encoding << needle << flags << expected << first_line;
            });
        };
        row("Windows-1251, text", encoded(russian, "windows-1251"), "Windows-1251",
            QStringLiteral("поиск"), "c", {"2:28+5"}, russian_line);
        row("Windows-1251, case blind", encoded(russian, "windows-1251"), "Windows-1251",
            QStringLiteral("ПОИСК"), "", {"2:28+5"}, russian_line);
        row("Windows-1251, pattern", encoded(russian, "windows-1251"), "Windows-1251",
            QStringLiteral("\\bпо\\w+"), "r", {"2:28+5"}, russian_line);
        row("Windows-1252 accents", encoded(french, "windows-1252"), "Windows-1252",
            QStringLiteral("brûlée"), "c", {"2:10+6"},
            QStringLiteral("Une crème brûlée, s'il vous plaît."));
        row("UTF-16 LE with BOM", encoded(wide, "UTF-16LE", "\xFF\xFE"), "UTF-16 LE BOM",
            QStringLiteral("ünïcode"), "", {"2:17+7"},
            QStringLiteral("second line with ünïcode alpha"));
        row("UTF-16 BE with BOM", encoded(wide, "UTF-16BE", "\xFE\xFF"), "UTF-16 BE BOM",
            QStringLiteral("ünïcode alpha"), "c", {"2:17+13"},
            QStringLiteral("second line with ünïcode alpha"));
        row("UTF-32 LE with BOM", encoded(wide, "UTF-32LE", QByteArray("\xFF\xFE\0\0", 4)),
            "UTF-32 LE BOM", "alpha", "w", {"2:25+5"},
            QStringLiteral("second line with ünïcode alpha"));
        row("UTF-8 with BOM",
            "\xEF\xBB\xBF"
            "alpha first\nthen alpha\n",
            "UTF-8 BOM", "alpha", "c", {"1:0+5", "2:5+5"}, "alpha first");
        row("CR line ends", "one\rtwo alpha\rthree\ralpha four\r", "UTF-8", "alpha", "c",
            {"2:4+5", "4:0+5"}, "two alpha");
        row("CR line ends, a pattern anchored at both", "x\ralpha\ralpha \r", "UTF-8", "^alpha$",
            "r", {"2:0+5"}, "alpha");
        row("CR LF line ends", "one\r\ntwo alpha\r\n", "UTF-8", "alpha", "c", {"2:4+5"},
            "two alpha");
        row("mixed line ends", "a\r\nb\rc\nd alpha\re\n\ralpha", "UTF-8", "alpha", "",
            {"4:2+5", "7:0+5"}, "d alpha");
    }
    void finds_what_the_editor_shows()
    {
        QFETCH(QString, backend);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(QStringList, expected);
        QFETCH(QString, first_line);
        skip_without_rg(backend);
        // A mismatch here points at the fixture, not the search.
        QCOMPARE(decode_detected(bytes).encoding.display_name(), encoding);
        const QString folder = root + "/encoded";
        write_all(folder + "/sample.txt", bytes);
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        const Outcome outcome = search(engine, request_for(folder, needle, flags));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.summary.backend, backend);
        // UTF-16 and UTF-32 text of ASCII letters holds zero bytes, yet it must not count as
        // binary.
        QCOMPARE(outcome.summary.binary_files, 0);
        QStringList wanted;
        for (const QString &match : expected)
            wanted << "sample.txt:" + match;
        wanted.sort();
        QCOMPARE(outcome.matches, wanted);
        // Lines are sorted, and each row's first expected match has the lowest line, so value(0)
        // is its line.
        const QString first_number = expected.first().section(':', 0, 0);
        QCOMPARE(outcome.lines.value(0),
                 QStringLiteral("sample.txt:%1:%2").arg(first_number, first_line));
    }

    // A file of many pieces: line numbers run on from one to the next,
    // whichever way its lines end and whatever its encoding.
    void lines_run_on_through_a_large_file_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("line_end");
        QTest::addColumn<QString>("codec");
        // Rows cover each line ending in UTF-8, plus CR LF in Windows-1251.
        for (const auto &[name, end, codec] :
             {std::tuple{"LF", "\n", "UTF-8"}, std::tuple{"CR", "\r", "UTF-8"},
              std::tuple{"CR LF", "\r\n", "UTF-8"},
              std::tuple{"Windows-1251, CR LF", "\r\n", "windows-1251"}}) {
            add_backend_rows(name, [&](QTestData &row) {
                row << QString::fromLatin1(end) << QString::fromLatin1(codec);
            });
        }
    }
    void lines_run_on_through_a_large_file()
    {
        QFETCH(QString, backend);
        QFETCH(QString, line_end);
        QFETCH(QString, codec);
        skip_without_rg(backend);
        // The marked lines sit near the start, in the middle and at the very end.
        const int lines = 150000;
        const QList<int> marked = {3, 70001, lines};
        QString text;
        for (int i = 1; i <= lines; ++i) {
            // "в строке " is 9 characters, so each marked match is at column 9 with length 5.
            text += marked.contains(i) ? QStringLiteral("в строке alpha")
                                       : QStringLiteral("строка текста");
            text += line_end;
        }
        const QByteArray bytes = encoded(text, qPrintable(codec));
        // In Windows-1251 each plain line is 13 bytes plus a 2-byte end. 150000 lines make about
        // 2,250,000 bytes, just over 2,097,152.
        QVERIFY(bytes.size() > 2 * 1024 * 1024);  // pieces of half a megabyte
        // Detection must settle on the intended codec, or the Windows-1251 row would be searched
        // as something else.
        QCOMPARE(decode_detected(bytes).encoding.codec_name(), codec.toLatin1());
        write_all(root + "/large/big.txt", bytes);
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        const Outcome outcome = search(engine, request_for(root + "/large", "alpha", "c"));
        // Sorted as strings: "150000" before "3" before "70001".
        QCOMPARE(outcome.matches,
                 (QStringList{"big.txt:150000:9+5", "big.txt:3:9+5", "big.txt:70001:9+5"}));
    }

    // A minified file: one 4 MB line with 200,000 matches, listed up to the
    // cap, each row showing a stretch of the line around its match.
    void a_long_line_with_many_matches_data() { skips_and_reports_data(); }
    void a_long_line_with_many_matches()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        // 12 bytes repeated 350000 times: one line of 4,200,000 bytes with 350000 occurrences of
        // the needle.
        write_all(root + "/min.js", QByteArray("var alpha=1;").repeated(350000) + "\n");
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        // The timing check below applies only to the built-in engine, and not in address-sanitizer
        // builds.
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = search(engine, request_for(root, "alpha=1", "c"));
        QVERIFY(outcome.summary.capped);
        // The cap cuts the list to exactly MATCH_CAP matches even though they all lie on one line.
        QCOMPARE(outcome.matches.size(), ProjectSearch::MATCH_CAP);
        // Work per match that grew with the line would take seconds here. rg's
        // own output for the line (20 MB of JSON) sets its time, not our code,
        // which both engines share. A sanitizer's build is many times slower
        // throughout, which says nothing about this.
#if !defined(__SANITIZE_ADDRESS__)
        if (backend == QStringLiteral("built-in"))
            QVERIFY2(timer.elapsed() < slow_ms(2000), qPrintable(QString::number(timer.elapsed())));
#endif
        // Each shown line is a stretch under 500 characters, not the whole 4 MB line.
        for (const QString &line : outcome.lines)
            QVERIFY(line.size() < 500);
    }

    void lines_are_shown_without_their_ends()
    {
        for (const QString &backend : BACKENDS) {
            // The ripgrep engine is checked only when rg exists; the built-in engine always is.
            if (backend == QStringLiteral("ripgrep") && !have_rg())
                continue;
            ProjectSearch engine;
            engine.set_backend(backend_named(backend));
            const Outcome outcome = search(engine, request_for(root, "end alpha", "c"));
            QCOMPARE(outcome.lines, QStringList{"crlf.txt:2:end alpha"});
        }
    }

    // Both engines run the same request on the same tree and must report the same matches, lines
    // and file counts.
    void both_engines_agree_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::newRow("plain") << "a"
                               << "";
        QTest::newRow("plain, case") << "A"
                                     << "c";
        QTest::newRow("whole word, case blind") << "ALPHA"
                                                << "w";
        QTest::newRow("pattern") << "[a-z]+_?\\d"
                                 << "r";
        QTest::newRow("pattern, whole word") << "al\\w+"
                                             << "rw";
        QTest::newRow("punctuation") << "."
                                     << "";
        // Zero-length matches at many positions; both engines must step past them the same way.
        QTest::newRow("empty matches") << "x*"
                                       << "r";
        // Matches the blank line in the extra file below.
        QTest::newRow("empty lines") << "^$"
                                     << "r";
    }
    void both_engines_agree()
    {
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        if (!have_rg())
            QSKIP("rg is not installed");
        write_all(root + "/more/words.txt",
                  "Alpha_2 beta3 gamma\n\tindented alphas\nx.y.z\n\nlast line no break");
        ProjectSearch rg;
        rg.set_backend(Backend::Ripgrep);
        ProjectSearch builtin;
        builtin.set_backend(Backend::BuiltIn);
        const Outcome a = search(rg, request_for(root, needle, flags));
        const Outcome b = search(builtin, request_for(root, needle, flags));
        // A non-empty rg result keeps the comparison from passing when both sides find nothing.
        QVERIFY(!a.matches.isEmpty());
        QCOMPARE(a.matches, b.matches);
        QCOMPARE(a.lines, b.lines);
        QCOMPARE(a.summary.files_searched, b.summary.files_searched);
        QCOMPARE(a.summary.too_large_files, b.summary.too_large_files);
    }

    // One row per backend, reused by the tests that need only the backend column.
    void skips_and_reports_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : BACKENDS)
            QTest::newRow(qPrintable(backend)) << backend;
    }
    void skips_and_reports()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        QByteArray large;
        large.reserve(int(ProjectSearch::MAX_FILE_SIZE) + 16);
        // Grows until the size passes MAX_FILE_SIZE, by at most one 22-byte line.
        while (large.size() <= ProjectSearch::MAX_FILE_SIZE)
            large += "alpha in a large file\n";
        write_all(root + "/large.log", large);

        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        const Outcome outcome = search(engine, request_for(root, "alpha"));
        QVERIFY(outcome.finished);
        for (const QString &match : outcome.matches) {
            // The hidden .git, .svn and worktree entries, the two binary files, the oversized log
            // and both links must yield nothing.
            for (const char *hidden : {".git", ".svn", "worktree", "bin.dat", "late_binary",
                                       "large.log", "link.txt", "loop"})
                QVERIFY2(!match.contains(QLatin1String(hidden)), qPrintable(match));
        }
        // a, crlf, utf, b, c, .hidden, bin.dat, late_binary.dat: every file
        // that is neither too large, a link nor under version control.
        QCOMPARE(outcome.summary.files_searched, 8);
        QCOMPARE(outcome.summary.too_large_files, 1);
        // bin.dat and late_binary.dat count as searched and as binary, yet give no match.
        QCOMPARE(outcome.summary.binary_files, 2);
        QVERIFY(outcome.summary.unreadable.isEmpty());
        QVERIFY(!outcome.summary.capped);
        QVERIFY(!outcome.summary.cancelled);
    }

    void open_tabs_are_searched_in_their_text_data() { skips_and_reports_data(); }
    void open_tabs_are_searched_in_their_text()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        ProjectSearchRequest request = request_for(root, "alpha", "c");
        request.open_texts.insert(root + "/a.txt", "nothing\nnew alpha text");
        // A file that exists only in an open tab, inside the root, is searched.
        request.open_texts.insert(root + "/sub/unsaved.txt", "alpha, not yet on disk");
        // Outside the root, so it is not searched.
        request.open_texts.insert(home->path() + "/elsewhere.txt", "alpha outside");
        // Under .git, so it is left out like the file on disk.
        request.open_texts.insert(root + "/.git/config", "alpha in git");
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        const Outcome outcome = search(engine, request);
        QStringList tabs;
        for (const QString &line : outcome.lines) {
            if (line.startsWith("a.txt") || line.contains("unsaved") || line.contains("git")
                || line.contains("outside"))
                tabs << line;
        }
        QCOMPARE(tabs, (QStringList{"a.txt:2:new alpha text",
                                    "sub/unsaved.txt:1:alpha, not yet on disk"}));
        // The 8 files of the plain tree, with sub/unsaved.txt as the ninth; a.txt counts once.
        QCOMPARE(outcome.summary.files_searched, 9);
    }

    void stops_at_the_cap_data() { skips_and_reports_data(); }
    void stops_at_the_cap()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        // 50 files with three matches each, far above the cap of 7.
        for (int i = 0; i < 50; ++i)
            write_all(root + QStringLiteral("/many/f%1.txt").arg(i), "alpha alpha\nalpha\n");
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        engine.set_match_cap(7);
        const Outcome outcome = search(engine, request_for(root, "alpha"));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.matches.size(), 7);
        QCOMPARE(outcome.summary.matches, 7);
        // Reaching the cap sets capped but not cancelled.
        QVERIFY(outcome.summary.capped);
        QVERIFY(!outcome.summary.cancelled);
    }

    void cancel_returns_at_once_data() { skips_and_reports_data(); }
    void cancel_returns_at_once()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        // 26 bytes times 4000 lines: 104,000 bytes per file, about 41.6 MB over 400 files in 20
        // folders.
        const QByteArray text = QByteArray("one line without the word\n").repeated(4000);
        for (int i = 0; i < 400; ++i)
            write_all(root + QStringLiteral("/bulk/%1/f%2.txt").arg(i % 20).arg(i), text);
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        QSignalSpy finished(&engine, &ProjectSearch::finished);
        // The pattern needs "_" and digits after the word, which never occur, so the search runs
        // through every file.
        engine.start(request_for(root, "w[aeiou]+rd_\\d+", "r"));
        QElapsedTimer timer;
        timer.start();
        engine.cancel();
        // cancel itself must return within 50 ms, scaled by slow_ms.
        QVERIFY2(timer.elapsed() < slow_ms(50), qPrintable(QString::number(timer.elapsed())));
        QVERIFY(finished.wait(5000));
        const auto summary = finished.first().first().value<ProjectSearchSummary>();
        QVERIFY(summary.cancelled);
        QVERIFY(!engine.is_running());
        // The finished signal with cancelled set arrives within 3 s of the cancel.
        QVERIFY2(timer.elapsed() < slow_ms(3000), qPrintable(QString::number(timer.elapsed())));
    }

    // A second search replaces the first; nothing of the first arrives after.
    void a_new_search_replaces_the_running_one()
    {
        // The first search starts outside search(), whose spy and batch handler exist only for the
        // second.
        ProjectSearch engine;
        engine.set_backend(Backend::BuiltIn);
        engine.start(request_for(root, "alpha"));
        const Outcome outcome = search(engine, request_for(root, "nothing here", "c"));
        // Only the second search's single match arrives, so no batch of the first reached the
        // handler.
        QCOMPARE(outcome.matches, QStringList{"sub/deeper/c.md:1:0+12"});
        QSignalSpy more(&engine, &ProjectSearch::finished);
        // No late finished arrives from the replaced search.
        QVERIFY(!more.wait(200));
    }

    // Stopped within a large file: no more than its first pieces' matches are
    // taken, and nothing arrives after the summary.
    void a_cancel_takes_effect_inside_a_large_file_data() { skips_and_reports_data(); }
    // 800000 lines of "alpha line\n" are 8,800,000 bytes in one file.
    void a_cancel_takes_effect_inside_a_large_file()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        const int lines = 800000;
        write_all(root + "/large/big.log", QByteArray("alpha line\n").repeated(lines));
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        // Set to twice the line count, so the cap cannot end the search before the cancel does.
        engine.set_match_cap(lines * 2);
        QSignalSpy finished(&engine, &ProjectSearch::finished);
        int received = 0;
        qint64 cancel_ms = -1;
        connect(&engine, &ProjectSearch::matches_found, this,
                [&](const QVector<ProjectMatch> &batch) {
                    received += batch.size();
                    // Only the first batch triggers the cancel; later batches are just counted.
                    if (cancel_ms >= 0)
                        return;
                    QElapsedTimer timer;
                    timer.start();
                    engine.cancel();
                    cancel_ms = timer.elapsed();
                });
        engine.start(request_for(root + "/large", "alpha", "c"));
        QVERIFY(finished.wait(30000));
        QVERIFY2(cancel_ms >= 0 && cancel_ms < 50, qPrintable(QString::number(cancel_ms)));
        const auto summary = finished.first().first().value<ProjectSearchSummary>();
        QVERIFY(summary.cancelled);
        // Fewer than 400000, half the matches, were taken before the stop.
        QVERIFY2(summary.matches < lines / 2, qPrintable(QString::number(summary.matches)));
        // The summary counts exactly the matches delivered in batches.
        QCOMPARE(received, summary.matches);
        // A further 300 ms brings no batch and no second finished.
        QVERIFY(!finished.wait(300));
        QCOMPARE(received, summary.matches);
        QCOMPARE(finished.size(), 1);
    }

    // The old search is told to stop, not waited for: start() returns while
    // it is still inside a file that takes a second or more, and none of its
    // results arrive afterwards.
    void a_new_search_does_not_wait_for_the_old_one()
    {
        // The first batch shows the slow search is under way, with match.txt done and words.txt
        // still in progress.
        ProjectSearch engine;
        engine.set_backend(Backend::BuiltIn);
        QSignalSpy batches(&engine, &ProjectSearch::matches_found);
        engine.start(slow_request(root + "/slow"));
        QVERIFY(batches.wait(20000));
        batches.clear();
        QSignalSpy finished(&engine, &ProjectSearch::finished);
        QElapsedTimer timer;
        timer.start();
        engine.start(request_for(root, "nothing here", "c"));
        // start must return without waiting for the old search's pattern to finish on words.txt.
        QVERIFY2(timer.elapsed() < slow_ms(500), qPrintable(QString::number(timer.elapsed())));
        QVERIFY(finished.wait(20000));
        const auto summary = finished.first().first().value<ProjectSearchSummary>();
        QCOMPARE(summary.matches, 1);
        QVERIFY(!summary.cancelled);
        QVERIFY(!finished.wait(300));
        QCOMPARE(finished.size(), 1);
        // Only the new search's single batch arrives; nothing from the old one follows.
        QCOMPARE(batches.size(), 1);
        const auto batch = batches.first().first().value<QVector<ProjectMatch>>();
        QCOMPARE(batch.size(), 1);
        QCOMPARE(batch.first().relative_path, QStringLiteral("sub/deeper/c.md"));
    }

    // The engine goes at once; its search's threads wind down on their own
    // while the event loop runs, and post nothing to it.
    void destroying_a_running_search_does_not_wait()
    {
        // Same slow start as above, but the engine is then destroyed while words.txt is still
        // being searched.
        auto engine = std::make_unique<ProjectSearch>();
        engine->set_backend(Backend::BuiltIn);
        QSignalSpy batches(engine.get(), &ProjectSearch::matches_found);
        engine->start(slow_request(root + "/slow"));
        QVERIFY(batches.wait(20000));
        QElapsedTimer timer;
        timer.start();
        engine.reset();
        // Destruction must not wait for the running worker.
        QVERIFY2(timer.elapsed() < slow_ms(500), qPrintable(QString::number(timer.elapsed())));
        ProjectSearch other;
        const Outcome outcome = search(other, request_for(root, "nothing here", "c"));
        QCOMPARE(outcome.matches, QStringList{"sub/deeper/c.md:1:0+12"});
        QSignalSpy more(&other, &ProjectSearch::finished);
        // The destroyed engine's workers must post nothing that reaches the new engine.
        QVERIFY(!more.wait(1000));
    }

    void unreadable_folder_is_reported_data() { skips_and_reports_data(); }
    void unreadable_folder_is_reported()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        // An effective user id of 0 reads any folder, so the case cannot be produced.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        write_all(root + "/locked/secret.txt", "alpha\n");
        // No permission bits at all on the folder.
        QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        const Outcome outcome = search(engine, request_for(root, "alpha"));
        // Rights come back before the checks so a failing check cannot leave the folder
        // undeletable.
        QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner);
        QVERIFY(outcome.finished);
        // The folder is reported by its path relative to the root with the system message.
        QCOMPARE(outcome.summary.unreadable, QStringList{"locked: Permission denied"});
        QVERIFY(!outcome.matches.join(' ').contains("secret"));
    }

    void runaway_pattern_is_reported_data() { skips_and_reports_data(); }
    void runaway_pattern_is_reported()
    {
        QFETCH(QString, backend);
        skip_without_rg(backend);
        // 50000 'a' then '!': the nested quantifier in "(a+)+$" backtracks through every way of
        // splitting the run before failing.
        write_all(root + "/runaway.txt", QByteArray(50000, 'a') + "!\naaa\n");
        ProjectSearch engine;
        engine.set_backend(backend_named(backend));
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = search(engine, request_for(root, "(a+)+$", "r"));
        QVERIFY(outcome.finished);
        QVERIFY2(timer.elapsed() < slow_ms(5000), qPrintable(QString::number(timer.elapsed())));
        // The engine gives up on that file and reports it as unreadable within 5 s instead of
        // hanging.
        QCOMPARE(outcome.summary.unreadable, QStringList{"runaway.txt: the pattern gave up"});
    }

    void bad_requests_finish_with_a_message()
    {
        ProjectSearch engine;
        Outcome outcome = search(engine, request_for(root, "a(", "r"));
        // The message gives position 2, just past the unclosed '('.
        QCOMPARE(outcome.summary.error,
                 QStringLiteral("missing closing parenthesis at position 2"));
        QVERIFY(outcome.matches.isEmpty());

        outcome = search(engine, request_for(root + "/missing", "alpha"));
        // A missing root folder ends the search with an error.
        QVERIFY(outcome.summary.error.startsWith("No such folder"));

        // An empty needle ends with no error, no matches, and the engine stopped.
        outcome = search(engine, request_for(root, ""));
        QVERIFY(outcome.summary.error.isEmpty());
        QVERIFY(outcome.matches.isEmpty());
        QVERIFY(!engine.is_running());
    }

    // Without rg on PATH the built-in engine serves.
    void without_ripgrep_the_built_in_serves()
    {
        // No backend is set, so the engine chooses. With only the test home on PATH, no rg is
        // found.
        const QByteArray old_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(home->path()));
        ProjectSearch engine;
        const Outcome outcome = search(engine, request_for(root, "Alpha", "c"));
        // PATH is restored before any check so a failure cannot leak the change to later tests.
        qputenv("PATH", old_path);
        QCOMPARE(outcome.summary.backend, QStringLiteral("built-in"));
        QCOMPARE(outcome.matches, QStringList{"a.txt:3:0+5"});
    }

    // An rg that runs no search at all (one built without PCRE2 says so and
    // stops) hands over to the built-in engine, counting nothing twice.
    void an_rg_that_fails_hands_over()
    {
        const QByteArray old_path = qgetenv("PATH");
        // Only the fake rg's folder is on PATH, so the engine starts that script, which exits with
        // status 2.
        qputenv("PATH", QFile::encodeName(failing_rg_folder()));
        ProjectSearch engine;
        const Outcome outcome = search(engine, request_for(root, "Alpha", "rc"));
        qputenv("PATH", old_path);
        QCOMPARE(outcome.summary.backend, QStringLiteral("built-in"));
        QCOMPARE(outcome.matches, QStringList{"a.txt:3:0+5"});
        // The same 8 files as a built-in search alone: nothing is counted twice.
        QCOMPARE(outcome.summary.files_searched, 8);
    }

    // The files rg would misread, searched beside it, are not searched again
    // when the built-in engine takes over.
    void an_rg_that_fails_hands_over_without_repeats()
    {
        // A file with CR line ends and a Windows-1252 file join the tree.
        write_all(root + "/cr.txt", "x\rAlpha\r");
        write_all(root + "/cp1252.txt", encoded(QStringLiteral("Alpha café\n"), "windows-1252"));
        const QByteArray old_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(failing_rg_folder()));
        ProjectSearch engine;
        const Outcome outcome = search(engine, request_for(root, "Alpha", "rc"));
        qputenv("PATH", old_path);
        QCOMPARE(outcome.summary.backend, QStringLiteral("built-in"));
        QCOMPARE(outcome.matches, (QStringList{"a.txt:3:0+5", "cp1252.txt:1:0+5", "cr.txt:2:0+5"}));
        QCOMPARE(outcome.summary.matches, 3);
        // The base 8 plus these two, each counted once.
        QCOMPARE(outcome.summary.files_searched, 10);
        QCOMPARE(outcome.summary.binary_files, 2);
    }

    void results_come_in_batches_while_searching()
    {
        // 300 files of ten lines each add 3000 matches to the tree's own.
        for (int i = 0; i < 300; ++i)
            write_all(root + QStringLiteral("/many/f%1.txt").arg(i),
                      QByteArray("alpha\n").repeated(10));
        ProjectSearch engine;
        engine.set_backend(Backend::BuiltIn);
        QSignalSpy progress(&engine, &ProjectSearch::progress);
        const Outcome outcome = search(engine, request_for(root, "alpha", "c"));
        QCOMPARE(outcome.summary.matches, outcome.matches.size());
        QVERIFY(outcome.summary.matches > 3000);
        // At least two batches show that results arrive during the search, not all at the end.
        QVERIFY(outcome.batches >= 2);
        QVERIFY(!progress.isEmpty());
        // The last progress value equals the final count of files searched.
        QCOMPARE(progress.last().first().toInt(), outcome.summary.files_searched);
    }
};

// A full application object is created here, unlike the appless main used for the text I/O tests.
QTEST_MAIN(TestProjectSearch)
#include "tst_project_search.moc"
