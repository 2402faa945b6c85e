// Several cursors in one text, without a widget.
#include "editor/multi_cursor.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <numeric>
#include <optional>

#include "documents/status_figures.h"

// Ranges are compared through their start and end, so a range's direction never affects where it
// sorts. For example, [2,5] and a cursor at 5 merge into [2,5], because one side is empty. [2,5]
// and [5,8] only touch, so they stay apart. With fewer than two ranges nothing changes and 0 is
// returned.
int merge_ranges(QVector<CursorRange> &ranges, int main)
{
    if (ranges.size() < 2)
        return 0;
    // The indices are sorted rather than the ranges, so each range's original index stays known
    // and `main` can be followed into `merged`. Ties on start are broken by end, and the stable
    // sort keeps equal ranges in their given order.
    QVector<int> order(ranges.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&ranges](int a, int b) {
        return ranges[a].start() < ranges[b].start()
               || (ranges[a].start() == ranges[b].start() && ranges[a].end() < ranges[b].end());
    };
    // Cursors kept in text order, as every edit leaves them, need no sort.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    QVector<CursorRange> merged;
    merged.reserve(ranges.size());
    int main_at = 0;
    for (const int index : qAsConst(order)) {
        const CursorRange next = ranges[index];
        if (!merged.isEmpty()) {
            CursorRange &last = merged.last();
            // Since `merged` is built in start order, each range only needs checking against the
            // last merged one, whose end is the furthest reached so far.
            const bool overlap = next.start() < last.end()
                                 || (next.start() == last.end() && (next.empty() || last.empty()));
            if (overlap) {
                const int start = last.start();
                const int end = std::max(last.end(), next.end());
                // The direction comes from `last`, the first part. For example, [7→3] merged with
                // [5→9] spans 3 to 9 and stays backward, giving anchor 9 and position 3.
                const bool forward = last.anchor <= last.position;
                last = forward ? CursorRange{start, end} : CursorRange{end, start};
                // A main cursor swallowed by an earlier range makes that range the main one.
                if (index == main)
                    main_at = merged.size() - 1;
                continue;
            }
        }
        merged.append(next);
        if (index == main)
            main_at = merged.size() - 1;
    }
    ranges = merged;
    return main_at;
}

namespace {

// Walks the characters of `line`, calling `at(index, column)` with the
// screen column each starts at, until `at` returns true; returns the column
// after the last character walked.
template <typename Visit>
int walk_columns(const QString &line, int tab_width, const ColumnWidth &width, Visit at)
{
    // A tab width below 1 counts as 1, so the division below never divides by zero.
    const int tab = std::max(1, tab_width);
    int column = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (at(i, column))
            return column;
        const QChar c = line.at(i);
        if (c == QLatin1Char('\t')) {
            // A tab always moves to the next stop, even from a stop. With a width of 4, column 5
            // goes to 8, and column 4 also goes to 8.
            column = (column / tab + 1) * tab;
        } else if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, line.at(i + 1));
            column += width ? width(code) : 1;
            // `at` is never called with the index of a low surrogate. An index pointing there is
            // only reached at the next character, so it gets the column after the pair.
            ++i;  // a pair is one character on screen
        } else {
            column += width ? width(c.unicode()) : 1;
        }
    }
    // This extra visit at the line's end lets a search for an index or column beyond the last
    // character end there. Its result is ignored.
    at(line.size(), column);
    return column;
}

}  // namespace

int screen_column(const QString &line, int index, int tab_width, const ColumnWidth &width)
{
    // An index at or past the line's end gives the column where the line ends.
    return walk_columns(line, tab_width, width, [index](int i, int) { return i >= index; });
}

int index_at_screen_column(const QString &line, int column, int tab_width,
                           const ColumnWidth &width)
{
    // Take "\tab" with a tab width of 4 and column 2. The tab starts at 0, which is before 2, and
    // 'a' starts at 4, so index 1 is found. A column inside a tab rounds forward to the character
    // after it.
    int found = line.size();
    walk_columns(line, tab_width, width, [&found, column](int i, int at) {
        if (at < column)
            return false;
        found = i;
        return true;
    });
    return found;
}

CursorSet column_ranges(const QTextDocument *document, int anchor_line, int anchor_column,
                        int head_line, int head_column, int tab_width, const ColumnWidth &width)
{
    CursorSet set;
    const int last = document->blockCount() - 1;
    // Lines outside the document are clamped to its first or last line. Negative columns count as
    // 0 below.
    anchor_line = std::clamp(anchor_line, 0, last);
    head_line = std::clamp(head_line, 0, last);
    const int first_line = std::min(anchor_line, head_line);
    const int last_line = std::max(anchor_line, head_line);
    for (QTextBlock block = document->findBlockByNumber(first_line);
         block.isValid() && block.blockNumber() <= last_line; block = block.next()) {
        const QString text = block.text();
        const int from = index_at_screen_column(text, std::max(0, anchor_column), tab_width, width);
        const int to = index_at_screen_column(text, std::max(0, head_column), tab_width, width);
        set.ranges.append({block.position() + from, block.position() + to});
    }
    // The ranges are in text order. The head's range is therefore the last one when the head is at
    // or below the anchor, and the first one when it is above.
    set.main = head_line >= anchor_line ? set.ranges.size() - 1 : 0;
    return set;
}

