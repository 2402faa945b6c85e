// StatusLine: the status bar's figures, its note and the buttons that name
// the current document's indentation, line endings, encoding and language.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "editor/text_commands.h"

class Document;
class DocumentManager;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class StatusText;

// Shows what the current document and its editor say: line, column and
// character counts, the selection, the zoom, the encoding and line endings,
// and one note. The note is the current document's own (a load under way,
// its file changed or gone on disk), else a snapshot that could not be
// written (any document's, as that text is at risk), else a note of the
// window's. Notes come from the documents' state as it is, so none outlives
// its cause.
class StatusLine : public QObject {
    Q_OBJECT
public:
    // Puts its widgets into `bar`: the note on the left (after whatever the
    // bar holds already), the figures and buttons on the right.
    StatusLine(QStatusBar *bar, const DocumentManager *documents, QObject *parent = nullptr);

    StatusText *position_label() const
    {
        return position_;
    }  // "LN 1  Col 1  Chars 0  |  Zoom 100%"
    StatusText *selection_label() const { return selection_; }  // "Selection: 3 chars" or empty
    // "3 cursors" or "3 selections", hidden with one cursor.
    StatusText *cursors_label() const { return cursors_; }
    QLabel *message_label() const { return message_; }
    QPushButton *encoding_button() const { return encoding_; }
    QPushButton *line_ending_button() const { return line_ending_; }
    QPushButton *language_button() const { return language_; }
    QPushButton *indentation_button() const { return indentation_; }  // "Spaces: 4"

    // Everything from the current document (null: no tab) and its editor.
    void update(const Document *document, const QPlainTextEdit *editor, int zoom);
    // Only the note (a document's state changed, not its text).
    void update_note();
    // A document's own passing note (empty clears it); it shows while that
    // document is current.
    void set_note(const Document *document, const QString &text);
    // A note of the window's, shown when no document has one.
    void set_window_note(const QString &text);
    void forget(const Document *document);
    // Puts the status font back on every widget (after a restyle).
    void restore_fonts();

signals:
    void encoding_clicked();
    void line_ending_clicked();
    void language_clicked();
    void indentation_clicked();

private:
    QString note_text() const;

    const DocumentManager *documents_;
    QPointer<const Document> current_;
    StatusText *position_;
    StatusText *selection_;
    StatusText *cursors_;
    QLabel *message_;
    QPushButton *encoding_;
    QPushButton *line_ending_;
    QPushButton *language_;
    QPushButton *indentation_;
    Indentation shown_indentation_;
    QHash<const Document *, QString> notes_;
    QString window_note_;
};
