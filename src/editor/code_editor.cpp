// The per-tab editor: line-number gutter, row pattern, white space and the
// current line's band.
#include "editor/code_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include <algorithm>

#include "documents/line_segments.h"
#include "editor/covers_itself.h"
#include "editor/syntax_highlighter.h"
#include "editor/wrapped_text_layout.h"

LineNumberArea::LineNumberArea(CodeEditor *editor) : QWidget(editor), editor_(editor)
{
    setFixedWidth(CodeEditor::GUTTER_WIDTH);
}

QSize LineNumberArea::sizeHint() const { return QSize(width(), 0); }

void LineNumberArea::paintEvent(QPaintEvent *event) { editor_->paint_line_numbers(event); }

CodeEditor::CodeEditor(QWidget *parent)
    : QPlainTextEdit(parent), line_number_area_(new LineNumberArea(this))
{
    show_document(new QTextDocument(this));
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { _update_line_area_width(); });
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this](const QRect &rect, int dy) { _update_line_area(rect, dy); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { follow_current_line(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { follow_brackets(); });
    _update_line_area_width();
}

void CodeEditor::show_document(QTextDocument *text)
{
    // A document's layout is made once, by the first editor that shows it
    // (looked up without documentLayout(), which would make the toolkit's
    // own for a document that has none).
    auto *layout = text->findChild<WrappedTextLayout *>(QString(), Qt::FindDirectChildrenOnly);
    if (!layout) {
        layout = new WrappedTextLayout(text);
        text->setDocumentLayout(layout);
    }
    LineSegments::attach(text);
    // Before the document is shown: laying its text out again for another
    // font costs as much as laying it out at all.
    text->setDefaultFont(font());
    if (layout_connection_)
        disconnect(layout_connection_);
    // Marks of the text shown before mean nothing in this one.
    if (!extra_layers_[int(ExtraLayer::brackets)].isEmpty())
        set_extra_selections(ExtraLayer::brackets, {});
    setDocument(text);
    follow_document(text);
    layout_connection_ = connect(layout, &WrappedTextLayout::block_lines_changed, this,
                                 [this](const QTextBlock &block, int first, int last) {
                                     repaint_lines(block, first, last);
                                 });
}

void CodeEditor::release_document() { show_document(new QTextDocument(this)); }

void CodeEditor::set_line_numbers_visible(bool visible)
{
    line_numbers_ = visible;
    _update_line_area_width();
}

void CodeEditor::set_gutter_colours(const QColor &background, const QColor &text)
{
    if (background == gutter_background_ && text == gutter_text_)
        return;
    gutter_background_ = background;
    gutter_text_ = text;
    line_number_area_->update();
}

void CodeEditor::set_row_pattern_visible(bool visible)
{
    if (visible == row_pattern_)
        return;
    row_pattern_ = visible;
    viewport()->update();
}

void CodeEditor::set_row_pattern_colour(const QColor &tint)
{
    if (tint == row_pattern_tint_)
        return;
    row_pattern_tint_ = tint;
    if (row_pattern_)
        viewport()->update();
}

void CodeEditor::set_word_wrap(bool wrap)
{
    const LineWrapMode mode = wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    // A new mode lays the whole text out again.
    if (mode != lineWrapMode())
        setLineWrapMode(mode);
}

void CodeEditor::set_white_space_visible(bool visible)
{
    if (visible == white_space_)
        return;
    white_space_ = visible;
    viewport()->update();
}

void CodeEditor::set_white_space_colour(const QColor &ink)
{
    if (ink == white_space_ink_)
        return;
    white_space_ink_ = ink;
    if (white_space_)
        viewport()->update();
}

void CodeEditor::set_current_line_highlighted(bool on)
{
    if (on == current_line_)
        return;
    current_line_ = on;
    band_first_ = band_last_ = -1;
    viewport()->update();
}

void CodeEditor::set_current_line_colour(const QColor &band)
{
    if (band == current_line_band_)
        return;
    current_line_band_ = band;
    if (current_line_)
        viewport()->update();
}

std::pair<int, int> CodeEditor::current_line_blocks() const
{
    const QTextBlock block = textCursor().block();
    if (!has_seams(document()))
        return {block.blockNumber(), block.blockNumber()};
    return {line_head(document(), line_number(block)).blockNumber(),
            line_tail(block).blockNumber()};
}

void CodeEditor::follow_current_line()
{
    // Before the first paint, which shows the band anyway, finding the rows
    // would lay text out for a width that may not last.
    if (!current_line_ || !painted_)
        return;
    const auto [first, last] = current_line_blocks();
    if (first == band_first_ && last == band_last_)
        return;
    // The toolkit repaints only around the cursor: the rest of both bands
    // is ours to repaint, within the screen only.
    const auto in_band = [&](int number) {
        return (number >= first && number <= last)
               || (number >= band_first_ && number <= band_last_);
    };
    const int width = viewport()->width();
    const int limit = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= limit) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && in_band(block.blockNumber()))
            viewport()->update(QRect(0, qFloor(top), width, qCeil(height) + 1));
        top += height;
        block = block.next();
    }
    band_first_ = first;
    band_last_ = last;
}

