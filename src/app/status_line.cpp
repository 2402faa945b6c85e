// StatusLine: the figures, the note and the indentation, line-ending,
// encoding and language buttons.
#include "app/status_line.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>

#include <algorithm>

#include "app/language_keeper.h"
#include "app/status_text.h"
#include "dialogs/fonts.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_record.h"
#include "documents/status_figures.h"
#include "editor/code_editor.h"
#include "editor/syntax_highlighter.h"

namespace {

// Every button starts hidden; show_text reveals it once it has text.
QPushButton *status_button(const char *name, const QString &tip)
{
    auto *button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setFont(status_font());
    button->setFlat(true);
    // The window-wide button rule sets a minimum height and padding that
    // would stretch the status bar.
    button->setStyleSheet(QStringLiteral(
        "border: none; background: transparent; min-height: 0px; padding: 0px 6px;"));
    button->hide();
    return button;
}

// Skips setText and setVisible when nothing changed, as update() calls this on every keystroke.
void show_text(QPushButton *button, const QString &text)
{
    if (button->text() != text)
        button->setText(text);
    // Empty text hides and non-empty text shows; a mismatch between isHidden and isEmpty means the
    // state is wrong.
    if (button->isHidden() != text.isEmpty())
        button->setVisible(!text.isEmpty());
}

// The number of cursors beside the main one's line and column; nothing with one.
void show_cursors(StatusText *label, const CodeEditor *editor)
{
    // Without a CodeEditor (a plain QPlainTextEdit, or none) the count is one, which hides the
    // label.
    const int count = editor ? editor->cursor_count() : 1;
    if (count < 2) {
        if (!label->isHidden())
            label->hide();
        return;
    }
    const QList<QTextCursor> all = editor->cursors();
    // "selections" only when every cursor has a selection: two selections and one bare cursor read
    // "3 cursors".
    const bool selections = std::all_of(all.begin(), all.end(),
                                        [](const QTextCursor &cursor) { return cursor.hasSelection(); });
    label->set_text(selections ? QCoreApplication::translate("StatusLine", "%1 selections").arg(count)
                               : QCoreApplication::translate("StatusLine", "%1 cursors").arg(count));
    if (label->isHidden())
        label->show();
}

}  // namespace

// The widgets start without parents; adding them to the bar below puts them there.
StatusLine::StatusLine(QStatusBar *bar, const DocumentManager *documents, QObject *parent)
    : QObject(parent),
      documents_(documents),
      position_(new StatusText),
      selection_(new StatusText),
      cursors_(new StatusText),
      message_(new QLabel),
      encoding_(status_button("encoding_button", tr("Reopen or save with another encoding"))),
      line_ending_(
          status_button("line_ending_button", tr("The line endings the file is saved with"))),
      language_(status_button("language_button", tr("The language the text is coloured as"))),
      indentation_(status_button("indentation_button", tr("How Tab and Enter indent in this file")))
{
    selection_->setStyleSheet(QStringLiteral("color: rgb(90, 140, 255);"));
    message_->setObjectName(QStringLiteral("message_label"));
    message_->setTextFormat(Qt::PlainText);
    // Fonts are set before the widgets enter the bar.
    restore_fonts();
    // Permanent widgets line up on the right in the order added: selection, cursors, position,
    // then the four buttons.
    bar->addPermanentWidget(selection_);
    bar->addPermanentWidget(cursors_);
    bar->addPermanentWidget(position_);
    cursors_->setObjectName(QStringLiteral("cursors_label"));
    cursors_->hide();
    // Stretch 1 lets the note take the free width on the left.
    bar->addWidget(message_, 1);
    bar->addPermanentWidget(indentation_);
    bar->addPermanentWidget(line_ending_);
    bar->addPermanentWidget(encoding_);
    bar->addPermanentWidget(language_);
    connect(encoding_, &QPushButton::clicked, this, &StatusLine::encoding_clicked);
    connect(language_, &QPushButton::clicked, this, &StatusLine::language_clicked);
    connect(line_ending_, &QPushButton::clicked, this, &StatusLine::line_ending_clicked);
    connect(indentation_, &QPushButton::clicked, this, &StatusLine::indentation_clicked);
}

