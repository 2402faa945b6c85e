// LanguageKeeper: which language each open document is coloured as, and the
// colours of the theme in force.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <KSyntaxHighlighting/Definition>

#include "documents/language.h"
#include "themes/syntax_palette.h"

class Document;
class DocumentManager;
class QMenu;
class QWidget;

// A document's language comes from the user's pick for its file, else from
// its file's name and first line; an untitled buffer is plain text until it
// is saved under a name or the user picks one. Picks for files are kept
// (language_choices.json); a pick for an untitled buffer lasts while it is
// open, and goes with it to the name it is saved under.
class LanguageKeeper : public QObject {
    Q_OBJECT
public:
    // The absence of a language as kept in the choices file.
    static QString plain_text_name();
    // ... and as the status bar and the menu show it.
    static QString plain_text_label();

    LanguageKeeper(DocumentManager *documents, QObject *parent = nullptr);

    // Off, every document stays plain text (a benchmark's baseline).
    void set_enabled(bool enabled) { enabled_ = enabled; }
    // Reads the picks (a file that cannot be read is told through `note`).
    void load();
    // The colours every document is drawn in from now on.
    void set_palette(const SyntaxPalette &palette);

    KSyntaxHighlighting::Definition language_of(const Document *document) const;
    // The user picks `definition` (invalid: plain text) for `document`.
    void pick(Document *document, const KSyntaxHighlighting::Definition &definition);
    // A menu of every language, by section, with "Plain Text" first; the
    // entry of `document`'s language is checked, and choosing one picks it.
    QMenu *language_menu(Document *document, QWidget *parent);
    // The same entries, in place of what `menu` held.
    void fill_menu(QMenu *menu, Document *document);

signals:
    void language_changed(Document *document);
    void note(const QString &text);

private:
    void follow(Document *document);
    // Works the language out again from what is known now.
    void decide(Document *document);
    void apply(Document *document, const KSyntaxHighlighting::Definition &definition);
    void write_choices();

    DocumentManager *documents_;
    SyntaxPalette palette_;
    LanguageChoices choices_;
    // Picks for untitled buffers, by name ("" for plain text).
    QHash<const Document *, QString> untitled_picks_;
    // Documents to decide once the definitions are read.
    QList<QPointer<Document>> undecided_;
    bool enabled_ = true;
};
