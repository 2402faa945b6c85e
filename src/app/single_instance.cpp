// The lock, the local server and the messages between launches.
#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

#include "documents/file_identity.h"
#include "settings/text_io.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/un.h>
#endif

namespace instance_message {

namespace {

// Kind bytes sit at offset 5 of every frame, right after the version byte at offset 4;
// decode_open_request and is_acknowledgement compare against these.
constexpr quint8 KIND_OPEN = 1;
constexpr quint8 KIND_ACK = 2;

// Appends the value most significant byte first: 258 becomes 00 00 01 02.
void put_u32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Reads four big-endian bytes at `at` and moves `at` past them; when fewer than four remain it
// returns false and leaves `at` and the output unchanged.
bool take_u32(const QByteArray &in, int &at, quint32 *value)
{
    if (in.size() - at < 4)
        return false;
    *value = qFromBigEndian<quint32>(in.constData() + at);
    at += 4;
    return true;
}

// The prefix counts UTF-8 bytes, not characters: "é" goes out as 00 00 00 02 C3 A9.
void put_text(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    put_u32(out, quint32(utf8.size()));
    out.append(utf8);
}

// Length-prefixed UTF-8 without NUL characters.
bool take_text(const QByteArray &in, int &at, QString *text)
{
    quint32 length = 0;
    // The length is checked against the bytes left after the prefix, so a claimed length past the
    // end fails before any pointer into the buffer is formed.
    if (!take_u32(in, at, &length) || length > quint32(in.size() - at))
        return false;
    const char *bytes = in.constData() + at;
    // Text is refused when first_invalid_utf8 reports a position or any zero byte appears, so
    // fromUtf8 below only sees bytes that passed both checks.
    if (first_invalid_utf8(bytes, qint64(length)) >= 0 || std::memchr(bytes, 0, length))
        return false;
    *text = QString::fromUtf8(bytes, int(length));
    // `at` moves past the text only after every check passed; on failure the caller abandons the
    // whole frame anyway.
    at += int(length);
    return true;
}

// The length field counts the version and kind bytes too, so empty content gives length 2 and a
// 6-byte frame, the exact shape is_acknowledgement expects.
QByteArray frame(quint8 kind, const QByteArray &content)
{
    QByteArray out;
    put_u32(out, quint32(2 + content.size()));
    out.append(char(VERSION));
    out.append(char(kind));
    out.append(content);
    return out;
}

}  // namespace

// Content is the path count, each path length-prefixed, then the token, also length-prefixed even
// when empty. One path "/a" and no token: 4 + 6 + 4 = 14 content bytes, length field 16, frame 20
// bytes.
QByteArray encode_open_request(const QStringList &paths, const QString &activation_token)
{
    QByteArray content;
    put_u32(content, quint32(paths.size()));
    for (const QString &path : paths)
        put_text(content, path);
    put_text(content, activation_token);
    return frame(KIND_OPEN, content);
}

QByteArray encode_acknowledgement() { return frame(KIND_ACK, QByteArray()); }

int frame_size(const QByteArray &buffer)
{
    // Under four bytes the length itself has not arrived, so the frame counts as incomplete rather
    // than bad.
    if (buffer.size() < 4)
        return 0;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Below 2 there is no room for version and kind; above MAX_FRAME the frame is refused as soon
    // as its prefix arrives, without waiting for the body.
    if (length < 2 || length > quint32(MAX_FRAME))
        return -1;
    // Length 16 gives total 20: a 12-byte buffer yields 0, a 25-byte buffer yields 20 and leaves
    // its last 5 bytes to the caller.
    const int total = 4 + int(length);
    return buffer.size() >= total ? total : 0;
}

bool decode_open_request(const QByteArray &frame, QStringList *paths, QString *activation_token)
{
    // Exactly one whole frame with nothing after it, and at least the six header bytes.
    if (frame_size(frame) != frame.size() || frame.size() < 6)
        return false;
    if (quint8(frame.at(4)) != VERSION || quint8(frame.at(5)) != KIND_OPEN)
        return false;
    // Content starts after the length (bytes 0 to 3), the version (4) and the kind (5).
    int at = 6;
    quint32 count = 0;
    if (!take_u32(frame, at, &count))
        return false;
    // Every path takes at least five bytes: a count promising more than the
    // frame can hold is refused before anything is reserved for it.
    if (count > quint32(frame.size() - at) / 5)
        return false;
    // Paths collect here and reach *paths only after the token and the trailing check succeed.
    QStringList decoded;
    decoded.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        if (!take_text(frame, at, &path) || !QDir::isAbsolutePath(path))
            return false;
        decoded.append(path);
    }
    QString token;
    // `at != frame.size()` refuses bytes left over after the token.
    if (!take_text(frame, at, &token) || at != frame.size())
        return false;
    *paths = decoded;
    // With a null activation_token, its default, the token is still parsed and validated, just not
    // returned.
    if (activation_token)
        *activation_token = token;
    return true;
}

