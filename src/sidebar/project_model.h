// The project tree's file-system model, telling of the moves it makes.
#pragma once

#include <QFileSystemModel>

// A QFileSystemModel that reports each file or folder its drag and drop
// moved, so that open tabs can follow their files.
class ProjectModel : public QFileSystemModel {
    Q_OBJECT
public:
    using QFileSystemModel::QFileSystemModel;

    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    void item_moved(const QString &from, const QString &to);
};
