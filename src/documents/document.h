// Document: one tab's text as a file of the user's, and the snapshot that
// keeps its unsaved text safe.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <optional>

#include "documents/file_identity.h"
#include "documents/snapshot_names.h"
#include "documents/text_encoding.h"

class DocumentLoader;
class QTimer;

// Watches one QTextDocument (the editor's) and owns everything else about it:
// its path, its tab title, its snapshot and the debounced snapshot writer.
//
// The rule it keeps: while the document is modified it has a snapshot path,
// and its latest text reaches that snapshot 1.5 s after the last edit (5 s at
// most while edits keep coming). A blank text is never written; it removes a
// snapshot written earlier instead.
class Document : public QObject {
    Q_OBJECT
public:
    static constexpr int SNAPSHOT_DELAY_MS = 1500;
    static constexpr int SNAPSHOT_MAX_WAIT_MS = 5000;
    // Texts from this length up are encoded and written on a worker thread.
    static constexpr int BACKGROUND_SNAPSHOT_CHARS = 1024 * 1024;

    // `text` must outlive the document or be closed with it.
    explicit Document(QTextDocument *text, QObject *parent = nullptr);
    ~Document() override;

    // ---- How it starts (one of these, right after construction) ---------
    // An untitled buffer: a fresh temp snapshot name, title "Untitled*".
    void start_untitled();
    // A file just read: a fresh shadow snapshot name, titled after the file.
    void start_file(const QString &path);
    // Unsaved text brought back from a shadow snapshot: modified, and keeps
    // writing to that snapshot. `real` is null for a document without a file.
    void start_restored_file(const QString &real, const QString &shadow);
    // An untitled buffer brought back from its temp snapshot: modified.
    void start_restored_untitled(const QString &temp);
    // A file that does not exist yet: empty, bound to `path`, created by its
    // first save.
    void start_new_file(const QString &path);

    // ---- What it is -----------------------------------------------------
    QTextDocument *text_document() const { return text_; }
    QString path() const { return path_; }  // null when it has no file
    bool is_untitled() const { return untitled_; }
    bool is_modified() const;
    // The tab title: the file's base name or "Untitled", with one "*" while
    // modified (a new untitled buffer shows "Untitled*" from the start).
    QString title() const { return title_; }
    // The whole text as typed, line breaks as "\n" (no-break spaces kept).
    QString text() const;

    // What the file is written in: its encoding and whether it starts with a
    // byte-order mark. UTF-8 for an untitled buffer.
    TextEncoding encoding() const { return encoding_; }
    void set_encoding(const TextEncoding &encoding);

    // While its text is still being fed in, a document writes no snapshot,
    // keeps its title and cannot be saved; the loader it is given is
    // cancelled when the document is closed.
    bool is_loading() const { return loading_; }
    // `modified`: what is_modified() says meanwhile (a restored snapshot is).
    void begin_loading(DocumentLoader *loader, bool modified);
    // The text is in: modified or not, as the source says (a file is not, a
    // restored snapshot is); no snapshot is due for the text as it stands.
    void finish_loading(bool modified);

    // The untouched preview of the project tree.
    bool is_preview() const { return preview_; }
    void set_preview(bool preview) { preview_ = preview; }

    // ---- Its file on disk -----------------------------------------------
    // The file's identity as it was read or last saved (no file: !exists).
    FileIdentity disk_identity() const { return disk_identity_; }
    // Takes the file's identity as it is now (after saving it), or as it was
    // just before it was read; clears the changed and gone states.
    void remember_disk_state();
    void remember_disk_state(const FileIdentity &identity);
    // How the file compares with what was read or saved.
    FileChange check_disk() const;
    // Another program changed the file while the document held unsaved text
    // (Save then asks before overwriting), or the file went away.
    bool changed_on_disk() const { return changed_on_disk_; }
    void set_changed_on_disk(bool changed);
    bool gone_from_disk() const { return gone_from_disk_; }
    void set_gone_from_disk(bool gone);
    // The file was renamed or moved: the document follows it.
    void set_path(const QString &path);

