// The editor's other cursors: adding them, column selection, editing and
// moving at all of them, their undo and how they are drawn.
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <numeric>

#include "documents/line_segments.h"
#include "editor/code_editor.h"

namespace {

QTextCursor cursor_for(QTextDocument *document, const CursorRange &range)
{
    // The anchor is set first and the position then moved with KeepAnchor, so the cursor selects
    // from anchor to position in whichever direction the range runs.
    QTextCursor cursor(document);
    cursor.setPosition(range.anchor);
    cursor.setPosition(range.position, QTextCursor::KeepAnchor);
    return cursor;
}

CursorRange range_of(const QTextCursor &cursor) { return {cursor.anchor(), cursor.position()}; }

bool same(const QTextCursor &a, const QTextCursor &b)
{
    // Both ends are compared, so the same span selected in the opposite direction counts as
    // different.
    return a.position() == b.position() && a.anchor() == b.anchor();
}

// The text a cursor selects, line breaks as "\n", seams as nothing.
QString selected(const QTextCursor &cursor)
{
    return text_between(cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
}

}  // namespace

// Returns the other cursors with the main one merged in, and reports through main the index it
// landed at when main is not null.
QList<QTextCursor> CodeEditor::cursors(int *main) const
{
    QList<QTextCursor> all = others_;
    const QTextCursor own = textCursor();
    // The others are kept in text order, merged: the main one goes among them.
    int at = 0;
    // The main cursor goes before the first other that starts at or after it: others starting at 3
    // and 10 with the main one at 7 give [3, 7, 10] and index 1.
    while (at < all.size() && all.at(at).selectionStart() < own.selectionStart())
        ++at;
    all.insert(at, own);
    if (main)
        *main = at;
    return all;
}

CursorSet CodeEditor::cursor_set() const
{
    CursorSet set;
    const QList<QTextCursor> all = cursors(&set.main);
    for (const QTextCursor &cursor : all)
        set.ranges.append(range_of(cursor));
    return set;
}

void CodeEditor::show_cursor_set(const CursorSet &set)
{
    QList<QTextCursor> all;
    all.reserve(set.ranges.size());
    // characterCount() counts the final paragraph separator, so the last valid position is one
    // less; stored ranges may date from a longer text and are clamped into range.
    const int length = document()->characterCount() - 1;
    for (CursorRange range : set.ranges) {
        range.anchor = std::clamp(range.anchor, 0, length);
        range.position = std::clamp(range.position, 0, length);
        all.append(cursor_for(document(), range));
    }
    set_cursors(all, set.main);
}

void CodeEditor::set_cursors(const QList<QTextCursor> &list, int main)
{
    // An empty list changes nothing, so there is always a main cursor.
    if (list.isEmpty())
        return;
    // Cursors placed since an undo are the ones to keep.
    undone_to_.reset();
    main = std::clamp(main, 0, int(list.size()) - 1);
    // In text order (cursors are added anywhere), the main one followed.
    QVector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    QVector<int> starts(list.size());
    for (int i = 0; i < list.size(); ++i)
        starts[i] = list.at(i).selectionStart();
    const auto before = [&starts](int a, int b) { return starts[a] < starts[b]; };
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    QList<QTextCursor> sorted;
    sorted.reserve(list.size());
    QVector<CursorRange> ranges;
    ranges.reserve(list.size());
    int sorted_main = 0;
    for (const int index : qAsConst(order)) {
        if (index == main)
            sorted_main = sorted.size();
        sorted.append(list.at(index));
        ranges.append(range_of(list.at(index)));
    }
    // merge_ranges works on the sorted ranges in place, and their count may drop; its result is
    // where the main cursor ends up among them.
    const int main_at = merge_ranges(ranges, sorted_main);
    const int count_before = cursor_count();
    const auto all_select = [](const QList<QTextCursor> &some) {
        return std::all_of(some.begin(), some.end(),
                           [](const QTextCursor &cursor) { return cursor.hasSelection(); });
    };
    const bool selecting_before = all_select(others_);

    // Cursors that stayed keep the column they want for moves up and down.
    QList<QTextCursor> kept;
    kept.reserve(ranges.size());
    int from = 0;
    for (const CursorRange &range : qAsConst(ranges)) {
        // Both lists are in text order, so one forward walk finds, for each merged range, an
        // original cursor with exactly that range.
        while (from < sorted.size() && sorted.at(from).selectionStart() < range.start())
            ++from;
        // Reusing the original QTextCursor keeps the column it wants for Up and Down; a range that
        // came out of a merge gets a new cursor.
        if (from < sorted.size() && range_of(sorted.at(from)) == range)
            kept.append(sorted.at(from));
        else
            kept.append(cursor_for(document(), range));
    }
    const QTextCursor main_cursor = kept.takeAt(main_at);
    others_ = kept;
    // The toolkit's cursor is replaced only when it moved, so an unchanged main cursor keeps its
    // own wanted column.
    if (!same(main_cursor, textCursor()))
        setTextCursor(main_cursor);

    if (others_.isEmpty()) {
        // Back to one cursor, the toolkit draws it again at the width saved when the timer
        // started.
        if (blink_timer_ && blink_timer_->isActive()) {
            blink_timer_->stop();
            setCursorWidth(main_cursor_width_);
        }
    } else {
        if (!blink_timer_) {
            blink_timer_ = new QTimer(this);
            connect(blink_timer_, &QTimer::timeout, this, [this] { blink(); });
        }
        if (!blink_timer_->isActive()) {
            // The toolkit's own cursor blinks on a clock of its own: while
            // there are several, all of them are drawn here, on one.
            main_cursor_width_ = cursorWidth();
            // The saved width is used to draw every cursor here, so it must be read before it is
            // set to 0.
            setCursorWidth(0);
        }
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        // A flash is one on and one off phase, so each toggle takes half: 1000 ms gives 500. With
        // no flash time the interval is long enough that the cursors stay drawn.
        blink_timer_->start(flash > 0 ? flash / 2 : 0x3fffffff);
        blink_on_ = true;
    }
    mark_other_cursors();
    viewport()->update();
    // cursors_changed is emitted only when the count or the all-select state changes, not on every
    // move.
    if (cursor_count() != count_before || all_select(others_) != selecting_before)
        emit cursors_changed();
}

void CodeEditor::keep_main_cursor_only()
{
    if (others_.isEmpty())
        return;
    set_cursors({textCursor()}, 0);
}

// The main cursor's selection is drawn by the toolkit; only the other cursors with a selection get
// a highlight.
void CodeEditor::mark_other_cursors()
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    format.setBackground(palette().color(QPalette::Highlight));
    format.setForeground(palette().color(QPalette::HighlightedText));
    for (const QTextCursor &cursor : qAsConst(others_)) {
        if (!cursor.hasSelection())
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = cursor;
        mark.format = format;
        marks.append(mark);
    }
    // When there is nothing to show and the layer is already empty, set_extra_selections is not
    // called at all.
    if (!marks.isEmpty() || !extra_layers_[int(ExtraLayer::cursors)].isEmpty())
        set_extra_selections(ExtraLayer::cursors, marks);
}

