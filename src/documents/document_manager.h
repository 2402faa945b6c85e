// DocumentManager: the life of every open document, from opening to closing,
// and what happens when their files change on disk. Widget-free.
#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

#include "documents/document.h"
#include "documents/line_ending.h"
#include "documents/snapshot_names.h"
#include "documents/text_encoding.h"

class DocumentLoader;
class FileWatcher;
class QTimer;

// How the manager asks the user and tells them things; the window answers
// with its dialogs, tests with a script. `about` names the file a question or
// message is about (the file's name, or "Untitled").
class DocumentQuestions {
public:
    virtual ~DocumentQuestions() = default;
    // A yes-or-cancel question; true for yes.
    virtual bool confirm(const QString &title, const QString &text, const QString &about) = 0;
    // A failure of something the user asked for, or a notice.
    virtual void tell(const QString &title, const QString &text) = 0;
};

// What the program kept of a document between runs, beyond its text.
struct DocumentFacts {
    std::optional<TextEncoding> encoding;  // as it was saved or chosen
    bool encoding_chosen = false;          // chosen with Reopen with Encoding
    std::optional<LineEnding> line_ending;
    std::optional<FileIdentity> disk_identity;  // the file as the document last read or saved it
    bool binary_accepted = false;               // "open anyway" was answered once
};

// One document to bring back at start-up: its snapshot (temp or shadow) and
// the file it belongs to (null for none).
struct RestoreRequest {
    QString real;
    QString snapshot;
    SnapshotKind kind = SnapshotKind::Shadow;
    DocumentFacts facts;
};

// Owns the open documents in tab order and decides about them: opening (at
// once, or through a background loader for large files; the binary question;
// previews), restoring from snapshots, reloading files that other programs
// change (the file watcher and the disk-change policy), following renames,
// moves and deletions, saving (the overwrite and encoding questions) and
// closing. The window shows what it is told through the signals and answers
// the questions.
class DocumentManager : public QObject {
    Q_OBJECT
public:
    // Files from this size up are read through a DocumentLoader.
    static qint64 background_threshold();

    explicit DocumentManager(QObject *parent = nullptr);
    ~DocumentManager() override;

    void set_questions(DocumentQuestions *questions) { questions_ = questions; }

    // ---- The open documents, in tab order -------------------------------
    int count() const { return documents_.size(); }
    Document *at(int index) const;                 // null when out of range
    int index_of(const Document *document) const;  // -1 when not here
    const QVector<Document *> &documents() const { return documents_; }
    // The document of the file `path` names, however it is spelt, or null.
    Document *find_by_path(const QString &path) const;
    // The untouched preview, or null.
    Document *preview() const;
    // Whether the last preview was used (made an ordinary tab) since the
    // last one opened or the state was cleared.
    bool preview_was_used() const { return preview_used_; }
    // No preview any more: the preview, if any, becomes an ordinary tab.
    void clear_preview();
    // Follows a tab dragged from `from` to `to`.
    void move(int from, int to);
    // Every document's facts, for the session's state file.
    DocumentFacts facts_of(const Document *document) const;

    // ---- Making documents -----------------------------------------------
    Document *new_untitled();
    // A file that does not exist yet: empty, created by its first save.
    Document *new_file_at(const QString &path);
    // A file named on the command line: the document already open on it,
    // or the file read, or, when nothing is there yet, a new file bound to
    // the path. `notice` as for open().
    Document *open_or_new(const QString &path, QString *notice = nullptr);
    // The document of `path`: the one open already, or a new one read from
    // the file (large files in the background). Null when the file could not
    // be read (the user was told) or the user declined. `facts` are what was
    // kept of it (its encoding, chosen or not). `notice` gets what the text
    // holds that becomes line breaks (only for a new document read at once).
    Document *open(const QString &path, bool preview = false,
                   const DocumentFacts &facts = DocumentFacts(), QString *notice = nullptr);
    // Brings a document back from its snapshot, small or large alike. Null
    // when there is nothing to show (a blank snapshot, which is removed) or
    // it cannot be shown (unreadable, or a binary question answered no);
    // then the snapshot stays where it is.
    Document *restore(const RestoreRequest &request);
    // Snapshots whose restore failed or was declined: still the user's text.
    const QStringList &snapshots_kept() const { return kept_; }
    // What the restores since the last call found wrong with journals.
    QStringList take_restore_notes();

