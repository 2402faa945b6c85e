// MatchHighlighter: the find bar's matches marked on screen.
#include "editor/match_highlighter.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "documents/line_segments.h"
#include "editor/code_editor.h"
#include "settings/text_io.h"

namespace {

// Read before where a search starts: enough for the lookbehinds and word
// edges of any sensible pattern.
constexpr int CONTEXT_BEFORE = 1024;
// Read after the part searched at first; more, up to READ_AHEAD_LIMIT, only
// while what lies past the cut decides a match.
constexpr int CONTEXT_AFTER = 4096;
constexpr int READ_AHEAD_LIMIT = 1 << 20;
// The marks' walk must start where the count's walk picks up afresh, or it
// can fall out of step with it (overlapping candidates such as "aa" in
// "aaa"). A resume point of the count is used when it lies within
// RESUME_REACH above the screen; without one the walk starts at a line start
// at most SCAN_BACK above it.
constexpr int RESUME_REACH = 1 << 20;
constexpr int SCAN_BACK = 4096;
constexpr int DEBOUNCE_MS = 30;
constexpr int MARK_ALPHA = 70;

// The text around offsets [from, to), with offsets for its `offset`.
DocumentStretch text_stretch(const QTextDocument *document, int from, int to, int before, int after)
{
    DocumentStretch stretch;
    const int last = text_length(document);
    const int begin = int(std::clamp<qint64>(qint64(from) - before, 0, last));
    const int end = int(std::clamp<qint64>(qint64(to) + after, begin, last));
    stretch.text = text_between(document, document_position(document, begin),
                                document_position(document, end));
    stretch.offset = begin;
    return stretch;
}

// Reads the text around offsets [from, to) and runs `search` on the stretch,
// telling it whether the text goes on past the stretch; while the answer is
// NeedsMoreText, reads further and runs it again, unless `deadline` passed.
FindStatus search_around(const QTextDocument *document, int from, int to,
                         const QDeadlineTimer &deadline,
                         const std::function<FindStatus(const DocumentStretch &, bool)> &search)
{
    const int last = text_length(document);
    for (int after = CONTEXT_AFTER;; after = std::min(READ_AHEAD_LIMIT, after * 8)) {
        const DocumentStretch stretch = text_stretch(document, from, to, CONTEXT_BEFORE, after);
        const bool goes_on = stretch.offset + stretch.text.size() < last;
        const FindStatus status = search(stretch, goes_on);
        if (status != FindStatus::NeedsMoreText || !goes_on || after >= READ_AHEAD_LIMIT
            || deadline.hasExpired())
            return status;
    }
}

// Where the marks' walk starts (a text offset) for a visible part starting
// at offset `from`.
int walk_start(const QTextDocument *document, int from, const QVector<int> &resume_points)
{
    const auto after = std::upper_bound(resume_points.begin(), resume_points.end(), from);
    if (after != resume_points.begin() && from - *(after - 1) <= RESUME_REACH)
        return *(after - 1);
    const int floor = from - SCAN_BACK;
    if (floor <= 0)
        return 0;
    // The earliest line start in reach: matches that run over line breaks
    // fall in step again within a few lines.
    const QTextBlock block =
        line_head(document, line_number(document->findBlock(document_position(document, floor))));
    const int head = text_offset(document, block.position());
    if (head == floor)
        return floor;
    const QTextBlock next = line_head(document, line_number(block) + 1);
    const int next_head = text_offset(document, next.position());
    return next.isValid() && next_head > floor && next_head <= from ? next_head : floor;
}

// A range of text offsets as document positions.
FindRange in_document(const QTextDocument *document, int start, int length)
{
    const int from = document_position(document, start);
    return {from, document_position(document, start + length) - from};
}

}  // namespace

