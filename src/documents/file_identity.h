// Which file a path names, whether it changed on disk since we last looked,
// and a watcher that says when to look again.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

// One spelling per file, for matching (not for showing): absolute, symbolic
// links resolved, "." and ".." gone, "/" separators, and letters case-folded
// where the file system ignores case (Windows; macOS volumes that say so).
// For a path that does not exist yet, its deepest existing folder is resolved
// and the rest appended as written, cleaned. Relative paths count from the
// current folder; "" stays "".
QString canonical_key(const QString &path);

// The same without the case folding: a real path that can be shown and
// opened.
QString resolved_path(const QString &path);

// True when names in `folder` (an existing folder) are matched without
// regard to letter case; always false on Linux.
bool file_system_ignores_case(const QString &folder);

// What a file looked like on disk at one moment, cheap to take.
struct FileIdentity {
    bool exists = false;
    qint64 size = -1;
    qint64 modified_ns = 0;  // modification time since the epoch, at the system's resolution
    quint64 file_id = 0;     // inode (Unix) or file index (Windows)
    quint64 device_id = 0;   // device (Unix) or volume serial number (Windows)

    qint64 modified_ms() const { return modified_ns / 1000000; }
    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// The identity of the file at `path` now (links followed); `exists` is false
// when there is nothing there or it cannot be examined.
FileIdentity read_file_identity(const QString &path);

enum class FileChange {
    Unchanged,  // same file, same size, same modification time (or still absent)
    Changed,    // written, touched, replaced by another file, or created
    Gone,       // deleted or moved away
};

// How `now` differs from `remembered`. Metadata that is not content (owner,
// permissions) does not count as a change.
FileChange compare_identity(const FileIdentity &remembered, const FileIdentity &now);

// Watches files, existing or not, and says when one of them may have changed:
// written in place, replaced by a rename, deleted, moved away or (re)created.
// A burst of events gives one signal per path. It says nothing about what
// changed: the caller compares identities, so its own saves, after which it
// remembers the new identity, never count.
class FileWatcher : public QObject {
    Q_OBJECT
public:
    explicit FileWatcher(QObject *parent = nullptr);

    // Starts watching `path` (as given; the same string comes back in the
    // signal). Watching a path twice is the same as once.
    void watch(const QString &path);
    // Stops watching `path`; a signal already due for it is dropped.
    void unwatch(const QString &path);
    // The watched paths, in no particular order.
    QStringList watched() const;

    // How long events are gathered before the signal (default 100 ms).
    void set_settle_ms(int ms);

signals:
    // Something may have happened to `path`: compare its identity now.
    void check_requested(const QString &path);

private:
    void on_file_event(const QString &path);
    void on_folder_event(const QString &folder);
    void flush();
    void arm(const QString &path);

    QFileSystemWatcher *watcher_;
    QTimer settle_;
    QHash<QString, QString> folder_of_;  // watched path -> its folder
    QHash<QString, int> folder_users_;   // folder -> watched paths in it
    QHash<QString, FileIdentity> last_seen_;
    QSet<QString> touched_;   // paths with an event of their own since the last flush
    QSet<QString> suspects_;  // paths whose folder changed since the last flush
};
