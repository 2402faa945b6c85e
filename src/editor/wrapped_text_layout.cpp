// WrappedTextLayout: edits inside one block of wrapping text.
#include "editor/wrapped_text_layout.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVector>
#include <QtMath>

namespace {

struct LineSpan {
    int start;
    int length;
    int end() const { return start + length; }
    bool operator==(const LineSpan &o) const { return start == o.start && length == o.length; }
};

// Longer blocks keep no glyphs: they would hold tens of bytes a character.
constexpr int LONGEST_KEPT_BLOCK = 10000;
// Longer blocks are not laid out as part of an edit, which could hold the
// window for seconds; they are laid out when shown, if they are still there.
constexpr int LONGEST_LAID_OUT_AT_ONCE = 16 * 1024;

// Lays `layout` out again in lines of `width`, as the toolkit does.
void lay_out_lines(QTextLayout *layout, qreal width, qreal margin)
{
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, y));
        y += line.height();
        if (line.leading() < 0)
            y += qCeil(line.leading());
    }
    layout->endLayout();
}

QVector<LineSpan> line_spans(const QTextLayout *layout)
{
    QVector<LineSpan> spans;
    spans.reserve(layout->lineCount());
    for (int i = 0; i < layout->lineCount(); ++i)
        spans.append({layout->lineAt(i).textStart(), layout->lineAt(i).textLength()});
    return spans;
}

}  // namespace

WrappedTextLayout::WrappedTextLayout(QTextDocument *document) : QPlainTextDocumentLayout(document)
{
    // A new text width lays every block out again, which the toolkit
    // announces with an update of everything from the top (its other
    // updates start at the document's margin above it).
    connect(this, &QAbstractTextDocumentLayout::update, this, [this](const QRectF &rect) {
        if (rect == QRectF(0., 0., 1000000000., 1000000000.))
            known_width_ = -1;
    });
}

void WrappedTextLayout::documentChanged(int from, int removed, int added)
{
    hold_long_blocks(from, added);
    follow_kept_block(from, removed, added);
    if (leave_long_block(from, added))
        return;
    if (lay_out_within_block(from, removed, added))
        return;
    // An edit across blocks can join the one keeping its glyphs to others,
    // however long: it lets go of them in the toolkit's layout.
    drop_kept_glyphs(false);
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
    blocks_seen_ = document()->blockCount();
    // As the toolkit forgets its widest line when one block is left.
    if (blocks_seen_ == 1)
        widest_ = 0;
}

void WrappedTextLayout::hold_long_blocks(int from, int added)
{
    // Only the blocks at either end of the change can have grown long, or
    // a block that came in whole with it.
    QTextDocument *doc = document();
    const auto long_at = [doc](int position) {
        return doc->findBlock(position).length() > LONGEST_LAID_OUT_AT_ONCE;
    };
    if (holding_long_blocks_
        || (added <= LONGEST_LAID_OUT_AT_ONCE && !long_at(from) && !long_at(from + added)))
        return;
    holding_long_blocks_ = true;
    QTimer::singleShot(0, this, [this] {
        holding_long_blocks_ = false;
        // A long block still there is laid out when it is shown.
        emit update(QRectF(0., -document()->documentMargin(), 1000000000., 1000000000.));
    });
}

WrappedTextLayout::ShownLines::ShownLines(const QTextDocument *document)
    : layout_(qobject_cast<WrappedTextLayout *>(document->documentLayout()))
{
    if (layout_)
        ++layout_->walking_shown_lines_;
}

WrappedTextLayout::ShownLines::~ShownLines()
{
    if (layout_)
        --layout_->walking_shown_lines_;
}

QRectF WrappedTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    // The view asks where blocks are as soon as it hears of the change
    // (the scroll range wants the last page), before anyone could cut one.
    if (holding_long_blocks_ && block.length() > LONGEST_LAID_OUT_AT_ONCE
        && block.layout()->lineCount() == 0) {
        const qreal margin = document()->documentMargin();
        return QRectF(0., 0., document()->textWidth(),
                      QFontMetricsF(document()->defaultFont()).height() + 2 * margin);
    }
    if (!block.isValid())
        return QRectF();
    // Asked many times a paint: the block's layout is looked up once.
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0 && block.isVisible())
        const_cast<WrappedTextLayout *>(this)->lay_out_cleared(block);
    const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    note_laid_out(layout);
    return rect;
}

