// Which language a document is in, for its colours and its comment markers,
// and the languages the user picked for files by hand.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <KSyntaxHighlighting/Definition>

#include <functional>

#include "editor/text_commands.h"

class QObject;

namespace KSyntaxHighlighting {
class Repository;
}

// Starts reading the language definitions' index on a worker, so that the
// first file opened need not wait for it.
void prepare_syntax_repository();
// The language definitions (waiting for the read above, or reading them now
// when it was never started). Used on the window's thread only.
KSyntaxHighlighting::Repository &syntax_repository();
// Whether syntax_repository() answers without waiting.
bool syntax_repository_ready();
// Runs `then` on `context`'s thread once it does (at once when it does now),
// unless `context` is gone by then.
void when_syntax_repository_ready(QObject *context, const std::function<void()> &then);

// The language of a file: from its name, else from the content type its
// name and first bytes give (a script with a shebang and no extension);
// an invalid definition for plain text. Hidden definitions never count.
KSyntaxHighlighting::Definition language_for_file(const QString &path, const QByteArray &head);
// The definition named `name`; invalid for "" and unknown names.
KSyntaxHighlighting::Definition language_named(const QString &name);
// The markers Toggle Comment uses for `definition` (none for plain text).
CommentMarkers comment_markers_of(const KSyntaxHighlighting::Definition &definition);
// Every language a user may pick, by section and name.
QVector<KSyntaxHighlighting::Definition> pickable_languages();

// The languages picked by hand for files, most recent first, at most
// MAX_FILES; kept in a state file of the program's own.
class LanguageChoices {
public:
    static constexpr int MAX_FILES = 500;

    // The name picked for `path`, or "" when none was.
    QString choice_for(const QString &path) const;
    // Remembers `name` for `path` ("" forgets it); true when anything changed.
    bool set_choice(const QString &path, const QString &name);
    // A file was renamed: its pick goes with it.
    bool rename(const QString &from, const QString &to);

    static QString state_path();
    // A missing file gives no picks; so does a file that is not ours
    // (then `error` says why, starting with the path).
    static LanguageChoices read(const QString &path, QString *error = nullptr);
    bool write(const QString &path, QString *error = nullptr) const;

private:
    struct Entry {
        QString path;
        QString name;
    };
    QVector<Entry> entries_;
};
