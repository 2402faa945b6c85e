// Each document's language, from picks, names and first lines.
#include "app/language_keeper.h"

#include <QAction>
#include <QActionGroup>
#include <QMap>
#include <utility>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>

#include "documents/document.h"
#include "documents/document_manager.h"
#include "editor/syntax_highlighter.h"

using KSyntaxHighlighting::Definition;

namespace {

// Enough of the text for a shebang line.
constexpr int HEAD_CHARS = 1024;

// A shebang can only be on the first line, so only the first block is read, capped at 1024
// characters, as UTF-8.
QByteArray head_of(const Document *document)
{
    const QTextBlock first = document->text_document()->begin();
    return first.text().left(HEAD_CHARS).toUtf8();
}

}  // namespace

// The untranslated name is what the saved choices hold; the translated label is only for the menu.
QString LanguageKeeper::plain_text_name() { return QStringLiteral("Plain Text"); }

QString LanguageKeeper::plain_text_label() { return tr("Plain Text"); }

// Untitled picks are keyed by document pointer, so they are dropped on removal. Highlighting is
// paused while a file loads, then resumed and the language decided again.
LanguageKeeper::LanguageKeeper(DocumentManager *documents, QObject *parent)
    : QObject(parent), documents_(documents), palette_(Qt::white, Qt::black, QColor(), false)
{
    connect(documents_, &DocumentManager::added, this,
            [this](Document *document, int) { follow(document); });
    connect(documents_, &DocumentManager::removing, this,
            [this](Document *document) { untitled_picks_.remove(document); });
    connect(documents_, &DocumentManager::loading_started, this, [](Document *document) {
        if (SyntaxHighlighter *highlighter = SyntaxHighlighter::find(document->text_document()))
            highlighter->set_paused(true);
    });
    connect(documents_, &DocumentManager::loading_finished, this, [this](Document *document) {
        if (SyntaxHighlighter *highlighter = SyntaxHighlighter::find(document->text_document()))
            highlighter->set_paused(false);
        // The first line may name the language where the file name did not.
        decide(document);
    });
}

// A read error is reported through note(); choices_ holds whatever read() returned.
void LanguageKeeper::load()
{
    QString error;
    choices_ = LanguageChoices::read(LanguageChoices::state_path(), &error);
    if (!error.isEmpty())
        emit note(tr("Language choices not read: ") + error);
}

// The palette is kept for documents followed later. Existing documents get it only where find()
// returns a highlighter.
void LanguageKeeper::set_palette(const SyntaxPalette &palette)
{
    palette_ = palette;
    for (Document *document : documents_->documents()) {
        if (SyntaxHighlighter *highlighter = SyntaxHighlighter::find(document->text_document()))
            highlighter->set_palette(palette_);
    }
}

// When disabled, nothing is connected for the document, and nothing is connected later either.
void LanguageKeeper::follow(Document *document)
{
    if (!enabled_)
        return;
    SyntaxHighlighter::of(document->text_document())->set_palette(palette_);
    connect(document, &Document::path_changed, this, [this, document](const QString &old_path) {
        // The untitled pick is always taken out. An existing choice moves with a rename;
        // otherwise, a pick made while untitled is stored under the first path.
        const QString pick = untitled_picks_.take(document);
        if (!old_path.isEmpty() && choices_.rename(old_path, document->path()))
            write_choices();
        else if (!pick.isNull() && choices_.set_choice(document->path(), pick))
            write_choices();
        decide(document);
    });
    // Its text is in: the first line may name the language.
    connect(document, &Document::text_reset, this, [this, document] { decide(document); });
    decide(document);
}

Definition LanguageKeeper::language_of(const Document *document) const
{
    const SyntaxHighlighter *highlighter =
        document ? SyntaxHighlighter::find(document->text_document()) : nullptr;
    return highlighter ? highlighter->language() : Definition();
}

