// FindReplacePanel: the one-row find/replace bar acting on the current tab,
// with its match count and on-screen marks.
#include "editor/find_replace_panel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "app/simple_editor.h"
#include "dialogs/message_box.h"
#include "documents/line_segments.h"
#include "documents/whole_text.h"
#include "editor/code_editor.h"
#include "editor/find_switches.h"
#include "editor/match_count.h"
#include "editor/match_highlighter.h"

namespace {

// One wording serves every place a search stops on the engine's work limit: Find, Replace, Replace
// All, the count and the marks' gave_up signal all pass it to set_field_error.
QString gave_up_text()
{
    return FindReplacePanel::tr(
        "The pattern needs too much backtracking on this text; the search gave up.");
}
// Set on the find field only while set_field_error holds a non-empty message; an empty message
// puts back an empty style sheet.
const QString FIELD_ERROR_STYLE = QStringLiteral("QLineEdit { border: 2px solid #D64545; }");

void show_not_found(QWidget *parent, const QString &needle)
{
    // The editor's own search and the offset searches both report a miss through this one box,
    // quoting the find text as typed.
    show_message(
        parent, QCoreApplication::translate("FindReplacePanel", "Not Found"),
        QCoreApplication::translate("FindReplacePanel", "'%1' not found in document.").arg(needle));
}

// Selects `length` characters of the text from offset `start`.
void select_range(CodeEditor *editor, int start, int length)
{
    // The first setPosition drops any anchor and the second keeps it, so the selection runs from
    // `start` to `start + length`. Both ends are text offsets, turned into document positions
    // because the two can differ.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(document_position(editor->document(), start));
    cursor.setPosition(document_position(editor->document(), start + length),
                       QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

// The offset in the text of a cursor position.
int offset_of(const CodeEditor *editor, int position)
{
    // The counterpart of document_position in select_range. Each search here works in these
    // offsets, so the selection is read back through this before a query runs.
    return text_offset(editor->document(), position);
}

// Whether the selection reaches over a line break.
bool spans_lines(const QTextCursor &cursor)
{
    // replace_all treats a selection that starts and ends on one line as no selection, and
    // replaces across the whole text.
    if (!cursor.hasSelection())
        return false;
    const QTextDocument *document = cursor.document();
    return line_number(document->findBlock(cursor.selectionStart()))
           != line_number(document->findBlock(cursor.selectionEnd()));
}

}  // namespace

// hide() runs while count_timer_ does not exist yet, and setVisible takes a null count_timer_ as
// its sign to skip the show and hide bookkeeping during construction.
FindReplacePanel::FindReplacePanel(SimpleEditor *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    hide();
    // The editor is looked up through the parent on each call, so the bar acts on whichever tab is
    // current rather than on one captured here.
    parent_editor_getter = [parent]() -> CodeEditor * {
        return parent ? parent->current_editor() : nullptr;
    };
    setFixedHeight(60);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);

    find_input = new QLineEdit;
    find_input->setObjectName(QStringLiteral("find_input"));
    find_input->setPlaceholderText(tr("Find"));
    count_label = new QLabel;
    count_label->setObjectName(QStringLiteral("match_count_label"));
    count_label->setTextFormat(Qt::PlainText);
    count_label->setAlignment(Qt::AlignCenter);
    // Wide enough for a five-digit "N of M", so the label keeps its width as counts change within
    // that range.
    count_label->setMinimumWidth(
        count_label->fontMetrics().horizontalAdvance(tr("%1 of %2").arg(99999).arg(99999)));
    replace_input = new QLineEdit;
    replace_input->setObjectName(QStringLiteral("replace_input"));
    replace_input->setPlaceholderText(tr("Replace"));
    // The switches make the three check boxes; the panel keeps pointers to them only to place them
    // in its layout and in the Tab chain.
    switches = new FindSwitches(this, QString(), FindSwitches::Use::FindAndReplace);
    match_case_chk = switches->match_case_chk;
    whole_word_chk = switches->whole_word_chk;
    regex_chk = switches->regex_chk;
    find_btn = new QPushButton(tr("Find"));
    find_btn->setObjectName(QStringLiteral("find_btn"));
    replace_btn = new QPushButton(tr("Replace"));
    replace_btn->setObjectName(QStringLiteral("replace_btn"));
    replace_all_btn = new QPushButton(tr("Replace All"));
    replace_all_btn->setObjectName(QStringLiteral("replace_all_btn"));
    close_btn = new QPushButton(tr("Close"));
    close_btn->setObjectName(QStringLiteral("close_btn"));

    for (QPushButton *button : {find_btn, replace_btn, replace_all_btn, close_btn}) {
        button->setFixedHeight(40);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    auto *icon = new QLabel(QStringLiteral("\U0001F50E"));
    icon->setObjectName(QStringLiteral("find_icon"));
    layout->addWidget(icon);
    layout->addWidget(find_input, 1);
    layout->addWidget(count_label);
    layout->addWidget(replace_input, 1);
    layout->addWidget(match_case_chk);
    layout->addWidget(find_btn);
    layout->addWidget(replace_btn);
    layout->addWidget(replace_all_btn);
    layout->addWidget(close_btn);
    // The newer switches come after the bar's long-standing row, so that Tab
    // still goes from Match Case to Find and on to Close, and then to them.
    layout->addSpacing(12);
    layout->addWidget(whole_word_chk);
    layout->addWidget(regex_chk);
    // The check boxes were made before the other widgets joined the bar.
    const QList<QWidget *> keyboard_order = {find_input, replace_input,  match_case_chk,
                                             find_btn,   replace_btn,    replace_all_btn,
                                             close_btn,  whole_word_chk, regex_chk};
    // Chains each widget to the one after it, so Tab follows the order of the list above. The loop
    // starts at 1 so that each pair is (previous, current).
    for (int i = 1; i < keyboard_order.size(); ++i)
        setTabOrder(keyboard_order[i - 1], keyboard_order[i]);

    highlighter_ = new MatchHighlighter(this);
    counter_ = new MatchCountRunner(this);
    count_timer_ = new QTimer(this);
    count_timer_->setSingleShot(true);
    // Typing and switch changes restart this single-shot timer, so a count starts only once input
    // has paused for COUNT_DEBOUNCE_MS.
    count_timer_->setInterval(COUNT_DEBOUNCE_MS);

    connect(find_btn, &QPushButton::clicked, this, [this] { find_next(); });
    connect(replace_btn, &QPushButton::clicked, this, [this] { replace_one(); });
    connect(replace_all_btn, &QPushButton::clicked, this, [this] { replace_all(); });
    connect(close_btn, &QPushButton::clicked, this, [this] { hide(); });
    // Return in the find field acts as the Find button.
    connect(find_input, &QLineEdit::returnPressed, this, [this] { find_next(); });

    connect(find_input, &QLineEdit::textChanged, this, [this] { query_changed(); });
    connect(switches, &FindSwitches::changed, this, [this] { query_changed(); });
    connect(count_timer_, &QTimer::timeout, this, [this] { start_count(); });
    connect(counter_, &MatchCountRunner::finished, this,
            [this](const MatchCountResult &result) { on_count_finished(result); });
    connect(highlighter_, &MatchHighlighter::gave_up, this,
            [this] { set_field_error(gave_up_text()); });
}

// ---- showing ----------------------------------------------------------------

void FindReplacePanel::show_for_editor(bool focus)
{
    show();
    if (focus) {
        find_input->setFocus(Qt::ShortcutFocusReason);
        find_input->selectAll();
    }
}

void FindReplacePanel::show_for_replace()
{
    show();
    replace_input->setFocus(Qt::ShortcutFocusReason);
    replace_input->selectAll();
}

// show(), hide() and setHidden all reach this virtual, so the count and marks are started or
// stopped however the bar changes.
void FindReplacePanel::setVisible(bool visible)
{
    // Compared after the base call, so a repeated show or hide does no work.
    const bool was_hidden = isHidden();
    QFrame::setVisible(visible);
    if (!count_timer_ || was_hidden == isHidden())
        return;  // still being built, or no change
    if (!isHidden()) {
        // Attaching first means query_changed hands the query to a highlighter that already
        // watches the current editor.
        follow_current_editor();
        query_changed();
        return;
    }
    // Nothing is counted or marked while the bar is away.
    count_timer_->stop();
    counter_->cancel();
    highlighter_->clear();
    // Drops the document and cursor connections, so edits made while the bar is hidden schedule no
    // counts.
    attach_editor(nullptr);
    count_label->clear();
}

CodeEditor *FindReplacePanel::_get_editor() const
{
    return parent_editor_getter ? parent_editor_getter() : nullptr;
}

// True only when an editor_loading hook is set and reports this editor as still loading;
// say_loading, when set, then tells the user. With no hook, nothing is refused.
bool FindReplacePanel::refuses(CodeEditor *editor) const
{
    if (!editor_loading || !editor_loading(editor))
        return false;
    if (say_loading)
        say_loading(editor);
    return true;
}

FindOptions FindReplacePanel::options() const { return switches->options(); }

// Built from the field and switches on each call, so each caller compiles the pattern again; no
// query is kept between calls.
FindQuery FindReplacePanel::query() const { return FindQuery(find_input->text(), options()); }

void FindReplacePanel::set_field_error(const QString &error)
{
    // Skips restyling the field when the message is unchanged.
    if (error == field_error_)
        return;
    field_error_ = error;
    find_input->setToolTip(error);
    find_input->setStyleSheet(error.isEmpty() ? QString() : FIELD_ERROR_STYLE);
}

void FindReplacePanel::set_highlight_colour(const QColor &accent)
{
    highlighter_->set_colour(accent);
}

// ---- find and replace -------------------------------------------------------

bool FindReplacePanel::find_next() { return find_in_direction(true, nullptr); }

bool FindReplacePanel::find_previous() { return find_in_direction(false, nullptr); }

// Picks one of three searches. Forward case-sensitive plain text with no seams uses the editor's
// own search; other forward plain text uses the case-blind offset search; everything else uses
// FindQuery. With `selected`, a FindQuery hit is copied out in document positions for replace_one.
bool FindReplacePanel::find_in_direction(bool forward, FindHit *selected)
{
    CodeEditor *editor = _get_editor();
    if (!editor)
        return false;
    const QString needle = find_input->text();
    if (needle.isEmpty() || refuses(editor))
        return false;
    const FindOptions switches = options();
    const bool plain = !switches.whole_word && !switches.regex;

    // Plain text forwards keeps its long-standing rules (and needs no hit).
    // (It cannot see a match across a long line's seams; the search below can.)
    if (forward && plain && switches.case_sensitive && !has_seams(editor->document())) {
        // The editor's own search: forward from the selection, no wrap.
        if (editor->find(needle, QTextDocument::FindCaseSensitively))
            return true;
        show_not_found(this, needle);
        return false;
    }
    if (forward && plain) {
        // As toPlainText has it, but with a long line as one.
        QString text = editor->document_text();
        // Each replacement swaps one character for one, so offsets found in this copy still index
        // the document text.
        text.replace(QChar::Nbsp, QLatin1Char(' '))
            .replace(QChar::LineSeparator, QLatin1Char('\n'));
        // After select_range, the cursor's position is the end of the match, so each press of Find
        // starts past the current match. The search wraps to the first match when none lies after
        // it.
        const int at = find_wrapping_case_blind(text, needle,
                                                offset_of(editor, editor->textCursor().position()));
        if (at < 0) {
            show_not_found(this, needle);
            return false;
        }
        // Uses the find text's length, which is what a case-blind match spans.
        select_range(editor, at, needle.size());
        return true;
    }

    const FindQuery search = query();
    if (!search.is_valid()) {
        set_field_error(search.error_text());
        return false;
    }
    const QString text = editor->document_text();
    const QTextCursor cursor = editor->textCursor();
    // Backwards mirrors forwards: only a case-sensitive plain search stops at the edge.
    const bool wrap = !(plain && switches.case_sensitive);
    const FindHit hit = forward
                            ? search.find_forward(text, offset_of(editor, cursor.selectionStart()),
                                                  offset_of(editor, cursor.selectionEnd()), wrap)
                            : search.find_backward(text, offset_of(editor, cursor.selectionStart()),
                                                   offset_of(editor, cursor.selectionEnd()), wrap);
    // A give-up is kept apart from a miss: the field is marked with the message and no "not found"
    // box appears, since a miss is not known.
    if (hit.status == FindStatus::GaveUp) {
        set_field_error(gave_up_text());
        return false;
    }
    if (!hit.found()) {
        show_not_found(this, needle);
        return false;
    }
    select_range(editor, hit.start, hit.length);
    if (selected) {
        // Where it is in the document, as match_at_selection says.
        *selected = hit;
        selected->start = editor->textCursor().selectionStart();
        selected->length = editor->textCursor().selectionEnd() - selected->start;
    }
    return true;
}

// Replaces the current match, or else finds the next one and replaces it in the same press. Plain
// text compares the selection with the find text; whole-word and pattern searches ask
// match_at_selection, then expand captures into the replacement.
void FindReplacePanel::replace_one()
{
    CodeEditor *editor = _get_editor();
    const QString needle = find_input->text();
    // An empty find text never matches, so nothing is replaced or said.
    if (!editor || needle.isEmpty() || refuses(editor))
        return;
    QTextCursor cursor = editor->textCursor();
    const QString replacement = replace_input->text();
    const FindOptions switches = options();

    if (!switches.whole_word && !switches.regex) {
        // A selection equal to the find text is replaced in place. Otherwise Find Next selects the
        // next occurrence, and that selection is replaced.
        if (cursor.hasSelection()
            && selection_matches(cursor.selectedText(), needle, switches.case_sensitive)) {
            cursor.insertText(replacement);
            editor->setTextCursor(cursor);
            return;
        }
        // find_next has already shown the "not found" box when it fails, so this returns silently.
        if (!find_next())
            return;
        cursor = editor->textCursor();
        cursor.insertText(replacement);
        editor->setTextCursor(cursor);
        return;
    }

    const FindQuery search = query();
    if (!search.is_valid()) {
        set_field_error(search.error_text());
        return;
    }
    // The selection itself when it is a match; an empty one only for a
    // pattern that matches nothing at the cursor (^, $, a*).
    FindHit hit = match_at_selection(editor->document(), search, cursor.selectionStart(),
                                     cursor.selectionEnd());
    if (hit.status == FindStatus::GaveUp) {
        set_field_error(gave_up_text());
        return;
    }
    // With no match at the selection, Find Next selects the next one and fills `hit` with its
    // document positions and captures, which the expansion below needs.
    if (!hit.found() && !find_in_direction(true, &hit))
        return;
    cursor = editor->textCursor();
    // hit.start is a document position here, from match_at_selection or from the copy in
    // find_in_direction, so it goes to setPosition as it is.
    cursor.setPosition(hit.start);
    cursor.setPosition(hit.start + hit.length, QTextCursor::KeepAnchor);
    cursor.insertText(search.expand(replacement, hit));
    editor->setTextCursor(cursor);
}

// Takes one of two routes. Plain text with no multi-line selection becomes a single whole-text
// replacement. Anything else is planned by plan_replace_all over the selection or the whole text
// and written back inside one edit block, so one Undo reverts it.
void FindReplacePanel::replace_all()
{
    CodeEditor *editor = _get_editor();
    if (!editor)
        return;
    const QString needle = find_input->text();
    if (needle.isEmpty() || refuses(editor))
        return;
    const FindOptions switches = options();
    const QTextCursor selection = editor->textCursor();
    // Only a selection across lines limits the replacement; one within a single line is ignored.
    const bool in_selection = spans_lines(selection);
    // document_text keeps no-break spaces that toPlainText would flatten.
    const QString text = editor->document_text();

    if (!switches.whole_word && !switches.regex && !in_selection) {
        const QString result =
            replace_all_literal(text, needle, replace_input->text(), switches.case_sensitive);
        // One edit, so that one Undo brings the whole text back.
        if (result != text)
            replace_whole_text(editor->document(), result);
        else if (!untouched_preview || !untouched_preview(editor))
            editor->document()->setModified(true);
        // The cursor goes to the start of the document whether or not anything changed.
        editor->setTextCursor(QTextCursor(editor->document()));
        return;
    }

    const FindQuery search = query();
    if (!search.is_valid()) {
        set_field_error(search.error_text());
        return;
    }
    // plan_replace_all treats `end` as the end of the text, so a `$` or `\b` at the selection's
    // edge sees no text beyond it.
    const int start = in_selection ? offset_of(editor, selection.selectionStart()) : 0;
    const int end = in_selection ? offset_of(editor, selection.selectionEnd()) : text.size();
    ReplacePlan plan = plan_replace_all(text, search, replace_input->text(), start, end);
    if (plan.status == FindStatus::GaveUp) {
        set_field_error(gave_up_text());
        return;
    }
    if (plan.edits.isEmpty())
        return;
    // Plan edits are whole-text offsets. Shifting them by `start` makes them index the slice given
    // to apply_edits; for example, with a selection from 100, an edit at 130 becomes 30.
    for (ReplaceEdit &edit : plan.edits)
        edit.start -= start;
    // Only the slice is rebuilt, so text outside the range is never removed or inserted again.
    const QString result = apply_edits(text.mid(start, end - start), plan.edits);

    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    // All of [start, end) is replaced by one insertText, so many matches still make a single edit.
    cursor.setPosition(document_position(editor->document(), start));
    cursor.setPosition(document_position(editor->document(), end), QTextCursor::KeepAnchor);
    cursor.insertText(result);
    cursor.endEditBlock();
    if (in_selection) {
        // The replaced stretch stays selected, ready for another pass.
        cursor.setPosition(document_position(editor->document(), start));
        cursor.setPosition(document_position(editor->document(), start + result.size()),
                           QTextCursor::KeepAnchor);
    } else {
        // Without a multi-line selection, the cursor goes to the start, as on the plain route.
        cursor.movePosition(QTextCursor::Start);
    }
    editor->setTextCursor(cursor);
}

// ---- count and marks ----------------------------------------------------------

void FindReplacePanel::follow_current_editor()
{
    // Runs only while the bar is shown. Moving to another tab throws away the known count and the
    // running count, re-aims the marks and schedules a fresh count.
    if (isHidden())
        return;
    CodeEditor *editor = _get_editor();
    if (editor == attached_)
        return;
    attach_editor(editor);
    count_known_ = false;
    counter_->cancel();
    highlighter_->set_query(query());
    schedule_count();
}

void FindReplacePanel::attach_editor(CodeEditor *editor)
{
    // Cuts every connection to the previous editor first, so a background tab's edits and cursor
    // moves no longer reach this bar.
    for (const QMetaObject::Connection &connection : qAsConst(editor_connections_))
        disconnect(connection);
    editor_connections_.clear();
    attached_ = editor;
    highlighter_->attach(editor);
    if (!editor)
        return;
    // Any edit makes the count stale and restarts the debounce. Cursor and selection moves only
    // show the label again from the count already known.
    editor_connections_ << connect(
        editor->document(), &QTextDocument::contentsChanged, this, [this] {
            count_known_ = false;
            counter_->cancel();
            schedule_count();
        }) << connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        on_selection_changed();
    }) << connect(editor, &QPlainTextEdit::selectionChanged, this, [this] {
        on_selection_changed();
    });
}