    // ---- Its snapshot ---------------------------------------------------
    QString snapshot_path() const { return snapshot_path_; }  // null when none
    // Temp for an untitled buffer, shadow for everything else.
    SnapshotKind snapshot_kind() const;
    // A shadow snapshot path, or null: what the session record names.
    QString shadow_path() const;
    // A write is due, or one is under way on a worker.
    bool snapshot_pending() const;
    // Its latest text is safe: in its file (unmodified) or in a snapshot
    // written after the last edit (a blank text needs none).
    bool text_is_safe() const;
    // Why the last snapshot write failed, or empty.
    QString snapshot_error() const { return snapshot_error_; }
    // Writes a pending snapshot now, and waits for one under way.
    void flush_snapshot();
    // Shorter timings for tests and benchmarks.
    void set_snapshot_timing(int delay_ms, int max_wait_ms);

    // ---- Saving and closing ---------------------------------------------
    // The bytes saving would write now (the text in its encoding, with its
    // byte-order mark and the platform's line endings), or the first
    // character the encoding cannot hold.
    EncodedText encoded() const;
    // Writes the text to `path`; on success the document is that file's,
    // unmodified, and its snapshot is gone. On failure (the encoding cannot
    // hold a character, or the write fails) nothing changes and `error` says
    // why.
    bool save_to(const QString &path, QString *error);
    // The same with bytes from encoded() taken a moment before.
    bool save_to(const QString &path, const EncodedText &bytes, QString *error);
    // Successful saves so far.
    int save_count() const { return save_count_; }
    // Deletes its snapshot and never writes one again.
    void close();
    bool is_closed() const { return closed_; }

signals:
    void title_changed();
    void encoding_changed();
    // The path changed (a rename, a move, Save As).
    void path_changed(const QString &old_path);
    // The changed-on-disk or gone state changed.
    void disk_state_changed();
    // A snapshot write failed; the next edit tries again.
    void snapshot_failed(const QString &error);
    // The whole text of a loading document is in.
    void loaded();
    // A snapshot was written or removed, or the path or kind changed: what
    // the session record names may be different now.
    void snapshot_changed();

private:
    void on_contents_changed();
    void on_modification_changed(bool modified);
    void refresh_title();
    void schedule_snapshot();
    struct SnapshotJob {
        QString raw;  // the document's raw text, blocks separated by U+2029
        QString path;
        quint64 generation = 0;
    };
    struct SnapshotResult {
        enum Outcome { Written, Blank, Failed } outcome = Failed;
        QString error;
        quint64 generation = 0;
    };
    static SnapshotResult perform_snapshot(SnapshotJob job);
    void write_snapshot();
    void finish_background_write();
    void wait_for_background_write();
    void take_snapshot_result(const SnapshotResult &result);
    void remove_snapshot();
    void stop_timers();

    QPointer<QTextDocument> text_;
    QString path_;
    bool untitled_ = false;
    bool preview_ = false;
    bool closed_ = false;
    bool loading_ = false;
    bool changed_on_disk_ = false;
    bool gone_from_disk_ = false;
    FileIdentity disk_identity_;
    // The snapshot holds the text as it stands (nothing typed since).
    bool snapshot_current_ = true;
    quint64 edit_generation_ = 0;
    // At most one write under way per document. Edits meanwhile ask for one
    // more, which takes the text as it is when that write is done.
    QFuture<SnapshotResult> background_write_;
    QFutureWatcher<SnapshotResult> background_watcher_;
    bool writing_in_background_ = false;
    bool write_wanted_ = false;
    QString snapshot_error_;
    bool modified_while_loading_ = false;
    int save_count_ = 0;
    QPointer<DocumentLoader> loader_;
    TextEncoding encoding_;
    QString title_;
    QString snapshot_path_;
    QTimer *delay_timer_;
    QTimer *max_wait_timer_;
};
