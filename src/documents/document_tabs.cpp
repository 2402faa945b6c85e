// Document tabs: making editors, new/open/save/close, the tab titles, the
// status line, tab cycling and dropped files.
#include "app/simple_editor.h"
#include "app/status_text.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include "dialogs/custom_confirm.h"
#include "dialogs/message_box.h"
#include "documents/document.h"
#include "documents/document_set.h"
#include "documents/line_break_notice.h"
#include "documents/save_as_rule.h"
#include "documents/status_figures.h"
#include "editor/code_editor.h"
#include "settings/text_io.h"

namespace {

// A closed tab's editor goes once the events already queued for it are done.
void retire_editor(CodeEditor *editor)
{
    editor->deleteLater();
}

}  // namespace

CodeEditor *SimpleEditor::_make_editor(const QString &text, bool preview)
{
    auto *editor = new CodeEditor(this);
    // Font, options and colours go in before the text: laying out a long
    // text again for a new font costs as much as laying it out at all.
    QFont font = editor->font();
    font.setFamily(QStringLiteral("Consolas"));
    // Where that family is missing the substitute must still be monospaced.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    editor->setFont(font);
    apply_zoom_to_editor(editor);
    editor->set_line_numbers_visible(show_line_numbers);
    editor->set_row_pattern_visible(show_line_pattern);
    configure_editor_look(editor);
    if (!text.isEmpty())
        editor->setPlainText(text);
    editor->document()->setModified(false);
    // Counting code points once here keeps every later status update local.
    CodePointIndex::of(editor->document());

    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { update_status_bar(); });
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { on_editor_text_changed(); });
    if (preview) {
        connect(editor, &CodeEditor::focus_gained, this, [this] { _promote_preview_if_needed(); });
        connect(editor, &QPlainTextEdit::textChanged, this, [this] { _promote_preview_if_needed(); });
    }
    return editor;
}

int SimpleEditor::add_document_tab(CodeEditor *editor, Document *document)
{
    const int position = tabs->addTab(editor, document->title());
    follow_document(document);
    return position;
}

Document *SimpleEditor::document_of(const CodeEditor *editor) const
{
    return editor ? documents_->find(editor->document()) : nullptr;
}

CodeEditor *SimpleEditor::editor_of(const Document *document) const
{
    if (!document || !tabs)
        return nullptr;
    for (int i = 0; i < tabs->count(); ++i) {
        CodeEditor *editor = editor_at(i);
        if (editor && editor->document() == document->text_document())
            return editor;
    }
    return nullptr;
}

void SimpleEditor::show_open_failed(const QString &error)
{
    show_message(this, QStringLiteral("Open Failed"), QStringLiteral("Could not open file:\n") + error);
}

bool SimpleEditor::write_document(Document *document, const QString &path,
                                  const QString &failure_title)
{
    if (!confirm_overwrite(document, path))
        return false;
    EncodedText bytes;
    if (!encoded_for_saving(document, &bytes))
        return false;
    QString error;
    if (document->save_to(path, bytes, &error)) {
        update_status_bar();
        return true;
    }
    show_message(this, failure_title, QStringLiteral("Could not save file:\n") + error);
    return false;
}

void SimpleEditor::new_file()
{
    CodeEditor *editor = _make_editor();
    Document *document = documents_->add_untitled(editor->document());
    const int position = add_document_tab(editor, document);
    tabs->setCurrentIndex(position);
    // Typing right after "New" belongs in the new buffer, not on the button.
    editor->setFocus();
    update_status_bar();
    refresh_session_record();
}

void SimpleEditor::open_file(const QString &path)
{
    if (Document *open = documents_->find_by_path(path)) {
        if (CodeEditor *editor = editor_of(open)) {
            tabs->setCurrentIndex(tabs->indexOf(editor));
            return;
        }
    }
    QString notice;
    CodeEditor *editor = open_document(path, false, &notice);
    if (!editor)
        return;
    tabs->setCurrentIndex(tabs->indexOf(editor));
    clear_preview_state();
    editor->setFocus();
    update_status_bar();
    refresh_session_record();
    if (!notice.isEmpty())
        show_message(this, QStringLiteral("Special Characters"), notice);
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
    Document *document = document_of(current_editor());
    if (!document || refuse_while_loading(document))
        return;
    if (document->path().isEmpty() || document->is_untitled()) {
        save_as();
        return;
    }
    write_document(document, document->path(), QStringLiteral("Save Failed"));
}

