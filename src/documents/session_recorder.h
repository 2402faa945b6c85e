// SessionRecorder: the session record in the settings file, the state file
// of the documents, the restore at start-up and the close sequence.
// Widget-free.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

#include "documents/session_state.h"
#include "documents/view_state.h"
#include "settings/settings_store.h"

class Document;
class DocumentManager;

// Keeps what the next start needs in step with the open documents: the
// settings file's `open_files` and `shadow_files` (while resume is on) and,
// beside them, each document's facts (encoding, line endings, the identity
// of its file, the binary answer) in a state file of the program's own. It
// listens to the document manager, so every change of a document's file or
// snapshot reaches the record at once.
//
// Several copies of the program may share one home folder (another login
// session, another machine): a copy keeps the entries of snapshots it does
// not own, and never takes over the documents of another copy that runs.
class SessionRecorder : public QObject {
    Q_OBJECT
public:
    explicit SessionRecorder(DocumentManager *documents, QObject *parent = nullptr);
    ~SessionRecorder() override;

    // The record is kept while resume is on (the default); turning it on
    // writes it at once.
    void set_keeping(bool keep);
    bool is_keeping() const { return keeping_; }
    bool is_restoring() const { return restoring_; }
    // This copy's id in the registry of running copies.
    QString copy_id() const { return registry_.id(); }

    // Brings back the last session: the recorded snapshots of unsaved text,
    // the files that were open (a file restored from its snapshot only
    // once) and the untitled buffers found by their snapshot names; never
    // another running copy's documents. They come in the order `view` gives
    // their tabs; those it does not name follow in that order, in record
    // order. Returns the document the window should show: the tab `view`
    // names current, else the last recorded file, or null.
    Document *restore(const SessionView &view = SessionView());

    // Writes the record and the state file now if they changed.
    void refresh();

    // The window closes: every pending snapshot is written, `settle` deals
    // with the documents that need a question (with resume on, those whose
    // latest text no snapshot holds; with it off, every modified one) and
    // returns false to keep the window open, and the record is written
    // together with the window's own settings.
    using Settle = std::function<bool(const QVector<Document *> &unsaved)>;
    bool close_session(const Settle &settle,
                       const std::function<void(Settings &)> &window_settings);

signals:
    // Something the user should know about the kept session (a state file
    // that could not be read).
    void note(const QString &text);

private:
    friend class WindowProbe;
    SessionLists current_record(bool delete_blank) const;
    QVector<DocumentState> current_states(const QVector<DocumentState> &on_disk) const;
    void write_states();
    void schedule_refresh();

    DocumentManager *documents_;
    CopyRegistry registry_;
    bool keeping_ = true;
    bool restoring_ = false;
    // What was last written; nothing yet when unset.
    std::optional<SessionLists> last_record_;
    std::optional<QVector<DocumentState>> last_states_;
};