bool edit_at_cursors(QList<QTextCursor> &cursors,
                     const std::function<bool(QTextCursor &cursor, int index)> &edit)
{
    if (cursors.isEmpty())
        return false;
    // The edit block is the document's: edits through any cursor join it.
    QTextCursor step(cursors.first());
    // The edit block is begun on a copy, so the callers' cursors are untouched by it. The edits
    // made through them still fall in the one undo step.
    step.beginEditBlock();
    bool acted = false;
    for (int i = 0; i < cursors.size(); ++i)
        acted = edit(cursors[i], i) || acted;
    step.endEditBlock();
    return acted;
}

namespace {

// `edit` through `cursor`; whether it changed anything.
bool edit_one(QTextCursor &cursor, CursorEdit edit, const QString &text, Indentation indentation)
{
    switch (edit) {
    case CursorEdit::insert:
    case CursorEdit::paste:
        // Typing nothing over no selection changes nothing. With a selection, an empty text still
        // deletes it.
        if (text.isEmpty() && !cursor.hasSelection())
            return false;
        cursor.insertText(text);
        return true;
    case CursorEdit::backspace:
        if (cursor.hasSelection()) {
            cursor.removeSelectedText();
            return true;
        }
        // Backspace first tries to remove a level of indentation, and only then a single
        // character.
        if (backspace_indentation(cursor, indentation))
            return true;
        if (cursor.atStart())
            return false;
        cursor.deletePreviousChar();
        return true;
    case CursorEdit::delete_next:
        if (cursor.hasSelection()) {
            cursor.removeSelectedText();
            return true;
        }
        if (cursor.atEnd())
            return false;
        cursor.deleteChar();
        return true;
    case CursorEdit::line_break:
        insert_line_break(cursor);
        return true;
    case CursorEdit::indent:
        insert_indentation(cursor, indentation);
        return true;
    case CursorEdit::unindent:
        return unindent_lines(cursor, indentation);
    }
    return false;
}

}  // namespace

QVector<CursorRange> edit_at_ranges(QTextDocument *document, const QVector<CursorRange> &ranges,
                                    CursorEdit edit, const QString &text, Indentation indentation,
                                    bool *changed, QList<QTextCursor> *cursors)
{
    const int count = ranges.size();
    const QStringList lines =
        edit == CursorEdit::paste ? lines_for_cursors(text, count) : QStringList();
    QVector<bool> first_on_line;
    // For each range, this records whether its first line lies below every line reached by earlier
    // ranges. This way a line shared by several cursors is unindented only once. The rule is the
    // same as in first_on_their_lines.
    if (edit == CursorEdit::unindent) {
        int last_block = -1;
        for (const CursorRange &range : ranges) {
            const int first = document->findBlock(range.start()).blockNumber();
            first_on_line.append(first > last_block);
            last_block = std::max(last_block, document->findBlock(range.end()).blockNumber());
        }
    }
    // From the last cursor to the first: an edit never moves the places of
    // those before it, and those after it move by what it added or took.
    // One cursor does it all: the document keeps every cursor it has up to
    // date at each change, which for a cursor each is the square of them.
    QVector<CursorRange> after(count);
    QVector<int> growth(count, 0);
    bool any = false;
    // Besides `text`, an edit puts in only line breaks and indentation.
    std::optional<CodePointIndex::PlainEdit> plain;
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        plain.emplace(document);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (int i = count - 1; i >= 0; --i) {
        // The count is read before each edit, so `growth` is the change made by that edit alone. A
        // skipped unindent gives 0.
        const int length = document->characterCount();
        cursor.setPosition(ranges[i].anchor);
        cursor.setPosition(ranges[i].position, QTextCursor::KeepAnchor);
        const bool acted = edit == CursorEdit::unindent && !first_on_line.at(i)
                               ? false
                               : edit_one(cursor, edit, lines.isEmpty() ? text : lines.at(i),
                                          indentation);
        any = any || acted;
        // At this point the range is in the text as it stands with the later ranges edited but the
        // earlier ones not. Only the edits before it can still move it.
        after[i] = {cursor.anchor(), cursor.position()};
        growth[i] = document->characterCount() - length;
    }
    // This relies on the ranges being in text order and not overlapping. Take cursors at 10 and
    // 20, each typing "ab". The edits give 22 and 12, each with a growth of 2. The shift then
    // leaves the first at 12 and moves the second to 24.
    int shift = 0;
    for (int i = 0; i < count; ++i) {
        after[i].anchor += shift;
        after[i].position += shift;
        shift += growth[i];
    }
    if (cursors) {
        // Made before the edit block ends: a cursor placed within one does
        // not lay its line out to learn its column, which every line edited
        // would need again.
        cursors->clear();
        cursors->reserve(count);
        for (const CursorRange &range : qAsConst(after)) {
            QTextCursor made(document);
            made.setPosition(range.anchor);
            made.setPosition(range.position, QTextCursor::KeepAnchor);
            cursors->append(made);
        }
    }
    cursor.endEditBlock();
    if (changed)
        *changed = any;
    return after;
}

