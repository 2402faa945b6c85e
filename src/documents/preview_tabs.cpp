// Preview tabs: a single click in the tree opens a file in a tab that the next
// click replaces until the tab is used.
#include "app/simple_editor.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTabWidget>

#include "documents/session_record.h"
#include "documents/snapshot_names.h"
#include "editor/code_editor.h"
#include "settings/text_io.h"

namespace {

void show_open_failed(SimpleEditor *window, const QString &error)
{
    QMessageBox box(window);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QStringLiteral("Open Failed"));
    box.setText(QStringLiteral("Could not open file:\n") + error);
    box.setStandardButtons(QMessageBox::Ok);
    box.setFont(SimpleEditor::_base_font());
    box.exec();
}

}  // namespace

// The preview is followed by its editor, so dragging tabs around never makes
// the position name another tab.
int SimpleEditor::preview_tab() const
{
    return _preview_editor ? tabs->indexOf(_preview_editor.data()) : -1;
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
        _clear_preview_state();
        return;
    }
    const TextReadResult read = read_text_file(path);
    if (!read.ok) {
        show_open_failed(this, read.error);
        return;
    }
    const QString shadow = new_snapshot_path(SnapshotKind::Shadow);
    CodeEditor *editor = _make_editor(read.text, true, false, shadow);
    if (!editor)
        return;
    const int position = tabs->addTab(editor, path_base_name(path));
    open_files.insert(editor, path);
    _is_temp.insert(editor, false);
    _shadow_path.insert(editor, shadow);
    _preview_editor = editor;
    preview_interacted = false;
    // preview_tab() already names the new tab, so the tab change keeps it.
    tabs->setCurrentIndex(position);
    update_status_bar();
    _refresh_session_record();
}

void SimpleEditor::_promote_preview_if_needed()
{
    if (preview_tab() < 0)
        return;
    preview_interacted = true;
    _preview_editor = nullptr;
}

void SimpleEditor::_preview_before_close(int position)
{
    // A tab closed in front of the preview needs nothing: the position is
    // derived from the editor, and it is already right for the tab change
    // that removing the tab may report.
    if (position >= 0 && preview_tab() == position)
        _clear_preview_state();
}

void SimpleEditor::_preview_on_tab_changed(int position)
{
    const int preview = preview_tab();
    if (preview < 0 || preview == position || preview_interacted)
        return;
    // Clear first: closing the tab changes the current tab again.
    _clear_preview_state();
    close_tab(preview);
}

void SimpleEditor::_clear_preview_state()
{
    _preview_editor = nullptr;
    preview_interacted = false;
}
