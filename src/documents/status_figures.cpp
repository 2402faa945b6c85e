// Status-line figures from the block structure plus per-block pair counts.
#include "documents/status_figures.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>

#include "documents/line_segments.h"

namespace {

// Surrogate pairs whose low half sits at a block-relative index in [from, to).
qint64 closing_lows(const QString &text, int from, int to)
{
    qint64 n = 0;
    const QChar *data = text.constData();
    to = qMin(to, text.size());
    for (int q = qMax(from, 1); q < to; ++q) {
        if (data[q].isLowSurrogate() && data[q - 1].isHighSurrogate())
            ++n;
    }
    return n;
}

// Block user data holding the block's pair count; adds itself to the shared
// total while it lives, so blocks deleted by an edit take their count along.
class PairCount : public QTextBlockUserData {
public:
    PairCount(std::shared_ptr<qint64> total, qint64 count) : total_(std::move(total)), count_(count)
    {
        *total_ += count_;
    }
    ~PairCount() override { *total_ -= count_; }
    qint64 count() const { return count_; }

private:
    std::shared_ptr<qint64> total_;
    qint64 count_;
};

qint64 block_pairs(const QTextBlock &block)
{
    auto *data = static_cast<PairCount *>(block.userData());
    return data ? data->count() : 0;
}

constexpr int SCAN_LIMIT = 1 << 16;

bool has_surrogates(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

}  // namespace

CodePointIndex *CodePointIndex::of(QTextDocument *document)
{
    if (auto *existing =
            document->findChild<CodePointIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new CodePointIndex(document);
}

CodePointIndex::CodePointIndex(QTextDocument *document)
    : QObject(document), document_(document), total_(std::make_shared<qint64>(0))
{
    // contentsChange is only emitted once the document has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { on_contents_change(from, removed, added); });
    // One pass over the raw text; only blocks that hold a pair are visited,
    // and most documents have none.
    const QString text = document->toRawText();
    const QChar *data = text.constData();
    may_have_surrogates_ = has_surrogates(text);
    QTextBlock block;
    for (int q = 1; q < text.size(); ++q) {
        if (!data[q].isLowSurrogate() || !data[q - 1].isHighSurrogate())
            continue;
        if (!block.isValid() || q >= block.position() + block.length()) {
            block = document->findBlock(q);
            recount(block);
        }
    }
}

void CodePointIndex::recount(QTextBlock block)
{
    const QString text = block.text();
    if (!may_have_surrogates_)
        may_have_surrogates_ = has_surrogates(text);
    const qint64 n = closing_lows(text, 1, block.length());
    if (n == block_pairs(block))
        return;
    // setUserData deletes the old count, which takes itself off the total.
    block.setUserData(n ? new PairCount(total_, n) : nullptr);
}

void CodePointIndex::on_contents_change(int from, int removed, int added)
{
    ++revision_;
    if (plain_edit_ && !may_have_surrogates_)
        return;
    // Only the blocks holding the changed range can have changed text; blocks
    // the edit removed have already taken their counts with them.
    const int end_pos = qMax(0, qMin(from + added, document_->characterCount() - 1));
    QTextBlock block = document_->findBlock(qMax(0, from));
    const QTextBlock last = document_->findBlock(end_pos);
    // Text without surrogates inserted into a block that held no pair leaves
    // every block it touches without a pair: the two ends are the halves of
    // the old block, and the blocks between hold only the new text.
    if (inserting_plain_ && removed == 0 && block_pairs(block) == 0 && block_pairs(last) == 0)
        return;
    while (block.isValid()) {
        recount(block);
        if (!last.isValid() || block == last)
            break;
        block = block.next();
    }
}

qint64 CodePointIndex::walk_pairs_before(int x) const
{
    const QTextBlock here = document_->findBlock(x);
    if (!here.isValid())
        return *total_;
    const qint64 partial = closing_lows(here.text(), 1, x - here.position());
    // Walk from whichever end of the document is nearer.
    qint64 sum = 0;
    if (here.blockNumber() <= document_->blockCount() / 2) {
        for (QTextBlock b = document_->begin(); b.isValid() && b != here; b = b.next())
            sum += block_pairs(b);
        return sum + partial;
    }
    for (QTextBlock b = document_->lastBlock(); b.isValid() && b != here; b = b.previous())
        sum += block_pairs(b);
    return *total_ - sum - block_pairs(here) + partial;
}

qint64 CodePointIndex::scan_pairs_between(int lo, int hi) const
{
    qint64 n = 0;
    for (QTextBlock b = document_->findBlock(lo); b.isValid() && b.position() < hi; b = b.next()) {
        const int start = b.position();
        n += closing_lows(b.text(), qMax(lo - start, 0), hi - start);
    }
    return n;
}

qint64 CodePointIndex::pairs_before(int x)
{
    if (*total_ == 0 || x <= 0)
        return 0;
    const Memo *nearest = nullptr;
    for (const Memo &m : memo_) {
        if (m.revision == revision_ && (!nearest || std::abs(m.x - x) < std::abs(nearest->x - x)))
            nearest = &m;
    }
    qint64 pairs;
    if (nearest && nearest->x == x) {
        return nearest->pairs;
    } else if (nearest && std::abs(nearest->x - x) <= SCAN_LIMIT) {
        pairs = x > nearest->x ? nearest->pairs + scan_pairs_between(nearest->x, x)
                               : nearest->pairs - scan_pairs_between(x, nearest->x);
    } else {
        pairs = walk_pairs_before(x);
    }
    memo_[memo_next_] = Memo{revision_, x, pairs};
    memo_next_ = (memo_next_ + 1) % 4;
    return pairs;
}

CodePointIndex::PlainEdit::PlainEdit(QTextDocument *document)
    : index_(document->findChild<CodePointIndex *>(QString(), Qt::FindDirectChildrenOnly)),
      was_(index_ && index_->plain_edit_)
{
    if (index_)
        index_->plain_edit_ = true;
}

CodePointIndex::PlainEdit::~PlainEdit()
{
    if (index_)
        index_->plain_edit_ = was_;
}

void insert_counted(QTextCursor &cursor, const QString &text)
{
    CodePointIndex *index = CodePointIndex::of(cursor.document());
    index->inserting_plain_ = !has_surrogates(text);
    cursor.insertText(text);
    index->inserting_plain_ = false;
}

StatusFigures status_figures(QTextDocument *document, int position, int anchor)
{
    StatusFigures f;
    CodePointIndex *index = CodePointIndex::of(document);
    const int units = document->characterCount() - 1;  // the final block end is not text
    position = qBound(0, position, units);
    anchor = qBound(0, anchor, units);

    const QTextBlock block = document->findBlock(position);
    const int in_block = position - block.position();
    f.line = line_number(block) + 1;
    f.col = 1 + in_block - (index->pairs_total() ? closing_lows(block.text(), 1, in_block) : 0);
    f.chars = units - index->pairs_total() - seams_between(document, 0, units);
    if (is_continuation(block)) {
        // A long line held in several blocks: from the line's first.
        const int head = line_head(document, f.line - 1).position();
        f.col = 1 + (position - head) - seams_between(document, head, position)
                - (index->pairs_total() ? index->pairs_before(position) - index->pairs_before(head)
                                        : 0);
    }
    if (anchor != position) {
        const int lo = qMin(anchor, position);
        const int hi = qMax(anchor, position);
        qint64 pairs = 0;
        if (index->pairs_total()) {
            // A pair cut in two by `lo` is not inside the selection.
            const QTextBlock lo_block = document->findBlock(lo);
            const qint64 straddle = closing_lows(lo_block.text(), lo - lo_block.position(),
                                                 lo - lo_block.position() + 1);
            pairs = index->pairs_before(hi) - index->pairs_before(lo) - straddle;
        }
        f.selection = (hi - lo) - pairs - seams_between(document, lo, hi);
    }
    return f;
}

QString status_line_text(const StatusFigures &figures, int zoom_level)
{
    return QCoreApplication::translate("StatusFigures", "LN %1  Col %2  Chars %3  |  Zoom %4%")
        .arg(figures.line)
        .arg(figures.col)
        .arg(figures.chars)
        .arg(zoom_level);
}

QString empty_status_line_text(int zoom_level)
{
    return QCoreApplication::translate("StatusFigures", "LN - Col - Chars  |  Zoom %1%")
        .arg(zoom_level);
}

QString selection_text(qint64 selection)
{
    return selection > 0
               ? QCoreApplication::translate("StatusFigures", "Selection: %1 chars").arg(selection)
               : QString();
}