void StatusLine::restore_fonts()
{
    // Cast to QWidget so labels and buttons fit one initializer list.
    for (QWidget *widget : {static_cast<QWidget *>(position_), static_cast<QWidget *>(selection_),
                            static_cast<QWidget *>(cursors_),
                            static_cast<QWidget *>(message_), static_cast<QWidget *>(encoding_),
                            static_cast<QWidget *>(line_ending_), static_cast<QWidget *>(language_),
                            static_cast<QWidget *>(indentation_)})
        widget->setFont(status_font());
}

void StatusLine::update(const Document *document, const QPlainTextEdit *editor, int zoom)
{
    // No tab: current_ is cleared so the note falls back to the snapshot and window notes, the
    // position shows only the zoom, and all four buttons hide.
    if (!document || !editor) {
        current_ = nullptr;
        selection_->set_text(QString());
        show_cursors(cursors_, nullptr);
        position_->set_text(empty_status_line_text(zoom));
        show_text(encoding_, QString());
        show_text(line_ending_, QString());
        show_text(language_, QString());
        show_text(indentation_, QString());
        update_note();
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    // Position and anchor differ when text is selected; the figures cover both.
    const StatusFigures figures =
        status_figures(editor->document(), cursor.position(), cursor.anchor());
    selection_->set_text(selection_text(figures.selection));
    position_->set_text(status_line_text(figures, zoom));
    show_cursors(cursors_, qobject_cast<const CodeEditor *>(editor));
    // A keystroke never changes these; comparing the texts is all it costs.
    if (current_ != document) {
        current_ = document;
        // The note is recomputed here only on a switch; set_note, set_window_note and forget
        // refresh it themselves.
        update_note();
    }
    show_text(encoding_, document->encoding().display_name());
    show_text(line_ending_, line_ending_name(document->line_ending()));
    // A document without a highlighter, or with an invalid definition, shows the plain-text label.
    const SyntaxHighlighter *highlighter = SyntaxHighlighter::find(document->text_document());
    const KSyntaxHighlighting::Definition language =
        highlighter ? highlighter->language() : KSyntaxHighlighting::Definition();
    show_text(language_,
              language.isValid() ? language.translatedName() : LanguageKeeper::plain_text_label());
    // Spares formatting its name at every keystroke.
    if (indentation_->isHidden() || document->indentation() != shown_indentation_) {
        shown_indentation_ = document->indentation();
        show_text(indentation_, shown_indentation_.display_name());
    }
}

void StatusLine::set_note(const Document *document, const QString &text)
{
    // An empty text erases the entry rather than storing an empty note.
    if (text.isEmpty())
        notes_.remove(document);
    else
        notes_.insert(document, text);
    update_note();
}

void StatusLine::set_window_note(const QString &text)
{
    window_note_ = text;
    update_note();
}

void StatusLine::forget(const Document *document)
{
    // Both the note and current_ are cleared so the document's pointer is not looked up again.
    notes_.remove(document);
    if (current_ == document)
        current_ = nullptr;
    update_note();
}

void StatusLine::update_note()
{
    const QString text = note_text();
    if (message_->text() != text)
        message_->setText(text);
}

QString StatusLine::note_text() const
{
    // current_ is a QPointer, so a destroyed document reads as null here.
    if (const Document *document = current_) {
        const QString own = notes_.value(document);
        // A document's own note outranks its disk state.
        if (!own.isEmpty())
            return own;
        // A document without a path has no disk state to report.
        if (!document->path().isEmpty()) {
            const QString name = path_base_name(document->path());
            // Gone from disk is checked before changed on disk.
            if (document->gone_from_disk())
                return tr("%1 was deleted or moved away; Save writes it again.").arg(name);
            if (document->changed_on_disk())
                return tr("%1 changed on disk; Save asks before overwriting it.").arg(name);
        }
    }
    // Text at risk in any tab is worth saying wherever the user is.
    if (documents_) {
        // The first document in the manager's order with a failed snapshot and unsaved changes
        // wins; unmodified ones are skipped.
        for (const Document *document : documents_->documents()) {
            if (!document->snapshot_error().isEmpty() && document->is_modified())
                return tr("Unsaved text of %1 could not be kept: %2")
                    .arg(document->title(), document->snapshot_error());
        }
    }
    // Last resort; empty when no window note was set.
    return window_note_;
}
