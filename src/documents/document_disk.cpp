// Documents and their files on disk: watching the open files, taking in what
// other programs change, following renames and moves, reporting snapshots
// that could not be written, and files named on the command line or sent by
// a later launch.
#include "app/simple_editor.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>

#include "dialogs/custom_confirm.h"
#include "dialogs/message_box.h"
#include "documents/document.h"
#include "documents/document_set.h"
#include "documents/file_identity.h"
#include "documents/session_record.h"
#include "documents/user_file_reader.h"
#include "editor/code_editor.h"

namespace {

// `path` itself, or a path inside the folder `folder`.
bool is_within(const QString &path, const QString &folder)
{
    const QString key = canonical_key(path);
    const QString root = canonical_key(folder);
    return key == root || key.startsWith(root + QLatin1Char('/'));
}

}  // namespace

void SimpleEditor::follow_document(Document *document)
{
    if (!document->path().isEmpty())
        file_watcher_->watch(document->path());
    connect(document, &Document::path_changed, this, [this, document](const QString &old) {
        if (!old.isEmpty() && !documents_->find_by_path(old))
            file_watcher_->unwatch(old);
        if (!document->path().isEmpty())
            file_watcher_->watch(document->path());
        update_tab_tooltip(document);
    });
    connect(document, &Document::encoding_changed, this, [this, document] {
        if (editor_of(document) == current_editor())
            update_encoding_button();
    });
    connect(document, &Document::disk_state_changed, this, [this, document] {
        update_tab_tooltip(document);
        if (document->gone_from_disk())
            show_status_message(QStringLiteral("%1 was deleted or moved away; Save writes it again.")
                                    .arg(path_base_name(document->path())));
        else if (document->changed_on_disk())
            show_status_message(QStringLiteral("%1 changed on disk; Save asks before overwriting it.")
                                    .arg(path_base_name(document->path())));
    });
    connect(document, &Document::snapshot_failed, this, [this, document](const QString &error) {
        // Once per failure streak: the next success ends it.
        if (failing_snapshots_.contains(document))
            return;
        failing_snapshots_.insert(document);
        show_status_message(QStringLiteral("Unsaved text of %1 could not be kept: %2")
                                .arg(document->title(), error));
    });
    connect(document, &Document::snapshot_changed, this, [this, document] {
        if (failing_snapshots_.remove(document) && failing_snapshots_.isEmpty())
            show_status_message(QString());
    });
    update_tab_tooltip(document);
}

void SimpleEditor::forget_document(Document *document)
{
    failing_snapshots_.remove(document);
    if (!document || document->path().isEmpty())
        return;
    Document *other = documents_->find_by_path(document->path());
    if (!other || other == document)
        file_watcher_->unwatch(document->path());
}

void SimpleEditor::update_tab_tooltip(Document *document)
{
    CodeEditor *editor = editor_of(document);
    if (!editor)
        return;
    QString tip = document->path();
    if (document->gone_from_disk())
        tip += QStringLiteral("\nDeleted or moved away on disk");
    else if (document->changed_on_disk())
        tip += QStringLiteral("\nChanged on disk since it was opened");
    tabs->setTabToolTip(tabs->indexOf(editor), tip);
}

void SimpleEditor::check_open_files()
{
    const QVector<Document *> open = documents_->documents();
    for (Document *document : open)
        check_document_file(document);
}

void SimpleEditor::check_file_at(const QString &path)
{
    const QVector<Document *> open = documents_->documents();
    for (Document *document : open) {
        if (!document->path().isEmpty() && canonical_key(document->path()) == canonical_key(path))
            check_document_file(document);
    }
}

void SimpleEditor::check_document_file(Document *document)
{
    if (!document || document->is_loading() || document->path().isEmpty())
        return;
    // A file bound to a path that did not exist yet has nothing to lose.
    if (!document->disk_identity().exists && !QFileInfo::exists(document->path()))
        return;
    switch (document->check_disk()) {
    case FileChange::Unchanged:
        return;
    case FileChange::Gone:
        if (document->gone_from_disk())
            return;
        // Modified, so that hot exit keeps the text and closing asks.
        document->set_gone_from_disk(true);
        document->text_document()->setModified(true);
        return;
    case FileChange::Changed:
        break;
    }
    if (document->is_modified() || document->gone_from_disk()) {
        document->set_gone_from_disk(false);
        document->set_changed_on_disk(true);
        return;
    }
    take_in_file(document);
}