std::pair<int, int> CodeEditor::visible_blocks() const
{
    // Walks from the first visible block, adding each height until the top passes the viewport's
    // bottom; the last, partly shown block is counted.
    QTextBlock block = firstVisibleBlock();
    const int first = block.blockNumber();
    int last = first;
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int limit = viewport()->height();
    while (block.isValid() && top <= limit) {
        last = block.blockNumber();
        top += blockBoundingRect(block).height();
        block = block.next();
    }
    return {first, last};
}

void CodeEditor::blink()
{
    // Each tick flips the phase and repaints only the areas where cursors are.
    blink_on_ = !blink_on_;
    update_cursor_rects();
}

void CodeEditor::update_cursor_rects()
{
    const auto [first, last] = visible_blocks();
    // The area covers the drawn width plus a pixel on each side; with a saved width of 0 the
    // cursors are drawn 1 pixel wide.
    const int width = std::max(1, main_cursor_width_);
    const QList<QTextCursor> all = cursors();
    // The main cursor is repainted too, since while blinking here the toolkit draws it at width 0.
    for (const QTextCursor &cursor : all) {
        const int number = cursor.block().blockNumber();
        if (number >= first && number <= last)
            viewport()->update(cursorRect(cursor).adjusted(-1, 0, width + 1, 0));
    }
}

