// Where the user left off, without a window: the view state and file places
// files, their strict reading, clamping, matching tabs and fitting windows.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "documents/view_state.h"
#include "settings/state_paths.h"
#include "support/test_home.h"

namespace {

// A view with every member set to something other than its default.
SessionView full_view(const QString &home)
{
    // Every member differs from its default, so a round trip that drops or mixes up any member
    // changes the result and the comparison fails.
    SessionView view;
    // The geometry starts left of the origin, as on a screen placed to the left, so negative
    // coordinates must be written and read back.
    view.window = WindowPlace{QRect(-1200, 40, 900, 700), true, 180};
    // The path holds an accented letter and an emoji from outside the Basic Multilingual Plane, so
    // the written text must keep characters that take more than one UTF-16 unit.
    view.tabs.append({home + QStringLiteral("/notes \u00e9\U0001F600.txt"),
                      QStringLiteral("/t/shadow_1.txt"), TextPlace{12, 7, 3, 0},
                      QStringLiteral("/j/shadow_1.journal"), 4096});
    // An untitled tab names no file, only a snapshot.
    view.tabs.append(
        {QString(), QStringLiteral("/t/temp_2.txt"), TextPlace{0, 0, 0, 0}, QString(), 0});
    // A file tab with no snapshot, and a place whose last two values are not zero.
    view.tabs.append(
        {home + QStringLiteral("/b.txt"), QString(), TextPlace{5, 5, 1000, 64}, QString(), 0});
    // Index 1 points at the untitled tab, so the current tab is not the first one.
    view.current = 1;
    return view;
}

// Builds one JSON member for splicing into an entry. For example, place_json(-4) gives the bytes
// "cursor": -4, with the quotes around cursor.
QByteArray place_json(int cursor) { return "\"cursor\": " + QByteArray::number(cursor); }

}  // namespace

// Registering TextPlace lets it serve as a QTest data column, as clamped_data does with
// addColumn<TextPlace>.
Q_DECLARE_METATYPE(TextPlace)