bool is_acknowledgement(const QByteArray &frame)
{
    // Size 6 means a length field of 2: header bytes only, no content.
    return frame.size() == 6 && frame_size(frame) == 6 && quint8(frame.at(4)) == VERSION
           && quint8(frame.at(5)) == KIND_ACK;
}

}  // namespace instance_message

QString activation_token_from_environment()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // XDG_ACTIVATION_TOKEN wins when both variables are set.
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

namespace {

// A peer that connects and never completes its request is dropped then.
constexpr int REQUEST_TIMEOUT_MS = 10000;
// Between attempts to reach a copy that holds the lock but is not listening
// yet (two launches at the same instant).
constexpr int RETRY_MS = 50;

// An empty result leaves lock_path_ empty (and on Unix server_name_ too), which claim() turns into
// Unavailable.
QString state_folder()
{
#ifdef Q_OS_WIN
    // Windows' runtime location is the home folder itself; the user's own
    // temporary folder is the place for files that die with the session.
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

QString name_for(const QString &settings_path)
{
    // Hashing the canonical key makes the name a fixed 25 characters, however long the settings
    // path is.
    const QByteArray digest =
        QCryptographicHash::hash(canonical_key(settings_path).toUtf8(), QCryptographicHash::Sha256);
    // 64 bits tell settings files apart and keep the socket path short.
    return QStringLiteral("scribolt-") + QString::fromLatin1(digest.toHex().left(16));
}

// 5000 ms gives "5", 2500 gives "2.5", 12345 gives "12.3": 'g' with 3 significant digits drops
// trailing zeros.
QString seconds(int ms) { return QString::number(ms / 1000.0, 'g', 3); }

}  // namespace

SingleInstance::SingleInstance(const QString &settings_path, QObject *parent) : QObject(parent)
{
    const QString folder = state_folder();
    const QString name = name_for(settings_path);
    if (!folder.isEmpty())
        lock_path_ = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
#ifdef Q_OS_WIN
    server_name_ = name;  // a pipe, \\.\pipe\scribolt-...
#else
    if (!folder.isEmpty())
        server_name_ = folder + QLatin1Char('/') + name + QStringLiteral(".sock");
#endif

    // deadline_ bounds a whole delivery; retry_ paces reconnection while the lock holder is not
    // listening yet.
    deadline_.setSingleShot(true);
    retry_.setSingleShot(true);
    retry_.setInterval(RETRY_MS);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // A timeout after the delivery already ended is ignored by finish_delivery.
        finish_delivery(
            false,
            tr("Scribolt++ is running but did not answer within %1 s.").arg(seconds(timeout_ms_)));
    });
    connect(&retry_, &QTimer::timeout, this, &SingleInstance::try_connect);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so whoever takes the lock next finds
    // no socket of ours.
    if (server_)
        server_->close();
    lock_.reset();
}

SingleInstance::Role SingleInstance::claim()
{
    // The role is decided once; later calls return it unchanged.
    if (role_ != Role::Undecided)
        return role_;
    if (lock_path_.isEmpty()) {
        error_ = tr("There is no runtime folder to keep the lock in.");
        return role_ = Role::Unavailable;
    }
    lock_ = std::make_unique<QLockFile>(lock_path_);
    // Only a holder that no longer runs makes the lock stale: a copy may
    // run for weeks.
    lock_->setStaleLockTime(0);
    // A zero timeout makes one attempt: a live holder gives LockFailedError and this launch
    // becomes Secondary at once; any other error means the file could not be made.
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError)
            return role_ = Role::Secondary;
        error_ = tr("Cannot create the lock file %1.").arg(QDir::toNativeSeparators(lock_path_));
        // The failed lock object is dropped so nothing is held or released for it.
        lock_.reset();
        return role_ = Role::Unavailable;
    }
    // The role stays Primary even if listening fails below; error() and is_listening() tell the
    // caller.
    role_ = Role::Primary;

    server_ = new QLocalServer(this);