bool edit_at_cursors(QList<QTextCursor> &cursors, CursorEdit edit, const QString &text,
                     Indentation indentation)
{
    if (cursors.isEmpty())
        return false;
    QVector<CursorRange> ranges;
    ranges.reserve(cursors.size());
    for (const QTextCursor &cursor : qAsConst(cursors))
        ranges.append({cursor.anchor(), cursor.position()});
    bool changed = false;
    const QVector<CursorRange> after =
        edit_at_ranges(cursors.first().document(), ranges, edit, text, indentation, &changed);
    // `after` holds one range per cursor, in the same order as the cursors.
    for (int i = 0; i < cursors.size(); ++i) {
        cursors[i].setPosition(after[i].anchor);
        cursors[i].setPosition(after[i].position, QTextCursor::KeepAnchor);
    }
    return changed;
}

QVector<bool> first_on_their_lines(const QList<QTextCursor> &cursors)
{
    QVector<bool> first_on_line;
    first_on_line.reserve(cursors.size());
    int last_block = -1;
    for (const QTextCursor &cursor : cursors) {
        const QTextDocument *document = cursor.document();
        // A selection ending at the start of a line counts that line as touched.
        const int first = document->findBlock(cursor.selectionStart()).blockNumber();
        const int last = document->findBlock(cursor.selectionEnd()).blockNumber();
        first_on_line.append(first > last_block);
        last_block = std::max(last_block, last);
    }
    return first_on_line;
}

QStringList lines_for_cursors(const QString &text, int cursors)
{
    if (cursors < 2)
        return {};
    // "a\r\nb\n" for two cursors gives ["a","b"]. Only one trailing break is dropped, so "a\n\n"
    // gives ["a",""]. Any other number of lines gives an empty list, as does a single cursor.
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    return lines.size() == cursors ? lines : QStringList();
}

int next_occurrence(const QString &text, const QString &needle, FindOptions options, int from,
                    const QVector<CursorRange> &taken)
{
    if (needle.isEmpty())
        return -1;
    options.regex = false;
    const FindQuery query(needle, options);
    const auto is_taken = [&taken](int start, int length) {
        return std::any_of(taken.begin(), taken.end(), [start, length](const CursorRange &range) {
            return range.start() == start && range.end() == start + length;
        });
    };
    // `from` is clamped into the text. A start of 0 already covers the whole text, so no wrap is
    // made from there.
    from = std::clamp(from, 0, int(text.size()));
    int at = from;
    bool wrapped = false;
    for (;;) {
        const FindHit hit = query.next_in_clean_text(text, at);
        // After wrapping, a hit at or past `from` was already seen in the first pass, so the
        // search ends there.
        const bool past = !hit.found() || (wrapped && hit.start >= from);
        if (past) {
            if (wrapped || from == 0)
                return -1;
            wrapped = true;
            at = 0;
            continue;
        }
        if (!is_taken(hit.start, hit.length))
            return hit.start;
        // Moving at least one character past a taken hit keeps an empty hit from being found again
        // at the same place.
        at = hit.start + std::max(1, hit.length);
    }
}

void CursorHistory::record(int commands_before, int commands_after, const CursorSet &before,
                           const CursorSet &after)
{
    // A new step discards every step beyond the command count it started from.
    commands_added(commands_before);
    steps_.insert(commands_after, Step{commands_before, before, after});
}

void CursorHistory::commands_added(int kept)
{
    // The map is ordered by key, so only its tail can exceed `kept`, and that tail is erased from
    // the end.
    while (!steps_.isEmpty() && steps_.lastKey() > kept)
        steps_.erase(std::prev(steps_.end()));
}

// Take a step recorded from 3 to 7. Undoing from 7 to 3 gives its `before`, and redoing from 3 to
// 7 gives its `after`. Any other move, such as 7 to 5, or no move, gives null.
const CursorSet *CursorHistory::after_move(int from, int to) const
{
    if (to < from) {
        const auto found = steps_.constFind(from);
        if (found != steps_.constEnd() && found->commands_before == to)
            return &found->before;
    } else if (to > from) {
        const auto found = steps_.constFind(to);
        if (found != steps_.constEnd() && found->commands_before == from)
            return &found->after;
    }
    return nullptr;
}