bool SimpleEditor::take_in_file(Document *document)
{
    CodeEditor *editor = editor_of(document);
    if (!editor)
        return false;
    const LoadedFile file = load_user_file(document->path(), file_size_limit(),
                                           document->encoding());
    if (!file.ok) {
        show_status_message(file.error);
        return false;
    }
    // Where the user was, as far as it still exists.
    const int line = editor->textCursor().blockNumber();
    const int column = editor->textCursor().positionInBlock();
    const int scroll = editor->verticalScrollBar()->value();
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(file.decoded.text);
    cursor.endEditBlock();
    const QTextBlock block =
        editor->document()->findBlockByNumber(std::min(line, editor->document()->blockCount() - 1));
    cursor.setPosition(block.position() + std::min(column, block.length() - 1));
    editor->setTextCursor(cursor);
    editor->verticalScrollBar()->setValue(scroll);
    editor->document()->setModified(false);
    document->remember_disk_state();
    update_status_bar();
    return true;
}

bool SimpleEditor::confirm_overwrite(Document *document, const QString &path)
{
    if (path != document->path() || document->path().isEmpty())
        return true;
    const bool changed = document->changed_on_disk()
                         || (document->disk_identity().exists
                             && document->check_disk() == FileChange::Changed);
    if (!changed)
        return true;
    const QString answer = custom_confirm(
        this, QStringLiteral("File Changed"),
        QStringLiteral("%1 changed on disk since it was opened.\nOverwrite it with this text?")
            .arg(path_base_name(path)));
    return answer == QLatin1String("yes");
}

void SimpleEditor::reload_from_disk()
{
    Document *document = document_of(current_editor());
    if (!document || document->path().isEmpty() || refuse_while_loading(document))
        return;
    if (!QFileInfo(document->path()).isFile()) {
        show_message(this, QStringLiteral("Reload Failed"),
                     QStringLiteral("%1: No such file").arg(document->path()));
        return;
    }
    if (document->is_modified()) {
        const QString answer = custom_confirm(
            this, QStringLiteral("Reload"),
            QStringLiteral("Drop the unsaved changes of %1 and reload it from disk?")
                .arg(path_base_name(document->path())));
        if (answer != QLatin1String("yes") || document_of(current_editor()) != document)
            return;
    }
    take_in_file(document);
}

void SimpleEditor::follow_moved_path(const QString &from, const QString &to)
{
    const QString from_key = canonical_key(from);
    const QVector<Document *> open = documents_->documents();
    for (Document *document : open) {
        const QString path = document->path();
        if (path.isEmpty())
            continue;
        // The old path no longer exists, so compare by key as it was spelt.
        const QString key = canonical_key(path);
        QString moved;
        if (key == from_key)
            moved = to;
        else if (key.startsWith(from_key + QLatin1Char('/')))
            moved = to + key.mid(from_key.size());
        else
            continue;
        document->set_path(moved);
        document->remember_disk_state();
    }
    refresh_session_record();
}

void SimpleEditor::mark_deleted(const QString &path)
{
    const QVector<Document *> open = documents_->documents();
    for (Document *document : open) {
        if (!document->path().isEmpty() && is_within(document->path(), path)
            && !QFileInfo::exists(document->path()))
            check_document_file(document);
    }
}

void SimpleEditor::open_new_file_at(const QString &path)
{
    CodeEditor *editor = _make_editor();
    Document *document = documents_->add_file(editor->document(), path);
    document->start_new_file(path);
    add_document_tab(editor, document);
    tabs->setCurrentIndex(tabs->indexOf(editor));
    clear_preview_state();
    editor->setFocus();
    update_status_bar();
}

void SimpleEditor::open_from_command_line(const QStringList &files, const QString &folder)
{
    if (!folder.isEmpty())
        use_project_folder(folder);
    for (const QString &path : files) {
        if (QFileInfo::exists(path) || documents_->find_by_path(path))
            open_file(path);
        else
            open_new_file_at(path);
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        check_open_files();
}