#ifdef Q_OS_WIN
    // Pipe names are seen by every user of the machine.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
#else
    // sun_path must also hold the terminating zero, hence >= rather than >.
    if (QFile::encodeName(server_name_).size() >= int(sizeof(sockaddr_un::sun_path))) {
        error_ =
            tr("The runtime folder's path is too long for a local socket: %1").arg(server_name_);
        // The lock stays held without a server, so later launches become Secondary and retry until
        // their deadline.
        return role_;
    }
#endif
    // Holding the lock, a socket found there was left by a copy that is gone.
    QLocalServer::removeServer(server_name_);
    if (!server_->listen(server_name_)) {
        error_ = tr("Cannot listen on %1: %2").arg(server_name_, server_->errorString());
        return role_;
    }
    // Connected only after listen() succeeded.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::on_new_connection);
    return role_;
}

bool SingleInstance::is_listening() const { return server_ && server_->isListening(); }

void SingleInstance::set_ready()
{
    // Only the first call has any effect.
    if (ready_)
        return;
    ready_ = true;
    // Posted, so set_ready() returns before any held request is emitted.
    QTimer::singleShot(0, this, &SingleInstance::emit_held);
}

void SingleInstance::emit_held()
{
    // Works on a copy and empties held_ before any slot runs.
    const QList<Request> requests = held_;
    held_.clear();
    for (const Request &request : requests)
        emit open_requested(request.paths, request.activation_token);
}

void SingleInstance::on_new_connection()
{
    // Drains every pending connection, since one newConnection can stand for several.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        // An entry means the socket still awaits its request; on_request_bytes erases it once
        // answered or refused.
        incoming_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket] { on_request_bytes(socket); });
        // This handler frees each socket, whichever path ended the connection.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            incoming_.remove(socket);
            socket->deleteLater();
        });
        // The socket is the timer's context, so the abort is dropped if the socket is deleted
        // first.
        QTimer::singleShot(REQUEST_TIMEOUT_MS, socket, [socket] { socket->abort(); });
        // Bytes already buffered before readyRead was connected are handled now instead of waiting
        // for another readyRead.
        if (socket->bytesAvailable() > 0)
            on_request_bytes(socket);
    }
}

void SingleInstance::on_request_bytes(QLocalSocket *socket)
{
    auto found = incoming_.find(socket);
    if (found == incoming_.end())
        return;  // answered already; one request per connection
    // Bytes accumulate across readyRead calls until frame_size sees a whole frame.
    found.value() += socket->readAll();
    const int size = instance_message::frame_size(found.value());
    if (size == 0)
        return;
    Request request;
    // A bad length (-1) is invalid without decoding; only the first frame is decoded and anything
    // after it is ignored.
    const bool valid = size > 0
                       && instance_message::decode_open_request(
                           found.value().left(size), &request.paths, &request.activation_token);
    // Erased before answering, so later readyRead calls on this socket return at the top.
    incoming_.erase(found);
    if (!valid) {
        // No answer: the sender reports the failure, we carry on.
        socket->abort();
        return;
    }
    socket->write(instance_message::encode_acknowledgement());
    socket->disconnectFromServer();  // once the answer is written
    if (ready_) {
        // Posted with a copy of the request, so slots run after this socket handler returns.
        QTimer::singleShot(0, this, [this, request] {
            emit open_requested(request.paths, request.activation_token);
        });
    } else {
        held_.append(request);
    }
}

void SingleInstance::deliver(const QStringList &paths, int timeout_ms,
                             const QString &activation_token)
{
    // Failures are posted, so delivery_failed never fires inside deliver() itself but from the
    // event loop, like a real outcome.
    const auto fail_soon = [this](const QString &reason) {
        QTimer::singleShot(0, this, [this, reason] { emit delivery_failed(reason); });
    };
    // A second call while one runs fails without disturbing the first.
    if (delivering_)
        return fail_soon(tr("A delivery is already under way."));
    if (role_ == Role::Primary)
        return fail_soon(tr("This is the running copy."));
    for (const QString &path : paths) {
        if (!QDir::isAbsolutePath(path))
            return fail_soon(tr("Not an absolute path: %1").arg(path));
    }
    delivering_ = true;
    // A negative timeout becomes 0, so the deadline fires on the next pass of the event loop.
    timeout_ms_ = qMax(0, timeout_ms);
    // Encoded once; every retry writes these same bytes.
    request_ = instance_message::encode_open_request(paths, activation_token);
    // Cleared so leftover bytes of an earlier delivery cannot count as this reply.
    reply_.clear();
#ifdef Q_OS_WIN
    // Windows lets only the process the user is working with hand the
    // foreground on; without this the running copy cannot come to the front.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    deadline_.start(timeout_ms_);
    try_connect();
}

