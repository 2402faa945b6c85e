// What the session keeps of each document beyond its text (its encoding,
// line endings, the identity of its file, the binary answer, which running
// copy of the program owns it), in a state file of the program's own, and
// the registry that tells whether another copy is running. Widget-free.
#pragma once

#include <QString>
#include <QVector>

#include <memory>

#include "documents/document_manager.h"

class QLockFile;

struct DocumentState {
    QString owner;     // the id of the copy that had it open
    QString path;      // its file, or null
    QString snapshot;  // its snapshot, or null
    DocumentFacts facts;
    bool operator==(const DocumentState &other) const;
    bool operator!=(const DocumentState &other) const { return !(*this == other); }
};

// APP_DATA_DIR/session_state.json.
QString session_state_path();

// The entries of a state file; anything unreadable or of the wrong shape is
// skipped, a file that cannot be read at all gives none and `error` says why.
QVector<DocumentState> read_session_state(const QString &path, QString *error = nullptr);
// Writes the file atomically (owner-only); false when it was not written.
bool write_session_state(const QString &path, const QVector<DocumentState> &states);

// The entry for a document: the one naming its snapshot, else the one naming
// its file; null when none does.
const DocumentState *find_state(const QVector<DocumentState> &states, const QString &snapshot,
                                const QString &path);

// Every running copy of the program holds a lock of its own in
// APP_DATA_DIR/copies for its whole life; another copy's documents are not
// taken over while its lock is held.
class CopyRegistry {
public:
    // `folder` is where the locks live (made when needed).
    explicit CopyRegistry(const QString &folder);
    ~CopyRegistry();

    // Takes this copy's lock; false when it cannot be made (the id then
    // still names this copy's entries, which nobody else will take as live).
    bool claim();
    QString id() const { return id_; }
    // Whether the copy `id` runs: this one does; another one while its lock
    // is held (by a live process on this machine, or, on another machine,
    // for a day since it was taken, as its process cannot be seen from here).
    bool is_alive(const QString &id) const;

private:
    QString folder_;
    QString id_;
    std::unique_ptr<QLockFile> lock_;
};
