// Editing commands: the window's side of the editors' text commands, each
// document's indentation and its status-bar menu, trimming on save.
#include "app/simple_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

#include "app/status_line.h"
#include "documents/document.h"
#include "editor/code_editor.h"
#include "editor/text_commands.h"
#include "settings/editor_preferences.h"

// Runs the given CodeEditor member function on the current editor through a pointer to member;
// with no current editor the call does nothing.
void SimpleEditor::call_editor_command(void (CodeEditor::*command)())
{
    if (CodeEditor *editor = current_editor())
        (editor->*command)();
}

void SimpleEditor::go_to_matching_bracket()
{
    if (CodeEditor *editor = current_editor())
        editor->go_to_matching_bracket();
}

void SimpleEditor::follow_indentation(Document *document, CodeEditor *editor)
{
    // The lambda reads editor_preferences_ each time it runs, so a load after the preferences
    // change passes the new tab setting and width to detect_indentation along with the text.
    const auto detect = [this, document] {
        const EditorPreferences &preferences = editor_preferences_;
        document->set_indentation(
            detect_indentation(document->text_document(),
                               {preferences.indent_with_tabs, preferences.indent_width}));
    };
    detect();
    // The editor gets the detected indentation at once; later changes reach it only through the
    // indentation_changed connection below.
    editor->set_indentation(document->indentation());
    // Whenever the text comes in anew: a load, a restore, a reload.
    for (auto signal : {&Document::loaded, &Document::text_reset, &Document::text_replaced})
        connect(document, signal, editor, detect);
    // With the editor as the connection's context, the connection goes when the editor is
    // destroyed; the status bar is refreshed only when this editor is the visible one.
    connect(document, &Document::indentation_changed, editor, [this, document, editor] {
        editor->set_indentation(document->indentation());
        if (editor == current_editor())
            update_status_bar();
    });
}

void SimpleEditor::trim_before_save(Document *document)
{
    // A null document is skipped, and trimming happens only while the preference is on.
    if (document && editor_preferences_.trim_trailing_white_space_on_save)
        trim_trailing_white_space(document->text_document());
}

void SimpleEditor::set_trim_on_save(bool on)
{
    set_editor_preference(&EditorPreferences::trim_trailing_white_space_on_save, on);
}

void SimpleEditor::show_indentation_menu()
{
    Document *document = document_of(current_editor());
    if (!document)
        return;
    const Indentation now = document->indentation();
    QPushButton *button = status_line_->indentation_button();
    // The menu lives on the stack because exec() below blocks until it closes; the action groups
    // are its children and go with it.
    QMenu menu(this);
    menu.setFont(_base_font());
    const auto add = [&](const QString &text, bool checked, QActionGroup *group,
                         Indentation chosen) {
        QAction *action = menu.addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        group->addAction(action);
        // The QPointer becomes null if the document is destroyed, so a triggered action then sets
        // nothing.
        QPointer<Document> target = document;
        connect(action, &QAction::triggered, this, [target, chosen] {
            if (target)
                target->set_indentation(chosen);
        });
    };
    // A QActionGroup is exclusive by default, so at most one kind and at most one width show
    // checked.
    auto *kinds = new QActionGroup(&menu);
    // Each choice keeps the other half of the current indentation: with tabs of width 4, "Spaces"
    // sets {false, 4}.
    add(tr("Spaces"), !now.tabs, kinds, {false, now.width});
    add(tr("Tabs"), now.tabs, kinds, {true, now.width});
    menu.addSeparator();
    auto *widths = new QActionGroup(&menu);
    // Only these four widths are offered; if the current width is another, say 5, no width is
    // checked.
    for (const int width : {2, 3, 4, 8})
        add(tr("Width %1").arg(width), now.width == width, widths, {now.tabs, width});
    // Moving up by the menu's height puts its bottom edge at the button's top, so the menu opens
    // above the status line.
    menu.exec(button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}