QVector<QRect> CodeEditor::other_cursor_rects() const
{
    QVector<QRect> rects;
    // Nothing is drawn with a single cursor, in the off phase or without focus.
    if (others_.isEmpty() || !blink_on_ || !hasFocus())
        return rects;
    const auto [first, last] = visible_blocks();
    const int width = std::max(1, main_cursor_width_);
    const QList<QTextCursor> all = cursors();
    // Cursors whose block lies outside the visible blocks are skipped.
    for (const QTextCursor &cursor : all) {
        const int number = cursor.block().blockNumber();
        if (number < first || number > last)
            continue;
        const QRect rect = cursorRect(cursor);
        rects.append(QRect(rect.x(), rect.y(), width, rect.height()));
    }
    return rects;
}

void CodeEditor::paint_cursors(const QVector<QRect> &rects, const QRegion &region)
{
    if (rects.isEmpty())
        return;
    QPainter painter(viewport());
    // The clip keeps the drawing inside the region being painted.
    painter.setClipRegion(region);
    const QColor ink = palette().color(QPalette::Text);
    for (const QRect &rect : rects)
        painter.fillRect(rect, ink);
}

bool CodeEditor::edit_at_every_cursor(const std::function<bool(QList<QTextCursor> &)> &edit)
{
    // A read-only editor edits nothing and reports that nothing was done.
    if (isReadOnly())
        return false;
    int main = 0;
    QList<QTextCursor> all = cursors(&main);
    // The main cursor may have been moved on its own into others (by Select
    // All from the menu, or a find): they merge before anything is edited.
    QVector<CursorRange> ranges;
    ranges.reserve(all.size());
    for (const QTextCursor &cursor : qAsConst(all))
        ranges.append(range_of(cursor));
    merge_ranges(ranges, main);
    // If ranges merged, the cursors are set again so the edit sees one cursor per merged range.
    if (ranges.size() != all.size()) {
        set_cursors(all, main);
        all = cursors(&main);
    }
    const CursorSet before = cursor_set();
    const int steps = document()->availableUndoSteps();
    // editing_ stays true through the edit so the contentsChanged handler does not mistake it for
    // an undo.
    editing_ = true;
    editing_count_ = all.size();
    const bool acted = edit(all);
    editing_ = false;
    set_cursors(all, main);
    // Cursor history is recorded only if the edit added undo steps, keyed by the counts before and
    // after, with the cursor sets on both sides.
    if (document()->availableUndoSteps() != steps) {
        undo_steps_seen_ = document()->availableUndoSteps();
        cursor_history_.record(steps, undo_steps_seen_, before, cursor_set());
    }
    ensureCursorVisible();
    return acted;
}

bool CodeEditor::edit_at_every_cursor(CursorEdit edit, const QString &text)
{
    if (isReadOnly())
        return false;
    // The ranges are merged before editing; before.main is the main cursor's index among the
    // merged ranges.
    CursorSet before = cursor_set();
    before.main = merge_ranges(before.ranges, before.main);
    // Edited by position, with no other cursor for the document to keep up
    // to date at each of the changes; they are made anew afterwards.
    others_.clear();
    const int steps = document()->availableUndoSteps();
    bool changed = false;
    editing_ = true;
    editing_count_ = before.ranges.size();
    QList<QTextCursor> after;
    // edit_at_ranges fills after with the new cursors and sets changed; set_cursors then sorts and
    // merges them as usual.
    edit_at_ranges(document(), before.ranges, edit, text, indentation_, &changed, &after);
    editing_ = false;
    set_cursors(after, before.main);
    if (document()->availableUndoSteps() != steps) {
        undo_steps_seen_ = document()->availableUndoSteps();
        cursor_history_.record(steps, undo_steps_seen_, before, cursor_set());
    }
    ensureCursorVisible();
    return changed;
}

