// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"
#include <QTreeView>

void SimpleEditor::_setup_tree() { tree = new QTreeView; }
void SimpleEditor::_reroot_tree() {}
void SimpleEditor::show_tree_context_menu(const QPoint &) {}
void SimpleEditor::open_in_explorer(const QModelIndex &) {}
void SimpleEditor::new_file_from_tree(const QModelIndex &) {}
void SimpleEditor::new_folder_from_tree(const QModelIndex &) {}
void SimpleEditor::rename_item(const QModelIndex &) {}
void SimpleEditor::delete_item(const QModelIndex &) {}
void SimpleEditor::set_project_folder() {}