    // ---- Files on disk --------------------------------------------------
    // Compares the document's file with what it read or saved: a clean
    // document takes the new text in, one with unsaved text is marked
    // changed (Save then asks), a file that went away is marked gone.
    void check(Document *document);
    void check_all();
    void check_path(const QString &path);
    // Reads the file again into the document as one edit that Undo takes
    // back, detecting its encoding and asking about binary content as an
    // open does. A file still being written is read again once it settles
    // (`asked`: the user asked for it, so it is read then whatever the tab
    // holds by that time; otherwise it is checked again). False when nothing
    // was taken in now.
    bool reload(Document *document, bool asked = false);
    // Reads the file again decoded with `encoding`.
    bool reopen_with_encoding(Document *document, const TextEncoding &encoding);
    // A file or folder was renamed or moved: its documents follow.
    void follow_move(const QString &from, const QString &to);
    // A file or folder was deleted: its documents keep their text.
    void mark_deleted(const QString &path);
    FileWatcher *watcher() const { return watcher_; }
    // How long a file must stay unchanged before a read of it counts.
    void set_settle_ms(int ms);

    // ---- Saving ---------------------------------------------------------
    // Writes the document to `path` after the questions a save may need:
    // another program changed the file since it was read; the encoding
    // cannot hold a character (offering UTF-8). A failure is told under
    // `failure_title`. True when the file was written.
    bool save(Document *document, const QString &path, const QString &failure_title);

    // ---- Closing --------------------------------------------------------
    // Takes the document out; its snapshot goes with it.
    void close(Document *document);
    // Takes the document out; its snapshot stays (its text is still wanted).
    void close_keeping_snapshot(Document *document);
    // Every document, snapshots removed.
    void close_all();
    // Writes every pending snapshot now.
    void flush_snapshots();

signals:
    // A document joined at `index`, before any of its text is in: views show
    // it now, so that they lay out its text once, as it arrives.
    void added(Document *document, int index);
    // A document is leaving: views let go of it now.
    void removing(Document *document);
    // Another document was added, removed or moved, or one's snapshot or
    // path changed: what the session record names may be different.
    void record_changed();
    // A document's file now holds its text (its journal is gone with it).
    void saved(Document *document);
    // A short note about a document for the status bar; empty clears it.
    void note(Document *document, const QString &text);
    // A background load: the text is on its way (read-only meanwhile), its
    // pieces start arriving (`lines` lines in all), and it is all in (just
    // before the document's own `loaded`, so that views settle first). A
    // load that fails removes its document instead.
    void loading_started(Document *document);
    void text_arriving(Document *document, int lines);
    void loading_finished(Document *document);

private:
    Document *append(bool preview);
    void emit_added(Document *document);
    void remove(Document *document, bool keep_snapshot);
    struct Load;
    struct LoadJournal;
    void load_in_background(Document *document, const Load &load);
    bool ask(const QString &title, const QString &text, const QString &about);
    void tell(const QString &title, const QString &text);
    bool confirm_binary(const QString &name);

public:
    struct FileRead;

private:
    // Takes what was read of the document's file in, after the questions.
    bool take_in(Document *document, const FileRead &file, const FileIdentity &before, bool asked);
    // Settles a read that overlapped a write: checked (or, `reload`, read)
    // again once the file has been left alone for a while.
    void recheck_later(Document *document, bool reload = false);
    bool may_overwrite(Document *document, const QString &path);
    // The edits of a journal onto the text just loaded, in slices.
    void replay_loaded(Document *document, std::shared_ptr<LoadJournal> journal,
                       const TextChecksum &checksum);
    // A restore through the document's journal; null when the journal was
    // of no use (`declined`: the user said no to it).
    Document *restore_journal(const RestoreRequest &request, const QString &journal,
                              const std::function<void(Document *)> &start, bool *declined);
    void watch(Document *document);

    QVector<Document *> documents_;
    DocumentQuestions *questions_ = nullptr;
    FileWatcher *watcher_;
    struct Recheck {
        QTimer *timer = nullptr;
        bool reload = false;
    };
    QHash<Document *, Recheck> rechecks_;
    // Large files being read again on a worker.
    struct Reading {
        QFutureWatcher<FileRead> *watcher = nullptr;
        bool asked = false;
    };
    QHash<Document *, Reading> readings_;
    int settle_ms_ = 250;
    bool preview_used_ = false;
    bool clearing_preview_ = false;
    QStringList kept_;
    QStringList pending_notes_;
};
