// Replacing a document's whole text as one edit.
#include "documents/whole_text.h"

#include <QTextCursor>
#include <QTextDocument>

void replace_whole_text(QTextDocument *document, const QString &text)
{
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}
