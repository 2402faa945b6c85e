// DocumentSet: making, finding and closing the documents of the open tabs.
#include "documents/document_set.h"

#include "documents/document.h"
#include "documents/file_identity.h"

DocumentSet::DocumentSet(QObject *parent) : QObject(parent) {}

// Makes the document as a child of this set, puts it last in tab order and passes its title and
// snapshot signals on as the set's own, naming the document. Each add_* calls this first and then
// starts the document its own way.
Document *DocumentSet::append(QTextDocument *text)
{
    auto *document = new Document(text, this);
    documents_.append(document);
    // The document pointer is captured so listeners learn which document changed. The document is
    // the sender, so Qt drops these connections when it is deleted.
    connect(document, &Document::title_changed, this, [this, document] { emit title_changed(document); });
    connect(document, &Document::snapshot_changed, this,
            [this, document] { emit snapshot_changed(document); });
    return document;
}

Document *DocumentSet::add_untitled(QTextDocument *text)
{
    Document *document = append(text);
    document->start_untitled();
    return document;
}

Document *DocumentSet::add_file(QTextDocument *text, const QString &path)
{
    Document *document = append(text);
    document->start_file(path);
    return document;
}

Document *DocumentSet::add_restored_file(QTextDocument *text, const QString &real,
                                         const QString &shadow)
{
    Document *document = append(text);
    document->start_restored_file(real, shadow);
    return document;
}

Document *DocumentSet::add_restored_untitled(QTextDocument *text, const QString &temp)
{
    Document *document = append(text);
    document->start_restored_untitled(temp);
    return document;
}

Document *DocumentSet::at(int index) const
{
    // Any index outside 0..count-1 gives null; with three documents, at(3) and at(-1) are both
    // null.
    return index >= 0 && index < documents_.size() ? documents_.at(index) : nullptr;
}

int DocumentSet::index_of(const Document *document) const
{
    // QVector::indexOf wants the stored non-const pointer type; the document itself is not
    // changed.
    return documents_.indexOf(const_cast<Document *>(document));
}

Document *DocumentSet::find(const QTextDocument *text) const
{
    if (!text)
        return nullptr;
    for (Document *document : documents_) {
        if (document->text_document() == text)
            return document;
    }
    return nullptr;
}

Document *DocumentSet::find_by_path(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    // Every spelling of one file (links, "./", "..", letter case where the
    // file system ignores it) finds the same document.
    const QString key = canonical_key(path);
    for (Document *document : documents_) {
        // Documents with no path, such as untitled ones, are skipped and never match. Each stored
        // path is made canonical again on every call.
        if (!document->path().isEmpty() && canonical_key(document->path()) == key)
            return document;
    }
    return nullptr;
}

Document *DocumentSet::preview() const
{
    for (Document *document : documents_) {
        if (document->is_preview())
            return document;
    }
    return nullptr;
}

void DocumentSet::move(int from, int to)
{
    // Out-of-range moves are ignored. With three documents, move(0, 2) puts the first one last.
    if (from < 0 || to < 0 || from >= documents_.size() || to >= documents_.size())
        return;
    documents_.move(from, to);
}

void DocumentSet::close(Document *document)
{
    // removeOne fails for a document this set does not hold, so a foreign or already closed
    // document is neither closed nor deleted twice.
    if (!document || !documents_.removeOne(document))
        return;
    document->close();
    // Deletion waits for the event loop, so callers further up the current call chain can still
    // use the pointer.
    document->deleteLater();
}

void DocumentSet::close_all()
{
    // The list is emptied before any document closes, so anything a close sets off already sees an
    // empty set.
    const QVector<Document *> closing = documents_;
    documents_.clear();
    for (Document *document : closing) {
        document->close();
        document->deleteLater();
    }
}

void DocumentSet::flush_snapshots()
{
    // The loop walks a copy, so the list it iterates stays fixed even if documents_ changes while
    // a snapshot is written.
    const QVector<Document *> documents = documents_;
    for (Document *document : documents)
        document->flush_snapshot();
}

QVector<SessionEntry> DocumentSet::session_entries() const
{
    QVector<SessionEntry> entries;
    // One entry per document in tab order; an untitled document gives an empty path beside its
    // shadow path.
    for (const Document *document : documents_)
        entries.append({document->path(), document->shadow_path()});
    return entries;
}
