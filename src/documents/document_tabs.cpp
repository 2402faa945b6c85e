// Document tabs: the window's side of the documents (a tab per document,
// titles, tooltips, the status line), new/open/save/close, tab cycling and
// dropped files.
#include "app/simple_editor.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <tuple>

#include "app/status_line.h"
#include "dialogs/custom_confirm.h"
#include "dialogs/message_box.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/save_as_rule.h"
#include "documents/session_record.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"

namespace {

// The window's answers to the documents' questions: its dialogs.
class WindowQuestions : public DocumentQuestions {
public:
    explicit WindowQuestions(QWidget *window) : window_(window) {}
    bool confirm(const QString &title, const QString &text, const QString &about) override
    {
        return custom_confirm_about(window_, title, text, about) == QLatin1String("yes");
    }
    void tell(const QString &title, const QString &text) override
    {
        show_message(window_, title, text);
    }

private:
    QWidget *window_;
};

}  // namespace

void SimpleEditor::connect_documents()
{
    questions_ = std::make_unique<WindowQuestions>(this);
    documents_->set_questions(questions_.get());
    connect(documents_, &DocumentManager::added, this,
            [this](Document *document, int index) { show_document(document, index); });
    connect(documents_, &DocumentManager::removing, this,
            [this](Document *document) { drop_document(document); });
    connect(documents_, &DocumentManager::note, this,
            [this](Document *document, const QString &text) {
                status_line_->set_note(document, text);
            });
    connect(documents_, &DocumentManager::loading_started, this, [this](Document *document) {
        if (CodeEditor *editor = editor_of(document)) {
            editor->setReadOnly(true);
            editor->viewport()->setCursor(Qt::BusyCursor);
        }
    });
    connect(documents_, &DocumentManager::text_arriving, this,
            [this](Document *document, int lines) {
                if (CodeEditor *editor = editor_of(document)) {
                    editor->reserve_line_numbers(lines);
                    editor->set_text_arriving(true);
                }
            });
    connect(documents_, &DocumentManager::loading_finished, this, [this](Document *document) {
        CodeEditor *editor = editor_of(document);
        if (!editor)
            return;
        editor->reserve_line_numbers(0);
        editor->set_text_arriving(false);
        editor->viewport()->unsetCursor();
        editor->setReadOnly(false);
        // The text came in behind the cursor; it belongs at the top, where
        // the view is (before anyone who waited for the text moves it).
        editor->setTextCursor(QTextCursor(document->text_document()));
        update_status_bar();
    });
}

CodeEditor *SimpleEditor::_make_editor(Document *document)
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
    editor->show_document(document->text_document());

    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { update_status_bar(); });
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { on_editor_text_changed(); });
    connect(editor, &CodeEditor::cursors_changed, this, [this] { update_status_bar(); });
    // Adding a cursor uses a preview, as typing into it does.
    connect(editor, &CodeEditor::cursors_added, this, [editor] {
        if (Document *own = document_of(editor); own && own->is_preview())
            own->set_preview(false);
    });
    if (find_panel)
        editor->set_occurrence_options(find_panel->options());
    // Clicking into a preview uses it, as typing into it does.
    connect(editor, &CodeEditor::focus_gained, this, [editor] {
        if (Document *own = document_of(editor); own && own->is_preview())
            own->set_preview(false);
    });
    return editor;
}