// Uses an untitled pick or the saved choice for the path. A pick of empty or "Plain Text" gives no
// language. An unknown name falls back to detection from the file name and first line.
void LanguageKeeper::decide(Document *document)
{
    if (!enabled_ || !document || document->is_closed())
        return;
    // The first text need not wait for the definitions: it is shown plain,
    // and coloured once they are in.
    if (!syntax_repository_ready()) {
        if (!undecided_.contains(document))
            undecided_.append(document);
        // Only the first waiting document registers a callback, so one callback serves the whole
        // batch.
        if (undecided_.size() == 1) {
            when_syntax_repository_ready(this, [this] {
                // The list is emptied before deciding, so a decide that must wait again starts a
                // new batch. A document deleted meanwhile is a null pointer, which decide ignores.
                const QList<QPointer<Document>> waiting = std::exchange(undecided_, {});
                for (const QPointer<Document> &waiter : waiting)
                    decide(waiter);
            });
        }
        return;
    }
    const QString path = document->path();
    QString picked = path.isEmpty() ? untitled_picks_.value(document) : choices_.choice_for(path);
    if (!picked.isNull() && (picked == plain_text_name() || picked.isEmpty()))
        return apply(document, Definition());
    const Definition chosen = language_named(picked);
    apply(document, chosen.isValid() ? chosen : language_for_file(path, head_of(document)));
}

void LanguageKeeper::apply(Document *document, const Definition &definition)
{
    SyntaxHighlighter *highlighter = SyntaxHighlighter::of(document->text_document());
    // An unchanged language neither resets the highlighter nor emits language_changed.
    if (highlighter->language() == definition)
        return;
    highlighter->set_language(definition);
    emit language_changed(document);
}

void LanguageKeeper::pick(Document *document, const Definition &definition)
{
    if (!enabled_ || !document)
        return;
    // An invalid definition is stored as the plain text name, so it overrides detection later. An
    // untitled document's pick stays in memory until it gets a path.
    const QString name = definition.isValid() ? definition.name() : plain_text_name();
    if (document->path().isEmpty())
        untitled_picks_.insert(document, name);
    else if (choices_.set_choice(document->path(), name))
        write_choices();
    apply(document, definition);
}

void LanguageKeeper::write_choices()
{
    QString error;
    if (!choices_.write(LanguageChoices::state_path(), &error))
        emit note(tr("Language choices not saved: ") + error);
}

QMenu *LanguageKeeper::language_menu(Document *document, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    fill_menu(menu, document);
    return menu;
}

void LanguageKeeper::fill_menu(QMenu *menu, Document *document)
{
    // clear() removes the actions, but the submenus and the group are children of the menu, so
    // they are deleted too.
    menu->clear();
    // The sections' submenus and the group go with the entries they hold.
    for (QObject *child : menu->children()) {
        if (qobject_cast<QMenu *>(child) || qobject_cast<QActionGroup *>(child))
            child->deleteLater();
    }
    auto *group = new QActionGroup(menu);
    // The menu can outlive the document, so each action checks the guard before picking.
    const QPointer<Document> guard(document);
    const Definition current = language_of(document);
    const auto add = [&](QMenu *into, const QString &text, const Definition &definition) {
        QAction *action = into->addAction(text);
        action->setCheckable(true);
        action->setChecked(definition == current);
        // Without a document, the list is shown but cannot be used.
        action->setEnabled(document != nullptr);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, guard, definition] {
            if (guard)
                pick(guard, definition);
        });
    };
    add(menu, plain_text_label(), Definition());
    menu->addSeparator();
    // One submenu per translated section, created when the first language of that section comes up
    // in pickable_languages() order.
    QMap<QString, QMenu *> sections;
    const auto languages = pickable_languages();
    for (const Definition &definition : languages) {
        const QString section = definition.translatedSection();
        QMenu *&submenu = sections[section];
        if (!submenu)
            submenu = menu->addMenu(section);
        add(submenu, definition.translatedName(), definition);
    }
}
