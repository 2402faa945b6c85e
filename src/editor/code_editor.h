// CodeEditor: the plain-text editor of one tab, with its line-number gutter,
// optional row pattern, visible white space and current-line band.
// Configured by setters; it knows nothing of the window that holds it.
#pragma once

#include <QColor>
#include <QList>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QTextEdit>
#include <QVector>
#include <QWidget>

#include <utility>
#include <array>
#include <functional>
#include <memory>

#include "editor/find_match.h"
#include "editor/multi_cursor.h"
#include "editor/text_commands.h"

class CodeEditor;
class QTextBlock;
class QTimer;

// The gutter: a strip along the editor's left edge that the editor paints
// numbers into.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor *editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CodeEditor *editor_;
};

// The editor's extra selections come in layers, painted in this order, so
// that one kind of mark never wipes another.
enum class ExtraLayer { find_matches, brackets, cursors };

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int GUTTER_WIDTH = 48;

    explicit CodeEditor(QWidget *parent = nullptr);

    // Shows `text`, which someone else owns and which must outlive the
    // editor (or be replaced first). The editor's font and options apply.
    void show_document(QTextDocument *text);
    // Shows an empty text of its own instead: the one it showed may go.
    void release_document();

    // The gutter and the viewport margin that makes room for it.
    void set_line_numbers_visible(bool visible);
    bool line_numbers_visible() const { return line_numbers_; }
    void set_gutter_colours(const QColor &background, const QColor &text);
    QColor gutter_background() const { return gutter_background_; }
    QColor gutter_text() const { return gutter_text_; }

    // A one-pixel line under every line of text, in `tint`.
    void set_row_pattern_visible(bool visible);
    bool row_pattern_visible() const { return row_pattern_; }
    void set_row_pattern_colour(const QColor &tint);
    QColor row_pattern_colour() const { return row_pattern_tint_; }

    // Lines wrap at the viewport's edge, or run on under a horizontal scroll
    // bar. (A line longer than LineSegments::LONGEST_BLOCK still goes on in
    // a new row at each of its seams.)
    void set_word_wrap(bool wrap);
    bool word_wrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

    // Spaces, tabs and line ends marked in `ink`, meant to be faint.
    void set_white_space_visible(bool visible);
    bool white_space_visible() const { return white_space_; }
    void set_white_space_colour(const QColor &ink);
    QColor white_space_colour() const { return white_space_ink_; }

    // A band across the viewport behind every screen row of the cursor's line.
    void set_current_line_highlighted(bool on);
    bool current_line_highlighted() const { return current_line_; }
    void set_current_line_colour(const QColor &band);
    QColor current_line_colour() const { return current_line_band_; }

    LineNumberArea *line_number_area() const { return line_number_area_; }
    // The gutter's width: GUTTER_WIDTH, or wider when the widest line number
    // in the editor's font needs more.
    int line_number_area_width() const;
    // Sizes the gutter for `lines` lines already (0: for the lines there
    // are). A text coming in pieces then never widens it on the way, which
    // would lay all of it out again.
    void reserve_line_numbers(int lines);
    // While a text comes in pieces the scroll range need not stop a page
    // short of the end: working that out lays the last page of every piece
    // out. The usual range returns when the text is in, or, if the editor
    // has not painted yet, just after its first paint: before it, the width
    // the last page would be laid out for may not last.
    void set_text_arriving(bool arriving);

    // The whole text exactly as typed: line breaks as "\n", nothing else
    // replaced (unlike toPlainText, which turns no-break spaces into spaces,
    // and a long line's seams into line breaks).
    QString document_text() const;
    // Inserts the clipboard's plain text at the cursor, as one edit.
    void paste_plain();
    // Cut, at every cursor when there are several.
    void cut_selections();

    // One layer of the extra selections; the others stay.
    void set_extra_selections(ExtraLayer layer, const QList<QTextEdit::ExtraSelection> &marks);
    QList<QTextEdit::ExtraSelection> extra_selections(ExtraLayer layer) const;

    // ---- Editing commands (text_commands.h), each one undo step ---------
    // How Tab, Shift+Tab, Backspace and Enter indent.
    void set_indentation(Indentation indentation) { indentation_ = indentation; }
    Indentation indentation() const { return indentation_; }
    // What Toggle Comment puts in (none: it does nothing).
    void set_comment_markers(const CommentMarkers &markers) { comment_markers_ = markers; }
    CommentMarkers comment_markers() const { return comment_markers_; }
    // Which brackets count (null: all); the others are in comments or strings.
    void set_bracket_filter(CodeFilter is_code);
    // The background of a bracket at the cursor and of its match.
    void set_bracket_colour(const QColor &colour);
    QColor bracket_colour() const { return bracket_colour_; }

    void toggle_comment();
    void duplicate_lines_or_selection();
    void move_lines_up();
    void move_lines_down();
    void delete_lines();
    void join_lines();
    void sort_lines();
    void upper_case();
    void lower_case();
    void trim_trailing_white_space();
    // The cursor to the match of the bracket at it; whether there was one.
    bool go_to_matching_bracket();

    // ---- Several cursors -------------------------------------------------
    // The main cursor is textCursor(); the others follow it in every edit
    // and move, and each edit at all of them is one undo step.
    // While an edit at every cursor is under way, the cursors it acts at:
    // whoever asks meanwhile (the status bar, at the main cursor's move)
    // sees no passing drop to one.
    int cursor_count() const { return editing_ ? editing_count_ : int(others_.size()) + 1; }
    // Every cursor in text order; `main` (if given) gets the main one's index.
    QList<QTextCursor> cursors(int *main = nullptr) const;
    // Shows `cursors` (overlapping ones merged), `main` among them the main one.
    void set_cursors(const QList<QTextCursor> &cursors, int main);
    // Back to the main cursor alone.
    void keep_main_cursor_only();
    // A cursor on the line below the last one (above the first), at the
    // column the toolkit would move to.
    void add_cursor_vertically(bool down);
    // The word at the cursor selected; with a selection, its next occurrence
    // (under the rules of set_occurrence_options) added and made the main one.
    void add_next_occurrence();
    // Every occurrence of the selection (or of the word at the cursor).
    void select_all_occurrences();
    // Match Case and Whole word for the two above (a pattern never applies).
    void set_occurrence_options(FindOptions options) { occurrence_options_ = options; }
    FindOptions occurrence_options() const { return occurrence_options_; }
    // Grows a rectangle from the main cursor by whole lines (`lines`) or
    // screen columns (`columns`), as Alt+Shift with an arrow does.
    void extend_column_selection(int lines, int columns);

