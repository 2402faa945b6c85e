// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

int SimpleEditor::preview_tab() const { return -1; }
void SimpleEditor::on_tree_clicked(const QModelIndex &) {}
void SimpleEditor::open_preview(const QString &) {}
void SimpleEditor::_promote_preview_if_needed() {}
void SimpleEditor::_preview_before_close(int) {}
void SimpleEditor::_preview_on_tab_changed(int) {}
void SimpleEditor::_clear_preview_state() {}