FindHit match_at_selection(const QTextDocument *document, const FindQuery &query, int start,
                           int end)
{
    if (!document || query.is_empty() || !query.is_valid() || end < start)
        return FindHit();
    // Matching works on the text; a long line's seams take no offset.
    const int from = text_offset(document, start);
    const int to = text_offset(document, end);
    FindHit hit;
    const auto settle = [&](const DocumentStretch &stretch, bool goes_on) {
        hit = query.match_exactly(stretch.text, from - stretch.offset, to - from, goes_on);
        if (hit.found())
            hit.start += stretch.offset;
        return hit.status;
    };
    search_around(document, from, to, QDeadlineTimer(QDeadlineTimer::Forever), settle);
    // Undecided within the read-ahead limit: not known to be a match.
    if (hit.status == FindStatus::NeedsMoreText)
        return FindHit();
    if (hit.found()) {
        const FindRange range = in_document(document, hit.start, hit.length);
        hit.start = range.start;
        hit.length = range.length;
    }
    return hit;
}

QVector<FindRange> visible_matches(const QTextDocument *document, const FindQuery &query, int from,
                                   int to, int cap, const QVector<int> &resume_points,
                                   FindStatus *status, int budget_ms)
{
    QVector<FindRange> ranges;
    FindStatus result = FindStatus::NotFound;
    if (document && cap > 0) {
        const QDeadlineTimer deadline(budget_ms < 0 ? QDeadlineTimer::Forever
                                                    : QDeadlineTimer(budget_ms));
        // The walk runs in text offsets, as the count's does.
        from = text_offset(document, from);
        to = text_offset(document, to);
        const int walk_from = walk_start(document, from, resume_points);
        result = search_around(
            document, walk_from, to, deadline, [&](const DocumentStretch &stretch, bool goes_on) {
                ranges.clear();
                const int offset = stretch.offset;
                const int last_start = std::min(stretch.text.size(), to - offset) - 1;
                return query.for_each(
                    stretch.text, walk_from - offset, stretch.text.size(), last_start,
                    [&](const FindHit &hit) {
                        const int start = offset + hit.start;
                        if (start + hit.length > from || (hit.length == 0 && start >= from))
                            ranges.append({start, hit.length});
                        return ranges.size() < cap && !deadline.hasExpired();
                    },
                    goes_on);
            });
    }
    // What a pattern that gave up showed so far is not to be trusted.
    if (result == FindStatus::GaveUp)
        ranges.clear();
    else if (result == FindStatus::NotFound && !ranges.isEmpty())
        result = FindStatus::Found;
    for (FindRange &range : ranges)
        range = in_document(document, range.start, range.length);
    if (status)
        *status = result;
    return ranges;
}

MatchHighlighter::MatchHighlighter(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(DEBOUNCE_MS);
    connect(&timer_, &QTimer::timeout, this, &MatchHighlighter::recompute);
}

void MatchHighlighter::disconnect_editor()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections_))
        disconnect(connection);
    connections_.clear();
    if (editor_) {
        editor_->viewport()->removeEventFilter(this);
        editor_->set_extra_selections(ExtraLayer::find_matches, {});
    }
}

void MatchHighlighter::attach(CodeEditor *editor)
{
    if (editor == editor_)
        return;
    disconnect_editor();
    editor_ = editor;
    resume_points_.clear();
    walk_gave_up_ = false;
    if (!editor_)
        return;
    const auto later = [this] { schedule(); };
    connections_ << connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, later)
                 << connect(editor_->verticalScrollBar(), &QScrollBar::rangeChanged, this, later)
                 << connect(editor_->horizontalScrollBar(), &QScrollBar::valueChanged, this, later)
                 << connect(editor_->document(), &QTextDocument::contentsChanged, this, [this] {
                        // Positions after the edit moved; a walk that gave
                        // up is trusted to give up again until recounted.
                        resume_points_.clear();
                        schedule();
                    });
    editor_->viewport()->installEventFilter(this);
    schedule();
}

void MatchHighlighter::set_query(const FindQuery &query)
{
    query_ = query;
    active_ = true;
    walk_gave_up_ = false;
    resume_points_.clear();
    schedule();
}

void MatchHighlighter::set_walk(FindStatus status, const QVector<int> &resume_points)
{
    walk_gave_up_ = status == FindStatus::GaveUp;
    resume_points_ = resume_points;
    schedule();
}

