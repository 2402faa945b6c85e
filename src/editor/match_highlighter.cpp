// MatchHighlighter: the find bar's matches marked on screen.
#include "editor/match_highlighter.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "settings/text_io.h"

namespace {

// Enough for the lookbehinds and word edges of any sensible pattern, and for
// a match that starts just above the screen and reaches into it.
constexpr int CONTEXT_BEFORE = 1024;
constexpr int CONTEXT_AFTER = 4096;
constexpr int DEBOUNCE_MS = 30;
constexpr int MARK_ALPHA = 70;

}  // namespace

DocumentStretch document_stretch(const QTextDocument *document, int from, int to, int before,
                                 int after)
{
    DocumentStretch stretch;
    if (!document)
        return stretch;
    const int last = std::max(0, document->characterCount() - 1);
    const int begin = int(std::clamp<qint64>(qint64(from) - before, 0, last));
    const int end = int(std::clamp<qint64>(qint64(to) + after, begin, last));
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(begin);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    stretch.text = cursor.selectedText();
    paragraph_ends_to_line_feeds(stretch.text);
    stretch.offset = begin;
    return stretch;
}

FindHit match_at_selection(const QTextDocument *document, const FindQuery &query, int start,
                           int end)
{
    if (query.is_empty() || !query.is_valid() || end < start)
        return FindHit();
    const DocumentStretch stretch =
        document_stretch(document, start, end, CONTEXT_BEFORE, CONTEXT_AFTER);
    FindHit hit = query.match_exactly(stretch.text, start - stretch.offset, end - start);
    if (hit.found())
        hit.start += stretch.offset;
    return hit;
}

MatchHighlighter::MatchHighlighter(QObject *parent)
    : QObject(parent)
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
        editor_->setExtraSelections({});
    }
}

void MatchHighlighter::attach(QPlainTextEdit *editor)
{
    if (editor == editor_)
        return;
    disconnect_editor();
    editor_ = editor;
    if (!editor_)
        return;
    const auto later = [this] { schedule(); };
    connections_ << connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, later)
                 << connect(editor_->verticalScrollBar(), &QScrollBar::rangeChanged, this, later)
                 << connect(editor_->horizontalScrollBar(), &QScrollBar::valueChanged, this, later)
                 << connect(editor_->document(), &QTextDocument::contentsChanged, this, later);
    editor_->viewport()->installEventFilter(this);
    schedule();
}

void MatchHighlighter::set_query(const FindQuery &query)
{
    query_ = query;
    active_ = true;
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
        editor_->setExtraSelections({});
}

bool MatchHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (editor_ && watched == editor_->viewport() && event->type() == QEvent::Resize)
        schedule();
    return QObject::eventFilter(watched, event);
}

void MatchHighlighter::schedule()
{
    if (active_ && editor_)
        timer_.start();
}

void MatchHighlighter::recompute()
{
    if (!editor_ || !active_)
        return;
    if (query_.is_empty() || !query_.is_valid()) {
        editor_->setExtraSelections({});
        return;
    }
    const QRect area = editor_->viewport()->rect();
    const int first = editor_->cursorForPosition(area.topLeft()).position();
    const QTextCursor last_cursor = editor_->cursorForPosition(area.bottomRight());
    // The rest of the last visible line, whatever the point fell on; a very
    // long wrapped block is not read to its end.
    const int last = std::min(last_cursor.block().position() + last_cursor.block().length(),
                              last_cursor.position() + 512);
    const DocumentStretch stretch =
        document_stretch(editor_->document(), first, last, CONTEXT_BEFORE, CONTEXT_AFTER);
    const int from = first - stretch.offset;
    const int to = std::min(stretch.text.size(), last - stretch.offset);
    FindStatus status = FindStatus::NotFound;
    const QVector<FindRange> ranges =
        query_.matches_in(stretch.text, from, to, MAX_HIGHLIGHTS, &status);

    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(ranges.size());
    QTextCharFormat format;
    format.setBackground(mark_colour());
    for (const FindRange &range : ranges) {
        if (range.length == 0)
            continue;  // nothing to colour
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(editor_->document());
        mark.cursor.setPosition(stretch.offset + range.start);
        mark.cursor.setPosition(stretch.offset + range.start + range.length,
                                QTextCursor::KeepAnchor);
        mark.format = format;
        marks << mark;
    }
    editor_->setExtraSelections(marks);
    if (status == FindStatus::GaveUp)
        emit gave_up();
}
