// LineSegments: long lines cut into short blocks, and lines seen through them.
#include "documents/line_segments.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

#include "settings/text_io.h"

namespace {

constexpr int TOKEN = QTextFormat::UserProperty + 0x5e6;

quint64 token_of(const QTextBlock &block)
{
    return block.blockFormat().property(TOKEN).toULongLong();
}

quint64 fresh_token()
{
    // Never reused while the program runs: undo can bring old ones back.
    static quint64 last = 0;
    return ++last;
}

bool is_continuation_block(const QTextBlock &block, quint64 token)
{
    if (token == 0)
        return false;
    const QTextBlock before = block.previous();
    return before.isValid() && token_of(before) != token;
}

const std::vector<int> *continuations_of(const QTextDocument *document)
{
    const LineSegments *segments = LineSegments::of(document);
    return segments && !segments->continuations().empty() ? &segments->continuations() : nullptr;
}

// Continuations numbered up to `block_number`, which is where the seams
// before any position in that block are.
int seams_up_to(const std::vector<int> &seams, int block_number)
{
    return int(std::upper_bound(seams.begin(), seams.end(), block_number) - seams.begin());
}

}  // namespace

// ---- LineSegments ----------------------------------------------------------

LineSegments *LineSegments::attach(QTextDocument *document)
{
    if (auto *existing = document->findChild<LineSegments *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new LineSegments(document);
}

const LineSegments *LineSegments::of(const QTextDocument *document)
{
    return document ? document->findChild<LineSegments *>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

LineSegments::LineSegments(QTextDocument *document) : QObject(document), document_(document)
{
    // contentsChange is only emitted once the document has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { on_contents_change(from, removed, added); });
    // After every listener of the change itself, the layout included: the
    // document may be edited again from here.
    connect(document, &QTextDocument::contentsChanged, this, [this] { repair(); });
    connect(document, &QTextDocument::undoCommandAdded, this, [this] { command_added_ = true; });
    undo_steps_seen_ = document->availableUndoSteps();
    rebuild_index();
    repair_from_ = 0;
    repair_to_ = document->characterCount();
    repair();
}

void LineSegments::rebuild_index()
{
    continuations_.clear();
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        if (is_continuation_block(block, token_of(block)))
            continuations_.push_back(block.blockNumber());
    }
    blocks_seen_ = document_->blockCount();
}

bool LineSegments::index_matches_document() const
{
    std::vector<int> now;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        if (is_continuation_block(block, token_of(block)))
            now.push_back(block.blockNumber());
    }
    return now == continuations_;
}

void LineSegments::on_contents_change(int from, int removed, int added)
{
    Q_UNUSED(removed);
    const int count = document_->blockCount();
    const int delta = count - blocks_seen_;
    blocks_seen_ = count;
    const int last_position = std::max(0, document_->characterCount() - 1);
    const QTextBlock first = document_->findBlock(std::clamp(from, 0, last_position));
    QTextBlock last = document_->findBlock(std::clamp(from + added, 0, last_position));
    if (!first.isValid())
        return rebuild_index();
    if (!last.isValid())
        last = document_->lastBlock();
    // The block after the change too: whether it continues a line depends
    // on the block before it.
    const int lo = first.blockNumber();
    const int hi = std::min(last.blockNumber() + 1, count - 1);
    const int old_hi = hi - delta;
    // The separator before the first block is outside the change, so that
    // block goes on a line or starts one as before. It may not know: when
    // an edit empties a block and removes its separator, the toolkit drops
    // the emptied block and the next one keeps its own format.
    const bool was_continuation =
        std::binary_search(continuations_.begin(), continuations_.end(), lo);

    std::vector<int> fresh;
    bool mend = false;
    if (was_continuation != is_continuation_block(first, token_of(first)) && !repairing_) {
        mend = true;
        restore_at_ = first.position();
        restore_continuation_ = was_continuation;
    }
    quint64 before = lo > 0 ? token_of(first.previous()) : 0;
    QTextBlock block = first;
    for (int n = lo; n <= hi && block.isValid(); ++n, block = block.next()) {
        const quint64 token = token_of(block);
        if (token != 0 && n > 0 && token != before)
            fresh.push_back(n);
        // Split off by a line break, or grown too long.
        if ((token != 0 && token == before) || block.length() - 1 > LONGEST_BLOCK)
            mend = true;
        before = token;
    }
    auto start = std::lower_bound(continuations_.begin(), continuations_.end(), lo);
    auto end = std::upper_bound(start, continuations_.end(), old_hi);
    for (auto it = end; it != continuations_.end(); ++it)
        *it += delta;
    start = continuations_.erase(start, end);
    continuations_.insert(start, fresh.begin(), fresh.end());

    if (mend && !repairing_) {
        const int to = last.position() + last.length();
        repair_from_ =
            repair_from_ < 0 ? first.position() : std::min(repair_from_, first.position());
        repair_to_ = std::max(repair_to_, to);
    }
}

