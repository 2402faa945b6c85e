// Document tabs: the registry of editors, new/open/save/close, the modified
// marker, the status line, tab cycling and dropped files.
#include "app/simple_editor.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include "dialogs/custom_confirm.h"
#include "documents/save_as_rule.h"
#include "documents/session_record.h"
#include "documents/snapshot_names.h"
#include "documents/status_figures.h"
#include "editor/code_editor.h"
#include "settings/text_io.h"

namespace {

const QString UNTITLED_TITLE = QStringLiteral("Untitled*");


void show_failure(SimpleEditor *window, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, window);
    box.setFont(SimpleEditor::_base_font());
    box.exec();
}

// Snapshot deletions are background work: a file already gone, or one that
// cannot be removed, is simply left.
void remove_snapshot(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

CodeEditor *editor_at(const QTabWidget *tabs, int position)
{
    if (!tabs || position < 0 || position >= tabs->count())
        return nullptr;
    return dynamic_cast<CodeEditor *>(tabs->widget(position));
}

// A closed editor must never write again, even from a timer already queued.
void retire_editor(CodeEditor *editor)
{
    editor->_temp_path.clear();
    editor->_shadow_path.clear();
    editor->_autosave_timer->stop();
    editor->_autosave_max_timer->stop();
    editor->deleteLater();
}

// A keystroke reports both a text change and a cursor move: the second
// report must not make the label lay out and repaint again.
void set_label_text(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Writes the editor's text to `path`; on failure shows `failure_title` and
// leaves everything as it was.
bool write_document(SimpleEditor *window, CodeEditor *editor, const QString &path,
                    const QString &failure_title)
{
    QString error;
    if (write_text_file(path, editor->document_text(), &error))
        return true;
    show_failure(window, failure_title, QStringLiteral("Could not save file:\n") + error);
    return false;
}

// After a successful write: the shadow snapshot ends for good, the document
// is clean and its tab is titled after the file.
void finish_save(SimpleEditor *window, CodeEditor *editor, const QString &path)
{
    remove_snapshot(window->_shadow_path.value(editor));
    window->_shadow_path.insert(editor, QString());
    editor->_shadow_path.clear();
    editor->document()->setModified(false);
    window->tabs->setTabText(window->tabs->indexOf(editor), path_base_name(path));
    window->update_status_bar();
    window->_refresh_session_record();
}

}  // namespace

CodeEditor *SimpleEditor::_make_editor(const QString &text, bool preview, bool temp,
                                       const QString &shadow_path)
{
    const QString temp_path = temp ? new_snapshot_path(SnapshotKind::Temp) : QString();
    auto *editor = new CodeEditor(this, text, temp_path, shadow_path);
    QFont font = editor->font();
    font.setFamily(QStringLiteral("Consolas"));
    // Where that family is missing the substitute must still be monospaced.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    editor->setFont(font);
    apply_zoom_to_editor(editor);
    editor->document()->setModified(false);
    editor->show_line_pattern = show_line_pattern;
    if (preview) {
        editor->focus_in_hook = [this] { _promote_preview_if_needed(); };
        connect(editor, &QPlainTextEdit::textChanged, this, [this] { _promote_preview_if_needed(); });
    }
    return editor;
}

void SimpleEditor::new_file()
{
    CodeEditor *editor = _make_editor(QString(), false, true);
    const int position = tabs->addTab(editor, UNTITLED_TITLE);
    open_files.insert(editor, QString());
    _is_temp.insert(editor, true);
    _shadow_path.insert(editor, QString());
    tabs->setCurrentIndex(position);
    // Typing right after "New" belongs in the new buffer, not on the button.
    editor->setFocus();
    update_status_bar();
    _refresh_session_record();
}

void SimpleEditor::open_file(const QString &path)
{
    if (!path.isEmpty()) {
        for (CodeEditor *editor : open_files.keys()) {
            const int position = tabs->indexOf(editor);
            if (open_files.value(editor) == path && position >= 0) {
                tabs->setCurrentIndex(position);
                return;
            }
        }
    }
    const TextReadResult read = read_text_file(path);
    if (!read.ok) {
        show_failure(this, QStringLiteral("Open Failed"),
                     QStringLiteral("Could not open file:\n") + read.error);
        return;
    }
    const QString shadow = new_snapshot_path(SnapshotKind::Shadow);
    CodeEditor *editor = _make_editor(read.text, false, false, shadow);
    const int position = tabs->addTab(editor, path_base_name(path));
    open_files.insert(editor, path);
    _is_temp.insert(editor, false);
    _shadow_path.insert(editor, shadow);
    tabs->setCurrentIndex(position);
    _clear_preview_state();
    editor->setFocus();
    update_status_bar();
    _refresh_session_record();
}

void SimpleEditor::open_file_dialog()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open File"), default_folder);
    if (!path.isEmpty())
        open_file(path);
}

void SimpleEditor::save_current_file()
{
    CodeEditor *editor = current_editor();
    if (!editor)
        return;
    const QString path = open_files.value(editor);
    if (path.isEmpty() || _is_temp.value(editor)) {
        save_as();
        return;
    }
    if (write_document(this, editor, path, QStringLiteral("Save Failed")))
        finish_save(this, editor, path);
}