void SimpleEditor::show_document(Document *document, int index)
{
    CodeEditor *editor = _make_editor(document);
    editors_.insert(document, editor);
    tabs->insertTab(index, editor, document->title());
    update_tab_tooltip(document);
    connect(document, &Document::title_changed, editor, [this, document, editor] {
        tabs->setTabText(tabs->indexOf(editor), document->title());
    });
    connect(document, &Document::path_changed, editor,
            [this, document] { update_tab_tooltip(document); });
    connect(document, &Document::disk_state_changed, editor, [this, document] {
        update_tab_tooltip(document);
        status_line_->update_note();
    });
    connect(document, &Document::snapshot_failed, editor, [this] { status_line_->update_note(); });
    connect(document, &Document::snapshot_changed, editor, [this] { status_line_->update_note(); });
    for (auto signal : {&Document::encoding_changed, &Document::line_ending_changed}) {
        connect(document, signal, editor, [this, editor] {
            if (editor == current_editor())
                update_status_bar();
        });
    }
    connect(document, &Document::text_reset, editor,
            [editor, document] { editor->setTextCursor(QTextCursor(document->text_document())); });
    // Painting a line between every slice of a replay would lay it out again
    // each time; the result is painted once.
    connect(document, &Document::replay_started, editor,
            [editor] { editor->viewport()->setUpdatesEnabled(false); });
    connect(document, &Document::replay_finished, editor, [editor] {
        editor->viewport()->setUpdatesEnabled(true);
        editor->viewport()->update();
    });
    // A reload or another encoding replaces the whole text: the view keeps
    // the line and column it was at, as far as they still exist, and its
    // scroll position.
    auto place = std::make_shared<std::tuple<int, int, int>>();
    connect(document, &Document::text_replacing, editor, [editor, place] {
        const QTextCursor cursor = editor->textCursor();
        *place = {cursor.blockNumber(), cursor.positionInBlock(),
                  editor->verticalScrollBar()->value()};
    });
    connect(document, &Document::text_replaced, editor, [editor, place] {
        const auto [line, column, scroll] = *place;
        QTextDocument *text = editor->document();
        const QTextBlock block = text->findBlockByNumber(std::min(line, text->blockCount() - 1));
        QTextCursor cursor(text);
        cursor.setPosition(block.position() + std::min(column, block.length() - 1));
        editor->setTextCursor(cursor);
        editor->verticalScrollBar()->setValue(scroll);
    });
    follow_indentation(document, editor);
    follow_language(document, editor);
}

void SimpleEditor::drop_document(Document *document)
{
    CodeEditor *editor = editors_.take(document);
    status_line_->forget(document);
    if (!editor)
        return;
    const bool had_focus = editor->hasFocus();
    // An untouched preview that goes is no preview any more, before the tab
    // change that removing its tab may report.
    if (document->is_preview())
        documents_->clear_preview();
    const int position = tabs->indexOf(editor);
    if (position >= 0)
        tabs->removeTab(position);
    // Its events may still be queued, so it goes later; its document may go
    // first, so it lets go of it now.
    editor->hide();
    editor->release_document();
    editor->deleteLater();
    // The keyboard moves on with the tabs, as it does in other editors.
    if (had_focus) {
        if (CodeEditor *next = current_editor())
            next->setFocus();
    }
}

void SimpleEditor::update_tab_tooltip(Document *document)
{
    CodeEditor *editor = editor_of(document);
    if (!editor)
        return;
    QString tip = document->path();
    if (document->gone_from_disk())
        tip += tr("\nDeleted or moved away on disk");
    else if (document->changed_on_disk())
        tip += tr("\nChanged on disk since it was opened");
    tabs->setTabToolTip(tabs->indexOf(editor), tip);
}

Document *SimpleEditor::document_of(const CodeEditor *editor)
{
    return editor ? Document::of(editor->document()) : nullptr;
}

CodeEditor *SimpleEditor::editor_of(const Document *document) const
{
    return editors_.value(document);
}

void SimpleEditor::show_and_focus(Document *document)
{
    CodeEditor *editor = editor_of(document);
    if (!editor)
        return;
    tabs->setCurrentIndex(tabs->indexOf(editor));
    // Typing right after New or Open belongs in the document, not on the
    // button or in the tree that started it.
    editor->setFocus();
}

