// One running copy per settings file: the lock, the hand-over of paths from
// later launches, and what happens when the running copy misbehaves.
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "app/single_instance.h"
#include "settings/state_paths.h"
#include "support/test_home.h"

using Role = SingleInstance::Role;
// Lets Role be stored in a QVariant, which QTest::addColumn<Role> and QFETCH need.
Q_DECLARE_METATYPE(Role)

namespace {

// Four bytes, most significant first: 5 becomes 00 00 00 05. The frame length, path count and
// every string length use this form.
QByteArray u32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// An absolute path that need not exist (rows are made before init()).
QString doc(const QString &name) { return QDir::rootPath() + QStringLiteral("docs/") + name; }

// A frame around `body`, its length taken from the body.
QByteArray framed(const QByteArray &body) { return u32(quint32(body.size())) + body; }

// The version and kind bytes of an open request.
QByteArray open_head() { return QByteArray(1, char(instance_message::VERSION)) + char(1); }

// Length-prefixed bytes.
QByteArray text(const QByteArray &bytes) { return u32(quint32(bytes.size())) + bytes; }

// The PID of a process that has ended.
qint64 dead_pid()
{
    // "-functions" makes this test binary list its test functions and exit, so the child ends
    // quickly.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    // On failure the result is -1, and the caller's check that pid > 0 then fails.
    if (!child.waitForStarted(30000))
        return -1;
    // The PID is read while the child still runs, because QProcess::processId returns 0 once no
    // process is running.
    const qint64 pid = child.processId();
    // After this the PID belongs to a process that has ended.
    child.waitForFinished(30000);
    return pid;
}

// A server that holds every connection and does `answer` with it.
class FakeServer : public QLocalServer {
public:
    // Never keeps the connection open and stays silent; Nonsense sends a framed two-byte body that
    // the later launch rejects; HangUp aborts the connection at once.
    enum class Answer { Never, Nonsense, HangUp };
    FakeServer(Answer answer, QObject *parent = nullptr) : QLocalServer(parent), answer_(answer)
    {
        connect(this, &QLocalServer::newConnection, this, [this] {
            // All pending connections are drained on each signal. Sockets that are not aborted
            // stay children of the server, so with Never they stay open until the server is
            // destroyed.
            while (QLocalSocket *socket = nextPendingConnection()) {
                if (answer_ == Answer::HangUp)
                    socket->abort();
                else if (answer_ == Answer::Nonsense)
                    socket->write(framed(QByteArray("\x01\x07", 2)));
            }
        });
    }

private:
    Answer answer_;
};

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // A fresh temporary folder becomes XDG_RUNTIME_DIR for each test, so the lock and the socket
    // are made there and not in a shared folder.
    std::unique_ptr<QTemporaryDir> runtime;
    // The previous value, put back in cleanup.
    QByteArray old_runtime;

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime->isValid());
        old_runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    }

    void cleanup()
    {
        // The variable is restored before the temporary folder is deleted.
        qputenv("XDG_RUNTIME_DIR", old_runtime);
        runtime.reset();
        home.reset();
    }

    void names_live_in_the_runtime_folder()
    {
        // The lock and server names come from the settings path after it is cleaned up:
        // "/./sub/../" gives the same names as CONFIG_PATH, while a different file gives different
        // ones.
        SingleInstance one(CONFIG_PATH);
        SingleInstance same(home->path() + "/./sub/../.scribolt_config.json");
        SingleInstance other(home->file("other_config.json"));
        QCOMPARE(QFileInfo(one.lock_path()).path(), runtime->path());
        QCOMPARE(same.lock_path(), one.lock_path());
        QCOMPARE(same.server_name(), one.server_name());
        QVERIFY(other.lock_path() != one.lock_path());
        QVERIFY(other.server_name() != one.server_name());
#ifndef Q_OS_WIN
        // On Unix the server name is a full socket path inside the runtime folder; elsewhere it is
        // not a file path, so it is not checked.
        QCOMPARE(QFileInfo(one.server_name()).path(), runtime->path());
#endif

        // The first claim takes the lock, starts listening and creates the lock file.
        QCOMPARE(one.claim(), Role::Primary);
        QVERIFY2(one.is_listening(), qPrintable(one.error()));
        QVERIFY(QFileInfo::exists(one.lock_path()));
        // Neither the home folder nor the snapshot folder gets anything.
        const auto everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        // Nothing named scribolt-* is left in the home folder, and the snapshot folder stays
        // empty.
        QCOMPARE(QDir(home->path()).entryList({"scribolt-*"}, everything), QStringList());
        QCOMPARE(QDir(TEMP_DIR).entryList(everything), QStringList());
    }

    void primary_and_secondary_meet_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("token");
        QTest::newRow("nominal: two files in argument order")
            << QStringList{doc("b.txt"), doc("a.txt")} << "";
        QTest::newRow("nominal: a bare launch only raises the window") << QStringList() << "";
        QTest::newRow("nominal: with the desktop's activation token")
            << QStringList{doc("a.txt")} << "kwin-4711-1_TIME123456";
        QTest::newRow("edge: spaces and non-ASCII")
            << QStringList{doc(QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x93\x84 notes.txt")),
                           doc("a folder")}
            << "";
        // 400 paths of about 140 characters each make roughly 56 KB, so the running copy has to
        // assemble the request over several reads.
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many << doc(QStringLiteral("folder/%1/").arg(i) + QString(120, QLatin1Char('x')));
        QTest::newRow("edge: a request larger than one read") << many << "";
    }

    void primary_and_secondary_meet()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, token);
        SingleInstance primary(CONFIG_PATH);
        QCOMPARE(primary.claim(), Role::Primary);
        // The primary is ready before anything arrives, so each request is passed on as soon as it
        // is decoded.
        primary.set_ready();
        QSignalSpy opened(&primary, &SingleInstance::open_requested);

        SingleInstance secondary(CONFIG_PATH);
        QCOMPARE(secondary.claim(), Role::Secondary);
        // A second claim returns the role already decided instead of trying again.
        QCOMPARE(secondary.claim(), Role::Secondary);  // decided once
        QSignalSpy delivered(&secondary, &SingleInstance::delivered);
        QSignalSpy failed(&secondary, &SingleInstance::delivery_failed);
        // deliver returns at once; the outcome arrives later as delivered or delivery_failed, and
        // the spy's wait runs the event loop for both sides.
        secondary.deliver(paths, SingleInstance::DEFAULT_TIMEOUT_MS, token);
        QVERIFY(delivered.wait(10000));
        QCOMPARE(failed.count(), 0);
        // open_requested is emitted on the primary's side, so it may come after delivered; QTRY
        // keeps the event loop running until it does.
        QTRY_COMPARE(opened.count(), 1);
        // Paths keep their order and the token arrives as the second argument.
        QCOMPARE(opened.first().at(0).toStringList(), paths);
        QCOMPARE(opened.first().at(1).toString(), token);
    }

    void requests_wait_until_ready()
    {
        SingleInstance primary(CONFIG_PATH);
        QCOMPARE(primary.claim(), Role::Primary);
        QSignalSpy opened(&primary, &SingleInstance::open_requested);

        SingleInstance first(CONFIG_PATH);
        SingleInstance second(CONFIG_PATH);
        QCOMPARE(first.claim(), Role::Secondary);
        QCOMPARE(second.claim(), Role::Secondary);
        // The primary acknowledges each request while it is not ready, so deliver_and_wait returns
        // true and the later launch could exit.
        QVERIFY(first.deliver_and_wait({doc("1.txt")}));
        QVERIFY(second.deliver_and_wait({doc("2.txt"), doc("3.txt")}));
        // Taken (the launches could end) but not passed on before the restore.
        QCOMPARE(primary.held_requests(), 2);
        QCOMPARE(opened.count(), 0);

        // set_ready passes the held requests on in the order they arrived and empties the queue.
        primary.set_ready();
        QTRY_COMPARE(opened.count(), 2);
        QCOMPARE(primary.held_requests(), 0);
        QCOMPARE(opened.at(0).first().toStringList(), QStringList{doc("1.txt")});
        QCOMPARE(opened.at(1).first().toStringList(), (QStringList{doc("2.txt"), doc("3.txt")}));

        SingleInstance third(CONFIG_PATH);
        QCOMPARE(third.claim(), Role::Secondary);
        // An empty path list is still a request, and it is still emitted.
        QVERIFY(third.deliver_and_wait({}));
        QTRY_COMPARE(opened.count(), 3);
        QCOMPARE(opened.at(2).first().toStringList(), QStringList());
    }

    void different_settings_never_meet()
    {
        const QString other_settings = home->file("elsewhere/config.json");
        SingleInstance mine(CONFIG_PATH);
        SingleInstance theirs(other_settings);
        QCOMPARE(mine.claim(), Role::Primary);
        // Different settings files give different lock names, so both copies are primary.
        QCOMPARE(theirs.claim(), Role::Primary);
        mine.set_ready();
        theirs.set_ready();
        QSignalSpy mine_opened(&mine, &SingleInstance::open_requested);
        QSignalSpy theirs_opened(&theirs, &SingleInstance::open_requested);

        SingleInstance to_theirs(other_settings);
        QCOMPARE(to_theirs.claim(), Role::Secondary);
        QVERIFY(to_theirs.deliver_and_wait({doc("theirs.txt")}));
        QTRY_COMPARE(theirs_opened.count(), 1);

        SingleInstance to_mine(CONFIG_PATH);
        QCOMPARE(to_mine.claim(), Role::Secondary);
        QVERIFY(to_mine.deliver_and_wait({doc("mine.txt")}));
        QTRY_COMPARE(mine_opened.count(), 1);
        QCOMPARE(mine_opened.first().first().toStringList(), QStringList{doc("mine.txt")});
        // The other copy's count stays at 1, so the request reached only the matching primary.
        QCOMPARE(theirs_opened.count(), 1);
        QCOMPARE(theirs_opened.first().first().toStringList(), QStringList{doc("theirs.txt")});
    }

    void lock_left_by_another_copy_data()
    {
        QTest::addColumn<bool>("holder_alive");
        QTest::addColumn<bool>("socket_left_behind");
        QTest::addColumn<Role>("expected");
        QTest::newRow("nominal: lock of a copy that was killed") << false << false << Role::Primary;
#ifndef Q_OS_WIN
        // Only on Unix does a killed copy leave a socket file behind.
        QTest::newRow("edge: its socket left behind too") << false << true << Role::Primary;
#endif
        // A lock whose holder is alive stays valid even when it is an hour old, so its age alone
        // never makes it stale.
        QTest::newRow("robustness: a live copy's lock stays however old")
            << true << false << Role::Secondary;
    }

    // Lock files written by hand, as another process leaves them: its PID,
    // program name, host, machine and boot, one a line.
    void lock_left_by_another_copy()
    {
        QFETCH(bool, holder_alive);
        QFETCH(bool, socket_left_behind);
        QFETCH(Role, expected);
        SingleInstance instance(CONFIG_PATH);
        // This test's own PID is surely alive; otherwise the PID of a child that has already ended
        // is used.
        const qint64 pid = holder_alive ? QCoreApplication::applicationPid() : dead_pid();
        QVERIFY(pid > 0);
        const QByteArray program =
            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
        // The host, machine and boot lines match this machine, so the lock looks local and only
        // whether its PID is alive decides whether it is stale.
        write_all(instance.lock_path(), QByteArray::number(pid) + "\n" + program + "\n"
                                            + QSysInfo::machineHostName().toUtf8() + "\n"
                                            + QSysInfo::machineUniqueId() + "\n"
                                            + QSysInfo::bootUniqueId() + "\n");
        {
            QFile lock(instance.lock_path());
            QVERIFY(lock.open(QIODevice::ReadWrite));
            // The lock is made an hour old, so the live-holder row shows that age does not make a
            // lock stale.
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
#ifndef Q_OS_WIN
        // A bound socket closed without unlinking leaves its file in place, and the new primary
        // has to listen on that same name anyway.
        if (socket_left_behind) {
            // A socket bound and never cleaned up, as a killed copy leaves it.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(instance.server_name());
            // qstrncpy cuts the name to fit sun_path and always ends it with a NUL.
            qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
            // bind creates the socket file at the server's path.
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
            ::close(fd);
            QVERIFY(QFileInfo::exists(instance.server_name()));
        }
#else
        Q_UNUSED(socket_left_behind)
#endif

        QCOMPARE(instance.claim(), expected);
        // A refused claim has nothing more to check.
        if (expected == Role::Secondary)
            return;
        // The copy that took over the stale lock has to serve a later launch as well.
        QVERIFY2(instance.is_listening(), qPrintable(instance.error()));
        instance.set_ready();
        QSignalSpy opened(&instance, &SingleInstance::open_requested);
        SingleInstance secondary(CONFIG_PATH);
        QCOMPARE(secondary.claim(), Role::Secondary);
        QVERIFY(secondary.deliver_and_wait({doc("a.txt")}));
        QTRY_COMPARE(opened.count(), 1);
    }

    // The lock's holder is alive but the answer never comes: the later
    // launch gives up once its time is over, or sooner when told no.
    void silent_primary_fails_in_bounded_time_data()
    {
        // -1 means the lock is held but nothing listens; any other value is a FakeServer::Answer.
        QTest::addColumn<int>("server");  // -1: none; else a FakeServer::Answer
        QTest::addColumn<bool>("waits_whole_time");
        QTest::addColumn<QString>("reason");
        QTest::newRow("robustness: lock held, nobody listening") << -1 << true << "did not answer";
        QTest::newRow("robustness: accepts and never answers")
            << int(FakeServer::Answer::Never) << true << "did not answer";
        QTest::newRow("robustness: answers nonsense")
            << int(FakeServer::Answer::Nonsense) << false << "does not understand";
        QTest::newRow("robustness: hangs up at once")
            << int(FakeServer::Answer::HangUp) << false << "closed the connection";
    }

    void silent_primary_fails_in_bounded_time()
    {
        QFETCH(int, server);
        QFETCH(bool, waits_whole_time);
        QFETCH(QString, reason);
        // Kept short so that the rows which wait the whole time finish quickly.
        const int timeout_ms = 400;
        SingleInstance secondary(CONFIG_PATH);
        // This test holds the lock itself under its own live PID, so claim sees a live holder and
        // returns Secondary.
        QLockFile holder(secondary.lock_path());
        QVERIFY(holder.tryLock(0));
        std::unique_ptr<FakeServer> fake;
        if (server >= 0) {
            fake = std::make_unique<FakeServer>(FakeServer::Answer(server));
            // The fake server takes the real server name, so the later launch connects to it.
            QVERIFY(fake->listen(secondary.server_name()));
        }
        QCOMPARE(secondary.claim(), Role::Secondary);

        QSignalSpy failed(&secondary, &SingleInstance::delivery_failed);
        QElapsedTimer clock;
        clock.start();
        QString said;
        // On failure deliver_and_wait returns false and puts the reason in said; delivery_failed
        // carries the same text.
        QVERIFY(!secondary.deliver_and_wait({doc("a.txt")}, timeout_ms, QString(), &said));
        const qint64 waited = clock.elapsed();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), said);
        QVERIFY2(said.contains(reason), qPrintable(said));
        // The upper bound allows the timeout plus 3 s for slow machines.
        QVERIFY2(waited < timeout_ms + 3000, qPrintable(QString::number(waited)));
        // Silent rows must last at least 90% of the timeout (360 ms for 400); the nonsense and
        // hang-up rows may give up sooner.
        if (waits_whole_time)
            QVERIFY2(waited >= timeout_ms * 9 / 10, qPrintable(QString::number(waited)));
    }

    // Two launches at the same instant: one wins the lock; the other must
    // wait for it to listen instead of failing at the first attempt.
    void launch_at_the_same_instant()
    {
        SingleInstance winner(CONFIG_PATH);
        SingleInstance loser(CONFIG_PATH);
        QLockFile early(winner.lock_path());
        // Until early.unlock, the loser finds the lock held and nothing listening.
        QVERIFY(early.tryLock(0));  // the winner's lock, taken a moment before it listens
        QCOMPARE(loser.claim(), Role::Secondary);
        QSignalSpy delivered(&loser, &SingleInstance::delivered);
        QSignalSpy failed(&loser, &SingleInstance::delivery_failed);
        // The delivery starts while nobody listens, and it must keep trying within its 10 s
        // instead of failing on the first attempt to connect.
        loser.deliver({doc("a.txt")}, 10000);
        early.unlock();

        // Once the lock is released, the winner's claim takes it and starts listening.
        QCOMPARE(winner.claim(), Role::Primary);
        QVERIFY(winner.is_listening());
        winner.set_ready();
        // The spy is in place before the event loop runs, so the request cannot arrive before it;
        // it arrives only during delivered.wait.
        QSignalSpy opened(&winner, &SingleInstance::open_requested);
        QVERIFY(delivered.wait(10000));
        QCOMPARE(failed.count(), 0);
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toStringList(), QStringList{doc("a.txt")});
    }

    void malformed_requests_are_ignored_data()
    {
        using namespace instance_message;
        QTest::addColumn<QByteArray>("bytes");
        // True for a whole frame, or for a length prefix that the reader rejects outright; false
        // for a frame that stops partway.
        QTest::addColumn<bool>("complete");  // a whole frame (or a length that cannot be)
        // Each row is the frame of message_frames_data's hand-built row with
        // one fault.
        const QByteArray head = open_head();
        const QByteArray good = text(doc("a.txt").toUtf8());
        // A token length of zero means no token.
        const QByteArray no_token = u32(0);
        QTest::newRow("robustness: garbage") << QByteArray("GET / HTTP/1.1\r\n\r\n") << true;
        // A length one past MAX_FRAME, which the reader rejects on its length alone.
        QTest::newRow("robustness: length beyond the limit")
            << u32(quint32(MAX_FRAME) + 1) + "xx" << true;
        // A length of 1 leaves no room for both the version and the kind byte.
        QTest::newRow("robustness: length too short for a header") << u32(1) + "x" << true;
        QTest::newRow("robustness: another version")
            << framed(QByteArray(1, char(VERSION + 1)) + char(1) + u32(1) + good + no_token)
            << true;
        // An acknowledgement is a well-formed frame, but it is not an open request.
        QTest::newRow("robustness: an acknowledgement sent as a request")
            << encode_acknowledgement() << true;
        // A million paths cannot fit in a frame this small.
        QTest::newRow("robustness: count beyond the frame")
            << framed(head + u32(1000000) + good + no_token) << true;
        // The path claims 500 bytes, more than the frame holds.
        QTest::newRow("robustness: path length past the end")
            << framed(head + u32(1) + u32(500) + doc("a.txt").toUtf8() + no_token) << true;
        QTest::newRow("robustness: token missing") << framed(head + u32(1) + good) << true;
        QTest::newRow("robustness: trailing bytes")
            << framed(head + u32(1) + good + no_token + "zz") << true;
        // Decoding rejects empty, relative, non-UTF-8 and NUL-containing paths, even when the
        // framing is correct.
        QTest::newRow("robustness: empty path")
            << framed(head + u32(1) + text("") + no_token) << true;
        QTest::newRow("robustness: relative path")
            << framed(head + u32(1) + text("a.txt") + no_token) << true;
        QTest::newRow("robustness: invalid UTF-8")
            << framed(head + u32(1) + text(QByteArray("/\xff\xfe.", 4)) + no_token) << true;
        QTest::newRow("robustness: NUL inside a path")
            << framed(head + u32(1) + text(QByteArray("/a\0b", 4)) + no_token) << true;
        // Nine bytes are the length, the version, the kind and three of the four count bytes, so
        // the frame is incomplete.
        QTest::newRow("robustness: cut short, then the sender goes")
            << encode_open_request({doc("a.txt")}).left(9) << false;
    }

    void malformed_requests_are_ignored()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        // frame_size gives 0 while bytes are still missing, a negative value for an impossible
        // length, and otherwise the whole frame's size including its prefix.
        const int size = instance_message::frame_size(bytes);
        QStringList decoded;
        if (complete)
            QVERIFY(size < 0 || !instance_message::decode_open_request(bytes.left(size), &decoded));
        else
            QCOMPARE(size, 0);

        SingleInstance primary(CONFIG_PATH);
        QCOMPARE(primary.claim(), Role::Primary);
        primary.set_ready();
        QSignalSpy opened(&primary, &SingleInstance::open_requested);

        QLocalSocket raw;
        QSignalSpy hung_up(&raw, &QLocalSocket::disconnected);
        raw.connectToServer(primary.server_name());
        QVERIFY(raw.waitForConnected(10000));
        raw.write(bytes);
        QVERIFY(raw.waitForBytesWritten(10000));
        if (complete) {
            // The running copy hangs up without an answer.
            QVERIFY(hung_up.count() > 0 || hung_up.wait(10000));
            // No acknowledgement is sent for a bad request.
            QCOMPARE(raw.readAll(), QByteArray());
        } else {
            // With an incomplete frame the test hangs up itself, and the primary has to drop the
            // partial bytes.
            raw.disconnectFromServer();
        }

        // It carries on: the next launch is served, and only that one.
        SingleInstance secondary(CONFIG_PATH);
        QCOMPARE(secondary.claim(), Role::Secondary);
        QVERIFY(secondary.deliver_and_wait({doc("b.txt")}));
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toStringList(), QStringList{doc("b.txt")});
    }

    void message_frames_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("token");
        QTest::newRow("nominal: paths") << QStringList{doc("b.txt"), doc("c d/e.txt")} << "";
        QTest::newRow("nominal: none, with a token") << QStringList() << "startup-id_TIME1";
        QTest::newRow("edge: non-ASCII")
            << QStringList{doc(QString::fromUtf8("caf\xc3\xa9/\xf0\x9f\x93\x84"))}
            << QString::fromUtf8("\xc3\xa9");
    }

    void message_frames()
    {
        using namespace instance_message;
        QFETCH(QStringList, paths);
        QFETCH(QString, token);
        const QByteArray frame = encode_open_request(paths, token);
        // The placeholder shows that a successful decode replaces the list instead of appending to
        // it.
        QStringList decoded{"untouched"};
        QString decoded_token;
        QCOMPARE(frame_size(frame), frame.size());
        QVERIFY(decode_open_request(frame, &decoded, &decoded_token));
        QCOMPARE(decoded, paths);
        QCOMPARE(decoded_token, token);
        QVERIFY(!is_acknowledgement(frame));
        // A frame arrives in pieces, or with the next one behind it.
        for (int cut = 0; cut < frame.size(); ++cut)
            QCOMPARE(frame_size(frame.left(cut)), 0);
        // A second frame behind the first does not change the size reported for the first.
        QCOMPARE(frame_size(frame + encode_acknowledgement()), frame.size());
        // decode_open_request takes exactly one frame, so trailing bytes make it fail.
        QVERIFY(!decode_open_request(frame + encode_acknowledgement(), &decoded));
        QCOMPARE(decoded, paths);
    }

    // The frames that malformed_requests_are_ignored_data spoils, whole.
    void hand_built_frame_is_valid()
    {
        // The layout is: length, version, kind 1, path count, each path as length-prefixed UTF-8,
        // and the token length (0 here). It matches the encoder byte for byte, so each malformed
        // row differs from a valid frame only by its fault.
        const QByteArray frame =
            framed(open_head() + u32(1) + text(doc("a.txt").toUtf8()) + u32(0));
        QCOMPARE(frame, instance_message::encode_open_request({doc("a.txt")}));
        QStringList decoded;
        QVERIFY(instance_message::decode_open_request(frame, &decoded));
        QCOMPARE(decoded, QStringList{doc("a.txt")});
    }

    void activation_token_data()
    {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nominal: none") << QByteArray() << QByteArray() << "";
        QTest::newRow("nominal: X11 startup id")
            << QByteArray() << QByteArray("id_TIME1") << "id_TIME1";
        QTest::newRow("nominal: Wayland token") << QByteArray("tok") << QByteArray() << "tok";
        // When both are set, XDG_ACTIVATION_TOKEN is preferred over DESKTOP_STARTUP_ID.
        QTest::newRow("edge: both, Wayland's wins")
            << QByteArray("tok") << QByteArray("id_TIME1") << "tok";
    }

    void activation_token()
    {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x11);
        QFETCH(QString, expected);
        const QByteArray old_wayland = qgetenv("XDG_ACTIVATION_TOKEN");
        const QByteArray old_x11 = qgetenv("DESKTOP_STARTUP_ID");
        // A null array unsets the variable, so rows built with QByteArray() run without it.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_ACTIVATION_TOKEN", wayland);
        set("DESKTOP_STARTUP_ID", x11);
        // The token is read before the environment is restored, and the check comes last so that a
        // failing QCOMPARE cannot leave the variables changed.
        const QString token = activation_token_from_environment();
        set("XDG_ACTIVATION_TOKEN", old_wayland);
        set("DESKTOP_STARTUP_ID", old_x11);
        QCOMPARE(token, expected);
    }

#ifndef Q_OS_WIN
    void socket_path_too_long()
    {
        // Two 60-character folders push the socket path past sun_path's limit, which is about 108
        // bytes on Linux and 104 on macOS.
        const QString deep = runtime->path() + "/" + QString(60, 'd') + "/" + QString(60, 'e');
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", deep.toLocal8Bit());
        SingleInstance primary(CONFIG_PATH);
        // The lock is still taken, so this copy is primary even though listening fails with a "too
        // long" error.
        QCOMPARE(primary.claim(), Role::Primary);
        QVERIFY(!primary.is_listening());
        QVERIFY2(primary.error().contains("too long"), qPrintable(primary.error()));
        // Still the one copy: a later launch is refused, not let in.
        SingleInstance secondary(CONFIG_PATH);
        QCOMPARE(secondary.claim(), Role::Secondary);
        // The later launch has nothing to connect to, and it fails within its 200 ms.
        QVERIFY(!secondary.deliver_and_wait({}, 200));
    }
#endif
};

// A QCoreApplication without a GUI provides the event loop that the local sockets and signal spies
// need.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