void CodeEditor::follow_document(QTextDocument *text)
{
    // Connections to the previous document are dropped, and the cursors, column selection and
    // cursor history that belonged to it are reset.
    for (const QMetaObject::Connection &connection : qAsConst(document_connections_))
        disconnect(connection);
    document_connections_.clear();
    others_.clear();
    column_cursors_ = CursorSet();
    cursor_history_.clear();
    if (blink_timer_ && blink_timer_->isActive()) {
        blink_timer_->stop();
        setCursorWidth(main_cursor_width_);
    }
    // The undo count is counted from the new document's current number of steps.
    undo_steps_seen_ = text->availableUndoSteps();
    document_connections_ << connect(text, &QTextDocument::undoCommandAdded, this, [this] {
        const int now = document()->availableUndoSteps();
        // A new command ends any pending cursor restore from an undo.
        undone_to_.reset();
        // The commands were added after an undo, if any, to at most the
        // count seen last: the steps beyond that are gone.
        if (!cursor_history_.isEmpty())
            cursor_history_.commands_added(std::min(undo_steps_seen_, now - 1));
        undo_steps_seen_ = now;
    });
    // Undo and redo add no step: the count is looked at once they are done
    // (the toolkit places the main cursor after them).
    document_connections_ << connect(text, &QTextDocument::contentsChanged, this, [this] {
        if (!cursor_history_.isEmpty() && !editing_)
            follow_undo();
    });
}

void CodeEditor::follow_undo()
{
    // Undo and redo change the step count without adding a command; an unchanged count means the
    // change was not one of those.
    const int now = document()->availableUndoSteps();
    if (now == undo_steps_seen_)
        return;
    // after_move gives the cursor set recorded for the move between the two counts, or null when
    // none was recorded.
    const CursorSet *set = cursor_history_.after_move(undo_steps_seen_, now);
    undo_steps_seen_ = now;
    // The set is copied because it is shown later; set_cursors clears undone_to_, so cursors
    // placed before the timer fires cancel the restore.
    undone_to_ = set ? std::make_unique<CursorSet>(*set) : nullptr;
    // Only one timer is pending at a time; a second undo before it fires just replaces undone_to_.
    if (!set || undo_check_pending_)
        return;
    // The toolkit places the main cursor once the undo is done: the
    // cursors are shown after that.
    undo_check_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        undo_check_pending_ = false;
        if (!undone_to_)
            return;
        const std::unique_ptr<CursorSet> set = std::move(undone_to_);
        show_cursor_set(*set);
        ensureCursorVisible();
    });
}

void CodeEditor::add_cursor_vertically(bool down)
{
    int main = 0;
    QList<QTextCursor> all = cursors(&main);
    // A copy keeps the column the cursor wants, which a short line clamps.
    QTextCursor added = down ? all.last() : all.first();
    added.clearSelection();
    const int from = added.position();
    // On the first or last line the move fails or stays put, and no cursor is added.
    if (!added.movePosition(down ? QTextCursor::Down : QTextCursor::Up)
        || added.position() == from)
        return;
    all.append(added);
    set_cursors(all, main);
    emit cursors_added();
}

void CodeEditor::add_next_occurrence()
{
    QTextCursor main = textCursor();
    // With no selection on the main cursor, each empty cursor takes the word under it; nothing is
    // searched yet.
    if (!main.hasSelection()) {
        // First the word at each cursor.
        int main_at = 0;
        QList<QTextCursor> all = cursors(&main_at);
        bool any = false;
        for (QTextCursor &cursor : all) {
            if (cursor.hasSelection())
                continue;
            cursor.select(QTextCursor::WordUnderCursor);
            any = any || cursor.hasSelection();
        }
        if (any)
            set_cursors(all, main_at);
        return;
    }
    // Positions are turned into offsets in document_text() so the search works on that text; the
    // existing selections go in as taken.
    const QString needle = selected(main);
    const QString text = document_text();
    QVector<CursorRange> taken;
    const QList<QTextCursor> all = cursors();
    for (const QTextCursor &cursor : all)
        taken.append({text_offset(document(), cursor.selectionStart()),
                      text_offset(document(), cursor.selectionEnd())});
    const int found = next_occurrence(text, needle, occurrence_options_,
                                      text_offset(document(), main.selectionEnd()), taken);
    if (found < 0)
        return;
    QList<QTextCursor> grown = all;
    grown.append(cursor_for(document(), {document_position(document(), found),
                                         document_position(document(), found + int(needle.size()))}));
    // The new cursor becomes the main one, so the view scrolls to it.
    set_cursors(grown, grown.size() - 1);
    ensureCursorVisible();
    emit cursors_added();
}

