// One running copy of the program, as far as documents go: its documents,
// its session recorder, and scripted answers to its questions. Dropping one
// without close() is a crash: no close sequence runs.
#pragma once

#include <QTextCursor>

#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_recorder.h"
#include "support/scripted_questions.h"

struct ProgramCopy {
    DocumentManager documents;
    SessionRecorder session{&documents};
    ScriptedQuestions questions;
    ProgramCopy() { documents.set_questions(&questions); }
    // Closes as the window does, keeping every unsaved text.
    bool close()
    {
        return session.close_session([](const QVector<Document *> &) { return true; }, nullptr);
    }
};

// Types `text` into `document` at `at` (its end when negative).
inline void type_into(Document *document, const QString &text, int at = -1)
{
    QTextCursor cursor(document->text_document());
    if (at < 0)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.setPosition(at);
    cursor.insertText(text);
}
