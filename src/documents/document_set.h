// DocumentSet: every open document, in tab order.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "documents/session_record.h"

class Document;
class QTextDocument;

// Owns the documents of the open tabs, in the order the tabs stand. It is the
// one place where documents are made, found and closed; the window adds the
// matching tab right after each `add_*` and removes it right after `close`.
class DocumentSet : public QObject {
    Q_OBJECT
public:
    explicit DocumentSet(QObject *parent = nullptr);

    // Each appends a document over `text` (the editor's, its text in place).
    Document *add_untitled(QTextDocument *text);
    Document *add_file(QTextDocument *text, const QString &path);
    Document *add_restored_file(QTextDocument *text, const QString &real, const QString &shadow);
    Document *add_restored_untitled(QTextDocument *text, const QString &temp);

    int count() const { return documents_.size(); }
    Document *at(int index) const;  // null when out of range
    int index_of(const Document *document) const;  // -1 when not here
    const QVector<Document *> &documents() const { return documents_; }
    // The document over an editor's text, or null.
    Document *find(const QTextDocument *text) const;
    // The document of the file `path` names, however it is spelt, or null.
    Document *find_by_path(const QString &path) const;
    // The untouched preview, or null.
    Document *preview() const;

    // Follows a tab dragged from `from` to `to`.
    void move(int from, int to);
    // Deletes the document's snapshot, takes it out and deletes it later.
    void close(Document *document);
    // The same for every document.
    void close_all();

    // Writes every pending snapshot now.
    void flush_snapshots();
    // What the session record is built from, in tab order.
    QVector<SessionEntry> session_entries() const;

signals:
    void title_changed(Document *document);
    void snapshot_changed(Document *document);

private:
    Document *append(QTextDocument *text);

    QVector<Document *> documents_;
};
