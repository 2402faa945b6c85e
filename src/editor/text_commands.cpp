// Text commands: indentation, comments, line commands, case, trailing white
// space and bracket matching, on a QTextDocument and a cursor.
#include "editor/text_commands.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "documents/line_segments.h"

namespace {

// Inside an edit block the document reports its changes only when the block
// ends, so the line functions see the text as it was until then. Every
// command therefore works out its positions first, edits from the end
// backwards, and places the cursor by line and column after the block.

bool is_blank_char(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Counts the spaces and tabs that open `text`. It returns `text.size()` when the text holds
// nothing else, and callers use that to spot blank lines.
int leading_blanks(const QString &text)
{
    int i = 0;
    while (i < text.size() && is_blank_char(text.at(i)))
        ++i;
    return i;
}

// Maps a document position to the number of the line holding it, through the block that contains
// the position.
int line_of(const QTextDocument *document, int position)
{
    return line_number(document->findBlock(position));
}

int line_start(const QTextDocument *document, int line)
{
    return line_head(document, line).position();
}

// The position just before the tail block's separator, because `QTextBlock::length()` counts that
// separator. For example, a tail block at position 40 holding "abc" has length 4, so the line ends
// at 43.
int line_end(const QTextDocument *document, int line)
{
    const QTextBlock tail = line_tail(line_head(document, line));
    return tail.position() + tail.length() - 1;
}

// Reads from the line's start to its end, so the text of a line held in several blocks comes back
// whole.
QString line_text(const QTextDocument *document, int line)
{
    return text_between(document, line_start(document, line), line_end(document, line));
}

// Both ends are inclusive line numbers.
struct LineRange {
    int first;
    int last;
};

// The lines a cursor or its selection touches; a selection that ends at the
// start of a line does not take that line in.
LineRange touched_lines(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    LineRange range{line_of(document, start), line_of(document, end)};
    if (cursor.hasSelection() && range.last > range.first
        && end == line_start(document, range.last))
        --range.last;
    return range;
}

// A place in the text that survives edits elsewhere on its line.
struct Place {
    int line;
    int column;  // characters from the line's start; seams take none
};

// The column is a difference of text offsets rather than positions. It therefore stays the same
// when seams between the line's blocks come or go, and `position_in_line` turns it back into a
// position after the edit.
Place place_of(const QTextDocument *document, int position)
{
    const int line = line_of(document, position);
    return {line, text_offset(document, position)
                      - text_offset(document, line_start(document, line))};
}

// Setting the anchor first and then moving with `KeepAnchor` keeps the selection's direction as
// given.
void select(QTextCursor &cursor, int anchor, int position)
{
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
}

void select_places(QTextCursor &cursor, Place anchor, Place position)
{
    const QTextDocument *document = cursor.document();
    select(cursor, position_in_line(document, anchor.line, anchor.column),
           position_in_line(document, position.line, position.column));
}

// Text offsets (which seams do not change) back to positions.
void select_offsets(QTextCursor &cursor, int anchor, int position)
{
    const QTextDocument *document = cursor.document();
    select(cursor, document_position(document, anchor), document_position(document, position));
}

// A separate cursor does the edit, so the caller's cursor is not moved by it. Non-empty text
// replaces the selected range through `insertText`.
void replace(QTextDocument *document, int from, int to, const QString &text)
{
    QTextCursor edit(document);
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    if (text.isEmpty())
        edit.removeSelectedText();
    else
        edit.insertText(text);
}

// One change of a command: `removed` characters at `position` give way to
// `text`. Applied last first, so that each keeps its position.
struct Change {
    int position;
    int removed;
    QString text;
};

// Walks the changes from last to first. This assumes they are listed in ascending, non-overlapping
// order, so that each edit lies after every change still to come and leaves their positions valid.
// The cursor only supplies the document.
void apply_changes(QTextCursor &cursor, const std::vector<Change> &changes)
{
    QTextDocument *document = cursor.document();
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        replace(document, change->position, change->position + change->removed, change->text);
}

// Columns a line's start takes on screen up to `length` characters, a tab
// going to the next multiple of `width`.
int visual_column(const QString &text, int length, int width)
{
    int column = 0;
    for (int i = 0; i < length && i < text.size(); ++i)
        column = text.at(i) == QLatin1Char('\t') ? (column / width + 1) * width : column + 1;
    return column;
}

// The width is raised to at least 1, so a zero or negative width still gives one space.
QString one_level(Indentation indentation)
{
    return indentation.tabs ? QStringLiteral("\t")
                            : QString(std::max(1, indentation.width), QLatin1Char(' '));
}

// Spaces and tabs at the end of a line: the count, from its last block.
int trailing_blanks(const QTextBlock &tail)
{
    // Only the tail block is read, so blanks that end an earlier block of the same line are not
    // counted. Empty text gives 0.
    const QString text = tail.text();
    int i = text.size();
    while (i > 0 && is_blank_char(text.at(i - 1)))
        --i;
    return text.size() - i;
}

bool trim_lines(QTextCursor &cursor, int first, int last)
{
    QTextDocument *document = cursor.document();
    std::vector<Change> changes;
    // The stop block is the one after the tail of `last`, so every block of the last line is
    // visited.
    const QTextBlock end = line_tail(line_head(document, last)).next();
    for (QTextBlock block = line_head(document, first); block.isValid() && block != end;
         block = block.next()) {
        // A block whose line goes on into the next block is not a line end, so its trailing blanks
        // are kept.
        if (line_goes_on(block))
            continue;
        if (const int blanks = trailing_blanks(block))
            changes.push_back({block.position() + block.length() - 1 - blanks, blanks, {}});
    }
    // Returns false when nothing needs trimming, without opening an edit block.
    if (changes.empty())
        return false;
    cursor.beginEditBlock();
    apply_changes(cursor, changes);
    cursor.endEditBlock();
    return true;
}

}  // namespace

QString Indentation::display_name() const
{
    // Gives, for example, "Spaces: 4" or "Tab Size: 8", translated in the "Indentation" context.
    return (tabs ? QCoreApplication::translate("Indentation", "Tab Size: %1")
                 : QCoreApplication::translate("Indentation", "Spaces: %1"))
        .arg(width);
}

Indentation detect_indentation(const QTextDocument *document, Indentation fallback)
{
    int tab_lines = 0;
    int space_lines = 0;
    std::array<int, 9> steps{};  // how often the indent changes by 1..8 columns
    int previous = -1;           // the last line's indent in spaces; -1: not known
    int seen = 0;
    int blocks = 0;
    // Stops at a cap on non-blank lines seen and at a cap on blocks visited, whichever comes
    // first. Continuation blocks count against the block cap only.
    for (QTextBlock block = document->begin();
         block.isValid() && seen < INDENT_SAMPLE_LINES && blocks < INDENT_SAMPLE_BLOCKS;
         block = block.next(), ++blocks) {
        if (is_continuation(block))
            continue;
        const QString text = block.text();
        const int indent = leading_blanks(text);
        if (indent == text.size())
            continue;  // blank
        // Lines starting with a star count towards the sample, but they change neither tally nor
        // the last indent.
        ++seen;
        // The stars down a block comment's side are aligned, not indented.
        if (text.at(indent) == QLatin1Char('*'))
            continue;
        // A line indented with a leading tab counts for tabs. It also breaks the chain of space
        // indents, so no step is measured across it.
        if (indent > 0 && text.at(0) == QLatin1Char('\t')) {
            ++tab_lines;
            previous = -1;
            continue;
        }
        if (indent > 0)
            ++space_lines;
        // A tab after leading spaces makes the column count unreliable, so the chain is broken
        // here too.
        if (text.leftRef(indent).contains(QLatin1Char('\t'))) {
            previous = -1;
            continue;
        }
        // An unindented line still sets `previous` to 0, so going from column 0 to 4 counts as a
        // step of 4. Steps of 9 or more are ignored.
        if (previous >= 0 && indent != previous) {
            const int step = std::abs(indent - previous);
            if (step < int(steps.size()))
                ++steps[step];
        }
        previous = indent;
    }
    if (tab_lines == 0 && space_lines == 0)
        return fallback;
    // Tabs win only with strictly more lines, so a tie goes to spaces.
    if (tab_lines > space_lines)
        return {true, fallback.width};
    // `steps[0]` is never incremented, so `best` stays 0 unless some step occurred. The strict
    // comparison makes ties go to the smaller step. For example, indents 0, 4, 8, 4, 0, 2 give
    // four steps of 4 and one of 2, so the width is 4.
    int best = 0;
    for (int step = 1; step < int(steps.size()); ++step) {
        if (steps[step] > steps[best])
            best = step;
    }
    // Space-indented lines with no change in indent give no step, and then the fallback width is
    // kept.
    return {false, best > 0 ? best : fallback.width};
}

void insert_line_break(QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    const int start = cursor.selectionStart();
    // The indent is copied from the line's head block, even when the cursor sits in a later block
    // of the line.
    const QTextBlock head = line_head(document, line_of(document, start));
    const QString text = head.text();
    // White space after the cursor moves down with the rest of the line.
    const int limit = document->findBlock(start) == head ? start - head.position() : text.size();
    // For example, in "    foo" with the caret at column 2, two spaces are inserted after the
    // break. The other two move down before "foo", so the new line keeps four.
    const int blanks = std::min(leading_blanks(text), limit);
    cursor.beginEditBlock();
    // Any selection is replaced by the break and the indent.
    cursor.insertText(QLatin1Char('\n') + text.left(blanks));
    cursor.endEditBlock();
}

void insert_indentation(QTextCursor &cursor, Indentation indentation)
{
    if (cursor.hasSelection()) {
        const LineRange range = touched_lines(cursor);
        const QTextDocument *document = cursor.document();
        // Any selection that crosses a line break indents whole lines, even one ending at the next
        // line's start. A selection inside one line is replaced by indentation like a caret.
        if (line_of(document, cursor.selectionStart()) != line_of(document, cursor.selectionEnd())
            || range.first != range.last) {
            indent_lines(cursor, indentation);
            return;
        }
    }
    QString text = QStringLiteral("\t");
    if (!indentation.tabs) {
        const QTextDocument *document = cursor.document();
        const int start = cursor.selectionStart();
        const QTextBlock head = line_head(document, line_of(document, start));
        // The column is measured on screen, with tabs expanded, when the caret is in the head
        // block. In a later block it falls back to the character column, where a tab counts as
        // one.
        const int column =
            document->findBlock(start) == head
                ? visual_column(head.text(), start - head.position(), indentation.width)
                : place_of(document, start).column;
        const int width = std::max(1, indentation.width);
        // Fills to the next multiple of the width. For example, with width 4, column 6 gets 2
        // spaces and column 8 gets a full 4.
        text = QString(width - column % width, QLatin1Char(' '));
    }
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

bool indent_lines(QTextCursor &cursor, Indentation indentation)
{
    const QTextDocument *document = cursor.document();
    const LineRange range = touched_lines(cursor);
    const QString unit = one_level(indentation);
    Place anchor = place_of(document, cursor.anchor());
    Place position = place_of(document, cursor.position());
    std::vector<Change> changes;
    std::vector<bool> indented(range.last - range.first + 1);
    for (int line = range.first; line <= range.last; ++line) {
        // Empty lines get no indent, so no trailing blanks are created. When every touched line is
        // empty, nothing changes and false is returned.
        if (line_length(document, line) == 0)
            continue;
        changes.push_back({line_start(document, line), 0, unit});
        indented[line - range.first] = true;
    }
    if (changes.empty())
        return false;
    const bool selecting = cursor.hasSelection();
    // The anchor and caret are moved right by one level on indented lines, so they stay on the
    // same characters.
    for (Place *place : {&anchor, &position}) {
        const int at = place->line - range.first;
        // A selection from a line's start keeps the whole line.
        if (at >= 0 && at < int(indented.size()) && indented[at]
            && !(selecting && place->column == 0))
            place->column += unit.size();
    }
    cursor.beginEditBlock();
    apply_changes(cursor, changes);
    cursor.endEditBlock();
    select_places(cursor, anchor, position);
    return true;
}

// On each line, removes one leading tab, or enough spaces to fall back to the previous multiple of
// the width. With width 4: 6 spaces lose 2, 8 spaces lose 4, and 2 spaces before a tab lose all 3
// characters.
bool unindent_lines(QTextCursor &cursor, Indentation indentation)
{
    const QTextDocument *document = cursor.document();
    const LineRange range = touched_lines(cursor);
    const int width = std::max(1, indentation.width);
    Place anchor = place_of(document, cursor.anchor());
    Place position = place_of(document, cursor.position());
    std::vector<Change> changes;
    std::vector<int> removed(range.last - range.first + 1);
    for (int line = range.first; line <= range.last; ++line) {
        const QTextBlock head = line_head(document, line);
        const QString text = head.text();
        int count = 0;
        if (text.startsWith(QLatin1Char('\t'))) {
            count = 1;
        } else {
            int spaces = 0;
            while (spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
                ++spaces;
            // A space count that is already a multiple of the width loses one full level. Fewer
            // spaces than the width are all removed.
            count = spaces % width ? spaces % width : std::min(spaces, width);
            // Spaces short of a level before a tab: the tab is the level.
            if (spaces < text.size() && text.at(spaces) == QLatin1Char('\t') && spaces < width)
                count = spaces + 1;
        }
        if (count == 0)
            continue;
        changes.push_back({head.position(), count, {}});
        removed[line - range.first] = count;
    }
    if (changes.empty())
        return false;
    // Removal happens at the line's start, so a column shrinks by the removed count but never
    // below 0.
    for (Place *place : {&anchor, &position}) {
        const int at = place->line - range.first;
        if (at >= 0 && at < int(removed.size()))
            place->column -= std::min(place->column, removed[at]);
    }
    cursor.beginEditBlock();
    apply_changes(cursor, changes);
    cursor.endEditBlock();
    select_places(cursor, anchor, position);
    return true;
}

// Acts only on a caret whose block holds nothing but spaces before it. Otherwise it returns false
// and leaves the document untouched.
bool backspace_indentation(QTextCursor &cursor, Indentation indentation)
{
    if (cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    const int column = cursor.position() - block.position();
    if (column == 0 || is_continuation(block))
        return false;
    const QString text = block.text();
    for (int i = 0; i < column; ++i) {
        if (text.at(i) != QLatin1Char(' '))
            return false;
    }
    const int width = std::max(1, indentation.width);
    // Deletes back to the previous multiple of the width. With width 4: column 6 removes 2, column
    // 8 removes 4, and column 3 removes 3.
    const int count = column % width ? column % width : width;
    cursor.beginEditBlock();
    // The cursor has no selection here, so moving left with `KeepAnchor` selects exactly the
    // spaces to remove.
    cursor.setPosition(cursor.position() - count, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    return true;
}

namespace {

bool toggle_line_comment(QTextCursor &cursor, const QString &marker)
{
    const QTextDocument *document = cursor.document();
    const LineRange range = touched_lines(cursor);
    // Each entry records what the toggle needs about one non-blank touched line, read before any
    // edit.
    struct Line {
        int number;
        int start;   // position of its head block
        int indent;  // leading blanks
        bool commented;
        bool space_after;  // a space follows the marker
    };
    std::vector<Line> lines;
    int least = INT_MAX;
    bool all_commented = true;
    for (int number = range.first; number <= range.last; ++number) {
        const QTextBlock head = line_head(document, number);
        const QString text = head.text();
        const int indent = leading_blanks(text);
        // A blank head block whose line goes on into another block is not counted as blank.
        if (indent == text.size() && !line_goes_on(head))
            continue;  // blank lines stay as they are
        const bool commented = text.midRef(indent).startsWith(marker);
        const int after = indent + marker.size();
        lines.push_back({number, head.position(), indent, commented,
                         commented && after < text.size() && text.at(after) == QLatin1Char(' ')});
        // `least` starts at `INT_MAX` but always gets replaced, since the list is not empty past
        // the check below.
        least = std::min(least, indent);
        all_commented = all_commented && commented;
    }
    if (lines.empty())
        return false;

    Place anchor = place_of(document, cursor.anchor());
    Place position = place_of(document, cursor.position());
    const bool selecting = cursor.hasSelection();
    std::vector<Change> changes;
    const QString added = marker + QLatin1Char(' ');
    for (const Line &line : lines) {
        // When every line is commented, each marker is removed at that line's own indent.
        // Otherwise "marker " goes in at the smallest indent, lining the markers up. For example,
        // indents 4 and 8 with "//" give "    // a" and "    //     b".
        const int at = all_commented ? line.indent : least;
        // Removal also takes the one space after the marker, if there is one.
        const int count = all_commented ? marker.size() + (line.space_after ? 1 : 0) : 0;
        changes.push_back({line.start + at, count, all_commented ? QString() : added});
        for (Place *place : {&anchor, &position}) {
            if (place->line != line.number)
                continue;
            if (all_commented) {
                // A column inside the removed marker lands at its start. A column past it moves
                // back by the removed count.
                if (place->column > at)
                    place->column -= std::min(place->column - at, count);
            } else if (place->column > at || (place->column == at && !selecting)) {
                place->column += added.size();
            }
        }
    }
    cursor.beginEditBlock();
    apply_changes(cursor, changes);
    cursor.endEditBlock();
    select_places(cursor, anchor, position);
    return true;
}

bool toggle_block_comment(QTextCursor &cursor, const QString &start_marker,
                          const QString &end_marker)
{
    const QTextDocument *document = cursor.document();
    int from = cursor.selectionStart();
    int to = cursor.selectionEnd();
    // Without a selection, the whole line is wrapped or unwrapped.
    if (!cursor.hasSelection()) {
        const int line = line_of(document, from);
        from = line_start(document, line);
        to = line_end(document, line);
    }
    const QString text = text_between(document, from, to);
    const int lead = leading_blanks(text);
    int trail = 0;
    // The `text.size() - lead` bound stops all-blank text from being counted both as leading and
    // as trailing blanks.
    while (trail < text.size() - lead && is_blank_char(text.at(text.size() - 1 - trail)))
        ++trail;
    const QStringRef inner = text.midRef(lead, text.size() - lead - trail);
    if (inner.isEmpty())
        return false;
    const int base = text_offset(document, from);
    // Everything in text offsets: the edits below are made last first.
    const int inner_start = base + lead;
    const int inner_end = inner_start + inner.size();
    const auto at = [document](int offset) { return document_position(document, offset); };
    int result_end = 0;
    cursor.beginEditBlock();
    if (inner.size() >= start_marker.size() + end_marker.size() && inner.startsWith(start_marker)
        && inner.endsWith(end_marker)) {
        const int body = inner.size() - start_marker.size() - end_marker.size();
        const QStringRef middle = inner.mid(start_marker.size(), body);
        const int space_before_end = middle.endsWith(QLatin1Char(' ')) ? 1 : 0;
        // The middle must be longer than the space already taken before the end marker. Otherwise
        // a middle of a single space would be removed twice.
        const int space_after_start = middle.size() > space_before_end
                                              && middle.startsWith(QLatin1Char(' '))
                                          ? 1
                                          : 0;
        const int end_cut = end_marker.size() + space_before_end;
        const int start_cut = start_marker.size() + space_after_start;
        replace(cursor.document(), at(inner_end - end_cut), at(inner_end), QString());
        replace(cursor.document(), at(inner_start), at(inner_start + start_cut), QString());
        result_end = inner_end - end_cut - start_cut;
    } else {
        // Wrapping inserts at the end first for the same reason, then at the start. Each insertion
        // adds a marker and one space, hence the 2 in the new end.
        replace(cursor.document(), at(inner_end), at(inner_end), QLatin1Char(' ') + end_marker);
        replace(cursor.document(), at(inner_start), at(inner_start), start_marker + QLatin1Char(' '));
        result_end = inner_end + start_marker.size() + end_marker.size() + 2;
    }
    cursor.endEditBlock();
    // The result is selected: the whole wrapped text, or the whole unwrapped text.
    select_offsets(cursor, inner_start, result_end);
    return true;
}

}  // namespace

bool toggle_comment(QTextCursor &cursor, const CommentMarkers &markers)
{
    // A language with line markers always gets those. Block markers are used only when a line
    // marker is absent, and both block markers must be present.
    if (!markers.line.isEmpty())
        return toggle_line_comment(cursor, markers.line);
    if (!markers.block_start.isEmpty() && !markers.block_end.isEmpty())
        return toggle_block_comment(cursor, markers.block_start, markers.block_end);
    return false;
}

bool duplicate_lines_or_selection(QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    // A selection is copied right after itself, and the copy becomes the selection. Its offsets
    // are taken before the insertion, and the insertion leaves them in place.
    if (cursor.hasSelection()) {
        const int end = cursor.selectionEnd();
        const QString text = text_between(document, cursor.selectionStart(), end);
        const int copy = text_offset(document, end);
        cursor.beginEditBlock();
        replace(cursor.document(), end, end, text);
        cursor.endEditBlock();
        select_offsets(cursor, copy, copy + text.size());
        return true;
    }
    // With no selection, only the caret's line is touched. Its copy goes below it, behind a new
    // break, and the caret moves down one line to the same column.
    const LineRange range = touched_lines(cursor);
    const QString text = text_between(document, line_start(document, range.first),
                                      line_end(document, range.last));
    const Place place = place_of(document, cursor.position());
    const int end = line_end(document, range.last);
    cursor.beginEditBlock();
    replace(cursor.document(), end, end, QLatin1Char('\n') + text);
    cursor.endEditBlock();
    const Place copy{place.line + range.last - range.first + 1, place.column};
    select_places(cursor, copy, copy);
    return true;
}

bool move_lines(QTextCursor &cursor, bool up)
{
    const QTextDocument *document = cursor.document();
    const LineRange range = touched_lines(cursor);
    // Returns false when the block of lines is already at the top, or at the bottom with no line
    // below.
    if (up ? range.first == 0 : range.last + 1 >= line_count(document))
        return false;
    Place anchor = place_of(document, cursor.anchor());
    Place position = place_of(document, cursor.position());
    const QString moving = text_between(document, line_start(document, range.first),
                                        line_end(document, range.last));
    const int other = up ? range.first - 1 : range.last + 1;
    const QString passed = line_text(document, other);
    const int from = line_start(document, up ? other : range.first);
    const int to = line_end(document, up ? range.last : other);
    cursor.beginEditBlock();
    // One replacement swaps the moved lines with their neighbour. The anchor and caret keep their
    // columns and shift one line.
    replace(cursor.document(), from, to,
            up ? moving + QLatin1Char('\n') + passed : passed + QLatin1Char('\n') + moving);
    cursor.endEditBlock();
    anchor.line += up ? -1 : 1;
    position.line += up ? -1 : 1;
    select_places(cursor, anchor, position);
    return true;
}

bool delete_lines(QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    const LineRange range = touched_lines(cursor);
    const Place place = place_of(document, cursor.position());
    int from = line_start(document, range.first);
    int to = line_end(document, range.last);
    // The following line break is deleted along with the lines. For the last lines of the
    // document, the preceding break is deleted instead. If the document is one empty line, `from`
    // equals `to` and nothing happens.
    if (range.last + 1 < line_count(document))
        to = line_start(document, range.last + 1);
    else if (range.first > 0)
        from = line_end(document, range.first - 1);
    if (from == to)
        return false;
    cursor.beginEditBlock();
    replace(cursor.document(), from, to, QString());
    cursor.endEditBlock();
    // The caret goes to its old column on the line that now sits where the deleted lines began. If
    // the deleted lines ended the document, it goes to the last line instead.
    const Place next{std::min(range.first, line_count(document) - 1), place.column};
    select_places(cursor, next, next);
    return true;
}

bool join_lines(QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    LineRange range = touched_lines(cursor);
    const bool whole_selection = cursor.hasSelection() && range.last > range.first;
    // Without a selection of several lines, the caret's line is joined with the next one.
    if (!whole_selection)
        range.last = range.first + 1;
    if (range.last >= line_count(document))
        return false;
    std::vector<Change> changes;
    QString joined = line_text(document, range.first);
    int join_point = -1;  // text offset where the first join ends
    const int base = text_offset(document, line_start(document, range.first));
    for (int line = range.first + 1; line <= range.last; ++line) {
        const QTextBlock head = line_head(document, line);
        const QString text = line_text(document, line);
        const int blanks = leading_blanks(text);
        const QString rest = text.mid(blanks);
        // Each join replaces the line break and the next line's leading blanks with one space. No
        // space is added when the next line is blank, when the joined text is still empty, or when
        // it already ends in a blank. For example, "foo" and "   bar" give "foo bar".
        const QString space = rest.isEmpty() || joined.isEmpty() || is_blank_char(joined.back())
                                  ? QString()
                                  : QStringLiteral(" ");
        const int from = line_end(document, line - 1);
        // Leading blanks run past the head block only in a line of nothing else.
        const int to = document_position(document, text_offset(document, head.position()) + blanks);
        changes.push_back({from, to - from, space});
        // `joined` mirrors the result as it is built, so the offset where the first join ends
        // comes out without reading the document again.
        if (join_point < 0)
            join_point = base + joined.size() + space.size();
        joined += space + rest;
    }
    cursor.beginEditBlock();
    apply_changes(cursor, changes);
    cursor.endEditBlock();
    // A joined selection ends with the whole joined line selected. A caret ends where the first
    // two lines met.
    if (whole_selection)
        select_offsets(cursor, base, base + joined.size());
    else
        select_offsets(cursor, join_point, join_point);
    return true;
}

bool sort_lines(QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    const LineRange range = touched_lines(cursor);
    // Needs at least two touched lines.
    if (range.first == range.last)
        return false;
    const int from = line_start(document, range.first);
    const int to = line_end(document, range.last);
    QStringList lines = text_between(document, from, to).split(QLatin1Char('\n'));
    QStringList sorted = lines;
    // The sort is stable and locale-aware, so lines that compare equal keep their order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    const int base = text_offset(document, from);
    const QString text = sorted.join(QLatin1Char('\n'));
    // Already sorted lines are not rewritten, but the lines are still selected and false is
    // returned.
    if (sorted != lines) {
        cursor.beginEditBlock();
        replace(cursor.document(), from, to, text);
        cursor.endEditBlock();
    }
    select_offsets(cursor, base, base + text.size());
    return sorted != lines;
}

bool change_case(QTextCursor &cursor, bool upper)
{
    const QTextDocument *document = cursor.document();
    // A copy of the cursor finds the word under the caret, so the caller's cursor only moves once
    // the edit is done.
    QTextCursor range = cursor;
    if (!range.hasSelection()) {
        range.select(QTextCursor::WordUnderCursor);
        if (!range.hasSelection())
            return false;
    }
    const int from = range.selectionStart();
    const int to = range.selectionEnd();
    const QString text = text_between(document, from, to);
    const QString changed = upper ? text.toUpper() : text.toLower();
    // Returns false when there is no word under the caret or the text is already in the asked
    // case.
    if (changed == text)
        return false;
    const int start = text_offset(document, from);
    const bool had_selection = cursor.hasSelection();
    // A selection made right to left is restored right to left, now over the changed text.
    const bool backwards = had_selection && cursor.anchor() > cursor.position();
    // The caret stays where it stood in the word (clamped: a case may be longer).
    const int caret = text_offset(document, cursor.position()) - start;
    cursor.beginEditBlock();
    replace(cursor.document(), from, to, changed);
    cursor.endEditBlock();
    const int end = start + changed.size();
    if (!had_selection) {
        const int at = std::min(start + caret, end);
        select_offsets(cursor, at, at);
    } else if (backwards)
        select_offsets(cursor, end, start);
    else
        select_offsets(cursor, start, end);
    return true;
}

bool trim_trailing_white_space(QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    const Place anchor = place_of(document, cursor.anchor());
    const Place position = place_of(document, cursor.position());
    // With no selection, the whole document is trimmed. The anchor and caret are restored by line
    // and column.
    const LineRange range =
        cursor.hasSelection() ? touched_lines(cursor) : LineRange{0, line_count(document) - 1};
    if (!trim_lines(cursor, range.first, range.last))
        return false;
    select_places(cursor, anchor, position);
    return true;
}

bool trim_trailing_white_space(QTextDocument *document)
{
    // The cursor only supplies the document for the edit block, so no view's cursor moves.
    QTextCursor cursor(document);
    return trim_lines(cursor, 0, line_count(document) - 1);
}

namespace {

// Opening brackets sit at even indices with their closing bracket right after. The index's parity
// and ±1 therefore give a bracket's direction and partner.
const QString BRACKETS = QStringLiteral("()[]{}");

// Expects a bracket at `position`. Another bracket of the same kind deepens the nesting, its
// partner at depth 0 is the match, and other kinds are ignored. For example, in "(a(b)c)" from
// index 0, the inner pair nests and the match is 6.
int search_match(const QTextDocument *document, int position, const CodeFilter &is_code)
{
    const QChar self = document->characterAt(position);
    const int kind = BRACKETS.indexOf(self);
    const bool opening = kind % 2 == 0;
    const QChar other = BRACKETS.at(opening ? kind + 1 : kind - 1);
    const int step = opening ? 1 : -1;
    QTextBlock block = document->findBlock(position);
    QString text = block.text();
    int i = position - block.position() + step;
    int depth = 0;
    // The budget counts each character scanned plus one per line break crossed. Running out, or
    // reaching the document's edge, gives -1.
    for (int budget = BRACKET_SEARCH_CHARS; budget > 0;) {
        for (; i >= 0 && i < text.size() && budget > 0; i += step, --budget) {
            const QChar c = text.at(i);
            if (c != self && c != other)
                continue;
            // An empty filter counts every bracket. Otherwise, brackets in comments or strings are
            // skipped by their block and index in the block's text.
            if (is_code && !is_code(block, i))
                continue;
            if (c == self)
                ++depth;
            else if (depth-- == 0)
                return block.position() + i;
        }
        block = opening ? block.next() : block.previous();
        if (!block.isValid())
            break;
        text = block.text();
        i = opening ? 0 : text.size() - 1;
        --budget;  // the line break
    }
    return -1;
}

}  // namespace

BracketPair find_bracket_pair(const QTextDocument *document, int position,
                              const CodeFilter &is_code)
{
    // `last` leaves out the document's final separator character.
    const int last = document->characterCount() - 1;
    // The character after `position` is tried first, then the one before it. A bracket on the
    // right therefore wins when brackets touch both sides.
    for (const int at : {position, position - 1}) {
        if (at < 0 || at >= last || BRACKETS.indexOf(document->characterAt(at)) < 0)
            continue;
        // A bracket that the filter places in a comment or string is skipped, as if it were not a
        // bracket.
        if (is_code) {
            const QTextBlock block = document->findBlock(at);
            if (!is_code(block, at - block.position()))
                continue;
        }
        return {at, search_match(document, at, is_code)};
    }
    return {};
}

int matching_bracket(const QTextDocument *document, int position, const CodeFilter &is_code)
{
    // Returns the match of the found pair, which is -1 when the bracket's partner was not found.
    // The bracket's own position is dropped.
    return find_bracket_pair(document, position, is_code).match;
}