void CodeEditor::select_all_occurrences()
{
    QTextCursor main = textCursor();
    if (!main.hasSelection())
        main.select(QTextCursor::WordUnderCursor);
    if (!main.hasSelection())
        return;
    FindOptions options = occurrence_options_;
    // Regex is turned off so the selected text is searched for literally.
    options.regex = false;
    const FindQuery query(selected(main), options);
    const QString text = document_text();
    const QVector<FindRange> found = query.matches_in(text, 0, text.size(), INT_MAX);
    if (found.isEmpty())
        return;
    QList<QTextCursor> all;
    int main_at = 0;
    const int main_start = text_offset(document(), main.selectionStart());
    for (const FindRange &range : found) {
        // The main cursor becomes the last match starting at or before its start: matches at 2, 10
        // and 20 with the main cursor at 10 give index 1.
        if (range.start <= main_start)
            main_at = all.size();
        all.append(cursor_for(document(), {document_position(document(), range.start),
                                           document_position(document(), range.start + range.length)}));
    }
    set_cursors(all, main_at);
    ensureCursorVisible();
    // cursors_added is emitted only when the text had more than one match.
    if (cursor_count() > 1)
        emit cursors_added();
}

ColumnWidth CodeEditor::column_width() const
{
    const QFontMetricsF metrics(font());
    // One column is a space's width, never below 1 pixel, so the division below cannot be by zero.
    const qreal column = std::max(1.0, metrics.horizontalAdvance(QLatin1Char(' ')));
    return [metrics, column](uint code_point) {
        // Below the first wide script everything is one column wide.
        if (code_point < 0x1100)
            return 1;
        const qreal width = metrics.horizontalAdvance(QString::fromUcs4(&code_point, 1));
        // Wider characters are measured and rounded to whole columns, at least 1: a glyph 2.1
        // spaces wide counts as 2.
        return std::max(1, qRound(width / column));
    };
}

