// Preview tabs: a single click in the tree opens a file in a tab that the next
// click replaces until the tab is used.
#include "app/simple_editor.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QTabWidget>

#include "dialogs/message_box.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "editor/code_editor.h"
#include "sidebar/project_sidebar.h"

// The preview is known by its document, so dragging tabs around never makes
// the position name another tab.
int SimpleEditor::preview_tab() const
{
    CodeEditor *editor = editor_of(documents_->preview());
    return editor ? tabs->indexOf(editor) : -1;
}

void SimpleEditor::on_tree_clicked(const QModelIndex &index)
{
    const QString path = sidebar_->model()->filePath(index);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const int shown = _find_tab_index_by_path(path);
    if (shown >= 0) {
        tabs->setCurrentIndex(shown);
        return;
    }
    if (Document *preview = documents_->preview())
        documents_->close(preview);
    open_preview(path);
}

void SimpleEditor::open_preview(const QString &path)
{
    const int shown = _find_tab_index_by_path(path);
    if (shown >= 0) {
        tabs->setCurrentIndex(shown);
        documents_->clear_preview();
        return;
    }
    documents_->clear_preview();
    QString notice;
    Document *document = documents_->open(path, true, DocumentFacts(), &notice);
    if (!document)
        return;
    // preview_tab() already names the new tab, so the tab change keeps it.
    tabs->setCurrentIndex(tabs->indexOf(editor_of(document)));
    update_status_bar();
    if (!notice.isEmpty())
        show_message(this, tr("Special Characters"), notice);
}

void SimpleEditor::_promote_preview_if_needed()
{
    if (Document *preview = documents_->preview())
        preview->set_preview(false);
}

void SimpleEditor::preview_on_tab_changed(int position)
{
    Document *preview = documents_->preview();
    const int shown = preview_tab();
    if (!preview || shown < 0 || shown == position)
        return;
    // An untouched preview holds nothing of the user's: it goes without a
    // question.
    documents_->close(preview);
}
