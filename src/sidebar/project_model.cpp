// ProjectModel: drops that move files, reported one by one.
#include "sidebar/project_model.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

bool ProjectModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                const QModelIndex &parent)
{
    QStringList sources;
    if (data && action == Qt::MoveAction) {
        const QList<QUrl> urls = data->urls();
        for (const QUrl &url : urls) {
            if (url.isLocalFile())
                sources << url.toLocalFile();
        }
    }
    const QString folder = filePath(parent);
    const bool dropped = QFileSystemModel::dropMimeData(data, action, row, column, parent);
    // The base class renames each item on its own and may fail on some:
    // only what is now at its new place has moved.
    for (const QString &from : sources) {
        const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
        if (from != to && !QFileInfo::exists(from) && QFileInfo::exists(to))
            emit item_moved(from, to);
    }
    return dropped;
}