void LineSegments::repair()
{
    if (repairing_)
        return;
    const int undo_steps = document_->availableUndoSteps();
    const bool undo_or_redo =
        document_->isUndoRedoEnabled() && !command_added_ && undo_steps != undo_steps_seen_;
    command_added_ = false;
    undo_steps_seen_ = undo_steps;
    if (undo_or_redo)
        repair_from_ = repair_to_ = restore_at_ = -1;
    if (repair_from_ < 0)
        return;
    const int from = repair_from_;
    const int to = repair_to_;
    const int restore_at = restore_at_;
    repair_from_ = repair_to_ = restore_at_ = -1;

    // What to mend, found from the tokens as the edit left them.
    struct Mend {
        int block_number;
        bool clear_token;
        bool new_token;
        std::vector<int> cuts;  // offsets in the block, ascending
    };
    std::vector<Mend> mends;
    QTextBlock block = document_->findBlock(from);
    quint64 before = block.previous().isValid() ? token_of(block.previous()) : 0;
    for (; block.isValid() && block.position() <= to; block = block.next()) {
        const quint64 token = token_of(block);
        Mend mend{block.blockNumber(), token != 0 && token == before, false, {}};
        if (block.position() == restore_at) {
            mend.clear_token = !restore_continuation_;
            mend.new_token = restore_continuation_;
        }
        if (block.length() - 1 > LONGEST_BLOCK) {
            const QString text = block.text();
            // Pieces of about SEGMENT_CHARS; the last one at most LONGEST_BLOCK.
            for (int at = 0; text.size() - at > LONGEST_BLOCK;) {
                int cut = at + SEGMENT_CHARS;
                // After a space, when there is one near, so that the cut
                // falls where the line would wrap anyway.
                for (int i = cut - 1; i > at + SEGMENT_CHARS * 3 / 4; --i) {
                    if (text.at(i) == QLatin1Char(' ')) {
                        cut = i + 1;
                        break;
                    }
                }
                cut = safe_cut(text, cut);
                if (cut <= at)
                    cut = at + SEGMENT_CHARS;
                mend.cuts.push_back(cut);
                at = cut;
            }
        }
        if (mend.clear_token || mend.new_token || !mend.cuts.empty())
            mends.push_back(std::move(mend));
        before = token;
    }
    if (mends.empty())
        return;

    repairing_ = true;
    QTextCursor cursor(document_);
    // Part of the edit that called for it: one Undo takes back both. After
    // an undo (a redo is possible) a new step would throw the redo away.
    if (document_->isUndoRedoEnabled() && document_->availableUndoSteps() > 0
        && !document_->isRedoAvailable())
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    // From the end, so that the blocks still to be mended keep their numbers.
    for (auto m = mends.rbegin(); m != mends.rend(); ++m) {
        const QTextBlock target = document_->findBlockByNumber(m->block_number);
        QTextBlockFormat format = target.blockFormat();
        if (m->clear_token || m->new_token) {
            if (m->new_token)
                format.setProperty(TOKEN, fresh_token());
            else
                format.clearProperty(TOKEN);
            cursor.setPosition(target.position());
            cursor.setBlockFormat(format);
        }
        const int start = target.position();
        for (auto cut = m->cuts.rbegin(); cut != m->cuts.rend(); ++cut) {
            QTextBlockFormat piece = format;
            piece.setProperty(TOKEN, fresh_token());
            cursor.setPosition(start + *cut);
            cursor.insertBlock(piece);
        }
    }
    cursor.endEditBlock();
    repairing_ = false;
    command_added_ = false;
    undo_steps_seen_ = document_->availableUndoSteps();
}

