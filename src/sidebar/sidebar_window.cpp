// The window's side of the project sidebar: the operations it keeps under its
// own name, the project folder, and what it does about the files the sidebar
// changes.
#include "app/simple_editor.h"

#include "documents/document_manager.h"
#include "settings/settings_store.h"
#include "sidebar/project_sidebar.h"

void SimpleEditor::connect_sidebar()
{
    connect(sidebar_, &ProjectSidebar::item_clicked, this,
            [this](const QModelIndex &index) { on_tree_clicked(index); });
    // Tabs follow what the tree renames or moves.
    connect(sidebar_, &ProjectSidebar::item_moved, this,
            [this](const QString &from, const QString &to) { follow_moved_path(from, to); });
    // An open tab of a deleted file keeps its text, modified.
    connect(sidebar_, &ProjectSidebar::item_deleted, this,
            [this](const QString &path) { documents_->mark_deleted(path); });
    connect(sidebar_, &ProjectSidebar::project_folder_chosen, this,
            [this](const QString &folder) { use_project_folder(folder); });
}

void SimpleEditor::reroot_tree() { sidebar_->reroot(); }

void SimpleEditor::show_tree_context_menu(const QPoint &point)
{
    sidebar_->show_context_menu(point);
}

void SimpleEditor::open_in_explorer(const QModelIndex &index) { sidebar_->open_in_explorer(index); }

void SimpleEditor::new_file_from_tree(const QModelIndex &index) { sidebar_->new_file(index); }

void SimpleEditor::new_folder_from_tree(const QModelIndex &index) { sidebar_->new_folder(index); }

void SimpleEditor::rename_item(const QModelIndex &index) { sidebar_->rename_item(index); }

void SimpleEditor::delete_item(const QModelIndex &index) { sidebar_->delete_item(index); }

void SimpleEditor::set_project_folder() { sidebar_->choose_project_folder(); }

void SimpleEditor::use_project_folder(const QString &folder)
{
    default_folder = folder;
    update_settings([&folder](Settings &settings) { settings.set_last_folder(folder); });
    reroot_tree();
}

void SimpleEditor::_update_sidebar_btn_text() { sidebar_->update_button_text(); }

void SimpleEditor::_sync_sidebar_state() { sidebar_->sync_state(); }

void SimpleEditor::toggle_sidebar_animated() { sidebar_->toggle_animated(); }

void SimpleEditor::animate_sidebar_open(int duration) { sidebar_->animate_open(duration); }

void SimpleEditor::animate_sidebar_close(int duration) { sidebar_->animate_close(duration); }
