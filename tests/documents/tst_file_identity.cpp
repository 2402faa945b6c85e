// Canonical keys, on-disk identity comparisons and the file watcher.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "documents/file_identity.h"
#include "settings/text_io.h"
#include "support/test_home.h"

// Registers FileChange with the meta-type system so it can be a QTest data column and be read back
// with QFETCH in the identity and watcher rows.
Q_DECLARE_METATYPE(FileChange)

namespace {

// A whole second, so that times set back through QDateTime (milliseconds)
// land exactly where they were.
const QDateTime FIXED_TIME = QDateTime::fromSecsSinceEpoch(1577880000);

// Sets a file's modification time so identity reads later see a known value. A failed QVERIFY only
// returns from this helper; the calling test goes on running but is marked as failed.
void set_modified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // ReadWrite opens the file without Truncate, so the contents stay intact while setFileTime
    // gets the open handle it needs.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Writes bytes after the existing ones, which keeps the same file (no rename). It checks that
// every byte was written, so the new size is exactly the old size plus bytes.size().
void append_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Counts the spy's emissions whose first argument equals path as an exact string. For emissions
// [a], [b], [a], the count for a is 2. A differently spelled path to the same file counts 0.
int checks_for(const QSignalSpy &spy, const QString &path)
{
    int count = 0;
    for (const QList<QVariant> &call : spy) {
        if (call.at(0).toString() == path)
            ++count;
    }
    return count;
}

// Disk changes made between two identity reads. compare_identity uses all of them; watcher_notices
// accepts only the five its rows list and fails on any other.
enum class Action {
    None,
    ChangePermissions,
    RewriteSameSize,
    AppendKeepTime,
    ReplaceByRename,
    Touch,
    Delete,
    MoveAway,
    Create,
};

}  // namespace

// Declared at global scope, after the anonymous namespace, so addColumn<Action> and QFETCH(Action,
// ...) can carry the enum.
Q_DECLARE_METATYPE(Action)

class TestFileIdentity : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // Recreated by init for every test function and every data row, so each row starts from an
    // empty folder.
    std::unique_ptr<QTemporaryDir> root;
    // Expected keys are built from this resolved form. Paths given to the code use root->path(),
    // so any link inside the temporary folder's own path must be resolved by canonical_key itself.
    QString canon;  // the root as the system resolves it
    // Saved so cleanup can undo the setCurrent calls of the relative rows. Otherwise later tests
    // would count relative paths from a folder that has been deleted.
    QString old_current;

    // Joins onto the root as it was created, not on canon, so the paths handed to the code under
    // test are unresolved.
    QString at(const QString &relative) const { return root->path() + QLatin1Char('/') + relative; }

