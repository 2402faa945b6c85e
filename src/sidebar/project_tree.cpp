// Project tree: the folder view beside the tabs and its file operations.
#include "app/simple_editor.h"

#include <QAction>
#include <QAtomicPointer>
#include <QDir>
#include <QFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QThread>
#include <QTreeView>

#include "dialogs/custom_confirm.h"
#include "dialogs/message_box.h"
#include "documents/document_manager.h"
#include "settings/settings_store.h"
#include "sidebar/file_manager.h"
#include "sidebar/project_model.h"
#include "sidebar/tree_rules.h"

namespace {

QString item_path(const QFileSystemModel *model, const QModelIndex &index)
{
    return index.isValid() ? model->filePath(index) : QString();
}

// Icons for the tree's rows. The model asks for an icon for every row it
// makes, on the window's thread, and the first one costs a whole icon-theme
// lookup (several milliseconds at start-up): rows that are never drawn get
// none. Those are the folders on the way to the root and the root itself
// (the tree starts below it), made while a thread roots the model, and
// hidden entries (the tree's filter leaves them out).
class TreeIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        if (rooting_on_.loadAcquire() == QThread::currentThread() || info.isHidden())
            return QIcon();
        return QFileIconProvider::icon(info);
    }

    // Roots `model` at `folder`. Rows made by an earlier rooting that now
    // show (the new root above the old one) get their icons.
    void root(QFileSystemModel *model, const QString &folder)
    {
        const bool moved = model->rootPath() != QDir::cleanPath(QDir(folder).absolutePath());
        rooting_on_.storeRelease(QThread::currentThread());
        model->setRootPath(folder);
        rooting_on_.storeRelease(nullptr);
        if (moved && rooted_before_)
            model->setIconProvider(this);  // asks again for every row's icon
        rooted_before_ = true;
    }

private:
    QAtomicPointer<QThread> rooting_on_;
    bool rooted_before_ = false;
};

// Holds the tree's model and its icon provider. The model's gatherer thread
// asks the provider too, so the model (which stops that thread) goes first.
class TreeModelOwner : public QObject {
public:
    explicit TreeModelOwner(QObject *parent) : QObject(parent), model(new ProjectModel(this))
    {
        model->setIconProvider(&icons);
    }
    ~TreeModelOwner() override { delete model; }

    TreeIconProvider icons;
    ProjectModel *model;
};

TreeIconProvider *icons_of(QFileSystemModel *model)
{
    return static_cast<TreeIconProvider *>(model->iconProvider());
}

}  // namespace

void SimpleEditor::setup_tree()
{
    ProjectModel *project_model = (new TreeModelOwner(this))->model;
    model = project_model;
    // Tabs follow what the tree renames or moves.
    connect(project_model, &ProjectModel::item_moved, this,
            [this](const QString &from, const QString &to) { follow_moved_path(from, to); });
    connect(project_model, &QFileSystemModel::fileRenamed, this,
            [this](const QString &folder, const QString &old_name, const QString &new_name) {
                follow_moved_path(QDir(folder).filePath(old_name), QDir(folder).filePath(new_name));
            });
    model->setReadOnly(false);
    // Hidden entries stay out of the tree (their rows have no icons).
    model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    icons_of(model)->root(model, default_folder);

    tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setModel(model);
    tree->setRootIndex(model->index(default_folder));
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &point) { show_tree_context_menu(point); });
    connect(tree, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { on_tree_clicked(index); });
    for (int column = 1; column < model->columnCount(); ++column)
        tree->hideColumn(column);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setDefaultDropAction(Qt::MoveAction);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
}

void SimpleEditor::reroot_tree()
{
    icons_of(model)->root(model, default_folder);
    tree->setRootIndex(model->index(default_folder));
}

