// One running copy per settings file: the first launch holds a lock and
// listens on a local socket; later launches hand their paths to it and end.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QLocalServer;
class QLocalSocket;

// The messages between launches. A frame is a 4-byte big-endian length, then
// that many bytes: a version byte, a kind byte, the kind's content.
namespace instance_message {

constexpr quint8 VERSION = 1;
constexpr int MAX_FRAME = 1 << 20;  // longer frames are refused unread

// A request to open `paths` (absolute; possibly none) and show the window,
// with the launch's activation token (may be empty).
QByteArray encode_open_request(const QStringList &paths,
                               const QString &activation_token = QString());
// The primary's answer that the request was taken.
QByteArray encode_acknowledgement();

// Length of the first whole frame at the start of `buffer`; 0 while it is
// incomplete; -1 when its length cannot be valid.
int frame_size(const QByteArray &buffer);
// The paths and token of a whole open-request frame; false (outputs
// untouched) for anything malformed: another version or kind, lengths past
// the end, trailing bytes, invalid UTF-8, an empty or relative path.
bool decode_open_request(const QByteArray &frame, QStringList *paths,
                         QString *activation_token = nullptr);
// True for exactly an acknowledgement frame.
bool is_acknowledgement(const QByteArray &frame);

}  // namespace instance_message

// The token that lets a launched program bring a window to the front
// (XDG_ACTIVATION_TOKEN, or X11's DESKTOP_STARTUP_ID); empty when there is
// none. Read it before the application object exists: Qt's X11 plugin
// removes DESKTOP_STARTUP_ID from the environment when it starts.
QString activation_token_from_environment();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Undecided,    // claim() not called yet
        Primary,      // holds the lock; listening unless error() says otherwise
        Secondary,    // another live copy holds the lock
        Unavailable,  // no lock could be made; error() says why
    };

    // How long a later launch waits for the running copy by default.
    static constexpr int DEFAULT_TIMEOUT_MS = 5000;

    // Names the lock and the socket after `settings_path` (any spelling of
    // the same file gives the same names). Nothing is touched yet.
    explicit SingleInstance(const QString &settings_path, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The lock file, in the runtime folder (the temporary folder on Windows).
    QString lock_path() const { return lock_path_; }
    // The local server's name: a socket path beside the lock, or a pipe name.
    QString server_name() const { return server_name_; }

    // Takes the lock (one left by a copy that no longer runs is taken over)
    // and listens: Primary. Secondary when a live copy holds it. Decided
    // once; later calls give the same answer.
    Role claim();
    Role role() const { return role_; }
    // Primary: whether later launches can reach this one.
    bool is_listening() const;
    // Why the last step failed, for the user; empty when nothing did.
    QString error() const { return error_; }

    // Primary: requests that arrived so far are emitted now (posted, in
    // arrival order); later ones as they come. Before this they are held.
    void set_ready();
    // Primary: requests held until set_ready().
    int held_requests() const { return held_.size(); }

    // Secondary: sends `paths` (absolute) and the launch's activation token
    // to the primary; delivered() or delivery_failed() follows, the latter
    // at the latest after `timeout_ms`.
    void deliver(const QStringList &paths, int timeout_ms = DEFAULT_TIMEOUT_MS,
                 const QString &activation_token = QString());
    // Secondary: deliver() waiting in a local event loop; true when taken,
    // else `reason` (when given) says why.
    bool deliver_and_wait(const QStringList &paths, int timeout_ms = DEFAULT_TIMEOUT_MS,
                          const QString &activation_token = QString(), QString *reason = nullptr);

signals:
    // Primary: another launch asks to open `paths` (absolute, in its order;
    // none for a bare launch) and to bring the window to the front, using
    // `activation_token` when there is one.
    void open_requested(const QStringList &paths, const QString &activation_token);
    // Secondary: the primary has taken the request.
    void delivered();
    // Secondary: the request was not taken; `reason` is for the user.
    void delivery_failed(const QString &reason);

private:
    void on_new_connection();
    void on_request_bytes(QLocalSocket *socket);
    void try_connect();
    void on_client_error();
    void on_reply_bytes();
    void finish_delivery(bool ok, const QString &reason);
    void emit_held();

    QString lock_path_;
    QString server_name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
    Role role_ = Role::Undecided;
    QString error_;
    bool ready_ = false;
    struct Request {
        QStringList paths;
        QString activation_token;
    };
    QList<Request> held_;
    QHash<QLocalSocket *, QByteArray> incoming_;

    // One delivery at a time.
    QPointer<QLocalSocket> client_;
    QByteArray request_;
    QByteArray reply_;
    QTimer deadline_;
    QTimer retry_;
    bool delivering_ = false;
    int timeout_ms_ = DEFAULT_TIMEOUT_MS;
};
