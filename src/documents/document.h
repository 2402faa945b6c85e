// Document: one tab's text, the file it belongs to, and the snapshot that
// keeps its unsaved text safe. Widget-free.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <optional>

#include "documents/edit_journal.h"
#include "documents/file_identity.h"
#include "documents/line_ending.h"
#include "documents/snapshot_names.h"
#include "documents/text_encoding.h"
#include "editor/text_commands.h"

class DocumentLoader;
class EditRecorder;
struct ReplayResult;
class QTimer;

// How the file on disk compares with what the document last read or saved.
enum class DiskState {
    Unchanged,  // as read or saved (or there is no file to compare)
    Changed,    // another program wrote it while the document held unsaved text
    Gone,       // deleted or moved away; the document keeps its text
};

// Owns its text (a QTextDocument, which editors show) and everything about
// it: its path, its tab title, its encoding and line endings, what its file
// looked like on disk, its snapshot and the debounced snapshot writer.
//
// The rule it keeps: while the document is modified it has a snapshot path,
// and its latest text reaches that snapshot 1.5 s after the last edit (5 s at
// most while edits keep coming). A blank text is never written; it removes a
// snapshot written earlier instead. A snapshot file that someone else wrote
// since this document last wrote or read it is never overwritten or deleted:
// the text goes to a fresh snapshot instead. Every edit also reaches the
// document's journal within a fifth of a second; a document of more than
// BACKGROUND_SNAPSHOT_CHARS characters whose journal works writes no
// snapshot while it is typed into.
class Document : public QObject {
    Q_OBJECT
public:
    static constexpr int SNAPSHOT_DELAY_MS = 1500;
    static constexpr int SNAPSHOT_MAX_WAIT_MS = 5000;
    // Texts from this length up are encoded and written on a worker thread.
    static constexpr int BACKGROUND_SNAPSHOT_CHARS = 1024 * 1024;

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // The document that owns `text`, or null: constant time.
    static Document *of(const QTextDocument *text);

    // ---- How it starts (one of these, right after construction) ---------
    // An untitled buffer: a fresh temp snapshot name, title "Untitled*".
    void start_untitled();
    // A file just read: a fresh shadow snapshot name, titled after the file.
    void start_file(const QString &path);
    // Unsaved text brought back from the snapshot `snapshot` (a shadow one
    // for a document with a file or without, a temp one for an untitled
    // buffer): modified, keeps writing to that snapshot. `real` is null for
    // a document without a file.
    void start_restored(const QString &real, const QString &snapshot, SnapshotKind kind);
    // A file that does not exist yet: empty, bound to `path`, created by its
    // first save.
    void start_new_file(const QString &path);

    // ---- Its text --------------------------------------------------------
    QTextDocument *text_document() const { return text_; }
    // The whole text as typed, line breaks as "\n" (no-break spaces kept).
    QString text() const;
    // The text the document starts with: no edit, nothing to undo, and not
    // modified (a restored document stays modified).
    void set_initial_text(const QString &text);
    // The whole text replaced as one edit that Undo takes back (a reload, a
    // reopen with another encoding). Editors keep their place: they hear
    // text_replacing before and text_replaced after.
    void replace_text(const QString &text);
    // True while the program itself puts text in (the initial text, a
    // replacement, a load): such changes are no use of a preview.
    bool is_changed_by_program() const { return program_edits_ > 0 || loading_; }

    // ---- What it is -----------------------------------------------------
    QString path() const { return path_; }  // null when it has no file
    bool is_untitled() const { return untitled_; }
    bool is_modified() const;
    // The tab title: the file's base name or "Untitled", with one "*" while
    // modified (a new untitled buffer shows "Untitled*" from the start).
    QString title() const { return title_; }
    // The file's base name, or "Untitled": what questions about it name.
    QString display_name() const;

    // What the file is written in: its encoding and whether it starts with a
    // byte-order mark. UTF-8 for an untitled buffer.
    TextEncoding encoding() const { return encoding_; }
    void set_encoding(const TextEncoding &encoding);
    // The user chose the encoding (Reopen with Encoding): a reload keeps it
    // while the bytes decode exactly with it.
    bool encoding_chosen() const { return encoding_chosen_; }
    void set_encoding_chosen(bool chosen) { encoding_chosen_ = chosen; }
    // The user answered "open anyway" for a file that looks binary: it is
    // not asked again, at a reload or a restart.
    bool binary_accepted() const { return binary_accepted_; }
    void set_binary_accepted(bool accepted) { binary_accepted_ = accepted; }
    // The line ending every line is saved with: the file's own (the first it
    // has), or the platform's for a new document.
    LineEnding line_ending() const { return line_ending_; }
    void set_line_ending(LineEnding ending);
    // Another line ending for the whole file: the document is modified, as
    // the file's bytes will change at the next save.
    void convert_line_endings(LineEnding ending);
    // How its text indents: what the window detected when the text came in,
    // or what the user chose since.
    Indentation indentation() const { return indentation_; }
    void set_indentation(Indentation indentation);