void CodeEditor::paint_current_line(const QRegion &region)
{
    const auto [first, last] = current_line_blocks();
    band_first_ = first;
    band_last_ = last;
    QTextBlock block = firstVisibleBlock();
    if (block.blockNumber() > last)
        return;
    QPainter painter(viewport());
    painter.setClipRegion(region);
    const qreal width = viewport()->width();
    const int limit = viewport()->height();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= limit && block.blockNumber() <= last) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && block.blockNumber() >= first)
            painter.fillRect(QRectF(0, top, width, height), current_line_band_);
        top += height;
        block = block.next();
    }
}

void CodeEditor::paint_white_space(const QRect &dirty)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const qreal dot = std::max(1.0, metrics.height() / 12);
    const qreal stroke = std::max(1.0, metrics.height() / 16);
    const QPen pen(white_space_ink_, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const qreal arrow = std::max(2.0, metrics.xHeight() / 2);
    const QPointF offset = contentOffset();
    const bool seams = has_seams(document());

    // A dot for a space, an arrow across a tab, a return mark after a line.
    const auto space = [&](qreal x0, qreal x1, qreal y) {
        painter.setBrush(white_space_ink_);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF((x0 + x1) / 2, y), dot, dot);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };
    // Each mark is one path: strokes drawn one by one would overlap where
    // they meet, and be darker there.
    const auto tab = [&](qreal x0, qreal x1, qreal y) {
        const qreal head = std::min(x1, x0 + metrics.averageCharWidth() * 2) - 2;
        const qreal tail = x0 + 2;
        if (head - tail < arrow)
            return;
        QPainterPath path(QPointF(tail, y));
        path.lineTo(head, y);
        path.moveTo(head - arrow, y - arrow);
        path.lineTo(head, y);
        path.lineTo(head - arrow, y + arrow);
        painter.drawPath(path);
    };
    const auto line_end = [&](qreal x, qreal y) {
        const qreal left = x + 2;
        const qreal right = left + std::max(arrow * 2, metrics.averageCharWidth() - 2);
        QPainterPath path(QPointF(right, y - arrow * 1.5));
        path.lineTo(right, y);
        path.lineTo(left, y);
        path.moveTo(left + arrow, y - arrow);
        path.lineTo(left, y);
        path.lineTo(left + arrow, y + arrow);
        painter.drawPath(path);
    };

    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    while (block.isValid() && top <= dirty.bottom()) {
        const qreal height = blockBoundingRect(block).height();
        const QTextLayout *layout = block.layout();
        if (block.isVisible() && top + height >= dirty.top() && layout) {
            const QString text = block.text();
            const int lines = layout->lineCount();
            for (int i = 0; i < lines; ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal line_top = top + line.y();
                if (line_top > dirty.bottom() || line_top + line.height() < dirty.top())
                    continue;
                const qreal y = line_top + line.ascent() - metrics.xHeight() / 2;
                int from = line.textStart();
                int to = from + line.textLength();
                // An unwrapped line can be far wider than the screen: only
                // the columns being painted (a short line is looked at
                // whole, which also keeps mixed directions right).
                if (line.textLength() > 1000) {
                    const int a = line.xToCursor(dirty.left() - offset.x() - metrics.maxWidth());
                    const int b = line.xToCursor(dirty.right() - offset.x() + metrics.maxWidth());
                    from = std::max(from, std::min(a, b) - 1);
                    to = std::min(to, std::max(a, b) + 1);
                }
                for (int at = from; at < to && at < text.size(); ++at) {
                    const QChar c = text.at(at);
                    if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QChar(0xA0))
                        continue;
                    qreal x0 = line.cursorToX(at);
                    qreal x1 = line.cursorToX(at + 1);
                    if (x1 < x0)
                        std::swap(x0, x1);
                    if (c == QLatin1Char('\t'))
                        tab(x0 + offset.x(), x1 + offset.x(), y);
                    else
                        space(x0 + offset.x(), x1 + offset.x(), y);
                }
                // A line break follows the block's last row, unless the line
                // goes on in the next block (a seam is no part of the text).
                if (i == lines - 1 && block.next().isValid() && !(seams && line_goes_on(block)))
                    line_end(line.cursorToX(text.size()) + offset.x(), y);
            }
        }
        top += height;
        block = block.next();
    }
}