void WrappedTextLayout::lay_out_cleared(const QTextBlock &block)
{
    // A change across blocks (typing at many cursors) clears every block it
    // spans. The toolkit would lay each out again as it is shown, and
    // announce a new document size for each that came out wider than any
    // before; the view would then lay out its last page again to size the
    // scroll bar, every keystroke. Laid out here, only a new line count or
    // a wider unwrapped line is announced.
    const std::optional<qreal> width = current_line_width();
    if (!width || block.length() > LONGEST_LAID_OUT_AT_ONCE)
        return;
    QTextLayout *layout = block.layout();
    const int lines_before = block.lineCount();
    layout->setTextOption(document()->defaultTextOption());
    const bool caching = layout->cacheEnabled();
    if (walking_shown_lines_ > 0)
        layout->setCacheEnabled(true);
    lay_out_lines(layout, *width, document()->documentMargin());
    layout->setCacheEnabled(caching);
    QTextBlock(block).setLineCount(layout->lineCount());
    const bool wider = note_width(layout);
    if (wider || layout->lineCount() != lines_before)
        emit documentSizeChanged(documentSize());
}

bool WrappedTextLayout::leave_long_block(int from, int added)
{
    QTextDocument *doc = document();
    // The toolkit lays out at once only an edit inside one block that leaves
    // the number of blocks as it last saw it (one, before any edit).
    if (doc->blockCount() != (blocks_seen_ < 0 ? 1 : blocks_seen_))
        return false;
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || block.length() <= LONGEST_LAID_OUT_AT_ONCE
        || block != doc->findBlock(qMax(from, from + added - 1)))
        return false;
    // As the toolkit treats an edit across blocks: the block's lines are
    // dropped, and it counts as one line until it is laid out again.
    drop_kept_glyphs(false);
    block.clearLayout();
    block.setLineCount(block.isVisible() ? 1 : 0);
    blocks_seen_ = doc->blockCount();
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
    return true;
}

std::optional<qreal> WrappedTextLayout::current_line_width() const
{
    return known_width_ >= 0 ? std::optional<qreal>(known_width_) : std::nullopt;
}

void WrappedTextLayout::note_laid_out(const QTextLayout *layout) const
{
    if (layout->lineCount() > 0)
        known_width_ = layout->lineAt(0).width();
}