bool keys_meet_segments(const QTextCursor &cursor, int inserting)
{
    return cursor.block().length() - 1 + inserting > LineSegments::LONGEST_BLOCK
           || has_seams(cursor.document());
}

bool edit_needs_own_step(const QTextCursor &cursor, int inserting, bool backward)
{
    if (cursor.hasSelection())
        return false;  // the toolkit removes a selection in a step that joins
    if (inserting > 0)
        return cursor.block().length() - 1 + inserting > LineSegments::LONGEST_BLOCK;
    // Deleting a block's separator may drop an emptied block with its mark.
    return has_seams(cursor.document()) && (backward ? cursor.atBlockStart() : cursor.atBlockEnd());
}

// ---- Lines ---------------------------------------------------------------

bool is_continuation(const QTextBlock &block)
{
    // Most documents have no seams: their blocks' formats need no reading.
    return continuations_of(block.document()) && is_continuation_block(block, token_of(block));
}

bool line_goes_on(const QTextBlock &block)
{
    const QTextBlock next = block.next();
    return next.isValid() && is_continuation(next);
}

int line_number(const QTextBlock &block)
{
    const int number = block.blockNumber();
    const std::vector<int> *seams = continuations_of(block.document());
    return seams ? number - seams_up_to(*seams, number) : number;
}

int line_count(const QTextDocument *document)
{
    const std::vector<int> *seams = continuations_of(document);
    return document->blockCount() - (seams ? int(seams->size()) : 0);
}

QTextBlock line_head(const QTextDocument *document, int line)
{
    line = std::clamp(line, 0, line_count(document) - 1);
    const std::vector<int> *seams = continuations_of(document);
    if (!seams)
        return document->findBlockByNumber(line);
    // The head of `line` is the first block numbered n with
    // n - (continuations up to n) == line.
    int lo = line;
    int hi = line + int(seams->size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (mid - seams_up_to(*seams, mid) >= line)
            hi = mid;
        else
            lo = mid + 1;
    }
    return document->findBlockByNumber(lo);
}

QTextBlock line_tail(const QTextBlock &block)
{
    const QTextDocument *document = block.document();
    const std::vector<int> *seams = continuations_of(document);
    if (!seams || !block.isValid())
        return block;
    // The block before the next line's head, or the last one.
    const int line = line_number(block);
    if (line + 1 >= line_count(document))
        return document->lastBlock();
    return line_head(document, line + 1).previous();
}

int line_length(const QTextDocument *document, int line)
{
    const QTextBlock head = line_head(document, line);
    const QTextBlock tail = line_tail(head);
    const int end = tail.position() + tail.length() - 1;
    return end - head.position() - (tail.blockNumber() - head.blockNumber());
}

int position_in_line(const QTextDocument *document, int line, int column)
{
    const QTextBlock head = line_head(document, line);
    const QTextBlock tail = line_tail(head);
    const int end = tail.position() + tail.length() - 1;
    if (head == tail)
        return std::min(head.position() + std::max(0, column), end);
    const int offset = text_offset(document, head.position()) + std::max(0, column);
    return std::min(document_position(document, offset), end);
}

// ---- Text and positions ----------------------------------------------------

bool has_seams(const QTextDocument *document) { return continuations_of(document) != nullptr; }