bool SimpleEditor::refuse_while_loading(const Document *document)
{
    if (!document || !document->is_loading())
        return false;
    show_message(this, tr("Still Loading"),
                 tr("%1 is still loading; try again when it has opened.").arg(document->title()));
    return true;
}

void SimpleEditor::new_file()
{
    show_and_focus(documents_->new_untitled());
    update_status_bar();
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
    if (Document *document = documents_->open(path, false, DocumentFacts(), &notice))
        show_opened(document, notice);
}

void SimpleEditor::show_opened(Document *document, const QString &notice)
{
    // Making it current closes an untouched preview; none is left after.
    show_and_focus(document);
    documents_->clear_preview();
    update_status_bar();
    if (!notice.isEmpty())
        show_message(this, tr("Special Characters"), notice);
}

void SimpleEditor::open_file_dialog()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), default_folder);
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
    trim_before_save(document);
    documents_->save(document, document->path(), tr("Save Failed"));
    update_status_bar();
}

void SimpleEditor::save_as()
{
    QPointer<CodeEditor> editor = current_editor();
    if (!editor || refuse_while_loading(document_of(editor)))
        return;
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save As"), QDir(default_folder).filePath(QStringLiteral("untitled.txt")),
        tr("Text Files (*.txt);;All Files (*)"));
    if (chosen.isEmpty() || !editor)
        return;
    const QString path = with_default_extension(chosen);
    // The dialog asked about the name as typed; a file under the extended
    // name is a different one and must not be replaced without asking.
    if (path != chosen && QFileInfo::exists(path)) {
        const QString answer = custom_confirm_about(
            this, tr("Save As"),
            tr("%1 already exists.\nDo you want to replace it?").arg(path_base_name(path)),
            path_base_name(path));
        if (answer != QLatin1String("yes") || !editor)
            return;
    }
    // One file, one tab: another tab on the chosen file goes first, through
    // its own question (which names it) when it holds unsaved text.
    Document *other = documents_->find_by_path(path);
    if (other && other != document_of(editor)) {
        if (CodeEditor *other_editor = editor_of(other)) {
            close_tab(tabs->indexOf(other_editor));
            if (!editor || documents_->find_by_path(path) == other)
                return;
            tabs->setCurrentIndex(tabs->indexOf(editor));
        }
    }
    if (Document *document = document_of(editor)) {
        trim_before_save(document);
        documents_->save(document, path, tr("Save As Failed"));
    }
    update_status_bar();
}

void SimpleEditor::close_tab(int position)
{
    // Questions and dialogs below run event loops that can move tabs around
    // (closing an untouched preview, for one), so the editor is followed by
    // identity rather than by its position.
    QPointer<CodeEditor> editor = editor_at(position);
    if (!editor) {
        update_status_bar();
        return;
    }
    const QPointer<Document> document = document_of(editor);
    if (document->is_modified()) {
        const QString answer =
            custom_confirm_about(this, tr("Unsaved"), tr("Save changes before closing?"),
                                 document->display_name(), true);
        if (!editor || !document)
            return;
        if (answer == QLatin1String("yes")) {
            tabs->setCurrentIndex(tabs->indexOf(editor));
            if (current_editor() != editor)
                return;
            save_current_file();
            if (!editor || !document || document->is_modified())
                return;
        } else if (answer != QLatin1String("no")) {
            return;
        }
    }
    documents_->close(document);
    update_status_bar();
}

void SimpleEditor::quick_close_all()
{
    if (tabs->count() == 0)
        return;
    const QString answer =
        custom_confirm(this, tr("Quick Close"), tr("Close all tabs without saving changes?"));
    if (answer != QLatin1String("yes"))
        return;
    // No preview may be closed by the tab changes that the removals report.
    documents_->clear_preview();
    documents_->close_all();
    documents_->clear_preview();
    update_status_bar();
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
    if (!status_line_)
        return;
    CodeEditor *editor = current_editor();
    status_line_->update(document_of(editor), editor, zoom_level);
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