bool WrappedTextLayout::lay_out_within_block(int from, int removed, int added)
{
    QTextDocument *doc = document();
    if (doc->blockCount() != blocks_seen_)
        return false;
    // The change as the text is now: [from, from + added). (The toolkit
    // adds the removed length too, which a change merged with a restyled
    // stretch of the block, as colouring makes, counts twice.)
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || !block.isVisible()
        || block != doc->findBlock(qMax(from, from + added - 1)))
        return false;
    QTextLayout *layout = block.layout();
    const qreal margin = doc->documentMargin();
    // A block not laid out (never shown, or cleared by an edit across
    // blocks or a new text width) is laid out here too, to the width the
    // toolkit would use: its own layout of it might search for the widest
    // line, which is what a restored journal's first edits far down a large
    // document kept doing.
    const bool laid_out = layout->lineCount() > 0;
    // The lines an edit leaves behind keep the width they were laid out to,
    // which is the current one: a new text width clears every block. (The
    // toolkit keeps the width it lays out to to itself.)
    const std::optional<qreal> width =
        laid_out ? std::optional<qreal>(layout->lineAt(0).width()) : current_line_width();
    if (!width)
        return false;
    const qreal height_before = laid_out ? blockBoundingRect(block).height() : 0;
    const int lines_before = block.lineCount();
    const QVector<LineSpan> before = line_spans(layout);

    layout->setTextOption(doc->defaultTextOption());
    keep_glyphs_of(block);
    lay_out_lines(layout, *width, margin);
    block.setLineCount(layout->lineCount());
    note_laid_out(layout);
    const bool wider = note_width(layout);

    static const QMetaMethod lines_signal =
        QMetaMethod::fromSignal(&WrappedTextLayout::block_lines_changed);
    if (!laid_out) {
        // Until now the block counted as the lines it was last given.
        if (layout->lineCount() == lines_before && !wider) {
            // New colours clear a block's lines, so a keystroke in code
            // comes here: its lines are repainted, as below, and no more.
            if (isSignalConnected(lines_signal))
                emit block_lines_changed(block, 0, layout->lineCount() - 1);
            else
                emit updateBlock(block);
        } else {
            emit documentSizeChanged(documentSize());
            emit update(QRectF(0., -margin, 1000000000., 1000000000.));
        }
        return true;
    }
    if (wider)
        emit documentSizeChanged(documentSize());
    if (blockBoundingRect(block).height() == height_before) {
        if (!isSignalConnected(lines_signal)) {
            emit updateBlock(block);
            return true;
        }
        // Screen lines ending before the edit, and those after it that hold
        // the same text at the same breaks, look as they did. A line that
        // only touches the edit is repainted too: a glyph's shape can depend
        // on its neighbour.
        const QVector<LineSpan> after = line_spans(layout);
        const int edit = from - block.position();
        const int old_edit_end = edit + removed;
        const int shift = added - removed;
        int first = 0;
        while (first < after.size() && first < before.size() && after[first] == before[first]
               && after[first].end() < edit)
            ++first;
        int last = after.size() - 1;
        int last_before = before.size() - 1;
        while (last > first && last_before >= 0 && before[last_before].start > old_edit_end
               && after[last].start == before[last_before].start + shift
               && after[last].length == before[last_before].length) {
            --last;
            --last_before;
        }
        emit block_lines_changed(block, qMin(first, last), last);
    } else {
        // Lines below moved: the scroll range and the whole view follow.
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0., -margin, 1000000000., 1000000000.));
    }
    return true;
}

QSizeF WrappedTextLayout::documentSize() const
{
    QSizeF size = QPlainTextDocumentLayout::documentSize();
    // Wrapped again, the lines are no wider than the view.
    if (document()->defaultTextOption().wrapMode() == QTextOption::NoWrap)
        size.setWidth(qMax(size.width(), widest_));
    return size;
}

bool WrappedTextLayout::note_width(const QTextLayout *layout)
{
    if (document()->defaultTextOption().wrapMode() != QTextOption::NoWrap)
        return false;
    qreal width = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        width = qMax(width, layout->lineAt(i).naturalTextWidth());
    width += 2 * document()->documentMargin();
    if (width <= documentSize().width())
        return false;
    widest_ = width;
    return true;
}

void WrappedTextLayout::keep_glyphs_of(const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    // A new block may have the layout address of one that is gone.
    if (layout != kept_ || block.position() != kept_at_)
        drop_kept_glyphs(true);
    // A block grown too long lets go of its glyphs in the layout that follows.
    const bool keep = block.length() <= LONGEST_KEPT_BLOCK;
    layout->setCacheEnabled(keep);
    kept_ = keep ? layout : nullptr;
    kept_at_ = block.position();
}

void WrappedTextLayout::follow_kept_block(int from, int removed, int added)
{
    if (!kept_)
        return;
    // A change that took its start joined it to the block before, whose
    // layout goes on: its own went, with its glyphs, and nothing matches it.
    if (kept_at_ > from + removed)
        kept_at_ += added - removed;
}

void WrappedTextLayout::drop_kept_glyphs(bool lay_out_again)
{
    if (!kept_)
        return;
    const QTextBlock block = document()->findBlock(kept_at_);
    const QTextLayout *kept = kept_;
    kept_ = nullptr;
    // Merged into another block or removed, it took its glyphs with it.
    if (!block.isValid() || block.position() != kept_at_ || block.layout() != kept)
        return;
    QTextLayout *layout = block.layout();
    layout->setCacheEnabled(false);
    // The same lines again, now without keeping what they were shaped from.
    if (lay_out_again && layout->lineCount() > 0)
        lay_out_lines(layout, layout->lineAt(0).width(), document()->documentMargin());
}
