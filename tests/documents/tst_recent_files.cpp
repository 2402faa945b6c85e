// The recent files, folders and closed tabs: their order, their limits, one
// entry per file however it is spelt, and a state file that may be broken or
// hostile in every way.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "documents/recent_files.h"
#include "settings/state_paths.h"
#include "support/test_home.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets ClosedTab be held in a QVariant, which QTest needs for any type it compares or stores as
// test data.
Q_DECLARE_METATYPE(ClosedTab)

namespace {

// Appends the number to the stem for each value from `from` to `to`, both included. For example,
// numbered("f", 1, 3) gives f1, f2, f3, and a `from` above `to` gives an empty list.
QStringList numbered(const QString &stem, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << stem + QString::number(i);
    return names;
}

// Takes the list by value, so the caller's list stays as it was. Expected lists are newest first,
// so numbered("f", 3, 12) passed through here reads f12 down to f3.
QStringList newest_first(QStringList names)
{
    std::reverse(names.begin(), names.end());
    return names;
}

// A file the lists accept, padded with extra entries to taste.
QByteArray state_file(const QByteArray &files = "[]", const QByteArray &folders = "[]",
                      const QByteArray &closed = "[]")
{
    // The arguments are pasted in as raw JSON, not quoted or escaped. A row can therefore break
    // one key, even into invalid JSON, while the other keys stay valid. With no arguments the
    // result is {"version": 1, "files": [], "folders": [], "closed_tabs": []}.
    return "{\"version\": 1, \"files\": " + files + ", \"folders\": " + folders
           + ", \"closed_tabs\": " + closed + "}";
}

}  // namespace

// init and cleanup run around every test function and every data row, so each row gets a fresh
// home folder and nothing made by one row is seen by the next.
class TestRecentFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    // Names in the test's home folder; those starting with "gone" are never
    // made, the others are made as files (or folders, `folders`).
    QString at(const QString &name) const { return home->file(name); }
    // Returns one path per name, in order, whether or not anything was made for it. This means a
    // "gone" name still yields an absolute path that can go into the lists.
    QStringList made(const QStringList &names, bool folders)
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = at(name);
            if (!name.startsWith(QLatin1String("gone"))) {
                // Only the target on disk is cleaned. For example, "sub/../a" makes the file "a",
                // while the returned path keeps its own spelling for the lists to match up.
                const QString target = QDir::cleanPath(path);
                // An existing file is not written again, so a second spelling of one file leaves
                // it untouched.
                if (folders)
                    QDir().mkpath(target);
                else if (!QFileInfo::exists(target))
                    write_all(target, "x");
            }
            paths << path;
        }
        return paths;
    }