    // While its text is still being fed in, a document writes no snapshot,
    // keeps its title and cannot be saved; the loader it is given is
    // cancelled when the document is closed.
    bool is_loading() const { return loading_; }
    // `modified`: what is_modified() says meanwhile (a restored snapshot is).
    void begin_loading(DocumentLoader *loader, bool modified);
    // The text is in: modified or not, as the source says (a file is not, a
    // restored snapshot is); no snapshot is due for the text as it stands.
    // `checksum`: the text's, when the loader took it (spares a walk);
    // `journal_follows`: continue_journal comes next.
    void finish_loading(bool modified, std::optional<TextChecksum> checksum = std::nullopt,
                        bool journal_follows = false);

    // The untouched preview of the project tree. Any change of its text that
    // the program did not make ends it (preview_changed).
    bool is_preview() const { return preview_; }
    void set_preview(bool preview);

    // ---- Its file on disk -----------------------------------------------
    // The file's identity as it was read or last saved (no file: !exists).
    FileIdentity disk_identity() const { return disk_identity_; }
    // Takes the file's identity as it is now (after saving it), or as it was
    // just before it was read; the disk state becomes Unchanged.
    void remember_disk_state();
    void remember_disk_state(const FileIdentity &identity);
    // How the file compares with what was read or saved.
    FileChange check_disk() const;
    DiskState disk_state() const { return disk_state_; }
    void set_disk_state(DiskState state);
    bool changed_on_disk() const { return disk_state_ == DiskState::Changed; }
    bool gone_from_disk() const { return disk_state_ == DiskState::Gone; }
    // The file was renamed or moved: the document follows it.
    void set_path(const QString &path);

    // ---- Its snapshot ---------------------------------------------------
    QString snapshot_path() const { return snapshot_path_; }  // null when none
    // Temp for an untitled buffer, shadow for everything else.
    SnapshotKind snapshot_kind() const;
    // A shadow snapshot path, or null: what the session record names.
    QString shadow_path() const;
    // The snapshot file as this document last wrote or read it; a file that
    // no longer looks so belongs to someone else.
    FileIdentity snapshot_identity() const { return snapshot_identity_; }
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

    // ---- Its journal ----------------------------------------------------
    // Every edit since the text was last its file's (or an empty buffer's)
    // goes to a journal named after the snapshot, within a fifth of a
    // second; restarting replays it with its undo steps. On for every
    // document unless switched off (benchmarks compare).
    static void set_journaling(bool on);
    static bool journaling();
    // The history a journal keeps: past this many undo steps or bytes it
    // starts again from the text as it stands (held in the new journal), so
    // that undo after a restart reaches back that far and no further.
    static constexpr int JOURNAL_MAX_STEPS = 10000;
    static constexpr qint64 JOURNAL_MAX_BYTES = 64LL * 1024 * 1024;
    // Other bounds, for tests.
    static void set_journal_bounds(int steps, qint64 bytes);
    // The journal being written, or empty.
    QString journal_path() const;
    // Edits in the journal so far.
    qint64 journal_edits() const { return journal_edits_; }
    // Where the last edit replayed at the restart ended (a text offset):
    // where the typing stopped.
    std::optional<int> journal_end() const { return journal_end_; }
    // Whether a place taken with `journal` at `edits` edits is older than
    // the text: the journal has grown since, or is another one.
    bool journal_passed(const QString &journal, qint64 edits) const;
    // Brings back a journal's edits onto `text`, the text they start from
    // from edit `first` on (earlier ones are already in `text`). `clean`:
    // `text` is the file's own text (or an empty buffer's), so undoing every
    // edit makes the document unmodified again. The journal then goes on
    // at its end. A replay that stops early leaves the text where it stopped
    // and says why; the journal is then not continued.
    ReplayResult resume_journal(const QString &journal_path, const ParsedJournal &journal,
                                const QString &text, bool clean, int first);
    // Goes on with the journal at `journal_path`, whose `journal` was just
    // replayed onto the document while it loaded; one that left nothing
    // unsaved and nothing to redo is deleted instead.
    void continue_journal(const QString &journal_path, const ParsedJournal &journal);
    // Writes the journal's waiting edits and waits for the disk.
    void sync_journal();
    // The journal alone keeps the unsaved text (a large document's, while
    // its journal works): no snapshot is written while it is typed into.
    bool journal_keeps_text() const;
    // Stops writing the journal, leaving its file (to be moved aside); the
    // next edit starts a new one from the text as it stands.
    void let_go_of_journal();