// Clearing the error and dropping the count also happen while the bar is hidden, so a bar shown
// later starts fresh. The marks and a new count wait until it is visible.
void FindReplacePanel::query_changed()
{
    set_field_error(QString());
    count_known_ = false;
    counter_->cancel();
    if (isHidden())
        return;
    const FindQuery search = query();
    if (!search.is_valid())
        set_field_error(search.error_text());
    highlighter_->set_query(search);
    if (find_input->text().isEmpty())
        count_label->clear();
    schedule_count();
}

void FindReplacePanel::schedule_count()
{
    // start() on a running single-shot timer restarts it, so a burst of calls ends in one count.
    if (!isHidden())
        count_timer_->start();
}

void FindReplacePanel::start_count()
{
    CodeEditor *editor = _get_editor();
    // The tab may have changed since the timer started, so the count attaches to whichever editor
    // is current when the timer fires.
    if (editor != attached_)
        attach_editor(editor);
    const FindQuery search = query();
    // A loading editor gets no count. The label just clears, without the say_loading notice that
    // refuses gives.
    if (!editor || search.is_empty() || (editor_loading && editor_loading(editor))) {
        count_label->clear();
        return;
    }
    if (!search.is_valid()) {
        set_field_error(search.error_text());
        count_label->setText(tr("Bad pattern"));
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    // The count ranks matches that start before this selection start, which gives the N in "N of
    // M".
    counted_marker_ = offset_of(editor, cursor.selectionStart());
    QTextDocument *document = editor->document();
    // Documents at or above the runner's threshold are copied raw and counted on the worker;
    // smaller ones go over as document_text.
    if (document->characterCount() >= MatchCountRunner::WORKER_THRESHOLD) {
        // The copy is the one thing a large count costs the GUI thread; its
        // line breaks are mended on the worker.
        counter_->start(search, raw_text_without_seams(document), counted_marker_, true);
    } else {
        counter_->start(search, editor->document_text(), counted_marker_);
    }
    // The ellipsis appears only while the runner reports that it is still running.
    if (counter_->is_running())
        count_label->setText(QStringLiteral("\u2026"));
}

void FindReplacePanel::on_count_finished(const MatchCountResult &result)
{
    // The marks follow the count: none when it gave up, else in step with it.
    highlighter_->set_walk(result.status, result.resume_points);
    if (result.status == FindStatus::GaveUp) {
        set_field_error(gave_up_text());
        count_label->setText(tr("Gave up"));
        return;
    }
    if (result.status == FindStatus::Invalid) {
        count_label->setText(tr("Bad pattern"));
        return;
    }
    // Kept so that show_count can show the label again on cursor moves without another count.
    count_known_ = true;
    counted_total_ = result.count;
    counted_before_ = result.before_marker;
    counted_marker_length_ = result.marker_match_length;
    show_count();
}

// Only a known count is shown again; while a count is pending, the label keeps what it has.
void FindReplacePanel::on_selection_changed()
{
    if (count_known_)
        show_count();
}

void FindReplacePanel::show_count()
{
    CodeEditor *editor = attached_;
    if (!editor || find_input->text().isEmpty()) {
        count_label->clear();
        return;
    }
    if (counted_total_ == 0) {
        count_label->setText(tr("No results"));
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    // The count works in text offsets; a long line's seams take none.
    const int start = offset_of(editor, cursor.selectionStart());
    // A rank is given only while the selection still starts where the count's marker was taken.
    if (start == counted_marker_) {
        // Only a match the count itself met has a rank; one found from the
        // selection alone may overlap a counted one ("aa" at 1 in "aaa").
        if (offset_of(editor, cursor.selectionEnd()) - start == counted_marker_length_) {
            // counted_before_ counts the matches before the marker, so the match at the marker
            // ranks one more: with 3 before and 10 in all, the label reads "4 of 10".
            count_label->setText(tr("%1 of %2").arg(counted_before_ + 1).arg(counted_total_));
        } else {
            count_label->setText(tr("? of %1").arg(counted_total_));
        }
        return;
    }
    // Elsewhere the rank is unknown. If the selection is itself a match, a new count is scheduled,
    // and start_count takes its marker from this selection start.
    count_label->setText(tr("? of %1").arg(counted_total_));
    if (match_at_selection(editor->document(), query(), cursor.selectionStart(),
                           cursor.selectionEnd())
            .found()) {
        // The rank of another match is wanted: count again for it.
        count_known_ = false;
        schedule_count();
    }
}
