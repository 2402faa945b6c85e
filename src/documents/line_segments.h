// LineSegments: a line of any length held as blocks of bounded length, and
// the functions through which the rest of the program sees lines, not blocks.
#pragma once

#include <QObject>
#include <QString>
#include <QTextBlock>

#include <vector>

class QTextCursor;
class QTextDocument;

// The toolkit lays a block (a paragraph) out whole, and breaks a run without
// break opportunities in time that grows with the square of its length: one
// block of a few megabytes holds the window for minutes. A document with
// segments attached keeps no block longer than LONGEST_BLOCK: a longer line
// is held as a head block followed by continuation blocks, and the block
// separators before continuations ("seams") are no part of the text.
//
// A continuation carries a token of its own in its block format. The toolkit
// gives the blocks an edit splits off a block that block's format, so a
// block whose token equals its predecessor's was split off by a line break;
// right after such an edit its token is cleared, and over-long blocks are
// cut, within the same undo step. (The toolkit also drops a block that an
// edit emptied and joined to the next, which keeps its own format: the
// block where a change starts gets back what it was.) Undo and redo bring back formats with the
// text, so seams come and go with the text they belong to.
class LineSegments : public QObject {
    Q_OBJECT
public:
    // Where a long line is cut, and the longest block kept before cutting.
    static constexpr int SEGMENT_CHARS = 8192;
    static constexpr int LONGEST_BLOCK = 2 * SEGMENT_CHARS;

    // Keeps `document`'s blocks short from now on; cuts those already too
    // long. Once per document (later calls return the same object).
    static LineSegments *attach(QTextDocument *document);
    // The segments of `document`, or null when none were attached.
    static const LineSegments *of(const QTextDocument *document);

    // Block numbers of the continuations, in order.
    const std::vector<int> &continuations() const { return continuations_; }
    // Whether the kept numbers agree with the blocks (for tests).
    bool index_matches_document() const;
    // Mending blocks after an edit: a change of blocks, not of the text.
    bool is_repairing() const { return repairing_; }

private:
    explicit LineSegments(QTextDocument *document);
    void on_contents_change(int from, int removed, int added);
    void repair();
    void rebuild_index();

    QTextDocument *document_;
    std::vector<int> continuations_;
    int blocks_seen_ = 0;
    // What the last change left to mend, as positions.
    int repair_from_ = -1;
    int repair_to_ = -1;
    // The block there lost what it was (see on_contents_change).
    int restore_at_ = -1;
    bool restore_continuation_ = false;
    // Undo and redo bring back what was; mending then would start a new
    // step and throw the redo away. They add no undo command of their own.
    bool command_added_ = false;
    int undo_steps_seen_ = 0;
    bool repairing_ = false;
};

// Whether a key at `cursor` that types `inserting` characters, or deletes
// one (backward or not), may leave blocks to mend and must then be made as
// an undo step of its own: the toolkit records these edits as steps that
// the mending cannot join, and one Undo would take back the mending alone.
bool edit_needs_own_step(const QTextCursor &cursor, int inserting, bool backward = false);
// Whether a key at `cursor` typing `inserting` characters may meet a seam
// or make a block too long: otherwise keys need nothing of the above.
bool keys_meet_segments(const QTextCursor &cursor, int inserting);

// ---- Lines (each also right for a document without segments) ----------
// The block goes on the line of the block before it.
bool is_continuation(const QTextBlock &block);
// The line goes on in the next block.
bool line_goes_on(const QTextBlock &block);
// The 0-based line a block belongs to.
int line_number(const QTextBlock &block);
int line_count(const QTextDocument *document);
// The first block of 0-based `line` (clamped to the last line).
QTextBlock line_head(const QTextDocument *document, int line);
// The last block of the line that `block` belongs to.
QTextBlock line_tail(const QTextBlock &block);
// Characters in 0-based `line`.
int line_length(const QTextDocument *document, int line);
// The position of `column` characters into 0-based `line`, clamped to its end.
int position_in_line(const QTextDocument *document, int line, int column);

// ---- Text and positions ----------------------------------------------------
// Whether any line of the document is held in more than one block.
bool has_seams(const QTextDocument *document);
// Characters in the text (seams take none): constant time.
int text_length(const QTextDocument *document);
// The offset in the text of a document position: seams before it take none.
int text_offset(const QTextDocument *document, int position);
// The document position of a text offset (after a seam it lies on).
int document_position(const QTextDocument *document, int offset);
// Seams between two positions.
int seams_between(const QTextDocument *document, int from, int to);
// The whole text as the file holds it: line breaks as "\n", seams as nothing,
// every other character as typed.
QString file_text(const QTextDocument *document);
// The same with line breaks as U+2029, as the toolkit's raw text has them.
QString raw_text_without_seams(const QTextDocument *document);
// The text between two positions, line breaks as "\n".
QString text_between(const QTextDocument *document, int from, int to);
// Where a long stretch of text may be cut near `at` (never inside a
// surrogate pair or before a combining mark); `at` itself when it may.
int safe_cut(const QString &text, int at);
