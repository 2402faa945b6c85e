// Encodings and line endings, the window's side: reopening and saving with
// another encoding, converting line endings, and their menus.
#include "app/simple_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPushButton>

#include "app/status_line.h"
#include "dialogs/custom_confirm.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "editor/code_editor.h"

// Reopens the current tab's file decoded as `encoding`. Tabs without a path and tabs still loading
// are left alone, and unsaved changes are dropped only after the user answers "yes".
void SimpleEditor::reopen_with_encoding(const TextEncoding &encoding)
{
    Document *document = document_of(current_editor());
    if (!document || document->path().isEmpty() || refuse_while_loading(document))
        return;
    if (document->is_modified()) {
        const QString answer =
            custom_confirm_about(this, tr("Reopen with Encoding"),
                                 tr("%1 has unsaved changes.\nReopen it as %2 and lose them?")
                                     .arg(document->display_name(), encoding.display_name()),
                                 document->display_name());
        // The question runs its own event loop, so the current tab may have changed or closed
        // meanwhile. Only the same document, still current, is reopened.
        if (answer != QLatin1String("yes") || document_of(current_editor()) != document)
            return;
    }
    // The busy cursor covers a read and decode that DocumentManager::reopen_with_encoding does on
    // the GUI thread before it returns.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    documents_->reopen_with_encoding(document, encoding);
    QApplication::restoreOverrideCursor();
    update_status_bar();
}

// Saves the current tab in `encoding` by switching the document's encoding, saving, and switching
// back if no save took place.
void SimpleEditor::save_with_encoding(const TextEncoding &encoding)
{
    Document *document = document_of(current_editor());
    if (!document || refuse_while_loading(document))
        return;
    // save_current_file may ask questions and run event loops in which the tab can close; the
    // guard turns null if the document is destroyed.
    const QPointer<Document> guard(document);
    const TextEncoding before = document->encoding();
    const bool chosen_before = document->encoding_chosen();
    // A save count that has not moved means no save happened. For example, 3 before and still 3
    // after restores the old encoding and its chosen flag.
    const int saves = document->save_count();
    document->set_encoding(encoding);
    document->set_encoding_chosen(true);
    save_current_file();
    // Cancelled or failed: the file keeps the encoding it is written in.
    if (guard && guard->save_count() == saves) {
        guard->set_encoding(before);
        guard->set_encoding_chosen(chosen_before);
    }
    update_status_bar();
}

// Line endings are converted in the document itself, and the status bar is refreshed to show the
// new kind.
void SimpleEditor::convert_line_endings(LineEnding ending)
{
    Document *document = document_of(current_editor());
    if (!document || refuse_while_loading(document))
        return;
    document->convert_line_endings(ending);
    update_status_bar();
}

// Builds a submenu of the common encodings that either reopens or saves the current tab. Its items
// are rebuilt each time it or its parent menu opens, so the checkmark and enabled state follow
// whichever tab is current then.
QMenu *SimpleEditor::encoding_menu(const QString &title, bool reopen, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    menu->setFont(_base_font());
    fill_encoding_menu(menu, reopen);
    // A menu that stays (the File menu's) shows the tab current when it opens.
    connect(menu, &QMenu::aboutToShow, this,
            [this, menu, reopen] { fill_encoding_menu(menu, reopen); });
    // A disabled submenu never opens, so it is its parent's opening that
    // enables it once a tab has a file.
    if (auto *parent_menu = qobject_cast<QMenu *>(parent))
        connect(parent_menu, &QMenu::aboutToShow, menu,
                [this, menu, reopen] { fill_encoding_menu(menu, reopen); });
    return menu;
}

// Rebuilds the menu from scratch. Each action captures its encoding and `reopen` by value, so a
// trigger acts on whichever tab is current when it fires.
void SimpleEditor::fill_encoding_menu(QMenu *menu, bool reopen)
{
    menu->clear();
    const Document *document = document_of(current_editor());
    const TextEncoding current = document ? document->encoding() : TextEncoding();
    for (const TextEncoding &encoding : common_encodings()) {
        QAction *action = menu->addAction(encoding.display_name());
        action->setCheckable(true);
        action->setChecked(document && encoding == current);
        connect(action, &QAction::triggered, this, [this, encoding, reopen] {
            if (reopen)
                reopen_with_encoding(encoding);
            else
                save_with_encoding(encoding);
        });
    }
    // Saving needs only a document, while reopening also needs a path. An untitled tab therefore
    // gets an enabled "Save with Encoding" and a disabled "Reopen with Encoding".
    menu->setEnabled(document && (!reopen || !document->path().isEmpty()));
}

void SimpleEditor::show_encoding_menu()
{
    QPushButton *button = status_line_->encoding_button();
    QMenu menu(this);
    menu.setFont(_base_font());
    menu.addMenu(encoding_menu(tr("Reopen with Encoding"), true, &menu));
    menu.addMenu(encoding_menu(tr("Save with Encoding"), false, &menu));
    // Shifting the popup up by the menu's own height places its bottom edge at the button's
    // top-left corner, so it opens above the status line.
    menu.exec(button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}

// Pops up a line-ending menu above the status-line button. Nothing happens when no tab is open.
void SimpleEditor::show_line_ending_menu()
{
    const Document *document = document_of(current_editor());
    if (!document)
        return;
    QPushButton *button = status_line_->line_ending_button();
    QMenu menu(this);
    menu.setFont(_base_font());
    // The group is owned by the menu. Because QActionGroup is exclusive by default, one ending at
    // most stays checked.
    auto *group = new QActionGroup(&menu);
    const struct {
        LineEnding ending;
        const char *text;
    } choices[] = {{LineEnding::LF, QT_TR_NOOP("LF (Linux, macOS)")},
                   {LineEnding::CRLF, QT_TR_NOOP("CRLF (Windows)")},
                   {LineEnding::CR, QT_TR_NOOP("CR (classic Mac OS)")}};
    for (const auto &choice : choices) {
        QAction *action = menu.addAction(tr(choice.text));
        action->setCheckable(true);
        action->setChecked(document->line_ending() == choice.ending);
        group->addAction(action);
        // The ending is copied out of the array element so the lambda owns its own value.
        const LineEnding ending = choice.ending;
        connect(action, &QAction::triggered, this,
                [this, ending] { convert_line_endings(ending); });
    }
    menu.exec(button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}
