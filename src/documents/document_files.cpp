// Document files: reading a file into a new tab (at once, or through a loader
// for large files), the binary-file question, the encoding question at
// saving, and the tab's encoding: shown in the status bar, reopened with
// another, saved with another.
#include "app/simple_editor.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>

#include <memory>

#include "dialogs/custom_confirm.h"
#include "dialogs/message_box.h"
#include "documents/document.h"
#include "documents/document_loader.h"
#include "documents/document_set.h"
#include "documents/file_identity.h"
#include "documents/line_break_notice.h"
#include "documents/session_record.h"
#include "editor/code_editor.h"

namespace {

QString size_text(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// "€" or, for characters that do not show, their code point.
QString character_text(char32_t c)
{
    const QString hex = QStringLiteral("U+%1").arg(QString::number(uint(c), 16).toUpper(), 4,
                                                    QLatin1Char('0'));
    const QString shown = QString::fromUcs4(&c, 1);
    return shown.at(0).isPrint() ? QStringLiteral("\"%1\" (%2)").arg(shown, hex) : hex;
}

}  // namespace

void SimpleEditor::show_status_message(const QString &text)
{
    if (message_label && message_label->text() != text)
        message_label->setText(text);
}

bool SimpleEditor::confirm_binary(const QString &path)
{
    const QString answer = custom_confirm(
        this, QStringLiteral("Open File"),
        QStringLiteral("%1 looks like a binary file; open anyway?").arg(path_base_name(path)));
    return answer == QLatin1String("yes");
}

CodeEditor *SimpleEditor::open_document(const QString &path, bool preview, QString *notice)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() >= DocumentLoader::THRESHOLD_BYTES) {
        CodeEditor *editor = _make_editor(QString(), preview);
        Document *document = documents_->add_file(editor->document(), path);
        document->set_preview(preview);
        add_document_tab(editor, document);
        load_in_background(editor, document, path, std::nullopt, QString(), false);
        return editor;
    }
    // Taken before reading: a change made while reading shows up later.
    const FileIdentity identity = read_file_identity(path);
    const LoadedFile file = load_user_file(path, file_size_limit());
    if (!file.ok) {
        show_open_failed(file.error);
        return nullptr;
    }
    if (file.looks_binary && !confirm_binary(path))
        return nullptr;
    CodeEditor *editor = _make_editor(file.decoded.text, preview);
    Document *document = documents_->add_file(editor->document(), path);
    document->set_encoding(file.decoded.encoding);
    document->remember_disk_state(identity);
    document->set_preview(preview);
    add_document_tab(editor, document);
    if (notice)
        *notice = line_break_notice(path_base_name(path), file.decoded.text);
    return editor;
}

void SimpleEditor::load_in_background(CodeEditor *editor, Document *document, const QString &path,
                                      const std::optional<TextEncoding> &chosen,
                                      const QString &encoding_source, bool modified)
{
    auto *loader = new DocumentLoader(editor->document(), path, chosen, document);
    if (!encoding_source.isEmpty())
        loader->detect_encoding_of(encoding_source);
    document->begin_loading(loader, modified);
    editor->setReadOnly(true);
    editor->viewport()->setCursor(Qt::BusyCursor);
    const QString name = path_base_name(path);
    show_status_message(
        QStringLiteral("Opening %1 (%2)...").arg(name, size_text(QFileInfo(path).size())));
    const QPointer<CodeEditor> view(editor);
    const QPointer<Document> doc(document);
    const auto notice = std::make_shared<QString>();
    // A file's identity before the read; a restored snapshot's file keeps
    // what the restore found.
    const bool own_file = encoding_source.isEmpty() && !modified;
    const FileIdentity identity = read_file_identity(path);

    connect(loader, &DocumentLoader::read_finished, this, [=] {
        if (!view || !doc)
            return;
        const LoadedFile &file = loader->file();
        view->viewport()->unsetCursor();
        if (!file.ok || (file.looks_binary && !confirm_binary(path))) {
            show_status_message(QString());
            if (!file.ok)
                show_open_failed(file.error);
            if (view && doc)
                discard_tab(view);
            return;
        }
        // A restored snapshot takes its file's encoding; a file its own.
        if (encoding_source.isEmpty())
            doc->set_encoding(file.decoded.encoding);
        else if (loader->detected_encoding())
            doc->set_encoding(*loader->detected_encoding());
        *notice = loader->notice();
        view->reserve_line_numbers(loader->line_count());
        view->set_text_arriving(true);
        loader->feed();
    });
    connect(loader, &DocumentLoader::progress, this, [this, view, name](int percent) {
        if (view)
            show_status_message(QStringLiteral("Loading %1... %2 %").arg(name).arg(percent));
    });
    connect(loader, &DocumentLoader::fed, this, [=] {
        if (!view || !doc)
            return;
        doc->finish_loading(modified);
        view->reserve_line_numbers(0);
        view->set_text_arriving(false);
        if (own_file) {
            doc->remember_disk_state(identity);
            check_document_file(doc);
        }
        view->setReadOnly(false);
        show_status_message(QString());
        update_status_bar();
        if (!notice->isEmpty())
            show_message(this, QStringLiteral("Special Characters"), *notice);
    });
    loader->start();
}