private slots:
    // QtTest calls this before each test function and before each data row, so the home, the root
    // and the saved current folder are fresh every time.
    void init()
    {
        home = std::make_unique<TestHome>();
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        // canonicalFilePath only works on paths that exist; the isValid check above ensures the
        // root does.
        canon = QFileInfo(root->path()).canonicalFilePath();
        old_current = QDir::currentPath();
    }

    // Restores the current folder before the root is removed, because the relative rows leave it
    // inside root/real.
    void cleanup()
    {
        QDir::setCurrent(old_current);
        root.reset();
        home.reset();
    }

    // ---- canonical keys -------------------------------------------------

    void canonical_key_data()
    {
        // "{root}" is the folder as created, "{canon}" as the system resolves
        // it; `cwd` (below the root) makes the given path count from there.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nominal: plain file") << "{root}/real/a.txt"
                                             << ""
                                             << "{canon}/real/a.txt";
        QTest::newRow("nominal: folder") << "{root}/real"
                                         << ""
                                         << "{canon}/real";
        QTest::newRow("links: file link") << "{root}/fl.txt"
                                          << ""
                                          << "{canon}/real/a.txt";
        QTest::newRow("links: folder link") << "{root}/l"
                                            << ""
                                            << "{canon}/real/deep";
        // The link l points at real/deep, so l/.. is the link target's parent, real, and the
        // result is real/a.txt. Collapsing the text alone would give root/a.txt.
        QTest::newRow("links: .. after a folder link leaves its target") << "{root}/l/../a.txt"
                                                                         << ""
                                                                         << "{canon}/real/a.txt";
        // The existing prefix root/l resolves to real/deep, and the missing tail new.txt is
        // appended unchanged.
        QTest::newRow("links: missing file through a folder link") << "{root}/l/new.txt"
                                                                   << ""
                                                                   << "{canon}/real/deep/new.txt";
        QTest::newRow("dots: ./ form") << "{root}/./real/./a.txt"
                                       << ""
                                       << "{canon}/real/a.txt";
        QTest::newRow("dots: .. form") << "{root}/real/deep/../a.txt"
                                       << ""
                                       << "{canon}/real/a.txt";
        QTest::newRow("dots: doubled separators") << "{root}//real//a.txt"
                                                  << ""
                                                  << "{canon}/real/a.txt";
        QTest::newRow("dots: trailing separator on a folder") << "{root}/real/"
                                                              << ""
                                                              << "{canon}/real";
        QTest::newRow("missing: file in an existing folder") << "{root}/real/new.txt"
                                                             << ""
                                                             << "{canon}/real/new.txt";
        QTest::newRow("missing: under missing folders") << "{root}/real/n1/n2/new.txt"
                                                        << ""
                                                        << "{canon}/real/n1/n2/new.txt";
        // n1 does not exist, so n1/.. collapses as text back to real, giving real/new.txt.
        QTest::newRow("missing: .. inside the missing part") << "{root}/real/n1/../new.txt"
                                                             << ""
                                                             << "{canon}/real/new.txt";
        QTest::newRow("missing: trailing separator") << "{root}/real/n1/"
                                                     << ""
                                                     << "{canon}/real/n1";
        // The UTF-8 bytes are decoded into a QString, so the key is compared character by
        // character, not byte by byte.
        QTest::newRow("missing: non-ASCII name")
            << QString::fromUtf8("{root}/real/caf\xc3\xa9 \xe2\x82\xac.txt") << ""
            << QString::fromUtf8("{canon}/real/caf\xc3\xa9 \xe2\x82\xac.txt");
        // The current folder is set to root/real, so a.txt resolves to root/real/a.txt.
        QTest::newRow("relative: counted from the current folder") << "a.txt"
                                                                   << "real"
                                                                   << "{canon}/real/a.txt";
        QTest::newRow("relative: up and through links") << "../l/../a.txt"
                                                        << "real"
                                                        << "{canon}/real/a.txt";
        QTest::newRow("relative: missing file") << "n1/new.txt"
                                                << "real"
                                                << "{canon}/real/n1/new.txt";
        // cwd is also empty, so the current folder is left alone, and the empty path must give an
        // empty key.
        QTest::newRow("edge: empty path has no key") << ""
                                                     << ""
                                                     << "";
#ifdef Q_OS_LINUX
        // Built only on Linux. A.TXT does not exist there and must keep its letter case, not turn
        // into a.txt.
        QTest::newRow("case: letter case kept where the file system minds it")
            << "{root}/real/A.TXT"
            << ""
            << "{canon}/real/A.TXT";
#endif
    }

    // Each row builds the same tree: real/deep, the file real/a.txt, the folder link l and the
    // file link fl.txt.
    void canonical_key()
    {
        QFETCH(QString, given);
        QFETCH(QString, cwd);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(at("real/deep")));
        write_all(at("real/a.txt"), "alpha\n");
        // The link target is relative, so it is resolved from root, where the link itself lives.
        QVERIFY(QFile::link(QStringLiteral("real/deep"), at("l")));
        QVERIFY(QFile::link(QStringLiteral("real/a.txt"), at("fl.txt")));
        // The folder is changed only after the tree exists, because at(cwd) must name an existing
        // folder for setCurrent to succeed.
        if (!cwd.isEmpty())
            QVERIFY(QDir::setCurrent(at(cwd)));

        given.replace(QStringLiteral("{root}"), root->path());
        expected.replace(QStringLiteral("{canon}"), canon);
        // The global scope operator is needed because this slot has the same name as the function
        // under test.
        QCOMPARE(::canonical_key(given), expected);
    }

    // ---- identity comparisons --------------------------------------------

    void compare_identity_data()
    {
        QTest::addColumn<bool>("exists_before");
        QTest::addColumn<Action>("action");
        QTest::addColumn<FileChange>("expected");
        QTest::newRow("nominal: untouched") << true << Action::None << FileChange::Unchanged;
        // Only the permission bits change. Content, size and time stay the same, so permissions
        // are not part of the comparison.
        QTest::newRow("nominal: permissions only")
            << true << Action::ChangePermissions << FileChange::Unchanged;
        QTest::newRow("nominal: rewritten in place, same size")
            << true << Action::RewriteSameSize << FileChange::Changed;
        // The time is put back to its old value, so only the size change (11 to 16 bytes) can
        // report the change.
        QTest::newRow("edge: grown in place, time put back")
            << true << Action::AppendKeepTime << FileChange::Changed;
        // Size and time both match the old file. Changed can only come from something else that
        // read_file_identity records about the file.
        QTest::newRow("edge: replaced by rename, same size and time")
            << true << Action::ReplaceByRename << FileChange::Changed;
        QTest::newRow("nominal: touched") << true << Action::Touch << FileChange::Changed;
        QTest::newRow("nominal: deleted") << true << Action::Delete << FileChange::Gone;
        QTest::newRow("nominal: moved away") << true << Action::MoveAway << FileChange::Gone;
        QTest::newRow("nominal: created where nothing was")
            << false << Action::Create << FileChange::Changed;
        // Two identities of a missing file compare as Unchanged.
        QTest::newRow("edge: still missing") << false << Action::None << FileChange::Unchanged;
    }

    void compare_identity()
    {
        QFETCH(bool, exists_before);
        QFETCH(Action, action);
        QFETCH(FileChange, expected);
        const QString path = at("doc.txt");
        if (exists_before) {
            write_all(path, "0123456789\n");
            // A fixed time makes the before values exactly known, and the time-based rows shift
            // from it.
            set_modified(path, FIXED_TIME);
        }
        const FileIdentity before = read_file_identity(path);
        QCOMPARE(before.exists, exists_before);
        if (exists_before) {
            // 11 bytes: ten digits plus the newline.
            QCOMPARE(before.size, qint64(11));
            // FIXED_TIME is a whole second, so the millisecond value read back is equal to it.
            QCOMPARE(before.modified_ms(), FIXED_TIME.toMSecsSinceEpoch());
        }

        switch (action) {
        case Action::None:
            break;
        case Action::ChangePermissions:
            // Owner-read only. The size and time stay untouched.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
            break;
        case Action::RewriteSameSize:
            write_all(path, "abcdefghij\n");
            // The size is still 11 bytes; only the time, one second later, differs.
            set_modified(path, FIXED_TIME.addSecs(1));
            break;
        case Action::AppendKeepTime:
            append_bytes(path, "more\n");
            set_modified(path, FIXED_TIME);
            break;
        case Action::ReplaceByRename:
            // The replacement gets the same bytes and the same time as the original, so only its
            // being a different file remains.
            write_all(at("doc.tmp"), "0123456789\n");
            set_modified(at("doc.tmp"), FIXED_TIME);
            // QFile::rename does not overwrite an existing target, so the original is removed
            // first.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(at("doc.tmp"), path));
            break;
        case Action::Touch:
            set_modified(path, FIXED_TIME.addSecs(60));
            break;
        case Action::Delete:
            QVERIFY(QFile::remove(path));
            break;
        case Action::MoveAway:
            QVERIFY(QFile::rename(path, at("elsewhere.txt")));
            break;
        case Action::Create:
            write_all(path, "new\n");
            break;
        }

        const FileIdentity now = read_file_identity(path);
        QCOMPARE(::compare_identity(before, now), expected);
        // An identity compared with itself never reports a change.
        QCOMPARE(::compare_identity(now, now), FileChange::Unchanged);
    }

    // ---- the watcher -----------------------------------------------------

    void watcher_notices_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("exists_before");
        QTest::addColumn<FileChange>("expected");
        QTest::newRow("nominal: written in place")
            << Action::RewriteSameSize << true << FileChange::Changed;
        QTest::newRow("nominal: replaced by rename")
            << Action::ReplaceByRename << true << FileChange::Changed;
        QTest::newRow("nominal: deleted") << Action::Delete << true << FileChange::Gone;
        QTest::newRow("nominal: moved away") << Action::MoveAway << true << FileChange::Gone;
        QTest::newRow("nominal: created after watching a missing path")
            << Action::Create << false << FileChange::Changed;
    }

    void watcher_notices()
    {
        QFETCH(Action, action);
        QFETCH(bool, exists_before);
        QFETCH(FileChange, expected);
        const QString path = at("doc.txt");
        if (exists_before)
            write_all(path, "0123456789\n");
        FileWatcher watcher;
        // The spy is connected before watch(), so no emission that follows is missed.
        QSignalSpy spy(&watcher, &FileWatcher::check_requested);
        watcher.watch(path);
        // Read after watch() so the baseline is what the watcher started from; for Create it
        // records a missing file.
        const FileIdentity before = read_file_identity(path);

        switch (action) {
        case Action::RewriteSameSize:
            write_all(path, "abcdefghij\n");
            break;
        case Action::ReplaceByRename:
            write_all(at("doc.tmp"), "replaced\n");
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(at("doc.tmp"), path));
            break;
        case Action::Delete:
            QVERIFY(QFile::remove(path));
            break;
        case Action::MoveAway:
            QVERIFY(QFile::rename(path, at("elsewhere.txt")));
            break;
        case Action::Create:
            write_all(path, "new\n");
            break;
        default:
            // Listed so the switch covers the enum; the data rows never reach it.
            QFAIL("no such action here");
        }

        // QTRY_VERIFY runs the event loop until the condition holds or the default timeout passes.
        // At least one check is required, since one action may raise more than one event.
        QTRY_VERIFY(checks_for(spy, path) >= 1);
        // The same-size rewrite may land in the same clock tick; its event
        // alone is what this row is about.
        if (action != Action::RewriteSameSize)
            QCOMPARE(::compare_identity(before, read_file_identity(path)), expected);
    }

    // After a rename over the file the old watch followed the old file; the
    // next write to the new one must still be seen, also when another program
    // keeps the old file alive by holding it open.
    void watcher_rearms_after_replace_data()
    {
        QTest::addColumn<bool>("hold_old_open");
        QTest::newRow("nominal: old file released") << false;
        QTest::newRow("edge: old file held open elsewhere") << true;
    }

    void watcher_rearms_after_replace()
    {
        QFETCH(bool, hold_old_open);
        const QString path = at("doc.txt");
        write_all(path, "one\n");
        // When opened, this handle keeps the replaced file alive while the watch was still on it.
        QFile old(path);
        if (hold_old_open)
            QVERIFY(old.open(QIODevice::ReadOnly));
        FileWatcher watcher;
        QSignalSpy spy(&watcher, &FileWatcher::check_requested);
        watcher.watch(path);

        QString error;
        // Replaces the file by rename; the error text is shown if the write fails.
        QVERIFY2(write_file_atomic(path, "two\n", &error), qPrintable(error));
        // Exactly one check for the replace; any extra event from it would show up as a wrong
        // count at the next step.
        QTRY_COMPARE(checks_for(spy, path), 1);
        const FileIdentity after_replace = read_file_identity(path);

        // This write in place only reaches the watcher if the watch moved from the replaced file
        // to the new one.
        append_bytes(path, "three\n");
        QTRY_COMPARE(checks_for(spy, path), 2);
        QCOMPARE(::compare_identity(after_replace, read_file_identity(path)), FileChange::Changed);
    }

    void watcher_follows_delete_and_recreate()
    {
        const QString path = at("doc.txt");
        write_all(path, "one\n");
        FileWatcher watcher;
        QSignalSpy spy(&watcher, &FileWatcher::check_requested);
        watcher.watch(path);

        QVERIFY(QFile::remove(path));
        // The delete gives one check, and the identity then reports the file as missing.
        QTRY_COMPARE(checks_for(spy, path), 1);
        QVERIFY(!read_file_identity(path).exists);

        write_all(path, "back\n");
        // Re-creating the file at the same path is reported as a second check.
        QTRY_COMPARE(checks_for(spy, path), 2);
        QVERIFY(read_file_identity(path).exists);

        // Watched again: a write in place (no folder event) is seen.
        append_bytes(path, "more\n");
        QTRY_COMPARE(checks_for(spy, path), 3);
    }

    // Events reach the watcher in order, so once a later file's signal has
    // come, every event of an earlier burst has been handled.
    void watcher_merges_a_burst()
    {
        const QString a = at("a.txt");
        const QString b = at("b.txt");
        write_all(a, "a\n");
        write_all(b, "b\n");
        FileWatcher watcher;
        QSignalSpy spy(&watcher, &FileWatcher::check_requested);
        watcher.watch(a);
        watcher.watch(b);

        // Twenty writes in a row to a; the rows below expect them to be merged into one check.
        for (int i = 0; i < 20; ++i)
            append_bytes(a, QByteArray::number(i) + '\n');
        QTRY_COMPARE(checks_for(spy, a), 1);
        append_bytes(b, "marker\n");
        QTRY_COMPARE(checks_for(spy, b), 1);
        // The signal for b comes after every event for a, so a still having exactly one check
        // shows the burst was merged.
        QCOMPARE(checks_for(spy, a), 1);
    }

    void watcher_ignores_neighbours_and_unwatched()
    {
        const QString a = at("a.txt");
        const QString b = at("b.txt");
        const QString gone = at("gone.txt");
        write_all(a, "a\n");
        write_all(b, "b\n");
        write_all(gone, "g\n");
        FileWatcher watcher;
        QSignalSpy spy(&watcher, &FileWatcher::check_requested);
        watcher.watch(a);
        watcher.watch(b);
        watcher.watch(gone);
        watcher.watch(gone);  // twice is once
        watcher.unwatch(gone);
        // After watching gone twice, one unwatch removes it, leaving a and b.
        QCOMPARE(watcher.watched().size(), 2);

        // A file of the same folder that nobody watches comes and goes, and
        // the unwatched one changes; only b's own write is reported.
        write_all(at("neighbour.txt"), "n\n");
        // The neighbour's creation and removal are folder events for a file nobody watches.
        QVERIFY(QFile::remove(at("neighbour.txt")));
        // gone is no longer watched, so its write must not be reported.
        append_bytes(gone, "changed\n");
        append_bytes(b, "b2\n");
        QTRY_COMPARE(checks_for(spy, b), 1);
        QCOMPARE(checks_for(spy, a), 0);
        // Checked after b's signal has arrived, so any event for a or gone would already have been
        // delivered.
        QCOMPARE(checks_for(spy, gone), 0);

        watcher.unwatch(a);
        watcher.unwatch(b);
        // Unwatching both remaining paths leaves the watched list empty.
        QVERIFY(watcher.watched().isEmpty());
    }
};

// A QCoreApplication without a GUI is enough, since the watcher's signals and QTRY only need an
// event loop.
QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_file_identity.moc"