signals:
    // Emitted on focus-in before the editor's own focus handling runs.
    void focus_gained();
    // The user added cursors (a use of the text, as typing is).
    void cursors_added();
    // The number of cursors, or which of them select, changed.
    void cursors_changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    friend class LineNumberArea;
    void _update_line_area_width();
    void place_line_number_area();
    void _update_line_area(const QRect &rect, int dy);
    void paint_line_numbers(QPaintEvent *event);
    // The numbers the gutter shows (x) with the tops of their boxes (y), from
    // the first visible line down to row `to` of the viewport.
    QVector<QPoint> gutter_rows(int to) const;
    // Whether the numbers within the viewport rows of `rect` differ from
    // those the gutter last painted.
    bool gutter_changes_within(const QRect &rect) const;
    // The viewport's style-sheet background, when opaque, within `region`.
    void paint_viewport_background(const QRegion &region);
    // Lays the text out for the present width when a resize before the first
    // paint left that owed.
    void settle_first_layout();
    // The document's colours for the blocks about to be painted, worked out
    // before they are.
    void colour_shown_blocks();
    // The first and last block numbers of the cursor's line.
    std::pair<int, int> current_line_blocks() const;
    // The cursor went to another line: both lines' bands are repainted.
    void follow_current_line();
    void paint_current_line(const QRegion &region);
    void paint_white_space(const QRect &dirty);
    // Repaints screen lines `first` to `last` of `block` only.
    void repaint_lines(const QTextBlock &block, int first, int last);
    // Moves the cursor to the far side of a seam that a key would otherwise
    // only cross (see line_segments.h).
    void step_over_seam(QKeyEvent *event);
    // Makes a key's edit itself when the toolkit's would not be an undo step
    // that the mending can join; whether it did.
    bool edit_as_own_step(QKeyEvent *event);
    // The editing commands' keys; whether the key was one and did its work.
    bool command_key(QKeyEvent *event);
    // Runs `command` on the editor's cursor, unless the text is read-only.
    bool run_command(const std::function<bool(QTextCursor &)> &command);
    // Marks the bracket at the cursor and its match, soon, when the cursor
    // stands at one; unmarks them when it no longer does.
    void follow_brackets();
    void mark_brackets();

    // Keys while there are several cursors; whether the key was handled.
    bool multi_cursor_key(QKeyEvent *event);
    // Runs `edit` on every cursor as one undo step, noting the cursors before
    // and after it for undo; whether it changed anything.
    bool edit_at_every_cursor(const std::function<bool(QList<QTextCursor> &)> &edit);
    bool edit_at_every_cursor(CursorEdit edit, const QString &text = QString());
    CursorSet cursor_set() const;
    void show_cursor_set(const CursorSet &set);
    // An undo or redo may have taken the text to a step made at several cursors.
    void follow_undo();
    void follow_document(QTextDocument *text);
    // The other cursors' selections as marks, and blinking on or off.
    void mark_other_cursors();
    void blink();
    void update_cursor_rects();
    // Where the other cursors on screen are drawn: asked before the text is
    // painted, which then reuses the shaping of their lines.
    QVector<QRect> other_cursor_rects() const;
    void paint_cursors(const QVector<QRect> &rects, const QRegion &region);
    // The range of blocks on screen.
    std::pair<int, int> visible_blocks() const;
    ColumnWidth column_width() const;
    int tab_columns() const;
    // The line and screen column under a point of the viewport.
    QPoint column_at(const QPoint &point) const;
    void select_columns(const QPoint &anchor, const QPoint &head);

    LineNumberArea *line_number_area_;
    QMetaObject::Connection layout_connection_;
    bool painted_ = false;
    QVector<QPoint> painted_rows_;  // as gutter_rows, at the last gutter paint
    bool layout_owed_ = false;
    int settled_width_ = -1;  // the viewport width the text was last laid out for
    bool line_numbers_ = true;
    bool row_pattern_ = false;
    QColor gutter_background_{QStringLiteral("#CCF2EF")};
    QColor gutter_text_{QStringLiteral("#777777")};
    QColor row_pattern_tint_{0, 0, 0, 10};
    bool white_space_ = false;
    QColor white_space_ink_{0, 0, 0, 80};
    bool current_line_ = false;
    QColor current_line_band_{0, 0, 0, 18};
    // The blocks of the line whose band was last shown; -1: none.
    int band_first_ = -1;
    int band_last_ = -1;
    int reserved_lines_ = 0;
    bool uncentre_after_paint_ = false;
    std::array<QList<QTextEdit::ExtraSelection>, 3> extra_layers_;
    Indentation indentation_;
    CommentMarkers comment_markers_;
    CodeFilter bracket_filter_;
    QColor bracket_colour_{0x5A, 0x8C, 0xFF, 80};
    bool brackets_pending_ = false;

    QList<QTextCursor> others_;  // the cursors besides the main one
    FindOptions occurrence_options_;
    CursorHistory cursor_history_;
    int undo_steps_seen_ = 0;
    bool undo_check_pending_ = false;
    bool editing_ = false;  // an edit at every cursor is under way
    int editing_count_ = 1;
    std::unique_ptr<CursorSet> undone_to_;  // the cursors an undo or redo brings back
    QList<QMetaObject::Connection> document_connections_;
    QTimer *blink_timer_ = nullptr;
    bool blink_on_ = true;
    int main_cursor_width_ = 1;  // the toolkit's, while all are drawn here
    // The rectangle being selected: its corners (x: screen column, y: line),
    // and the cursors it gave, which a further step grows while they stay.
    QPoint column_anchor_;
    QPoint column_head_;
    CursorSet column_cursors_;
    bool column_dragging_ = false;
    bool alt_pressed_ = false;  // an Alt+click not yet known to be a drag
    QPoint alt_press_at_;
};