QString CodeEditor::document_text() const { return file_text(document()); }

QMimeData *CodeEditor::createMimeDataFromSelection() const
{
    if (!others_.isEmpty()) {
        // One line for each cursor, as pasting into as many cursors takes them.
        QStringList rows;
        const QList<QTextCursor> all = cursors();
        for (const QTextCursor &each : all)
            rows << text_between(document(), each.selectionStart(), each.selectionEnd());
        auto *data = new QMimeData;
        data->setText(rows.join(QLatin1Char('\n')));
        return data;
    }
    const QTextCursor cursor = textCursor();
    if (seams_between(document(), cursor.selectionStart(), cursor.selectionEnd()) == 0)
        return QPlainTextEdit::createMimeDataFromSelection();
    // The toolkit's copy would turn every seam into a line break.
    auto *data = new QMimeData;
    data->setText(text_between(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void CodeEditor::keyPressEvent(QKeyEvent *event)
{
    if (!others_.isEmpty() && multi_cursor_key(event))
        return;
    // One switch on the key: a character typed goes straight past it.
    if (command_key(event))
        return;
    // Matching a key against the standard keys costs more than the rest of
    // a keystroke here: only where a long line is.
    if (keys_meet_segments(textCursor(), event->text().size())) {
        step_over_seam(event);
        if (edit_as_own_step(event))
            return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool CodeEditor::edit_as_own_step(QKeyEvent *event)
{
    if (isReadOnly() || overwriteMode())
        return false;
    QTextCursor cursor = textCursor();
    const QString typed = event->text();
    const bool typing = !typed.isEmpty() && !(event->modifiers() & ~Qt::ShiftModifier)
                        && (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\t'));
    const bool back =
        event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool forward = event == QKeySequence::Delete;
    if (!(typing && edit_needs_own_step(cursor, typed.size()))
        && !((back || forward) && edit_needs_own_step(cursor, 0, back)))
        return false;
    // As the toolkit would, but as one step that the mending of the blocks
    // joins (line_segments.h).
    cursor.beginEditBlock();
    if (typing)
        cursor.insertText(typed);
    else if (back)
        cursor.deletePreviousChar();
    else
        cursor.deleteChar();
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return true;
}

void CodeEditor::step_over_seam(QKeyEvent *event)
{
    // The places on either side of a seam are one place in the text: a key
    // that moves or deletes a character or a word starts from the side it
    // moves away from, so that it never just crosses the seam (or,
    // deleting, removes it and no character).
    const bool selecting_back =
        event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectPreviousWord;
    const bool selecting = selecting_back || event == QKeySequence::SelectNextChar
                           || event == QKeySequence::SelectNextWord;
    const bool back =
        selecting_back || event == QKeySequence::MoveToPreviousChar
        || event == QKeySequence::MoveToPreviousWord || event == QKeySequence::DeleteStartOfWord
        || (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier));
    const bool forward =
        event == QKeySequence::SelectNextChar || event == QKeySequence::SelectNextWord
        || event == QKeySequence::MoveToNextChar || event == QKeySequence::MoveToNextWord
        || event == QKeySequence::Delete || event == QKeySequence::DeleteEndOfWord;
    if (!back && !forward)
        return;
    QTextCursor cursor = textCursor();
    // Without Shift, a key leaves a selection at one of its ends instead.
    if (cursor.hasSelection() && !selecting)
        return;
    const auto mode = selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    int position = cursor.position();
    for (QTextBlock block = cursor.block(); block.isValid();) {
        if (back && position == block.position() && is_continuation(block)) {
            block = block.previous();
            position = block.position() + block.length() - 1;
        } else if (!back && position == block.position() + block.length() - 1
                   && line_goes_on(block)) {
            block = block.next();
            position = block.position();
        } else {
            break;
        }
    }
    if (position == cursor.position())
        return;
    cursor.setPosition(position, mode);
    setTextCursor(cursor);
}

void CodeEditor::paste_plain()
{
    if (!others_.isEmpty())
        edit_at_every_cursor(CursorEdit::paste, QGuiApplication::clipboard()->text());
    else
        insertPlainText(QGuiApplication::clipboard()->text());
}

bool CodeEditor::command_key(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const auto only = [modifiers](Qt::KeyboardModifiers wanted) { return modifiers == wanted; };
    const Indentation indentation = indentation_;
    bool acted = false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter and the like keep the toolkit's meaning.
        if (!only(Qt::NoModifier) || overwriteMode())
            return false;
        acted = run_command([](QTextCursor &cursor) {
            insert_line_break(cursor);
            return true;
        });
        break;
    case Qt::Key_Tab:
        if (!only(Qt::NoModifier) || tabChangesFocus())
            return false;
        acted = run_command([indentation](QTextCursor &cursor) {
            insert_indentation(cursor, indentation);
            return true;
        });
        break;
    case Qt::Key_Backtab:
        if (tabChangesFocus() || (modifiers & ~Qt::ShiftModifier))
            return false;
        run_command([indentation](QTextCursor &cursor) {
            return unindent_lines(cursor, indentation);
        });
        acted = true;  // nothing to take out is no key to pass on
        break;
    case Qt::Key_Backspace:
        if (modifiers & ~Qt::ShiftModifier)
            return false;
        acted = run_command([indentation](QTextCursor &cursor) {
            return backspace_indentation(cursor, indentation);
        });
        break;
    case Qt::Key_Slash:
        if (!only(Qt::ControlModifier))
            return false;
        toggle_comment();
        acted = true;
        break;
    case Qt::Key_D:
        if (only(Qt::ControlModifier)) {
            add_next_occurrence();
            acted = true;
            break;
        }
        if (!only(Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        duplicate_lines_or_selection();
        acted = true;
        break;
    case Qt::Key_L:
        if (!only(Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        select_all_occurrences();
        acted = true;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event->key() == Qt::Key_Down;
        if (only(Qt::ControlModifier | Qt::AltModifier)
            || only(Qt::ControlModifier | Qt::ShiftModifier)) {
            add_cursor_vertically(down);
        } else if (only(Qt::AltModifier | Qt::ShiftModifier)) {
            extend_column_selection(down ? 1 : -1, 0);
        } else if (only(Qt::AltModifier)) {
            down ? move_lines_down() : move_lines_up();
        } else {
            return false;
        }
        acted = true;
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!only(Qt::AltModifier | Qt::ShiftModifier))
            return false;
        extend_column_selection(0, event->key() == Qt::Key_Right ? 1 : -1);
        acted = true;
        break;
    case Qt::Key_K:
        if (!only(Qt::ControlModifier | Qt::ShiftModifier))
            return false;
        delete_lines();
        acted = true;
        break;
    case Qt::Key_J:
        if (!only(Qt::ControlModifier))
            return false;
        join_lines();
        acted = true;
        break;
    case Qt::Key_M:
        if (!only(Qt::ControlModifier))
            return false;
        go_to_matching_bracket();
        acted = true;
        break;
    default:
        return false;
    }
    if (acted)
        event->accept();
    return acted;
}

bool CodeEditor::run_command(const std::function<bool(QTextCursor &)> &command)
{
    if (isReadOnly())
        return false;
    if (!others_.isEmpty()) {
        return edit_at_every_cursor([&command](QList<QTextCursor> &all) {
            const QVector<bool> first = first_on_their_lines(all);
            return edit_at_cursors(all, [&](QTextCursor &cursor, int index) {
                return first.at(index) && command(cursor);
            });
        });
    }
    QTextCursor cursor = textCursor();
    if (!command(cursor))
        return false;
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void CodeEditor::toggle_comment()
{
    const CommentMarkers markers = comment_markers_;
    run_command([&markers](QTextCursor &cursor) { return ::toggle_comment(cursor, markers); });
}

void CodeEditor::duplicate_lines_or_selection()
{
    run_command([](QTextCursor &cursor) { return ::duplicate_lines_or_selection(cursor); });
}

void CodeEditor::move_lines_up()
{
    run_command([](QTextCursor &cursor) { return move_lines(cursor, true); });
}

void CodeEditor::move_lines_down()
{
    run_command([](QTextCursor &cursor) { return move_lines(cursor, false); });
}

void CodeEditor::delete_lines()
{
    run_command([](QTextCursor &cursor) { return ::delete_lines(cursor); });
}

void CodeEditor::join_lines()
{
    run_command([](QTextCursor &cursor) { return ::join_lines(cursor); });
}

void CodeEditor::sort_lines()
{
    run_command([](QTextCursor &cursor) { return ::sort_lines(cursor); });
}

void CodeEditor::upper_case()
{
    run_command([](QTextCursor &cursor) { return change_case(cursor, true); });
}

void CodeEditor::lower_case()
{
    run_command([](QTextCursor &cursor) { return change_case(cursor, false); });
}

void CodeEditor::trim_trailing_white_space()
{
    run_command([](QTextCursor &cursor) { return ::trim_trailing_white_space(cursor); });
}

bool CodeEditor::go_to_matching_bracket()
{
    const int match = matching_bracket(document(), textCursor().position(), bracket_filter_);
    if (match < 0)
        return false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(match);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void CodeEditor::set_extra_selections(ExtraLayer layer,
                                      const QList<QTextEdit::ExtraSelection> &marks)
{
    extra_layers_[int(layer)] = marks;
    QList<QTextEdit::ExtraSelection> all;
    for (const auto &each : extra_layers_)
        all += each;
    setExtraSelections(all);
}

QList<QTextEdit::ExtraSelection> CodeEditor::extra_selections(ExtraLayer layer) const
{
    return extra_layers_[int(layer)];
}

void CodeEditor::set_bracket_filter(CodeFilter is_code)
{
    bracket_filter_ = std::move(is_code);
    follow_brackets();
}

void CodeEditor::set_bracket_colour(const QColor &colour)
{
    if (colour == bracket_colour_)
        return;
    bracket_colour_ = colour;
    if (!extra_layers_[int(ExtraLayer::brackets)].isEmpty())
        mark_brackets();
}

void CodeEditor::follow_brackets()
{
    // Two characters looked at per cursor move; the search waits until the
    // keystroke or command that moved the cursor is done.
    static const QString brackets = QStringLiteral("()[]{}");
    const int position = textCursor().position();
    const bool at_one = brackets.contains(document()->characterAt(position))
                        || (position > 0 && brackets.contains(document()->characterAt(position - 1)));
    if (!at_one) {
        if (!extra_layers_[int(ExtraLayer::brackets)].isEmpty())
            set_extra_selections(ExtraLayer::brackets, {});
        return;
    }
    if (brackets_pending_)
        return;
    brackets_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        brackets_pending_ = false;
        mark_brackets();
    });
}

void CodeEditor::mark_brackets()
{
    const BracketPair pair = find_bracket_pair(document(), textCursor().position(), bracket_filter_);
    QList<QTextEdit::ExtraSelection> marks;
    if (pair.found()) {
        QTextCharFormat format;
        format.setBackground(bracket_colour_);
        for (const int at : {pair.bracket, pair.match}) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            mark.cursor.setPosition(at);
            mark.cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
            mark.format = format;
            marks << mark;
        }
    }
    if (!marks.isEmpty() || !extra_layers_[int(ExtraLayer::brackets)].isEmpty())
        set_extra_selections(ExtraLayer::brackets, marks);
}

int CodeEditor::line_number_area_width() const
{
    int digits = 1;
    for (int count = std::max({1, line_count(document()), reserved_lines_}); count >= 10;
         count /= 10)
        ++digits;
    // 6 px right of the numbers, as always, and a little room on the left.
    // The whole row of digits: fractional advances add up past a whole pixel.
    const int needed = 3 + fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 6;
    return std::max(GUTTER_WIDTH, needed);
}

void CodeEditor::repaint_lines(const QTextBlock &block, int first, int last)
{
    const QTextLayout *layout = block.layout();
    if (first < 0 || last >= layout->lineCount())
        return viewport()->update();
    const qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const QRectF lines = layout->lineAt(first).rect().united(layout->lineAt(last).rect());
    // The whole width: the cursor, a selection and the row pattern reach
    // past the text.
    viewport()->update(
        QRect(0, qFloor(top + lines.top()) - 1, viewport()->width(), qCeil(lines.height()) + 3));
}

void CodeEditor::set_text_arriving(bool arriving)
{
    uncentre_after_paint_ = !arriving && !painted_;
    if (arriving || painted_)
        setCenterOnScroll(arriving);
}

void CodeEditor::reserve_line_numbers(int lines)
{
    reserved_lines_ = lines;
    _update_line_area_width();
}

void CodeEditor::_update_line_area_width()
{
    const int width = line_number_area_width();
    // A new margin lays the whole text out again: only when it changes.
    const int margin = line_numbers_ ? width : 0;
    if (viewportMargins().left() != margin)
        setViewportMargins(margin, 0, 0, 0);
    if (line_number_area_->width() != width) {
        line_number_area_->setFixedWidth(width);
        place_line_number_area();
    }
    line_number_area_->setVisible(line_numbers_);
}

void CodeEditor::place_line_number_area()
{
    const QRect cr = contentsRect();
    line_number_area_->setGeometry(
        QRect(cr.left(), cr.top(), line_number_area_->width(), cr.height()));
}

void CodeEditor::_update_line_area(const QRect &rect, int dy)
{
    if (dy)
        line_number_area_->scroll(0, dy);
    else if (!painted_)
        // Working out the numbers would lay the text out, for a width that
        // may not last until the first paint; that paint shows them all.
        line_number_area_->update();
    else if (gutter_changes_within(rect))
        line_number_area_->update(0, rect.y(), line_number_area_->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        _update_line_area_width();
}

QVector<QPoint> CodeEditor::gutter_rows(int to) const
{
    const WrappedTextLayout::ShownLines shown(document());
    QVector<QPoint> rows;
    QTextBlock block = firstVisibleBlock();
    int number = line_number(block);
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    const int limit = std::min(viewport()->height(), to);
    // A line held in several blocks gets one number, at its first.
    const bool seams = has_seams(document());
    while (block.isValid() && top <= limit) {
        if (block.isVisible() && bottom >= 0 && !(seams && is_continuation(block)))
            rows.append(QPoint(number + 1, top));
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        if (block.isValid() && !(seams && is_continuation(block)))
            ++number;
    }
    return rows;
}

bool CodeEditor::gutter_changes_within(const QRect &rect) const
{
    // The strip shows nothing but numbers at their lines' tops. Most text
    // repaints (a keystroke inside a line, a cursor move, the cursor's blink)
    // move no number, and the strip's font, colours and width announce their
    // own repaints; only a number that comes, goes or moves needs one here.
    if (!line_number_area_->isVisible())
        return false;
    const int line_height = QFontMetrics(font()).height();
    const auto within = [&rect, line_height](const QPoint &row) {
        return row.y() + line_height > rect.top() && row.y() <= rect.bottom();
    };
    QVector<QPoint> now;
    for (const QPoint &row : gutter_rows(rect.bottom())) {
        if (within(row))
            now.append(row);
    }
    QVector<QPoint> before;
    for (const QPoint &row : qAsConst(painted_rows_)) {
        if (within(row))
            before.append(row);
    }
    return now != before;
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    // Until the first paint the window is still settling: the tab page takes
    // its final size only after the editor has been shown at a stale one, and
    // every width on the way would lay the whole text out again (seconds for
    // a long line). The toolkit's relayout waits for the last of them.
    // A change of height alone (a scroll bar coming or going) lays nothing
    // out and goes through.
    if (!painted_ && (layout_owed_ || event->size().width() != settled_width_)) {
        if (!layout_owed_) {
            layout_owed_ = true;
            QTimer::singleShot(0, this, [this] { settle_first_layout(); });
        }
        place_line_number_area();
        return;
    }
    QPlainTextEdit::resizeEvent(event);
    place_line_number_area();
}

void CodeEditor::settle_first_layout()
{
    if (!layout_owed_)
        return;
    layout_owed_ = false;
    // As the toolkit's first resize: a relayout for the viewport's width and
    // scroll bars to match.
    QResizeEvent first(size(), QSize(-1, -1));
    QPlainTextEdit::resizeEvent(&first);
    settled_width_ = viewport()->width();
}

void CodeEditor::focusInEvent(QFocusEvent *event)
{
    emit focus_gained();
    QPlainTextEdit::focusInEvent(event);
}

void CodeEditor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // The gutter paints with the editor's font, and widens with it.
    if (event->type() == QEvent::PaletteChange && !others_.isEmpty())
        mark_other_cursors();
    if (event->type() == QEvent::FontChange) {
        _update_line_area_width();
        line_number_area_->update();
    }
}

void CodeEditor::paint_line_numbers(QPaintEvent *event)
{
    settle_first_layout();
    // An opaque strip covers everything behind it, so the tab pane and the
    // editor frame need not be painted first; a translucent one needs them.
    set_covers_itself(line_number_area_, gutter_background_.alpha() == 255);
    QPainter painter(line_number_area_);
    painter.fillRect(event->rect(), gutter_background_);
    painter.setPen(gutter_text_);
    painter.setFont(font());
    const int line_height = QFontMetrics(font()).height();
    const int box_width = line_number_area_->width() - 6;
    const QRect dirty = event->rect();

    // Every row is noted, painted or not: the strip now shows them all.
    painted_rows_ = gutter_rows(viewport()->height());
    for (const QPoint &row : qAsConst(painted_rows_)) {
        // Numbers whose box lies outside the repainted part would only be
        // clipped away.
        const QRect box(0, row.y(), box_width, line_height);
        if (box.intersects(dirty))
            painter.drawText(box, Qt::AlignRight, QString::number(row.x()));
    }
}

void CodeEditor::paint_viewport_background(const QRegion &region)
{
    // A style-sheet background leaves the viewport looking see-through to
    // the toolkit, which then repaints everything behind it (window, tab
    // pane, the editor's frame) for each keystroke. An opaque one is painted
    // here instead, the way the toolkit would, and the viewport says it
    // covers itself.
    QWidget *view = viewport();
    const QBrush brush = view->palette().brush(view->backgroundRole());
    const bool paint_here = view->testAttribute(Qt::WA_StyledBackground)
                            && !view->autoFillBackground() && brush.style() != Qt::NoBrush
                            && brush.isOpaque();
    set_covers_itself(view, paint_here);
    if (!paint_here)
        return;
    QPainter painter(view);
    painter.setClipRegion(region);
    painter.fillRect(region.boundingRect(), brush);
    QStyleOption option;
    option.initFrom(view);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, view);
}

void CodeEditor::colour_shown_blocks()
{
    SyntaxHighlighter *highlighter = SyntaxHighlighter::find(document());
    if (!highlighter)
        return;
    const QTextBlock first = firstVisibleBlock();
    QTextBlock last = first;
    qreal top = blockBoundingGeometry(first).translated(contentOffset()).top();
    const qreal limit = viewport()->height();
    for (QTextBlock block = first; block.isValid() && top <= limit; block = block.next()) {
        last = block;
        top += blockBoundingRect(block).height();
    }
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int lines = document()->lineCount();
    {
        // The blocks coloured now are painted next, in this same paint:
        // their layout's requests to repaint them would paint them twice.
        const QSignalBlocker quiet(layout);
        highlighter->show_blocks(first, last);
    }
    // A colour that changed a line's breaks changed the scroll range.
    if (document()->lineCount() != lines)
        emit layout->documentSizeChanged(layout->documentSize());
}

void CodeEditor::paintEvent(QPaintEvent *event)
{
    const WrappedTextLayout::ShownLines shown(document());
    settle_first_layout();
    colour_shown_blocks();
    painted_ = true;
    if (uncentre_after_paint_) {
        uncentre_after_paint_ = false;
        QTimer::singleShot(0, this, [this] { setCenterOnScroll(false); });
    }
    paint_viewport_background(event->region());
    // Behind the text, the find marks and the selection.
    if (current_line_)
        paint_current_line(event->region());
    // A line's glyphs are let go of once it is drawn: the cursors' places
    // are found first, from the same shaping.
    const QVector<QRect> cursor_rects = other_cursor_rects();
    QPlainTextEdit::paintEvent(event);
    paint_cursors(cursor_rects, event->region());
    if (white_space_)
        paint_white_space(event->rect());
    if (!row_pattern_)
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(row_pattern_tint_);
    QTextBlock block = firstVisibleBlock();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int limit = viewport()->height();
    const int width = viewport()->width();
    const bool seams = has_seams(document());
    while (block.isValid() && top <= limit) {
        const int h = int(blockBoundingRect(block).height());
        // Under a line's last block only.
        if (block.isVisible() && h > 2 && !(seams && line_goes_on(block)))
            painter.drawRect(QRect(0, top + h - 1, width, 1));
        top += h;
        block = block.next();
    }
    painter.end();
}