void SimpleEditor::show_tree_context_menu(const QPoint &point)
{
    const QModelIndex hit = tree->indexAt(point);
    // Persistent, because the model keeps refreshing while the menu is open;
    // an item removed meanwhile turns invalid and its operation does nothing.
    const QPersistentModelIndex item(hit.isValid() ? hit : model->index(default_folder));

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("tree_context_menu"));
    menu.setFont(_base_font());
    auto add = [&](const QString &text, void (SimpleEditor::*operation)(const QModelIndex &)) {
        QAction *action = menu.addAction(text);
        connect(action, &QAction::triggered, this,
                [this, item, operation] { (this->*operation)(item); });
    };
    if (hit.isValid()) {
        add(QStringLiteral("Open in Explorer"), &SimpleEditor::open_in_explorer);
        add(QStringLiteral("New File"), &SimpleEditor::new_file_from_tree);
        add(QStringLiteral("New Folder"), &SimpleEditor::new_folder_from_tree);
        add(QStringLiteral("Rename"), &SimpleEditor::rename_item);
        add(QStringLiteral("Delete"), &SimpleEditor::delete_item);
    } else {
        add(QStringLiteral("New File"), &SimpleEditor::new_file_from_tree);
        add(QStringLiteral("New Folder"), &SimpleEditor::new_folder_from_tree);
        add(QStringLiteral("Open Project Folder in Explorer"), &SimpleEditor::open_in_explorer);
    }
    menu.exec(tree->viewport()->mapToGlobal(point));
}

void SimpleEditor::open_in_explorer(const QModelIndex &index)
{
    const QString path = item_path(model, index);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QString error;
    if (show_folder_in_file_manager(target_folder_of(path), &error))
        return;
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX)
    show_message(this, QStringLiteral("Open Explorer Failed"), error);
#endif
}

void SimpleEditor::new_file_from_tree(const QModelIndex &index)
{
    const QString path = item_path(model, index);
    if (path.isEmpty())
        return;
    const QString suggested = join_in_folder(target_folder_of(path), QStringLiteral("newfile.txt"));
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("New File"), suggested,
        QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (chosen.isEmpty())
        return;
    QString error;
    if (!create_file_keeping_contents(with_txt_suffix(chosen), &error)) {
        show_message(this, QStringLiteral("Create Failed"), error);
        return;
    }
    reroot_tree();
}

void SimpleEditor::new_folder_from_tree(const QModelIndex &index)
{
    const QString path = item_path(model, index);
    if (path.isEmpty())
        return;
    const QString folder = target_folder_of(path);
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("New Folder"),
                                               QStringLiteral("Folder Name:"), QLineEdit::Normal,
                                               QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    QString error;
    if (!make_folder_chain(join_in_folder(folder, name), &error)) {
        show_message(this, QStringLiteral("Create Failed"), error);
        return;
    }
    reroot_tree();
}

void SimpleEditor::delete_item(const QModelIndex &index)
{
    const QString path = item_path(model, index);
    if (path.isEmpty() || !path_present(path))
        return;
    const QString answer = custom_confirm(
        this, QStringLiteral("Delete"),
        QStringLiteral("Are you sure you want to delete '%1'?").arg(path), false);
    if (answer != QLatin1String("yes"))
        return;
    QString error;
    if (!remove_file_or_empty_folder(path, &error)) {
        show_message(this, QStringLiteral("Delete Failed"), error);
        return;
    }
    // An open tab of it keeps its text, modified.
    documents_->mark_deleted(path);
    reroot_tree();
}

void SimpleEditor::rename_item(const QModelIndex &index)
{
    const QString path = item_path(model, index);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Rename"),
                                               QStringLiteral("New Name:"), QLineEdit::Normal,
                                               info.fileName(), &ok);
    if (!ok || name.isEmpty())
        return;
    const QString target = join_in_folder(info.path(), name);
    // Accepting the name unchanged is not a clash with another item.
    if (target == path)
        return;
    QString error;
    if (!rename_without_replacing(path, target, &error)) {
        show_message(this, QStringLiteral("Rename Failed"), error);
        return;
    }
    follow_moved_path(path, target);
    reroot_tree();
}

void SimpleEditor::set_project_folder()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select Project Folder"), default_folder);
    if (!chosen.isEmpty())
        use_project_folder(chosen);
}

void SimpleEditor::use_project_folder(const QString &folder)
{
    default_folder = folder;
    update_settings([&folder](Settings &settings) { settings.set_last_folder(folder); });
    reroot_tree();
}