void MatchHighlighter::set_colour(const QColor &colour)
{
    if (!colour.isValid())
        return;
    colour_ = colour;
    schedule();
}

QColor MatchHighlighter::mark_colour() const
{
    QColor mark = colour_;
    mark.setAlpha(MARK_ALPHA);
    return mark;
}

void MatchHighlighter::clear()
{
    active_ = false;
    timer_.stop();
    if (editor_)
        editor_->set_extra_selections(ExtraLayer::find_matches, {});
}

bool MatchHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the editor is torn down its viewport still sends
    // events, and the editor must not be looked at then.
    if (event->type() == QEvent::Resize && editor_ && watched == editor_->viewport())
        schedule();
    return QObject::eventFilter(watched, event);
}

void MatchHighlighter::schedule()
{
    if (active_ && editor_)
        timer_.start();
}

QVector<FindRange> MatchHighlighter::unwrapped_matches(int first, const QTextBlock &last,
                                                       FindStatus *status) const
{
    // Each row is a block as wide as its text: only its columns in view,
    // or the matches left of them in the rows above would use up the cap.
    const QRect area = editor_->viewport()->rect();
    const QDeadlineTimer deadline(MARKS_BUDGET_MS);
    QVector<FindRange> ranges;
    for (QTextBlock block = editor_->document()->findBlock(first);
         block.isValid() && block.blockNumber() <= last.blockNumber(); block = block.next()) {
        const int y = editor_->cursorRect(QTextCursor(block)).center().y();
        const int left = editor_->cursorForPosition(QPoint(area.left(), y)).position();
        const int right = editor_->cursorForPosition(QPoint(area.right(), y)).position();
        const int end = block.position() + block.length() - 1;
        // A glyph cut by either edge, and text in the other direction.
        const int from = std::max(block.position(), std::min(left, right) - 1);
        const int to = std::min(end, std::max(left, right) + 1);
        const int room = MAX_HIGHLIGHTS - ranges.size();
        const int budget = int(deadline.remainingTime());
        if (room <= 0 || budget <= 0)
            break;
        FindStatus row_status = FindStatus::NotFound;
        ranges += visible_matches(editor_->document(), query_, from, to, room, resume_points_,
                                  &row_status, budget);
        if (row_status == FindStatus::GaveUp) {
            *status = row_status;
            break;
        }
    }
    return ranges;
}

void MatchHighlighter::recompute()
{
    if (!editor_ || !active_)
        return;
    if (query_.is_empty() || !query_.is_valid() || walk_gave_up_) {
        editor_->set_extra_selections(ExtraLayer::find_matches, {});
        return;
    }
    const QRect area = editor_->viewport()->rect();
    const int first = editor_->cursorForPosition(area.topLeft()).position();
    const QTextCursor last_cursor = editor_->cursorForPosition(area.bottomRight());
    FindStatus status = FindStatus::NotFound;
    QVector<FindRange> ranges;
    if (editor_->lineWrapMode() == QPlainTextEdit::NoWrap) {
        ranges = unwrapped_matches(first, last_cursor.block(), &status);
    } else {
        // The rest of the last visible line, whatever the point fell on; a
        // very long wrapped block is not read to its end.
        const int last = std::min(last_cursor.block().position() + last_cursor.block().length(),
                                  last_cursor.position() + 512);
        ranges = visible_matches(editor_->document(), query_, first, last, MAX_HIGHLIGHTS,
                                 resume_points_, &status);
    }

    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(ranges.size());
    QTextCharFormat format;
    format.setBackground(mark_colour());
    for (const FindRange &range : ranges) {
        if (range.length == 0)
            continue;  // nothing to colour
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(editor_->document());
        mark.cursor.setPosition(range.start);
        mark.cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        mark.format = format;
        marks << mark;
    }
    editor_->set_extra_selections(ExtraLayer::find_matches, marks);
    if (status == FindStatus::GaveUp)
        emit gave_up();
}
