// The languages of code: the status bar's button and its menu.
#include "app/simple_editor.h"

#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QPushButton>

#include "app/language_keeper.h"
#include "app/status_line.h"
#include "documents/document.h"
#include "documents/language.h"
#include "editor/code_editor.h"
#include "editor/syntax_highlighter.h"

void SimpleEditor::connect_languages()
{
    connect(status_line_, &StatusLine::language_clicked, this, [this] { show_language_menu(); });
    connect(languages_, &LanguageKeeper::note, status_line_, &StatusLine::set_window_note);
    connect(languages_, &LanguageKeeper::language_changed, this, [this](Document *document) {
        if (CodeEditor *editor = editors_.value(document))
            editor->set_comment_markers(comment_markers_of(languages_->language_of(document)));
        if (document == document_of(current_editor()))
            update_status_bar();
    });
    languages_->load();
}

void SimpleEditor::show_language_menu()
{
    Document *document = document_of(current_editor());
    if (!document)
        return;
    QPushButton *button = status_line_->language_button();
    QMenu *menu = languages_->language_menu(document, this);
    menu->setFont(_base_font());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
}

QMenu *SimpleEditor::language_submenu(QWidget *parent)
{
    auto *menu = new QMenu(tr("Language"), parent);
    menu->setFont(_base_font());
    // Filled as it opens: the entries are those of the tab current then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        languages_->fill_menu(menu, document_of(current_editor()));
        const auto submenus = menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        for (QMenu *submenu : submenus)
            submenu->setFont(_base_font());
    });
    // Something to open before the first fill: an empty menu does not.
    menu->addAction(LanguageKeeper::plain_text_label())->setEnabled(false);
    return menu;
}

void SimpleEditor::follow_language(Document *document, CodeEditor *editor)
{
    editor->set_comment_markers(comment_markers_of(languages_->language_of(document)));
    // The highlighter is the document's, made with it; plain text has one
    // too, that calls every character code.
    const QPointer<SyntaxHighlighter> highlighter =
        SyntaxHighlighter::find(document->text_document());
    if (!highlighter)
        return;
    editor->set_bracket_filter([highlighter](const QTextBlock &block, int offset) {
        return !highlighter || highlighter->is_code(block, offset);
    });
}
