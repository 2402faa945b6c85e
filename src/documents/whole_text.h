// Replacing a document's whole text.
#pragma once

#include <QString>

class QTextDocument;

// Puts `text` in place of the whole text of `document` as one edit that one
// Undo takes back (a reload, another encoding, a Replace All).
void replace_whole_text(QTextDocument *document, const QString &text);
