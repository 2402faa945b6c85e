// Text commands of a code editor that need no widget: indentation, comments,
// line commands, case, trailing white space and bracket matching.
#pragma once

#include <QString>

#include <functional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// How a document indents: one level is a tab, or `width` spaces. A tab
// stands `width` columns wide either way.
struct Indentation {
    bool tabs = false;
    int width = 4;

    bool operator==(const Indentation &other) const
    {
        return tabs == other.tabs && width == other.width;
    }
    bool operator!=(const Indentation &other) const { return !(*this == other); }
    // The status bar's name for it: "Spaces: 4" or "Tab Size: 4".
    QString display_name() const;
};

// Lines looked at by detect_indentation, blank ones not counted, and the
// blocks it walks at most to find them.
constexpr int INDENT_SAMPLE_LINES = 1000;
constexpr int INDENT_SAMPLE_BLOCKS = 20000;

// How the start of `document` indents: tabs when more indented lines start
// with a tab than with a space, and the step between indent levels that
// occurs most often. `fallback` where the text says nothing (and the width
// for tabs, which a text cannot tell).
Indentation detect_indentation(const QTextDocument *document, Indentation fallback);

// A language's comment markers; empty ones when it has none of the kind.
struct CommentMarkers {
    QString line;
    QString block_start, block_end;
};

// Each command below that changes text does so as one undo step, through
// `cursor`, and leaves `cursor` where the user expects it. A command that
// has nothing to do returns false and changes nothing.

// Enter: a line break, then the current line's leading white space (as far
// as it lies before the cursor).
void insert_line_break(QTextCursor &cursor);
// Tab: over a selection of several lines, indents them; otherwise replaces
// the selection with one indentation (a tab, or spaces up to the next
// multiple of the width).
void insert_indentation(QTextCursor &cursor, Indentation indentation);
// Every non-empty line the cursor or selection touches one level deeper.
bool indent_lines(QTextCursor &cursor, Indentation indentation);
// Every line the cursor or selection touches one level out (Shift+Tab).
bool unindent_lines(QTextCursor &cursor, Indentation indentation);
// Backspace with only spaces before the cursor on its line: back to the
// previous indentation level. False (nothing done) anywhere else.
bool backspace_indentation(QTextCursor &cursor, Indentation indentation);

// Comments the lines the cursor or selection touches, or uncomments them
// when all non-blank ones are commented; with block markers alone, wraps the
// selection (or the line) or unwraps it.
bool toggle_comment(QTextCursor &cursor, const CommentMarkers &markers);

// The selection again after itself, the copy selected; without one, the
// lines the cursor is on again below them, the cursor on the copy.
bool duplicate_lines_or_selection(QTextCursor &cursor);
// The lines the cursor or selection touches, one line up (`up`) or down.
bool move_lines(QTextCursor &cursor, bool up);
bool delete_lines(QTextCursor &cursor);
// The next line joined onto the cursor's, or the selected lines into one,
// with one space between and the joined lines' leading white space gone.
bool join_lines(QTextCursor &cursor);
// The selected lines in locale order (equal ones keep their order).
bool sort_lines(QTextCursor &cursor);
// The selection, or the word at the cursor, in upper or lower case.
bool change_case(QTextCursor &cursor, bool upper);
// Removes spaces and tabs at line ends: of the lines a selection touches,
// or of every line when `cursor` has none. Lines without any stay as they
// are. Returns whether anything went.
bool trim_trailing_white_space(QTextCursor &cursor);
// The same over the whole document (a save does this).
bool trim_trailing_white_space(QTextDocument *document);

// Characters searched each way for a matching bracket.
constexpr int BRACKET_SEARCH_CHARS = 100000;

using CodeFilter = std::function<bool(const QTextBlock &block, int offset)>;

// A bracket next to the cursor and its match.
struct BracketPair {
    int bracket = -1;
    int match = -1;  // -1: none within reach

    bool found() const { return match >= 0; }
};

// The bracket of `()[]{}` at `position`, else just before it, and the
// position of its match. Brackets `is_code` rejects (in comments and
// strings) are neither matched nor counted. bracket is -1 when there is no
// bracket at the cursor.
BracketPair find_bracket_pair(const QTextDocument *document, int position,
                              const CodeFilter &is_code);
// The position of the match of the bracket at or before `position`, or -1.
int matching_bracket(const QTextDocument *document, int position, const CodeFilter &is_code);
