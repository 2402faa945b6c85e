// Files on disk, the window's side: Reload from Disk, renames and deletions
// in the tree, files named on the command line or sent by a later launch,
// and looking again when the window comes back to the front.
#include "app/simple_editor.h"

#include <QFileInfo>
#include <QTabWidget>

#include "dialogs/custom_confirm.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "editor/code_editor.h"

void SimpleEditor::reload_from_disk()
{
    Document *document = document_of(current_editor());
    if (!document || document->path().isEmpty() || refuse_while_loading(document))
        return;
    if (document->is_modified() && QFileInfo(document->path()).isFile()) {
        const QString answer =
            custom_confirm_about(this, tr("Reload"),
                                 tr("Drop the unsaved changes of %1 and reload it from disk?")
                                     .arg(document->display_name()),
                                 document->display_name());
        if (answer != QLatin1String("yes") || document_of(current_editor()) != document)
            return;
    }
    documents_->reload(document, true);
    update_status_bar();
}

void SimpleEditor::follow_moved_path(const QString &from, const QString &to)
{
    documents_->follow_move(from, to);
}

void SimpleEditor::open_from_command_line(const QStringList &files, const QString &folder)
{
    if (!folder.isEmpty())
        use_project_folder(folder);
    for (const QString &path : files) {
        if (documents_->find_by_path(path)) {
            open_file(path);
            continue;
        }
        QString notice;
        if (Document *document = documents_->open_or_new(path, &notice))
            show_opened(document, notice);
    }
}

void SimpleEditor::bring_to_front()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void SimpleEditor::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back from another program: what it may have changed shows at once,
    // even where the file watcher cannot see (a folder replaced, a network
    // drive).
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && documents_)
        documents_->check_all();
}
