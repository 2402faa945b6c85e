// Answers a document manager's questions from a list, for tests without a
// window, and remembers everything it was asked and told.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "documents/document_manager.h"

class ScriptedQuestions : public DocumentQuestions {
public:
    struct Asked {
        QString title, text, about;
    };
    // The answers, in order; `otherwise` once they run out.
    QList<bool> answers;
    bool otherwise = true;
    // Runs while a question is open, as the user might act meanwhile.
    std::function<void()> meanwhile;
    QList<Asked> asked;
    QStringList told;  // "title: text"

    bool confirm(const QString &title, const QString &text, const QString &about) override
    {
        asked.append({title, text, about});
        if (meanwhile)
            meanwhile();
        return answers.isEmpty() ? otherwise : answers.takeFirst();
    }
    void tell(const QString &title, const QString &text) override
    {
        told.append(title + QStringLiteral(": ") + text);
    }
    // Each question as "title: text".
    QStringList questions() const
    {
        QStringList out;
        for (const Asked &question : asked)
            out << question.title + QStringLiteral(": ") + question.text;
        return out;
    }
};
