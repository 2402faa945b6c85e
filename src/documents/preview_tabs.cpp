// Preview tabs: a single click in the tree opens a file in a tab that the next
// click replaces until the tab is used.
#include "app/simple_editor.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QTabWidget>

#include "documents/document.h"
#include "documents/document_set.h"
#include "editor/code_editor.h"
#include "dialogs/message_box.h"

// The preview is known by its document, so dragging tabs around never makes
// the position name another tab.
int SimpleEditor::preview_tab() const
{
    CodeEditor *editor = editor_of(documents_->preview());
    return editor ? tabs->indexOf(editor) : -1;
}

void SimpleEditor::on_tree_clicked(const QModelIndex &index)
{
    if (!model)
        return;
    const QString path = model->filePath(index);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const int shown = _find_tab_index_by_path(path);
    if (shown >= 0) {
        tabs->setCurrentIndex(shown);
        return;
    }
    if (preview_tab() >= 0 && !preview_interacted)
        close_tab(preview_tab());
    open_preview(path);
}

void SimpleEditor::open_preview(const QString &path)
{
    const int shown = _find_tab_index_by_path(path);
    if (shown >= 0) {
        tabs->setCurrentIndex(shown);
        clear_preview_state();
        return;
    }
    clear_preview_state();
    QString notice;
    CodeEditor *editor = open_document(path, true, &notice);
    if (!editor)
        return;
    // preview_tab() already names the new tab, so the tab change keeps it.
    tabs->setCurrentIndex(tabs->indexOf(editor));
    update_status_bar();
    refresh_session_record();
    if (!notice.isEmpty())
        show_message(this, QStringLiteral("Special Characters"), notice);
}

void SimpleEditor::_promote_preview_if_needed()
{
    Document *preview = documents_->preview();
    if (!preview)
        return;
    preview_interacted = true;
    preview->set_preview(false);
}

void SimpleEditor::preview_before_close(int position)
{
    // A tab closed in front of the preview needs nothing: the position is
    // derived from the document, and it is already right for the tab change
    // that removing the tab may report.
    if (position >= 0 && preview_tab() == position)
        clear_preview_state();
}

void SimpleEditor::preview_on_tab_changed(int position)
{
    const int preview = preview_tab();
    if (preview < 0 || preview == position || preview_interacted)
        return;
    // Clear first: closing the tab changes the current tab again.
    clear_preview_state();
    close_tab(preview);
}

void SimpleEditor::clear_preview_state()
{
    if (Document *preview = documents_->preview())
        preview->set_preview(false);
    preview_interacted = false;
}