int CodeEditor::tab_columns() const
{
    // As wide as the editor draws a tab, whatever the indentation says.
    const qreal space = std::max(1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    // A tab stop of 32 pixels with 8-pixel spaces gives 4 columns; the result is at least 1.
    return std::max(1, qRound(tabStopDistance() / space));
}

QPoint CodeEditor::column_at(const QPoint &point) const
{
    // Within the text, the column of the character boundary nearest the
    // point; past a line's end, in spaces' widths beyond it.
    const QTextCursor cursor = cursorForPosition(point);
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    // The x of the result is a screen column and the y a block number, the form column_ranges
    // takes.
    const int index = cursor.position() - block.position();
    int column = screen_column(text, index, tab_columns(), column_width());
    if (index == text.size()) {
        const qreal space = std::max(1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
        const qreal beyond = point.x() - cursorRect(cursor).x();
        // Past the end of a line, 20 pixels with 8-pixel spaces adds qRound(2.5), that is 3
        // columns.
        if (beyond > 0)
            column += qRound(beyond / space);
    }
    return {column, block.blockNumber()};
}

void CodeEditor::select_columns(const QPoint &anchor, const QPoint &head)
{
    // The corners are kept so extend_column_selection can grow the same rectangle.
    column_anchor_ = anchor;
    column_head_ = head;
    const CursorSet set = column_ranges(document(), anchor.y(), anchor.x(), head.y(), head.x(),
                                        tab_columns(), column_width());
    const int before = cursor_count();
    show_cursor_set(set);
    // The set actually shown is remembered, so a later extension can tell whether the cursors
    // changed in between.
    column_cursors_ = cursor_set();
    if (cursor_count() > before)
        emit cursors_added();
}

void CodeEditor::extend_column_selection(int lines, int columns)
{
    // If the cursors no longer match the last column selection, the rectangle starts over as a
    // single point at the main cursor.
    if (!(cursor_set() == column_cursors_)) {
        // A new rectangle, from the main cursor.
        const QTextCursor main = textCursor();
        const QTextBlock block = main.block();
        const int column = screen_column(block.text(), main.position() - block.position(),
                                         tab_columns(), column_width());
        column_anchor_ = column_head_ = QPoint(column, block.blockNumber());
    }
    // The head cannot go left of column 0 or outside the document's blocks.
    const QPoint head(std::max(0, column_head_.x() + columns),
                      std::clamp(column_head_.y() + lines, 0, document()->blockCount() - 1));
    select_columns(column_anchor_, head);
    ensureCursorVisible();
}

bool CodeEditor::event(QEvent *event)
{
    // Esc first leaves the other cursors; only then is it the window's.
    if (event->type() == QEvent::ShortcutOverride && !others_.isEmpty()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Esc arrive as a key press with no shortcut fired; the
        // keypad modifier is ignored.
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void CodeEditor::mousePressEvent(QMouseEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Only Alt with the left button, without Ctrl or Shift, starts a cursor click or rectangle
    // drag.
    if (event->button() == Qt::LeftButton && (modifiers & Qt::AltModifier)
        && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // A click adds or removes a cursor, a drag selects a rectangle:
        // which one it is shows when the mouse moves or is let go.
        alt_pressed_ = true;
        alt_press_at_ = event->pos();
        column_dragging_ = false;
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        keep_main_cursor_only();
    QPlainTextEdit::mousePressEvent(event);
}

void CodeEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (alt_pressed_ && (event->buttons() & Qt::LeftButton)) {
        // Until the mouse moves past the drag distance it is still a click; once dragging, each
        // move reselects the rectangle from the press point.
        if (!column_dragging_
            && (event->pos() - alt_press_at_).manhattanLength()
                   < QApplication::startDragDistance())
            return;
        column_dragging_ = true;
        select_columns(column_at(alt_press_at_), column_at(event->pos()));
        event->accept();
        return;
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

void CodeEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (!alt_pressed_ || event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseReleaseEvent(event);
        return;
    }
    alt_pressed_ = false;
    event->accept();
    // A drag ends here with its rectangle already selected.
    if (column_dragging_) {
        column_dragging_ = false;
        return;
    }
    const QTextCursor at = cursorForPosition(event->pos());
    int main = 0;
    QList<QTextCursor> all = cursors(&main);
    // A click on a cursor takes it away (but never the last one).
    for (int i = 0; i < all.size(); ++i) {
        // Cursors are matched by position only, so a selecting cursor is removed by a click at its
        // position end.
        if (all.at(i).position() != at.position())
            continue;
        if (all.size() == 1)
            return;
        all.removeAt(i);
        // The main index follows the removal: removing index 0 with main 2 gives 1; removing the
        // main cursor makes the one now at its index main, or the one before if it was last.
        set_cursors(all, i == main ? std::min(i, int(all.size()) - 1) : (i < main ? main - 1 : main));
        return;
    }
    all.append(at);
    set_cursors(all, main);
    emit cursors_added();
}

void CodeEditor::cut_selections()
{
    // With one cursor the toolkit's own cut is used.
    if (others_.isEmpty()) {
        cut();
        return;
    }
    const QList<QTextCursor> all = cursors();
    if (isReadOnly()
        || std::none_of(all.begin(), all.end(),
                        [](const QTextCursor &cursor) { return cursor.hasSelection(); }))
        return;
    // Copying goes first, while the selections are still there; cursors without a selection are
    // left as they are.
    copy();
    edit_at_every_cursor([](QList<QTextCursor> &list) {
        return edit_at_cursors(list, [](QTextCursor &cursor, int) {
            if (!cursor.hasSelection())
                return false;
            cursor.removeSelectedText();
            return true;
        });
    });
}

void CodeEditor::insertFromMimeData(const QMimeData *source)
{
    // Text from the source is pasted at every cursor; with one cursor, or data without text, the
    // toolkit pastes as usual.
    if (others_.isEmpty() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    edit_at_every_cursor(CursorEdit::paste, source->text());
}

bool CodeEditor::multi_cursor_key(QKeyEvent *event)
{
    // The keypad modifier is stripped so keypad keys count as plain ones; shift_only holds with no
    // modifier or Shift alone.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift_only = !(modifiers & ~Qt::ShiftModifier);
    // Any key restarts the blink in the on phase, so cursors stay visible while typing.
    blink_on_ = true;
    if (blink_timer_)
        blink_timer_->start();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (modifiers)
            break;
        keep_main_cursor_only();
        event->accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers || overwriteMode())
            break;
        edit_at_every_cursor(CursorEdit::line_break);
        event->accept();
        return true;
    case Qt::Key_Tab:
        if (modifiers || tabChangesFocus())
            break;
        edit_at_every_cursor(CursorEdit::indent);
        event->accept();
        return true;
    case Qt::Key_Backtab:
        if (!shift_only || tabChangesFocus())
            break;
        edit_at_every_cursor(CursorEdit::unindent);
        event->accept();
        return true;
    case Qt::Key_Backspace:
        if (!shift_only)
            break;
        edit_at_every_cursor(CursorEdit::backspace);
        event->accept();
        return true;
    default:
        break;
    }
    if (event == QKeySequence::Delete) {
        edit_at_every_cursor(CursorEdit::delete_next);
        event->accept();
        return true;
    }
    // A false result leaves the key to the toolkit.
    if (event == QKeySequence::Undo || event == QKeySequence::Redo)
        return false;  // the toolkit's; the cursors follow (follow_undo)
    if (event == QKeySequence::Cut) {
        cut_selections();
        event->accept();
        return true;
    }
    if (event == QKeySequence::Copy)
        return false;  // the toolkit's, with every selection (createMimeDataFromSelection)
    if (event == QKeySequence::Paste) {
        if (!isReadOnly())
            edit_at_every_cursor(CursorEdit::paste, QGuiApplication::clipboard()->text());
        event->accept();
        return true;
    }
    if (event == QKeySequence::SelectAll) {
        // The toolkit then selects all with the main cursor alone.
        keep_main_cursor_only();
        return false;
    }
    if (event == QKeySequence::DeleteStartOfWord || event == QKeySequence::DeleteEndOfWord) {
        const auto move = event == QKeySequence::DeleteStartOfWord ? QTextCursor::PreviousWord
                                                                   : QTextCursor::NextWord;
        edit_at_every_cursor([move](QList<QTextCursor> &list) {
            return edit_at_cursors(list, [move](QTextCursor &cursor, int) {
                // Without a selection, each cursor first selects up to the word boundary, and a
                // cursor already at the boundary deletes nothing.
                if (!cursor.hasSelection())
                    cursor.movePosition(move, QTextCursor::KeepAnchor);
                if (!cursor.hasSelection())
                    return false;
                cursor.removeSelectedText();
                return true;
            });
        });
        event->accept();
        return true;
    }

    // Moves, each with its selecting twin.
    struct Move {
        QKeySequence::StandardKey move, select;
        QTextCursor::MoveOperation operation;
    };
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, QTextCursor::Right},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, QTextCursor::Left},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, QTextCursor::WordRight},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, QTextCursor::WordLeft},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, QTextCursor::Down},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, QTextCursor::Up},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, QTextCursor::Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, QTextCursor::End},
    };
    for (const Move &each : moves) {
        const bool moving = event == each.move;
        if (!moving && !event->matches(each.select))
            continue;
        int main = 0;
        QList<QTextCursor> all = cursors(&main);
        for (QTextCursor &cursor : all) {
            // Without Shift, Left and Right leave a selection at its edge.
            if (moving && cursor.hasSelection()
                && (each.operation == QTextCursor::Left || each.operation == QTextCursor::Right)) {
                const int edge = each.operation == QTextCursor::Left ? cursor.selectionStart()
                                                                      : cursor.selectionEnd();
                cursor.setPosition(edge);
                continue;
            }
            cursor.movePosition(each.operation,
                                moving ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
        }
        // Cursors moved onto each other merge in set_cursors.
        set_cursors(all, main);
        ensureCursorVisible();
        event->accept();
        return true;
    }

    // The editing commands and the keys that add cursors.
    if (command_key(event))
        return true;

    const QString typed = event->text();
    // Printable text, typed with no modifier or Shift alone, is inserted at every cursor; in a
    // read-only editor the key is still taken.
    if (!typed.isEmpty() && shift_only && typed.at(0).isPrint()) {
        if (!isReadOnly())
            edit_at_every_cursor(CursorEdit::insert, typed);
        event->accept();
        return true;
    }
    // Any other key is the main cursor's alone.
    if (!typed.isEmpty() || event->matches(QKeySequence::MoveToNextPage)
        || event->matches(QKeySequence::MoveToPreviousPage)
        || event->matches(QKeySequence::SelectNextPage)
        || event->matches(QKeySequence::SelectPreviousPage))
        keep_main_cursor_only();
    return false;
}