void SimpleEditor::save_as()
{
    QPointer<CodeEditor> editor = current_editor();
    if (!editor)
        return;
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save As"),
        QDir(default_folder).filePath(QStringLiteral("untitled.txt")),
        QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (chosen.isEmpty() || !editor)
        return;
    const QString path = with_default_extension(chosen);
    // The dialog asked about the name as typed; a file under the extended
    // name is a different one and must not be replaced without asking.
    if (path != chosen && QFileInfo::exists(path)) {
        const QString answer = custom_confirm(
            this, QStringLiteral("Save As"),
            QStringLiteral("%1 already exists.\nDo you want to replace it?")
                .arg(path_base_name(path)));
        if (answer != QLatin1String("yes") || !editor)
            return;
    }
    if (!write_document(this, editor, path, QStringLiteral("Save As Failed")))
        return;
    open_files.insert(editor, path);
    if (_is_temp.value(editor))
        remove_snapshot(editor->_temp_path);
    _is_temp.insert(editor, false);
    editor->_temp_path.clear();
    finish_save(this, editor, path);
}

void SimpleEditor::close_tab(int position)
{
    // Questions and dialogs below run event loops that can move tabs around
    // (closing an untouched preview, for one), so the editor is followed by
    // identity rather than by its position.
    QPointer<CodeEditor> editor = editor_at(tabs, position);
    if (editor && editor->document()->isModified()) {
        const QString answer = custom_confirm(this, QStringLiteral("Unsaved"),
                                              QStringLiteral("Save changes before closing?"), true);
        if (!editor)
            return;
        if (answer == QLatin1String("yes")) {
            tabs->setCurrentIndex(tabs->indexOf(editor));
            if (current_editor() != editor)
                return;
            save_current_file();
            if (!editor || tabs->indexOf(editor) < 0 || editor->document()->isModified())
                return;
        } else if (answer != QLatin1String("no")) {
            return;
        }
        position = tabs->indexOf(editor);
        if (position < 0)
            return;
    }
    if (editor) {
        if (_is_temp.value(editor))
            remove_snapshot(editor->_temp_path);
        remove_snapshot(_shadow_path.value(editor));
        editor->_temp_path.clear();
        editor->_shadow_path.clear();
        open_files.remove(editor);
        _is_temp.remove(editor);
        _shadow_path.remove(editor);
    }
    _preview_before_close(position);
    if (editor)
        tabs->removeTab(position);
    if (editor)
        retire_editor(editor);
    update_status_bar();
    if (editor)
        _refresh_session_record();
}

void SimpleEditor::quick_close_all()
{
    if (tabs->count() == 0)
        return;
    const QString answer = custom_confirm(this, QStringLiteral("Quick Close"),
                                          QStringLiteral("Close all tabs without saving changes?"));
    if (answer != QLatin1String("yes"))
        return;
    QList<CodeEditor *> closing;
    for (CodeEditor *editor : open_files.keys()) {
        remove_snapshot(editor->_temp_path);
        remove_snapshot(_shadow_path.value(editor));
        editor->_temp_path.clear();
        editor->_shadow_path.clear();
        closing.append(editor);
    }
    for (int i = 0; i < tabs->count(); ++i) {
        CodeEditor *editor = editor_at(tabs, i);
        if (editor && !closing.contains(editor))
            closing.append(editor);
    }
    open_files.clear();
    _is_temp.clear();
    _shadow_path.clear();
    // No preview may be closed by the tab changes that the removals report.
    _clear_preview_state();
    while (tabs->count() > 0)
        tabs->removeTab(tabs->count() - 1);
    _clear_preview_state();
    for (CodeEditor *editor : closing)
        retire_editor(editor);
    update_status_bar();
    _refresh_session_record();
}

void SimpleEditor::on_tab_changed(int position)
{
    _preview_on_tab_changed(position);
    // The status line follows once the switch is complete.
    QTimer::singleShot(0, this, [this] { update_status_bar(); });
}

CodeEditor *SimpleEditor::current_editor() const
{
    if (!tabs || tabs->currentIndex() < 0)
        return nullptr;
    return dynamic_cast<CodeEditor *>(tabs->currentWidget());
}

int SimpleEditor::_find_tab_index_by_path(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < tabs->count(); ++i) {
        CodeEditor *editor = editor_at(tabs, i);
        if (editor && open_files.contains(editor) && open_files.value(editor) == path)
            return i;
    }
    return -1;
}

void SimpleEditor::on_editor_text_changed()
{
    CodeEditor *editor = current_editor();
    if (!editor)
        return;
    const int position = tabs->currentIndex();
    const QString old_title = tabs->tabText(position);
    QString title = old_title;
    while (title.endsWith(QLatin1Char('*')))
        title.chop(1);
    if (editor->document()->isModified())
        title += QLatin1Char('*');
    if (title != old_title)
        tabs->setTabText(position, title);
    update_status_bar();
}

void SimpleEditor::update_status_bar()
{
    if (!status_label || !selection_label)
        return;
    CodeEditor *editor = current_editor();
    if (!editor) {
        set_label_text(selection_label, QString());
        set_label_text(status_label, empty_status_line_text(zoom_level));
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    const StatusFigures figures =
        status_figures(editor->document(), cursor.position(), cursor.anchor());
    set_label_text(selection_label, selection_text(figures.selection));
    set_label_text(status_label, status_line_text(figures, zoom_level));
}

void SimpleEditor::next_tab()
{
    const int count = tabs->count();
    if (count > 1)
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % count);
}

void SimpleEditor::prev_tab()
{
    const int count = tabs->count();
    if (count > 1)
        tabs->setCurrentIndex((tabs->currentIndex() - 1 + count) % count);
}

void SimpleEditor::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        for (const QUrl &url : urls) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    QMainWindow::dragEnterEvent(event);
}

void SimpleEditor::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls()) {
        QMainWindow::dropEvent(event);
        return;
    }
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile())
            open_file(path);
    }
    event->acceptProposedAction();
}
