// The window's find commands: the find bar, find in project, go to line.
#include "app/simple_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextBlock>

#include <QVBoxLayout>
#include <memory>

#include "dialogs/go_to_line_dialog.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/line_segments.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "editor/find_switches.h"
#include "sidebar/project_search_panel.h"

namespace {

// Selects [column, column + length) of the 1-based `line`, clamped to the
// document as it is now, and puts it in the middle of the view.
void select_in_line(CodeEditor *editor, int line, int column, int length)
{
    QTextDocument *document = editor->document();
    const int start = position_in_line(document, line - 1, column);
    const int end = position_in_line(document, line - 1, std::max(0, column) + std::max(0, length));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->centerCursor();
}

}  // namespace

void SimpleEditor::create_search_widgets()
{
    find_panel->editor_loading = [this](const CodeEditor *editor) {
        const Document *document = document_of(editor);
        return document && document->is_loading();
    };
    find_panel->untouched_preview = [](const CodeEditor *editor) {
        const Document *document = document_of(editor);
        return document && document->is_preview();
    };
    find_panel->say_loading = [this](const CodeEditor *editor) {
        refuse_while_loading(document_of(editor));
    };
    connect(tabs, &QTabWidget::currentChanged, find_panel,
            [this] { find_panel->follow_current_editor(); });
    // Adding the next occurrence follows the find bar's Match Case and Whole word.
    connect(find_panel->switches, &FindSwitches::changed, this, [this] {
        for (CodeEditor *editor : qAsConst(editors_))
            editor->set_occurrence_options(find_panel->options());
    });

    project_search_panel = new ProjectSearchPanel;
    project_search_panel->root_getter = [this] { return default_folder; };
    project_search_panel->open_texts_getter = [this] {
        QHash<QString, QString> texts;
        for (const Document *document : documents_->documents()) {
            // A tab still loading has only part of its text; its file is whole.
            if (!document->path().isEmpty() && !document->is_loading())
                texts.insert(document->path(), document->text());
        }
        return texts;
    };
    connect(project_search_panel, &ProjectSearchPanel::match_activated, this,
            [this](const ProjectMatch &match, bool take_focus) {
                open_search_result(match, take_focus);
            });
    central_layout_->addWidget(project_search_panel);
}

void SimpleEditor::toggle_find_panel()
{
    if (!find_panel)
        return;
    // The panel's own shown state, so the toggle also works before the
    // window itself is on screen.
    const bool was_shown = !find_panel->isHidden();
    find_panel->setVisible(!was_shown);
    if (!was_shown)
        find_panel->show_for_editor(true);
}

void SimpleEditor::show_replace_field()
{
    if (find_panel)
        find_panel->show_for_replace();
}

void SimpleEditor::find_next_match()
{
    if (!find_panel)
        return;
    if (find_panel->find_input->text().isEmpty())
        find_panel->show_for_editor(true);
    else
        find_panel->find_next();
}

void SimpleEditor::find_previous_match()
{
    if (!find_panel)
        return;
    if (find_panel->find_input->text().isEmpty())
        find_panel->show_for_editor(true);
    else
        find_panel->find_previous();
}

void SimpleEditor::close_find_panels()
{
    QWidget *focus = QApplication::focusWidget();
    if (project_search_panel && focus && project_search_panel->isAncestorOf(focus)) {
        project_search_panel->hide();
        if (CodeEditor *editor = current_editor())
            editor->setFocus();
    }
    if (find_panel)
        find_panel->hide();
}

void SimpleEditor::toggle_project_search()
{
    if (!project_search_panel)
        return;
    if (!project_search_panel->isHidden()) {
        project_search_panel->hide();
        return;
    }
    // A selection within one line is the likely query.
    QString seed;
    if (CodeEditor *editor = current_editor()) {
        const QString selected = editor->textCursor().selectedText();
        if (!selected.contains(QChar(QChar::ParagraphSeparator)))
            seed = selected;
    }
    project_search_panel->show_focused(seed);
}

void SimpleEditor::open_search_result(const ProjectMatch &match, bool take_focus)
{
    open_file(match.path);
    CodeEditor *editor = current_editor();
    Document *document = document_of(editor);
    if (!document || documents_->find_by_path(match.path) != document)
        return;  // it could not be opened, or the user declined
    if (document->is_preview())
        _promote_preview_if_needed();
    if (take_focus)
        editor->setFocus();
    if (!document->is_loading()) {
        select_in_line(editor, match.line, match.column, match.length);
        return;
    }
    // A large file comes in piece by piece; the match is selected once it is
    // all there (or never, when the tab is closed first).
    QPointer<CodeEditor> target(editor);
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(document, &Document::loaded, editor, [target, match, once] {
        QObject::disconnect(*once);
        if (target)
            select_in_line(target, match.line, match.column, match.length);
    });
}

void SimpleEditor::go_to_line()
{
    QPointer<CodeEditor> editor = current_editor();
    if (!editor)
        return;
    // The dialog is modal, but a tab may still close while it is open.
    QPointer<QTextDocument> document = editor->document();
    const auto length_of = [document](int line) {
        return document ? line_length(document, line - 1) : 0;
    };
    const LineTarget target = GoToLineDialog::ask(this, line_count(document), length_of,
                                                  line_number(editor->textCursor().block()) + 1);
    if (!target.ok || !editor || editor != current_editor())
        return;
    select_in_line(editor, target.line, target.column - 1, 0);
    editor->setFocus();
}