bool SingleInstance::deliver_and_wait(const QStringList &paths, int timeout_ms,
                                      const QString &activation_token, QString *reason)
{
    QEventLoop loop;
    bool done = false;
    bool ok = false;
    // Both slots are connected before deliver() so no outcome is missed.
    const auto on_delivered = connect(this, &SingleInstance::delivered, &loop, [&] {
        done = ok = true;
        loop.quit();
    });
    const auto on_failed =
        connect(this, &SingleInstance::delivery_failed, &loop, [&](const QString &why) {
            done = true;
            if (reason)
                *reason = why;
            loop.quit();
        });
    deliver(paths, timeout_ms, activation_token);
    // The loop is skipped when an outcome already came during deliver().
    if (!done)
        loop.exec();
    // Dropped before the locals the lambdas capture go out of scope.
    disconnect(on_delivered);
    disconnect(on_failed);
    return ok;
}

void SingleInstance::try_connect()
{
    // A retry firing after the delivery ended does nothing.
    if (!delivering_)
        return;
    // The previous attempt's socket is disconnected from this object first, so its abort reports
    // no error here.
    if (client_) {
        disconnect(client_, nullptr, this, nullptr);
        client_->abort();
        client_->deleteLater();
    }
    auto *socket = new QLocalSocket(this);
    client_ = socket;
    // The request goes out only once connected, in one write.
    connect(socket, &QLocalSocket::connected, this, [this, socket] { socket->write(request_); });
    connect(socket, &QLocalSocket::readyRead, this, &SingleInstance::on_reply_bytes);
    connect(socket, &QLocalSocket::errorOccurred, this, &SingleInstance::on_client_error);
    socket->connectToServer(server_name_);
}

void SingleInstance::on_client_error()
{
    // Errors from an earlier attempt's socket, or after the delivery ended, are ignored.
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket || socket != client_ || !delivering_)
        return;
    switch (socket->error()) {
    case QLocalSocket::ServerNotFoundError:
    case QLocalSocket::ConnectionRefusedError:
        // The lock's holder may not be listening yet; the deadline ends this.
        retry_.start();
        return;
    case QLocalSocket::PeerClosedError:
        // If an acknowledgement came with the close, delivery succeeds and the failure below is
        // ignored, as delivering_ is then false.
        on_reply_bytes();  // the answer may have come with the close
        finish_delivery(false,
                        tr("Scribolt++ is running but closed the connection without answering."));
        return;
    default:
        finish_delivery(false,
                        tr("Cannot reach the running Scribolt++: %1").arg(socket->errorString()));
        return;
    }
}

void SingleInstance::on_reply_bytes()
{
    if (!client_ || !delivering_)
        return;
    reply_ += client_->readAll();
    const int size = instance_message::frame_size(reply_);
    // A partial reply waits for more bytes.
    if (size == 0)
        return;
    // A bad length (-1) or any whole frame other than an acknowledgement is a failure.
    if (size > 0 && instance_message::is_acknowledgement(reply_.left(size)))
        finish_delivery(true, QString());
    else
        finish_delivery(false,
                        tr("The running Scribolt++ gave an answer this one does not understand."));
}

void SingleInstance::finish_delivery(bool ok, const QString &reason)
{
    // Only the first outcome counts; later timer, error or reply calls return here.
    if (!delivering_)
        return;
    delivering_ = false;
    deadline_.stop();
    retry_.stop();
    if (client_) {
        // Disconnected before abort() so the abort cannot re-enter on_client_error.
        disconnect(client_, nullptr, this, nullptr);
        client_->abort();
        client_->deleteLater();
        client_ = nullptr;
    }
    // Signals come last, after all state is reset, so a slot may start a new delivery.
    if (ok)
        emit delivered();
    else
        emit delivery_failed(reason);
}