void SimpleEditor::save_as()
{
    QPointer<CodeEditor> editor = current_editor();
    if (!editor || refuse_while_loading(document_of(editor)))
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
    // One file, one tab: another tab on the chosen file goes first, through
    // its own question when it holds unsaved text.
    Document *other = documents_->find_by_path(path);
    if (other && other != document_of(editor)) {
        if (CodeEditor *other_editor = editor_of(other)) {
            close_tab(tabs->indexOf(other_editor));
            if (!editor || documents_->find_by_path(path) == other)
                return;
            tabs->setCurrentIndex(tabs->indexOf(editor));
        }
    }
    if (Document *document = document_of(editor))
        write_document(document, path, QStringLiteral("Save As Failed"));
}

void SimpleEditor::close_tab(int position)
{
    // Questions and dialogs below run event loops that can move tabs around
    // (closing an untouched preview, for one), so the editor is followed by
    // identity rather than by its position.
    QPointer<CodeEditor> editor = editor_at(position);
    if (editor && document_of(editor)->is_modified()) {
        const QString answer = custom_confirm(this, QStringLiteral("Unsaved"),
                                              QStringLiteral("Save changes before closing?"), true);
        if (!editor)
            return;
        if (answer == QLatin1String("yes")) {
            tabs->setCurrentIndex(tabs->indexOf(editor));
            if (current_editor() != editor)
                return;
            save_current_file();
            if (!editor || tabs->indexOf(editor) < 0 || document_of(editor)->is_modified())
                return;
        } else if (answer != QLatin1String("no")) {
            return;
        }
        position = tabs->indexOf(editor);
        if (position < 0)
            return;
    }
    preview_before_close(position);
    if (editor) {
        forget_document(document_of(editor));
        documents_->close(document_of(editor));
    }
    if (editor) {
        tabs->removeTab(position);
        retire_editor(editor);
    }
    update_status_bar();
    if (editor)
        refresh_session_record();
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
    for_each_editor([&closing](CodeEditor *editor) { closing.append(editor); });
    for (Document *document : documents_->documents())
        forget_document(document);
    documents_->close_all();
    // No preview may be closed by the tab changes that the removals report.
    clear_preview_state();
    while (tabs->count() > 0)
        tabs->removeTab(tabs->count() - 1);
    clear_preview_state();
    for (CodeEditor *editor : closing)
        retire_editor(editor);
    update_status_bar();
    refresh_session_record();
}

void SimpleEditor::on_tab_changed(int position)
{
    preview_on_tab_changed(position);
    // The status line follows once the switch is complete.
    QTimer::singleShot(0, this, [this] { update_status_bar(); });
}

CodeEditor *SimpleEditor::current_editor() const
{
    if (!tabs || tabs->currentIndex() < 0)
        return nullptr;
    return qobject_cast<CodeEditor *>(tabs->currentWidget());
}

int SimpleEditor::_find_tab_index_by_path(const QString &path) const
{
    CodeEditor *editor = editor_of(documents_->find_by_path(path));
    return editor ? tabs->indexOf(editor) : -1;
}

void SimpleEditor::on_editor_text_changed()
{
    // Each document keeps its own tab title; the status line follows the
    // current tab.
    update_status_bar();
}

void SimpleEditor::update_status_bar()
{
    if (!status_label || !selection_label)
        return;
    CodeEditor *editor = current_editor();
    if (!editor) {
        selection_label->set_text(QString());
        status_label->set_text(empty_status_line_text(zoom_level));
        if (encoding_shown_for_)
            update_encoding_button();
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    const StatusFigures figures =
        status_figures(editor->document(), cursor.position(), cursor.anchor());
    selection_label->set_text(selection_text(figures.selection));
    status_label->set_text(status_line_text(figures, zoom_level));
    // Only a new tab can show another encoding; a keystroke never does.
    if (editor != encoding_shown_for_)
        update_encoding_button();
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
