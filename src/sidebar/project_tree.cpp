// Project sidebar: the folder view beside the tabs and its file operations.
#include "sidebar/project_sidebar.h"

#include <QAction>
#include <QAtomicPointer>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QThread>
#include <QTreeView>

#include "dialogs/custom_confirm.h"
#include "dialogs/fonts.h"
#include "dialogs/message_box.h"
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

ProjectSidebar::ProjectSidebar(QWidget *window, std::function<QString()> project_folder)
    : QObject(window), window_(window), project_folder_(std::move(project_folder))
{
    ProjectModel *project_model = (new TreeModelOwner(this))->model;
    model_ = project_model;
    // Tabs follow what the tree renames or moves.
    connect(project_model, &ProjectModel::item_moved, this, &ProjectSidebar::item_moved);
    connect(project_model, &QFileSystemModel::fileRenamed, this,
            [this](const QString &folder, const QString &old_name, const QString &new_name) {
                emit item_moved(QDir(folder).filePath(old_name), QDir(folder).filePath(new_name));
            });
    model_->setReadOnly(false);
    // Hidden entries stay out of the tree (their rows have no icons).
    model_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    const QString folder = project_folder_();
    icons_of(model_)->root(model_, folder);

    tree_ = new QTreeView(window_);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setModel(model_);
    tree_->setRootIndex(model_->index(folder));
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &point) { show_context_menu(point); });
    connect(tree_, &QTreeView::clicked, this, &ProjectSidebar::item_clicked);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setDefaultDropAction(Qt::MoveAction);
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDropIndicatorShown(true);
}

void ProjectSidebar::reroot()
{
    const QString folder = project_folder_();
    icons_of(model_)->root(model_, folder);
    tree_->setRootIndex(model_->index(folder));
}

void ProjectSidebar::show_context_menu(const QPoint &point)
{
    const QModelIndex hit = tree_->indexAt(point);
    // Persistent, because the model keeps refreshing while the menu is open;
    // an item removed meanwhile turns invalid and its operation does nothing.
    const QPersistentModelIndex item(hit.isValid() ? hit : model_->index(project_folder_()));

    QMenu menu(window_);
    menu.setObjectName(QStringLiteral("tree_context_menu"));
    menu.setFont(base_font());
    auto add = [&](const QString &text, void (ProjectSidebar::*operation)(const QModelIndex &)) {
        QAction *action = menu.addAction(text);
        connect(action, &QAction::triggered, this,
                [this, item, operation] { (this->*operation)(item); });
    };
    if (hit.isValid()) {
        add(tr("Open in Explorer"), &ProjectSidebar::open_in_explorer);
        add(tr("New File"), &ProjectSidebar::new_file);
        add(tr("New Folder"), &ProjectSidebar::new_folder);
        add(tr("Rename"), &ProjectSidebar::rename_item);
        add(tr("Delete"), &ProjectSidebar::delete_item);
    } else {
        add(tr("New File"), &ProjectSidebar::new_file);
        add(tr("New Folder"), &ProjectSidebar::new_folder);
        add(tr("Open Project Folder in Explorer"), &ProjectSidebar::open_in_explorer);
    }
    menu.exec(tree_->viewport()->mapToGlobal(point));
}

void ProjectSidebar::open_in_explorer(const QModelIndex &index)
{
    const QString path = item_path(model_, index);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QString error;
    if (show_folder_in_file_manager(target_folder_of(path), &error))
        return;
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX)
    show_message(window_, tr("Open Explorer Failed"), error);
#endif
}

void ProjectSidebar::new_file(const QModelIndex &index)
{
    const QString path = item_path(model_, index);
    if (path.isEmpty())
        return;
    const QString suggested = join_in_folder(target_folder_of(path), QStringLiteral("newfile.txt"));
    const QString chosen = QFileDialog::getSaveFileName(window_, tr("New File"), suggested,
                                                        tr("Text Files (*.txt);;All Files (*)"));
    if (chosen.isEmpty())
        return;
    QString error;
    if (!create_file_keeping_contents(with_txt_suffix(chosen), &error)) {
        show_message(window_, tr("Create Failed"), error);
        return;
    }
    reroot();
}

void ProjectSidebar::new_folder(const QModelIndex &index)
{
    const QString path = item_path(model_, index);
    if (path.isEmpty())
        return;
    const QString folder = target_folder_of(path);
    bool ok = false;
    const QString name = QInputDialog::getText(window_, tr("New Folder"), tr("Folder Name:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    QString error;
    if (!make_folder_chain(join_in_folder(folder, name), &error)) {
        show_message(window_, tr("Create Failed"), error);
        return;
    }
    reroot();
}

void ProjectSidebar::delete_item(const QModelIndex &index)
{
    const QString path = item_path(model_, index);
    if (path.isEmpty() || !path_present(path))
        return;
    const QString answer = custom_confirm(
        window_, tr("Delete"), tr("Are you sure you want to delete '%1'?").arg(path), false);
    if (answer != QLatin1String("yes"))
        return;
    QString error;
    if (!remove_file_or_empty_folder(path, &error)) {
        show_message(window_, tr("Delete Failed"), error);
        return;
    }
    emit item_deleted(path);
    reroot();
}

void ProjectSidebar::rename_item(const QModelIndex &index)
{
    const QString path = item_path(model_, index);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    bool ok = false;
    const QString name = QInputDialog::getText(window_, tr("Rename"), tr("New Name:"),
                                               QLineEdit::Normal, info.fileName(), &ok);
    if (!ok || name.isEmpty())
        return;
    const QString target = join_in_folder(info.path(), name);
    // Accepting the name unchanged is not a clash with another item.
    if (target == path)
        return;
    QString error;
    if (!rename_without_replacing(path, target, &error)) {
        show_message(window_, tr("Rename Failed"), error);
        return;
    }
    emit item_moved(path, target);
    reroot();
}

void ProjectSidebar::choose_project_folder()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(window_, tr("Select Project Folder"), project_folder_());
    if (!chosen.isEmpty())
        emit project_folder_chosen(chosen);
}