private slots:
    // A new TestHome is made before each test, and cleanup drops it afterwards.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // Each row gives which list to fill, the names added in order, and the list expected back, as
    // names in the home folder.
    void lists_are_newest_first_once_each_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("files: newest first")
            << false << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
        // Re-adding "a" takes it from its old place to the front: a, b, c, a gives a, c, b.
        QTest::newRow("files: opened again moves to the front")
            << false << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b"};
        // Four spellings of "a" collapse into one entry, and the list shows it in the plain
        // spelling. The last spelling, ".//a", is added after "b", which puts "a" back in front.
        QTest::newRow("files: other spellings of one file")
            << false << QStringList{"a", "sub/../a", "./a", "b", ".//a"} << QStringList{"a", "b"};
        // "gone" never exists on disk, yet "sub/../gone" still matches it. Matching therefore does
        // not depend on the file being there.
        QTest::newRow("files: a file that is gone, by its absolute path")
            << false << QStringList{"gone", "a", "sub/../gone"} << QStringList{"gone", "a"};
        // Twelve files go in; f1 and f2 drop off the end, leaving f12 down to f3.
        QTest::newRow("files: ten at most")
            << false << numbered("f", 1, 12) << newest_first(numbered("f", 3, 12));
        QTest::newRow("folders: newest first, once each")
            << true << QStringList{"p", "q", "p/../q", "p"} << QStringList{"p", "q"};
        // Seven folders go in and the newest five are kept, d7 down to d3.
        QTest::newRow("folders: five at most")
            << true << numbered("d", 1, 7) << QStringList{"d7", "d6", "d5", "d4", "d3"};
    }
    void lists_are_newest_first_once_each()
    {
        QFETCH(bool, folders);
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);
        // "sub" must exist so that spellings going through "sub/.." pass through a real folder.
        QDir().mkpath(at(QStringLiteral("sub")));

        RecentFiles recent;
        for (const QString &path : made(added, folders)) {
            if (folders)
                recent.add_folder(path);
            else
                recent.add_file(path);
        }
        // Expected names go through at(), like the added ones, so want holds absolute paths in the
        // plain spelling.
        QStringList want;
        for (const QString &name : expected)
            want << at(name);
        QCOMPARE(folders ? recent.folders() : recent.files(), want);
        // Filling one list must leave the other empty.
        QVERIFY((folders ? recent.files() : recent.folders()).isEmpty());
    }

    // add_file returns true for a new entry and false for a path that comes to an entry already
    // listed. A symbolic link to a listed file is such a path, and the list keeps the target, not
    // the link.
    void a_link_counts_as_its_target()
    {
        const QString target = made({QStringLiteral("real.txt")}, false).first();
        const QString link = at(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(target, link));
        RecentFiles recent;
        QVERIFY(recent.add_file(target));
        QVERIFY(!recent.add_file(link));
        QCOMPARE(recent.files(), QStringList{target});
    }

    void closed_tabs_keep_the_latest_close_of_each_file()
    {
        RecentFiles recent;
        const QStringList paths = made(numbered("t", 1, 12), false);
        // Each close gets distinct values i, i+1 and i+2, so the assertions below can tell which
        // close an entry came from.
        for (int i = 0; i < paths.size(); ++i)
            recent.add_closed_tab({paths.at(i), i, i + 1, i + 2});
        // t3 closes again, elsewhere in its text.
        recent.add_closed_tab({paths.at(2), 70, 60, 50});

        // Thirteen closes cover twelve distinct files. Newest first, that is the new t3, then t12
        // down to t4, t2 and t1. Checking that t4 is last with size MAX_CLOSED_TABS therefore
        // holds only when that limit is ten.
        const QVector<ClosedTab> &closed = recent.closed_tabs();
        QCOMPARE(closed.size(), RecentFiles::MAX_CLOSED_TABS);
        QCOMPARE(closed.first(), (ClosedTab{paths.at(2), 70, 60, 50}));
        QCOMPARE(closed.at(1), (ClosedTab{paths.at(11), 11, 12, 13}));
        // t1 and t2 fell off the end; the older entry of t3 is gone.
        QCOMPARE(closed.last(), (ClosedTab{paths.at(3), 3, 4, 5}));
        // Checks every pair to prove that no file appears twice.
        for (int i = 0; i < closed.size(); ++i) {
            for (int j = i + 1; j < closed.size(); ++j)
                QVERIFY(closed.at(i).path != closed.at(j).path);
        }
    }

    // Each row gives the files removed after closing a, b and c, and the names that successive
    // takes return.
    void taking_a_closed_tab_skips_files_that_are_gone_data()
    {
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("taken");  // in order, until nothing is left

        // Closed in the order a, b, c: c is the latest.
        QTest::newRow("all there") << QStringList{} << QStringList{"c", "b", "a"};
        QTest::newRow("the latest gone") << QStringList{"c"} << QStringList{"b", "a"};
        QTest::newRow("one in the middle gone") << QStringList{"b"} << QStringList{"c", "a"};
        QTest::newRow("all gone") << QStringList{"a", "b", "c"} << QStringList{};
    }
    void taking_a_closed_tab_skips_files_that_are_gone()
    {
        QFETCH(QStringList, gone);
        QFETCH(QStringList, taken);
        RecentFiles recent;
        // Every tab is closed with the same values; only the order of closing matters here.
        for (const char *name : {"a", "b", "c"})
            recent.add_closed_tab({made({QString::fromLatin1(name)}, false).first(), 1, 1, 0});
        for (const QString &name : gone)
            QVERIFY(QFile::remove(at(name)));

        // Passing the existence test in lets the list skip entries without looking at the disk
        // itself. Here a folder or a missing path counts as gone.
        const auto exists = [](const QString &path) { return QFileInfo(path).isFile(); };
        QStringList got;
        // The loop stops when take_closed_tab returns an empty result. Each take returns the
        // latest close whose file still exists.
        while (const auto tab = recent.take_closed_tab(exists))
            got << QFileInfo(tab->path).fileName();
        QCOMPARE(got, taken);
        // Entries skipped as gone are dropped, not kept, so the list is empty once the takes run
        // out.
        QVERIFY(recent.closed_tabs().isEmpty());
    }

    // The middle entry "b" is renamed, and its new name must stay between "c" and "a".
    void a_renamed_file_keeps_its_place()
    {
        const QStringList paths = made({"a", "b", "c"}, false);
        RecentFiles recent;
        for (const QString &path : paths)
            recent.add_file(path);
        // The file is renamed on disk first, so the new name exists when the list is told.
        QVERIFY(QFile::rename(paths.at(1), at(QStringLiteral("renamed"))));
        QVERIFY(recent.rename_file(paths.at(1), at(QStringLiteral("renamed"))));
        QCOMPARE(recent.files(),
                 (QStringList{paths.at(2), at(QStringLiteral("renamed")), paths.at(0)}));
        // rename_file returns false when the old path was never listed, even though the new path
        // here is already listed.
        QVERIFY(!recent.rename_file(at(QStringLiteral("never listed")), paths.at(0)));
    }

    void lists_come_back_from_their_file()
    {
        // The state file sits in APP_DATA_DIR and is not the settings file.
        const QString path = RecentFiles::state_path();
        // In the program's own folder, apart from the settings file and the
        // snapshots.
        QCOMPARE(QFileInfo(path).absolutePath(), APP_DATA_DIR);
        QVERIFY(path != CONFIG_PATH);

        RecentFiles recent;
        // Quotes, a non-ASCII letter and a character outside the Basic Multilingual Plane all have
        // to survive JSON escaping on the way out and back.
        const QString odd =
            made({QStringLiteral("odd \"name\" \u00e9\U0001F600.txt")}, false).first();
        recent.add_file(made({"a"}, false).first());
        recent.add_file(odd);
        recent.add_folder(made({"p"}, true).first());
        recent.add_closed_tab({odd, 12, 3, 40});
        // Someone left it readable to all; it is made owner-only again.
        write_all(path, "{}");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);

        QString error;
        QVERIFY2(recent.write(path, &error), qPrintable(error));
        // These are all group and other bits. After the write none may be set, and the owner must
        // still be able to read.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
        // Reading back must give equal lists in equal order, including every closed-tab field.
        const RecentFiles back = RecentFiles::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.files(), recent.files());
        QCOMPARE(back.folders(), recent.folders());
        QCOMPARE(back.closed_tabs(), recent.closed_tabs());

        // No file yet is a clean start without a word.
        const RecentFiles none = RecentFiles::read(at(QStringLiteral("missing.json")), &error);
        QVERIFY(none.is_empty());
    }

    void bad_files_give_empty_lists_and_say_why_data()
    {
        // kind chooses how the state file is made. bytes is its content for the "bytes" and
        // "unreadable" kinds.
        QTest::addColumn<QString>("kind");  // "bytes", "folder", "pipe", "unreadable"
        QTest::addColumn<QByteArray>("bytes");

        // A valid file with every list filled. The other rows break it or build their own.
        const QByteArray good = state_file(R"(["/a/one.txt", "/a/two.txt"])", R"(["/a"])",
                                           R"([{"path": "/a/one.txt", "cursor": 1,
                                                "anchor": 2, "scroll": 3}])");
        const auto row = [](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << "bytes" << bytes;
        };
        row("empty", "");
        // Half of good, cut off in the middle of its structure.
        row("truncated", good.left(good.size() / 2));
        row("not JSON", "recent: /a/one.txt");
        // The length is given as 17 because the data holds a NUL, which would end a plain C string
        // early: four raw bytes plus the 13 of {"version":1}.
        row("binary", QByteArray("\x00\xff\xfe\x01{\"version\":1}", 17));
        // Raw bytes that are not valid UTF-8 inside a JSON string.
        row("invalid UTF-8 in a path", state_file("[\"/a/\xff\xfe.txt\"]"));
        row("an array", "[\"/a/one.txt\"]");
        row("a string", "\"/a/one.txt\"");
        row("null", "null");
        // Three ways the version can be wrong: missing, of another value, or of the wrong JSON
        // type.
        row("no version", R"({"files": [], "folders": [], "closed_tabs": []})");
        row("another version", QByteArray(good).replace("\"version\": 1", "\"version\": 2"));
        row("version as text", QByteArray(good).replace("\"version\": 1", "\"version\": \"1\""));
        row("files missing", R"({"version": 1, "folders": [], "closed_tabs": []})");
        row("files not a list", state_file("\"/a/one.txt\""));
        row("files an object", state_file(R"({"/a/one.txt": 1})"));
        row("a file as a number", state_file("[\"/a/one.txt\", 7]"));
        row("a file as null", state_file("[null]"));
        // Paths must be absolute, and "one.txt" is not.
        row("a relative file", state_file("[\"one.txt\"]"));
        row("an empty file name", state_file("[\"\"]"));
        row("a NUL in a file name", state_file("[\"/a/one\\u0000.txt\"]"));
        row("a folder as a list", state_file("[]", "[[\"/a\"]]"));
        row("closed tabs missing", R"({"version": 1, "files": [], "folders": []})");
        row("closed tabs an object", state_file("[]", "[]", "{}"));
        row("a closed tab as a path", state_file("[]", "[]", "[\"/a/one.txt\"]"));
        row("a closed tab without a cursor",
            state_file("[]", "[]", R"([{"path": "/a/one.txt", "anchor": 2, "scroll": 3}])"));
        row("a closed tab without a path",
            state_file("[]", "[]", R"([{"cursor": 1, "anchor": 2, "scroll": 3}])"));
        row("a negative cursor",
            state_file("[]", "[]",
                       R"([{"path": "/a/one.txt", "cursor": -1, "anchor": 2, "scroll": 3}])"));
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value.
        row("a cursor beyond any text",
            state_file("[]", "[]",
                       R"([{"path": "/a/one.txt", "cursor": 4294967296, "anchor": 2,
                            "scroll": 3}])"));
        row("a fractional scroll",
            state_file("[]", "[]",
                       R"([{"path": "/a/one.txt", "cursor": 1, "anchor": 2, "scroll": 1.5}])"));
        row("an anchor as text",
            state_file("[]", "[]",
                       R"([{"path": "/a/one.txt", "cursor": 1, "anchor": "2", "scroll": 3}])"));
        // good followed by 1 MiB of spaces is still valid JSON, so only its size can make this row
        // fail.
        row("too large", good + QByteArray(1024 * 1024, ' '));
        // The brackets balance, so the JSON is valid and only the nesting depth can make this row
        // fail.
        row("nested a million deep", QByteArray(500 * 1024, '[') + QByteArray(500 * 1024, ']'));
        QTest::newRow("a folder in its place") << "folder" << QByteArray();
        QTest::newRow("a pipe in its place") << "pipe" << QByteArray();
        // The content is good, so only the permissions set in the test make the read fail.
        QTest::newRow("unreadable") << "unreadable" << good;
    }
    void bad_files_give_empty_lists_and_say_why()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        const QString path = RecentFiles::state_path();
        // The data folder must exist before a file, folder or pipe can be put at the state path.
        QVERIFY(make_private_dir(APP_DATA_DIR));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("pipe")) {
#ifdef Q_OS_UNIX
            // Opening a FIFO for reading normally waits for a writer, so this row also checks that
            // read comes back with an error instead of waiting.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        } else {
            write_all(path, bytes);
        }
        if (kind == QLatin1String("unreadable")) {
            // Root is not held back by permission bits, so the file would read fine and the row
            // would prove nothing.
            if (running_as_root())
                QSKIP("root reads every file");
            // Leaves only write access for the owner: the file can be replaced but not read.
            QFile::setPermissions(path, QFileDevice::WriteOwner);
        }

        QString error;
        RecentFiles recent = RecentFiles::read(path, &error);
        QVERIFY(recent.is_empty());
        // The error must name the path, then ": ", then some reason. The next check makes sure the
        // reason is not empty.
        QVERIFY2(error.startsWith(path + QStringLiteral(": ")), qPrintable(error));
        QVERIFY(error.size() > path.size() + 2);

        // The next change starts the file afresh, where a file can be.
        if (kind != QLatin1String("bytes") && kind != QLatin1String("unreadable"))
            return;
        recent.add_file(made({"a"}, false).first());
        QVERIFY2(recent.write(path, &error), qPrintable(error));
        // The error is cleared so that the check below sees only the second read.
        error.clear();
        QCOMPARE(RecentFiles::read(path, &error).files(), recent.files());
        QVERIFY(error.isEmpty());
    }

    void odd_but_sound_files_are_read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("closed");

        // Builds a JSON array of twelve paths, /a/f1 to /a/f12.
        QByteArray twelve = "[";
        for (int i = 1; i <= 12; ++i)
            twelve += (i > 1 ? ", " : "") + QByteArray("\"/a/f") + QByteArray::number(i) + "\"";
        twelve += "]";
        // Builds twelve closed tabs for /a/f1 to /a/f12, all at position zero.
        QByteArray many_closed = "[";
        for (int i = 1; i <= 12; ++i)
            many_closed += (i > 1 ? ", " : "")
                           + QByteArray("{\"path\": \"/a/f%1\", \"cursor\": 0, \"anchor\": 0, "
                                        "\"scroll\": 0}")
                                 .replace("%1", QByteArray::number(i));
        many_closed += "]";

        // The stored order is newest first, so the first ten kept are the newest ten.
        QTest::newRow("more files than are kept: the first ten")
            << state_file(twelve) << numbered("/a/f", 1, 10) << 0;
        QTest::newRow("more closed tabs than are kept")
            << state_file("[]", "[]", many_closed) << QStringList() << 10;
        // "/a/./x" is the same file as "/a/x"; the first occurrence keeps its place.
        QTest::newRow("a file twice, once spelt otherwise")
            << state_file(R"(["/a/x", "/a/y", "/a/./x"])") << QStringList{"/a/x", "/a/y"} << 0;
        // The file list has no "{", so the only brace is the outer one. The replace therefore adds
        // one unknown key, which must be ignored without an error.
        QTest::newRow("keys of a later version")
            << QByteArray(state_file(R"(["/a/x"])")).replace("{", "{\"pinned\": [1, 2], ")
            << QStringList{"/a/x"} << 0;
    }
    void odd_but_sound_files_are_read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, files);
        QFETCH(int, closed);
        // A path in the test home shows that read accepts any path, not only state_path().
        const QString path = at(QStringLiteral("recent.json"));
        write_all(path, bytes);
        QString error;
        const RecentFiles recent = RecentFiles::read(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(recent.files(), files);
        QCOMPARE(recent.closed_tabs().size(), closed);
    }
};

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recent_files.moc"
