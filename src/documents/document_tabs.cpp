// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

CodeEditor *SimpleEditor::_make_editor(const QString &, bool, bool, const QString &) { return nullptr; }
void SimpleEditor::new_file() {}
void SimpleEditor::open_file(const QString &) {}
void SimpleEditor::open_file_dialog() {}
void SimpleEditor::save_current_file() {}
void SimpleEditor::save_as() {}
void SimpleEditor::close_tab(int) {}
void SimpleEditor::quick_close_all() {}
void SimpleEditor::on_tab_changed(int) {}
CodeEditor *SimpleEditor::current_editor() const { return nullptr; }
int SimpleEditor::_find_tab_index_by_path(const QString &) const { return -1; }
void SimpleEditor::on_editor_text_changed() {}
void SimpleEditor::update_status_bar() {}
void SimpleEditor::next_tab() {}
void SimpleEditor::prev_tab() {}
void SimpleEditor::dragEnterEvent(QDragEnterEvent *) {}
void SimpleEditor::dropEvent(QDropEvent *) {}
