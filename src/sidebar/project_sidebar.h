// ProjectSidebar: the project tree beside the tabs, its file operations and
// its animated collapse.
//
// Its members are defined in two files:
//   - the tree and its file operations ... src/sidebar/project_tree.cpp
//   - the collapse ....................... src/sidebar/sidebar_collapse.cpp
//
// The project folder is the window's (the Open and Save As dialogs start
// there too): the sidebar reads it through the getter it is given, and says
// through its signals what the window must do about the files it changes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFileSystemModel;
class QModelIndex;
class QPoint;
class QPropertyAnimation;
class QPushButton;
class QSplitter;
class QTreeView;
class QWidget;

class ProjectSidebar : public QObject {
    Q_OBJECT

public:
    // Builds the tree and its model, rooted at the project folder. `window`
    // parents the tree, its menu and its dialogs, and owns the sidebar.
    ProjectSidebar(QWidget *window, std::function<QString()> project_folder);

    // ---- The tree and its file operations (project_tree.cpp) ------------
    QTreeView *tree() const { return tree_; }
    QFileSystemModel *model() const { return model_; }
    // Roots the model and the tree at the project folder again.
    void reroot();
    void show_context_menu(const QPoint &point);
    void open_in_explorer(const QModelIndex &index);
    void new_file(const QModelIndex &index);
    void new_folder(const QModelIndex &index);
    void rename_item(const QModelIndex &index);
    void delete_item(const QModelIndex &index);
    // Asks for another project folder, starting at the current one.
    void choose_project_folder();

    // ---- Collapse (sidebar_collapse.cpp) ---------------------------------
    // The status-bar button that collapses and re-opens the tree; made once.
    QPushButton *make_toggle_button();
    // The splitter whose first share is the tree's.
    void set_splitter(QSplitter *splitter);
    // The tree's width when open.
    int target_width() const { return target_width_; }
    void update_button_text();
    // Makes the tree agree with the share the splitter gives it.
    void sync_state();
    void toggle_animated();
    void animate_open(int duration = 260);
    void animate_close(int duration = 220);

signals:
    // A single click on an item.
    void item_clicked(const QModelIndex &index);
    // A file or folder was renamed or moved, here or by a drop in the tree.
    void item_moved(const QString &from, const QString &to);
    // A file or empty folder was deleted.
    void item_deleted(const QString &path);
    // The user chose another project folder; nothing is rerooted yet.
    void project_folder_chosen(const QString &folder);

private:
    // Tests look inside through this one named interface (tests/support).
    friend class WindowProbe;

    QWidget *window_;
    std::function<QString()> project_folder_;
    QFileSystemModel *model_ = nullptr;
    QTreeView *tree_ = nullptr;
    QPushButton *toggle_button_ = nullptr;
    QSplitter *splitter_ = nullptr;
    int target_width_ = 260;
    QPointer<QPropertyAnimation> last_anim_;
};