void SimpleEditor::discard_tab(CodeEditor *editor)
{
    const int position = tabs->indexOf(editor);
    preview_before_close(position);
    forget_document(document_of(editor));
    documents_->close(document_of(editor));
    if (position >= 0)
        tabs->removeTab(position);
    editor->deleteLater();
    update_status_bar();
    refresh_session_record();
}

bool SimpleEditor::refuse_while_loading(const Document *document)
{
    if (!document || !document->is_loading())
        return false;
    show_message(this, QStringLiteral("Still Loading"),
                 QStringLiteral("%1 is still loading; try again when it has opened.")
                     .arg(document->title()));
    return true;
}

bool SimpleEditor::encoded_for_saving(Document *document, EncodedText *bytes)
{
    *bytes = document->encoded();
    if (bytes->ok())
        return true;
    const QString text = document->text();
    const int line = 1 + int(text.leftRef(bytes->bad_position).count(QLatin1Char('\n')));
    const QString answer = custom_confirm(
        this, QStringLiteral("Save"),
        QStringLiteral("%1 cannot hold the character %2 on line %3.\nSave %4 as UTF-8 instead?")
            .arg(document->encoding().display_name(), character_text(bytes->bad_character))
            .arg(line)
            .arg(document->title().remove(QLatin1Char('*'))));
    if (answer != QLatin1String("yes"))
        return false;
    document->set_encoding(TextEncoding());
    *bytes = document->encoded();
    return bytes->ok();
}

void SimpleEditor::reopen_with_encoding(const TextEncoding &encoding)
{
    CodeEditor *editor = current_editor();
    Document *document = document_of(editor);
    if (!document || document->path().isEmpty() || refuse_while_loading(document))
        return;
    const QString name = path_base_name(document->path());
    if (document->is_modified()) {
        const QString answer = custom_confirm(
            this, QStringLiteral("Reopen with Encoding"),
            QStringLiteral("%1 has unsaved changes.\nReopen it as %2 and lose them?")
                .arg(name, encoding.display_name()));
        if (answer != QLatin1String("yes") || document_of(current_editor()) != document)
            return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const LoadedFile file = load_user_file(document->path(), file_size_limit(), encoding);
    QApplication::restoreOverrideCursor();
    if (!file.ok) {
        show_open_failed(file.error);
        return;
    }
    // One edit: Undo brings back the text as it was shown before.
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(file.decoded.text);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::Start);
    editor->setTextCursor(cursor);
    document->set_encoding(file.decoded.encoding);
    editor->document()->setModified(false);
    update_status_bar();
    if (!file.decoded.exact)
        show_message(this, QStringLiteral("Reopen with Encoding"),
                     QStringLiteral("Some bytes of %1 are not valid %2; they are shown as "
                                    "\uFFFD. Saving writes that character in their place.")
                         .arg(name, file.decoded.encoding.display_name()));
}

void SimpleEditor::save_with_encoding(const TextEncoding &encoding)
{
    Document *document = document_of(current_editor());
    if (!document || refuse_while_loading(document))
        return;
    const QPointer<Document> guard(document);
    const TextEncoding before = document->encoding();
    const int saves = document->save_count();
    document->set_encoding(encoding);
    save_current_file();
    // Cancelled or failed: the file keeps the encoding it is written in.
    if (guard && guard->save_count() == saves)
        guard->set_encoding(before);
    update_status_bar();
}

QMenu *SimpleEditor::encoding_menu(const QString &title, bool reopen, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    menu->setFont(_base_font());
    fill_encoding_menu(menu, reopen);
    // A menu that stays (the File menu's) shows the tab current when it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, reopen] { fill_encoding_menu(menu, reopen); });
    // A disabled submenu never opens, so it is its parent's opening that
    // enables it once a tab has a file.
    if (auto *parent_menu = qobject_cast<QMenu *>(parent))
        connect(parent_menu, &QMenu::aboutToShow, menu, [this, menu, reopen] { fill_encoding_menu(menu, reopen); });
    return menu;
}

void SimpleEditor::fill_encoding_menu(QMenu *menu, bool reopen)
{
    menu->clear();
    const Document *document = document_of(current_editor());
    const TextEncoding current = document ? document->encoding() : TextEncoding();
    for (const TextEncoding &encoding : common_encodings()) {
        QAction *action = menu->addAction(encoding.display_name());
        action->setCheckable(true);
        action->setChecked(document && encoding == current);
        connect(action, &QAction::triggered, this, [this, encoding, reopen] {
            if (reopen)
                reopen_with_encoding(encoding);
            else
                save_with_encoding(encoding);
        });
    }
    menu->setEnabled(document && (!reopen || !document->path().isEmpty()));
}

void SimpleEditor::show_encoding_menu()
{
    QMenu menu(this);
    menu.setFont(_base_font());
    menu.addMenu(encoding_menu(QStringLiteral("Reopen with Encoding"), true, &menu));
    menu.addMenu(encoding_menu(QStringLiteral("Save with Encoding"), false, &menu));
    menu.exec(encoding_button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}

void SimpleEditor::update_encoding_button()
{
    if (!encoding_button)
        return;
    encoding_shown_for_ = current_editor();
    const Document *document = document_of(encoding_shown_for_);
    const QString text = document ? document->encoding().display_name() : QString();
    if (encoding_button->text() != text)
        encoding_button->setText(text);
    if (encoding_button->isHidden() != text.isEmpty())
        encoding_button->setVisible(!text.isEmpty());
}