int text_length(const QTextDocument *document)
{
    const std::vector<int> *seams = continuations_of(document);
    return document->characterCount() - 1 - (seams ? int(seams->size()) : 0);
}

int text_offset(const QTextDocument *document, int position)
{
    const std::vector<int> *seams = continuations_of(document);
    if (!seams)
        return position;
    return position - seams_up_to(*seams, document->findBlock(position).blockNumber());
}

int document_position(const QTextDocument *document, int offset)
{
    const std::vector<int> *seams = continuations_of(document);
    if (!seams)
        return offset;
    // The k-th seam (from 0) lies at text offset position(block) - (k + 1);
    // those at or before `offset` come before the position.
    int lo = 0;
    int hi = int(seams->size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int at = document->findBlockByNumber((*seams)[mid]).position() - (mid + 1);
        if (at <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    return offset + lo;
}

int seams_between(const QTextDocument *document, int from, int to)
{
    const std::vector<int> *seams = continuations_of(document);
    if (!seams)
        return 0;
    if (from > to)
        std::swap(from, to);
    return seams_up_to(*seams, document->findBlock(to).blockNumber())
           - seams_up_to(*seams, document->findBlock(from).blockNumber());
}

QString raw_text_without_seams(const QTextDocument *document)
{
    QString raw = document->toRawText();
    const std::vector<int> *seams = continuations_of(document);
    if (!seams)
        return raw;
    // Each seam is the separator just before its block; what lies between
    // seams moves down over them.
    QChar *data = raw.data();
    int write = 0;
    int read = 0;
    for (int number : *seams) {
        const int seam = document->findBlockByNumber(number).position() - 1;
        std::memmove(data + write, data + read, size_t(seam - read) * sizeof(QChar));
        write += seam - read;
        read = seam + 1;
    }
    std::memmove(data + write, data + read, size_t(raw.size() - read) * sizeof(QChar));
    raw.truncate(write + raw.size() - read);
    return raw;
}

QString file_text(const QTextDocument *document)
{
    QString text = raw_text_without_seams(document);
    paragraph_ends_to_line_feeds(text);
    return text;
}

QString text_between(const QTextDocument *document, int from, int to)
{
    if (from > to)
        std::swap(from, to);
    QString text;
    if (qint64(to - from) * 2 >= document->characterCount()) {
        // A stretch edited at many places (typing at many cursors) is in
        // many pieces, and a selection's text costs an allocation for each;
        // the whole text is copied without any, and cut down in place.
        text = document->toRawText();
        text.truncate(to);
        text.remove(0, from);
    } else {
        QTextCursor cursor(const_cast<QTextDocument *>(document));
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    if (const std::vector<int> *seams = continuations_of(document)) {
        const int first = document->findBlock(from).blockNumber();
        const int last = document->findBlock(to).blockNumber();
        auto it = std::upper_bound(seams->begin(), seams->end(), first);
        const auto end = std::upper_bound(it, seams->end(), last);
        // From the last, so that earlier offsets stay put.
        for (auto seam = end; seam != it;) {
            --seam;
            text.remove(document->findBlockByNumber(*seam).position() - 1 - from, 1);
        }
    }
    paragraph_ends_to_line_feeds(text);
    return text;
}

int safe_cut(const QString &text, int at)
{
    const auto joins_before = [&text](int i) {
        if (i <= 0 || i >= text.size())
            return false;
        const QChar c = text.at(i);
        const QChar p = text.at(i - 1);
        // The second half of a pair, a mark on the letter before, a joiner
        // or a variation selector: cutting here would part a cluster.
        return c.isLowSurrogate() || c.isMark() || c.unicode() == 0x200D || p.unicode() == 0x200D
               || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F);
    };
    int cut = std::clamp(at, 0, int(text.size()));
    // A cluster longer than this is cut anyway: a string of marks.
    for (int tries = 0; tries < 32 && joins_before(cut); ++tries)
        --cut;
    return joins_before(cut) ? at : cut;
}