    // ---- Saving and closing ---------------------------------------------
    // The bytes saving would write now (the text in its encoding, with its
    // byte-order mark and its line endings), or the first character the
    // encoding cannot hold.
    EncodedText encoded() const;
    // Writes the text to `path`, making missing folders; on success the
    // document is that file's, unmodified, and its snapshot is gone. On
    // failure (the encoding cannot hold a character, or the write fails)
    // nothing changes and `error` says why, starting with the path.
    bool save_to(const QString &path, QString *error);
    // The same with bytes from encoded() taken a moment before.
    bool save_to(const QString &path, const EncodedText &bytes, QString *error);
    // Successful saves so far.
    int save_count() const { return save_count_; }
    // Drops the unsaved text the user chose not to keep: the snapshot goes
    // (when it is this document's), and none is written until the next edit.
    void discard_snapshot();
    // Deletes its snapshot and never writes one again.
    void close();
    // The same, but the snapshot stays on disk: its text is still wanted
    // (it could not be shown, or the program is ending).
    void close_keeping_snapshot();
    bool is_closed() const { return closed_; }

signals:
    void title_changed();
    void encoding_changed();
    void line_ending_changed();
    void indentation_changed();
    // The path changed (a rename, a move, Save As).
    void path_changed(const QString &old_path);
    void disk_state_changed();
    // A snapshot write failed; the next edit tries again.
    void snapshot_failed(const QString &error);
    // The whole text of a loading document is in.
    void loaded();
    // A snapshot was written or removed, or the path or kind changed: what
    // the session record names may be different now.
    void snapshot_changed();
    // The preview ended (used) or began.
    void preview_changed();
    // Around replace_text.
    void text_replacing();
    void text_replaced();
    // The initial text is in (set_initial_text): views start at its top.
    void text_reset();
    // Around a journal's edits replayed in slices while the document loads:
    // views need not paint the steps between.
    void replay_started();
    void replay_finished();

private:
    void on_contents_changed();
    void on_modification_changed(bool modified);
    void refresh_title();
    void schedule_snapshot();
    struct SnapshotJob {
        QString raw;  // the document's raw text, blocks separated by U+2029
        QString path;
        SnapshotKind kind = SnapshotKind::Temp;
        FileIdentity expected;  // what the file looks like if it is ours
        quint64 generation = 0;
        qint64 journal_edits = -1;  // edits in the journal when the text was taken
    };
    struct SnapshotResult {
        enum Outcome { Written, Blank, Failed } outcome = Failed;
        QString error;
        QString path;            // where it was written (another name if the file was not ours)
        FileIdentity identity;   // the file as written, or nothing once removed
        QString requested_path;  // the path the job was given
        quint64 generation = 0;
        JournalCheckpoint checkpoint;  // what was written, for the journal
    };
    static SnapshotResult perform_snapshot(SnapshotJob job);
    void write_snapshot();
    void finish_background_write();
    void wait_for_background_write();
    void take_snapshot_result(const SnapshotResult &result);
    void remove_snapshot();
    void stop_timers();
    // Closing, with or without removing the snapshot.
    void shut(bool keep_snapshot);
    void on_recorded(const JournalEdit &edit);
    // What the next journal starts from: the text as it stands now, which
    // is the file's (or an empty buffer's) when `clean`.
    void take_base(const QString &text, bool clean);
    void take_base(const TextChecksum &checksum);  // the file's text, by its checksum
    void remove_journal();
    // Starts the journal again from the text as it stands (see the bounds).
    void compact_journal();

    // Program edits nest: a replacement inside a load, for one.
    struct ProgramEdit;
    QTextDocument *text_;
    int program_edits_ = 0;
    bool quiet_ = false;  // the initial text going in
    QString path_;
    bool untitled_ = false;
    bool preview_ = false;
    bool closed_ = false;
    bool loading_ = false;
    DiskState disk_state_ = DiskState::Unchanged;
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
    bool encoding_chosen_ = false;
    bool binary_accepted_ = false;
    LineEnding line_ending_ = native_line_ending_kind();
    Indentation indentation_;
    QString title_;
    QString snapshot_path_;
    FileIdentity snapshot_identity_;
    QTimer *delay_timer_;
    QTimer *max_wait_timer_;
    EditRecorder *recorder_;
    JournalWriter *journal_;
    // What the next journal starts from; none when unknown (no journal is
    // started then).
    std::optional<JournalBase> base_;
    qint64 journal_edits_ = 0;
    int journal_steps_ = 0;
    std::optional<int> journal_end_;
    QString replayed_journal_;
    qint64 replayed_edits_ = 0;
    bool replaying_ = false;
};