namespace QTest {
// With this, a failed QCOMPARE on two places prints all four fields. QTest frees the returned
// string with delete[], so it must come from qstrdup and not from a temporary buffer.
template <> char *toString(const TextPlace &place)
{
    return qstrdup(QStringLiteral("cursor %1 anchor %2 top %3 left %4")
                       .arg(place.cursor)
                       .arg(place.anchor)
                       .arg(place.top)
                       .arg(place.left)
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

// Qt runs init before each test function and cleanup after it, so every test gets a TestHome of
// its own.
class TestViewState : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // One row writes a default view and one writes the full view. The empty case matters because
    // the window is absent there.
    void view_round_trip_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("nothing open, window never shown") << false;
        QTest::newRow("window, tabs of every kind, current tab") << true;
    }
    void view_round_trip()
    {
        QFETCH(bool, full);
        const SessionView view = full ? full_view(home->path()) : SessionView();
        const QString path = session_view_path();
        // The view file must sit inside APP_DATA_DIR, not just anywhere the call points.
        QVERIFY(path.startsWith(APP_DATA_DIR + '/'));
        QVERIFY(write_session_view(path, view));
        QString error;
        // Equality after reading shows that every member survived being written, including the
        // unusual path characters and the negative x.
        QCOMPARE(read_session_view(path, &error), view);
        QCOMPARE(error, QString());
        // The user's alone, as the other state files are.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    }

    void missing_file_is_a_plain_first_start()
    {
        QString error;
        // No file has been written in this fresh home, so reading must give the default view and
        // leave the error empty.
        const SessionView view = read_session_view(session_view_path(), &error);
        QCOMPARE(view, SessionView());
        QVERIFY(!view.window);
        QCOMPARE(error, QString());
        // A missing file-places file is likewise an empty list with no error.
        QCOMPARE(read_file_places(file_places_path(), &error), QVector<FilePlace>());
        QCOMPARE(error, QString());
    }

    // Anything the program would not have written: nothing of it is taken,
    // and the reader says why.
    void bad_view_file_data()
    {
        QTest::addColumn<QByteArray>("content");
        // This document is valid; its only use here is to be cut in half for the truncated row.
        const QByteArray good = R"({"version": 1, "window": {"x": 10, "y": 20, "width": 800,
            "height": 600, "maximized": false, "sidebar_width": 200},
            "tabs": [{"path": "/a.txt", "cursor": 3, "anchor": 1, "top": 0, "left": 0}],
            "current": 0})";
        // Each row built with this helper differs from a valid one-tab file in one member only.
        // The rejection therefore comes from that member.
        const auto tab = [](const QByteArray &members) {
            return R"({"version": 1, "tabs": [{"path": "/a.txt", )" + members + "}]}";
        };
        // Wraps window members in an otherwise valid version 1 document.
        const auto window = [](const QByteArray &members) {
            return R"({"version": 1, "window": {)" + members + "}}";
        };
        QTest::newRow("robustness: empty file") << QByteArray();
        QTest::newRow("robustness: not JSON") << QByteArray("view state, please");
        QTest::newRow("robustness: truncated") << good.left(good.size() / 2);
        QTest::newRow("robustness: a list, not an object") << QByteArray("[1, 2]");
        QTest::newRow("robustness: no version") << QByteArray(R"({"tabs": []})");
        QTest::newRow("robustness: a later version") << QByteArray(R"({"version": 2})");
        // The version must be a JSON number; the string "1" is refused.
        QTest::newRow("robustness: version as text") << QByteArray(R"({"version": "1"})");
        QTest::newRow("robustness: tabs not a list")
            << QByteArray(R"({"version": 1, "tabs": {"path": "/a.txt"}})");
        QTest::newRow("robustness: a tab not an object")
            << QByteArray(R"({"version": 1, "tabs": ["/a.txt"]})");
        // A tab with neither a path nor a snapshot is refused.
        QTest::newRow("robustness: a tab naming nothing")
            << QByteArray(R"({"version": 1, "tabs": [{"cursor": 1}]})");
        // The member given a number here is snapshot, while the path stays a valid string.
        QTest::newRow("robustness: path not a text") << tab(R"("snapshot": 5)");
        QTest::newRow("robustness: cursor as text") << tab(R"("cursor": "3")");
        QTest::newRow("robustness: negative cursor") << tab(R"("cursor": -1)");
        QTest::newRow("robustness: negative anchor") << tab(R"("anchor": -5)");
        QTest::newRow("robustness: fractional top") << tab(R"("top": 1.5)");
        // This number is beyond 64-bit range, so a JSON parser can only hold it as a double.
        QTest::newRow("robustness: huge cursor") << tab(R"("cursor": 99999999999999999999999)");
        QTest::newRow("robustness: cursor past any text") << tab(R"("cursor": 2147483647)");
        // This is the largest unsigned 64-bit value, which does not fit a signed integer.
        QTest::newRow("robustness: unsigned 64-bit top") << tab(R"("top": 18446744073709551615)");
        QTest::newRow("robustness: negative scroll") << tab(R"("left": -20)");
        // With one tab the only valid index is 0, so a current of 1 points past the list.
        QTest::newRow("robustness: current past the tabs")
            << QByteArray(R"({"version": 1, "tabs": [{"path": "/a.txt"}], "current": 1})");
        QTest::newRow("robustness: current without tabs")
            << QByteArray(R"({"version": 1, "current": 0})");
        QTest::newRow("robustness: current below -1")
            << QByteArray(R"({"version": 1, "tabs": [{"path": "/a.txt"}], "current": -2})");
        QTest::newRow("robustness: window not an object") << QByteArray(R"({"version": 1, "window": 5})");
        QTest::newRow("robustness: window without a size") << window(R"("x": 1, "y": 1)");
        QTest::newRow("robustness: window of no width")
            << window(R"("x": 1, "y": 1, "width": 0, "height": 500)");
        QTest::newRow("robustness: window of negative height")
            << window(R"("x": 1, "y": 1, "width": 500, "height": -500)");
        // An x of 4000000000 exceeds the range of a 32-bit int.
        QTest::newRow("robustness: window far away")
            << window(R"("x": 4000000000, "y": 1, "width": 500, "height": 500)");
        // The maximized flag must be a JSON boolean; the number 1 is not accepted for it.
        QTest::newRow("robustness: maximized as a number")
            << window(R"("width": 500, "height": 500, "maximized": 1)");
        QTest::newRow("robustness: negative sidebar")
            << window(R"("width": 500, "height": 500, "sidebar_width": -3)");
    }
    void bad_view_file()
    {
        QFETCH(QByteArray, content);
        write_all(session_view_path(), content);
        QString error;
        const SessionView view = read_session_view(session_view_path(), &error);
        // Nothing partial is kept: even when most members were fine, the whole result is the
        // default view.
        QCOMPARE(view, SessionView());
        QVERIFY(!error.isEmpty());
        // The error begins with the file's path, so the message names the file it is about.
        QVERIFY2(error.startsWith(session_view_path()), qPrintable(error));
    }

    // Something other than a file in its place is told, not read: a pipe
    // would otherwise hold the start until someone wrote to it.
    void odd_things_in_the_view_file_place()
    {
        // Creates the directory that will hold the folder or pipe.
        QVERIFY(make_private_dir(QFileInfo(session_view_path()).absolutePath()));
        for (const QString &kind : {QStringLiteral("folder"), QStringLiteral("pipe")}) {
            // Removes whatever the previous pass left, file or folder, so this pass can create its
            // own kind at the same path.
            QFile::remove(session_view_path());
            QDir(session_view_path()).removeRecursively();
            if (kind == QLatin1String("folder")) {
                QVERIFY(QDir().mkpath(session_view_path()));
            } else {
#ifdef Q_OS_UNIX
                // On systems without mkfifo the pipe pass is skipped by the continue below.
                QCOMPARE(mkfifo(QFile::encodeName(session_view_path()).constData(), 0600), 0);
#else
                continue;
#endif
            }
            QString error;
            QCOMPARE(read_session_view(session_view_path(), &error), SessionView());
            // The kind goes into the failure message, since both passes share one check.
            QVERIFY2(error.startsWith(session_view_path()), qPrintable(kind + ": " + error));
        }
    }

    // The same file with its numbers in range is read: the rows above fail
    // for the reason they name, not for another.
    void good_view_file_is_read()
    {
        // Here x is negative, the sidebar width is 0, the first tab has no anchor, and top is
        // 1073741824 (2^30). The document also carries unknown members, "later" inside a tab and
        // "unknown" at the top level, and it must still be read.
        write_all(session_view_path(), R"({"version": 1, "window": {"x": -10, "y": 20,
            "width": 800, "height": 600, "maximized": true, "sidebar_width": 0},
            "tabs": [{"path": "/a.txt", "cursor": 3, "top": 1073741824},
                     {"snapshot": "/t/temp_1.txt", "later": "ignored"}],
            "current": 1, "unknown": [1]})");
        QString error;
        const SessionView view = read_session_view(session_view_path(), &error);
        QCOMPARE(error, QString());
        QVERIFY(view.window);
        QCOMPARE(view.window->geometry, QRect(-10, 20, 800, 600));
        QVERIFY(view.window->maximized);
        QCOMPARE(view.tabs.size(), 2);
        // Without an anchor there is no selection.
        QCOMPARE(view.tabs.at(0).place, (TextPlace{3, 3, 1073741824, 0}));
        // The second tab is known by its snapshot alone and has no path.
        QCOMPARE(view.tabs.at(1).snapshot, QStringLiteral("/t/temp_1.txt"));
        // With two tabs, index 1 is in range.
        QCOMPARE(view.current, 1);
    }

    // The rows show cursor, anchor and top each held between 0 and the length. Left is only kept
    // from going negative, so with length 0 a left of 9 stays 9.
    void clamped_data()
    {
        QTest::addColumn<TextPlace>("place");
        QTest::addColumn<int>("length");
        QTest::addColumn<TextPlace>("expected");
        QTest::newRow("nominal: inside the text") << TextPlace{3, 1, 2, 5} << 10 << TextPlace{3, 1, 2, 5};
        QTest::newRow("edge: exactly at the end") << TextPlace{10, 10, 10, 0} << 10
                                                  << TextPlace{10, 10, 10, 0};
        QTest::newRow("robustness: all past the end")
            << TextPlace{50, 40, 30, 0} << 10 << TextPlace{10, 10, 10, 0};
        // The cursor drops from 50 to 10 while the anchor keeps 4, so a selection that ran past
        // the end now runs from 4 to 10.
        QTest::newRow("robustness: selection reaching past the end")
            << TextPlace{50, 4, 0, 0} << 10 << TextPlace{10, 4, 0, 0};
        QTest::newRow("edge: empty text") << TextPlace{7, 3, 2, 9} << 0 << TextPlace{0, 0, 0, 9};
        QTest::newRow("robustness: negative values") << TextPlace{-1, -2, -3, -4} << 10
                                                     << TextPlace{0, 0, 0, 0};
    }
    void clamped()
    {
        QFETCH(TextPlace, place);
        QFETCH(int, length);
        QFETCH(TextPlace, expected);
        QCOMPARE(place.clamped(length), expected);
    }

    void find_tab_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        // Tabs: 0 a.txt with shadow_a, 1 untitled temp_u, 2 b.txt.
        QTest::newRow("nominal: by snapshot") << "/t/shadow_a.txt" << "/a.txt" << 0;
        QTest::newRow("nominal: untitled by snapshot") << "/t/temp_u.txt" << "" << 1;
        QTest::newRow("nominal: a file opened afresh, by its path")
            << "/t/shadow_new.txt" << "/b.txt" << 2;
        // Tab 1 matches the snapshot and tab 2 matches the path; the snapshot decides, giving 1.
        QTest::newRow("edge: the snapshot wins over the path") << "/t/temp_u.txt" << "/b.txt" << 1;
        QTest::newRow("edge: unknown") << "/t/temp_x.txt" << "/c.txt" << -1;
        // Tab 1 has an empty path and tab 2 an empty snapshot, yet empty inputs must match
        // neither.
        QTest::newRow("edge: nothing to go by") << "" << "" << -1;
    }
    void find_tab()
    {
        QFETCH(QString, snapshot);
        QFETCH(QString, path);
        QFETCH(int, expected);
        const QVector<TabView> tabs{{"/a.txt", "/t/shadow_a.txt", {}, {}, 0},
                                    {"", "/t/temp_u.txt", {}, {}, 0},
                                    {"/b.txt", "", {}, {}, 0}};
        QCOMPARE(find_tab_view(tabs, snapshot, path), expected);
    }

    void window_fits_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("fits");
        // Screens: 1920x1080 at the origin (a panel takes the bottom 40 px)
        // and 1280x1024 to its left.
        QTest::newRow("nominal: on the first screen") << QRect(100, 100, 1000, 640) << true;
        QTest::newRow("nominal: on the screen to the left") << QRect(-1200, 50, 800, 600) << true;
        QTest::newRow("edge: across both screens") << QRect(-400, 100, 800, 600) << true;
        QTest::newRow("edge: a little off the right edge") << QRect(1500, 100, 600, 400) << true;
        // From x 1800 with width 600, only 120 of the 600 columns fall on the 1920-wide screen.
        QTest::newRow("robustness: mostly off the right edge") << QRect(1800, 100, 600, 400) << false;
        // Both screens begin at y 0, so a top edge at -50 is above every screen.
        QTest::newRow("robustness: title bar above every screen") << QRect(100, -50, 800, 600)
                                                                  << false;
        QTest::newRow("robustness: a screen that is gone") << QRect(3000, 100, 800, 600) << false;
        // A top edge at 1100 lies below the 1040 rows of the first screen and the 1024 of the
        // second.
        QTest::newRow("robustness: below every screen") << QRect(100, 1100, 800, 600) << false;
        QTest::newRow("robustness: no size") << QRect(100, 100, 0, 0) << false;
    }
    void window_fits()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, fits);
        // The first rect is 1040 tall, which is the 1080 rows less the 40 px panel.
        const QVector<QRect> screens{QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1024)};
        QCOMPARE(::window_fits(geometry, screens), fits);
    }

    void file_places_round_trip()
    {
        QVector<FilePlace> places;
        remember_file_place(places, {home->file("a.txt"), {1, 1, 0, 0}});
        remember_file_place(places, {home->file("b \u00e9.txt"), {9, 2, 4, 0}});
        QVERIFY(write_file_places(file_places_path(), places));
        QString error;
        QCOMPARE(read_file_places(file_places_path(), &error), places);
        QCOMPARE(error, QString());
        // The file-places file must, like the view file, have no group or other permission bits
        // set.
        QCOMPARE(QFileInfo(file_places_path()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // Most recent first, one entry per file however it is spelt, and only
    // the last 500.
    void remembering_a_place()
    {
        // The file is written to disk, so the two spellings below name one real file.
        write_all(home->file("dir/a.txt"), "a");
        QVector<FilePlace> places;
        // Fills the list to the limit with old0 through old499, the oldest last.
        for (int i = 0; i < MAX_FILE_PLACES; ++i)
            places.append({home->file(QStringLiteral("old%1.txt").arg(i)), {i, i, 0, 0}});
        // A new file goes in front and the last entry falls off. The list stays at the limit, and
        // old498 is now last.
        remember_file_place(places, {home->file("dir/a.txt"), {1, 1, 0, 0}});
        QCOMPARE(places.size(), MAX_FILE_PLACES);
        QCOMPARE(places.first().path, home->file("dir/a.txt"));
        QCOMPARE(places.last().path, home->file("old498.txt"));

        // Another spelling of the same file replaces its entry.
        remember_file_place(places, {home->file("dir/../dir/./a.txt"), {7, 7, 0, 0}});
        QCOMPARE(places.size(), MAX_FILE_PLACES);
        QCOMPARE(places.first().place.cursor, 7);
        QCOMPARE(places.at(1).path, home->file("old0.txt"));

        const FilePlace *found = find_file_place(places, home->file("dir/a.txt"));
        QVERIFY(found);
        QCOMPARE(found->place.cursor, 7);
        QVERIFY(find_file_place(places, home->file("old10.txt")));
        // old499 fell off when dir/a.txt was first remembered.
        QVERIFY(!find_file_place(places, home->file("old499.txt")));
        // An empty path finds no entry.
        QVERIFY(!find_file_place(places, QString()));

        // A longer list on disk (another program's) is cut at 500 on reading.
        places.append({home->file("extra.txt"), {}});
        QVERIFY(write_file_places(file_places_path(), places));
        // Called without an error pointer, it still returns only MAX_FILE_PLACES entries.
        QCOMPARE(read_file_places(file_places_path()).size(), MAX_FILE_PLACES);
    }

    void bad_file_places_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("robustness: not JSON") << QByteArray("{\"version\": 1, \"files\": [");
        QTest::newRow("robustness: files not a list")
            << QByteArray(R"({"version": 1, "files": "a.txt"})");
        QTest::newRow("robustness: an entry not an object")
            << QByteArray(R"({"version": 1, "files": [7]})");
        QTest::newRow("robustness: an entry without a file")
            << QByteArray(R"({"version": 1, "files": [{)" + place_json(3) + "}]}");
        // 1e300 is a double far outside int range.
        QTest::newRow("robustness: huge position")
            << QByteArray(R"({"version": 1, "files": [{"path": "/a", "top": 1e300}]})");
        QTest::newRow("robustness: negative position")
            << QByteArray(R"({"version": 1, "files": [{"path": "/a", )" + place_json(-4) + "}]}");
    }
    void bad_file_places()
    {
        QFETCH(QByteArray, content);
        write_all(file_places_path(), content);
        QString error;
        // A single bad entry rejects the whole list, and the error names the file.
        QCOMPARE(read_file_places(file_places_path(), &error), QVector<FilePlace>());
        QVERIFY(error.startsWith(file_places_path()));
    }
};


// The test class is declared in this .cpp, so the moc output for its Q_OBJECT must be included
// here.
QTEST_MAIN(TestViewState)
#include "tst_view_state.moc"
