// Several cursors in one text, without a widget: ranges and their merging,
// column rectangles by screen column, an edit made at every cursor as one
// undo step, the cursors each undo step had before and after it, and the
// next occurrence of a selected text.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QVector>

#include <functional>

#include "editor/find_match.h"
#include "editor/text_commands.h"

class QTextDocument;

// One cursor: where it stands and where its selection started.
struct CursorRange {
    int anchor = 0;
    int position = 0;

    int start() const { return std::min(anchor, position); }
    int end() const { return std::max(anchor, position); }
    bool empty() const { return anchor == position; }
    bool operator==(const CursorRange &other) const
    {
        return anchor == other.anchor && position == other.position;
    }
    bool operator!=(const CursorRange &other) const { return !(*this == other); }
};

// Every cursor of an editor, in text order, and which of them is the main one.
struct CursorSet {
    QVector<CursorRange> ranges;
    int main = 0;

    bool operator==(const CursorSet &other) const
    {
        return ranges == other.ranges && main == other.main;
    }
};

// Sorts `ranges` by their start and merges those that overlap: selections
// sharing a character, a cursor inside or at the edge of a selection, and
// cursors at one place. Selections that only touch stay apart. A merged
// range keeps the direction of the first of its parts. Returns the index
// the range holding `main` has afterwards.
int merge_ranges(QVector<CursorRange> &ranges, int main);

// The screen columns a character takes (1, or 2 for a wide one).
using ColumnWidth = std::function<int(uint code_point)>;

// The screen column at which character `index` of `line` starts: a tab
// reaches the next multiple of `tab_width`, a wide character takes what
// `width` says (null: every character 1).
int screen_column(const QString &line, int index, int tab_width, const ColumnWidth &width = {});
// The first character of `line` that starts at or after screen `column`;
// the line's length when none does.
int index_at_screen_column(const QString &line, int column, int tab_width,
                           const ColumnWidth &width = {});

// The rectangle between two corners (0-based lines, screen columns) as one
// range per line of `document`, in text order: on each line from the anchor's
// column to the head's (an empty range at the end of a line too short to
// reach them). The head's line is the main one.
CursorSet column_ranges(const QTextDocument *document, int anchor_line, int anchor_column,
                        int head_line, int head_column, int tab_width,
                        const ColumnWidth &width = {});

// Runs `edit` at each of `cursors`, in the order given, as one undo step;
// the others follow what each edit did to the text. Returns whether any
// edit acted (true from `edit`).
bool edit_at_cursors(QList<QTextCursor> &cursors,
                     const std::function<bool(QTextCursor &cursor, int index)> &edit);

// The keys that edit at every cursor.
enum class CursorEdit {
    insert,       // `text` typed (replacing a selection)
    backspace,    // a selection, the indentation level or the character before
    delete_next,  // a selection or the character after
    line_break,   // Enter, with the line's indentation
    indent,       // Tab
    unindent,     // Shift+Tab, once for each line
    paste,        // `text`: a line at each cursor when the lines match them
};
// `edit` at each of `ranges` of `document` (in text order, not overlapping),
// as one undo step; the ranges the cursors have afterwards. `changed` (if
// given) tells whether anything changed; `cursors` (if given) gets a text
// cursor at each range afterwards.
QVector<CursorRange> edit_at_ranges(QTextDocument *document, const QVector<CursorRange> &ranges,
                                    CursorEdit edit, const QString &text, Indentation indentation,
                                    bool *changed = nullptr, QList<QTextCursor> *cursors = nullptr);
// The same at each of `cursors`, which are moved to where it leaves them.
bool edit_at_cursors(QList<QTextCursor> &cursors, CursorEdit edit, const QString &text,
                     Indentation indentation);

// For each of `cursors` (in text order), whether it touches lines that no
// cursor before it touches: a line command runs once for each line.
QVector<bool> first_on_their_lines(const QList<QTextCursor> &cursors);

// Pasting into `cursors` cursors: one line each when the text holds exactly
// that many lines (a line break at its end does not start another);
// otherwise empty, and the whole text goes in at every cursor.
QStringList lines_for_cursors(const QString &text, int cursors);

// The next occurrence of `needle` at or after `from` in `text`, wrapping
// once round to the start, that none of `taken` already selects exactly;
// -1 when there is none. `options` bring Match Case and Whole word (a
// needle is always taken literally).
int next_occurrence(const QString &text, const QString &needle, FindOptions options, int from,
                    const QVector<CursorRange> &taken);

// Which cursors an undo step had before and after it, for the steps made
// at several cursors. A step is known by the document's count of undo
// commands before and after it (an edit block is several commands): an undo
// from the one to the other, or a redo back, finds it.
class CursorHistory {
public:
    void record(int commands_before, int commands_after, const CursorSet &before,
                const CursorSet &after);
    // New commands were added after the first `kept` ones: steps beyond
    // those were undone and are gone.
    void commands_added(int kept);
    // The cursors to show after the command count went from `from` to `to`
    // by one undo or redo; null when that step was not made at several
    // cursors.
    const CursorSet *after_move(int from, int to) const;
    void clear() { steps_.clear(); }
    bool isEmpty() const { return steps_.isEmpty(); }

private:
    struct Step {
        int commands_before = 0;
        CursorSet before;
        CursorSet after;
    };
    QMap<int, Step> steps_;  // by the count after the step
};
