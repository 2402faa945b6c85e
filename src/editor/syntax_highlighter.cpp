// Colouring a document by its language, as much as is seen.
#include "editor/syntax_highlighter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <KSyntaxHighlighting/Format>

#include "documents/line_segments.h"

using KSyntaxHighlighting::State;

namespace {

// States differ only when a line leaves something open; a file has few.
// Only the latest are compared when interning, so that a definition that
// makes a new state for every line costs no more than a table entry each.
constexpr int STATES_COMPARED = 256;

bool has_formats(const QTextBlock &block) { return block.userState() >= 0 && (block.userState() & 1); }

bool is_blank(QStringView text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

}  // namespace

SyntaxHighlighter *SyntaxHighlighter::of(QTextDocument *document)
{
    if (SyntaxHighlighter *existing = find(document))
        return existing;
    return new SyntaxHighlighter(document);
}

SyntaxHighlighter *SyntaxHighlighter::find(const QTextDocument *document)
{
    return document ? document->findChild<SyntaxHighlighter *>(QString(),
                                                               Qt::FindDirectChildrenOnly)
                    : nullptr;
}

SyntaxHighlighter::SyntaxHighlighter(QTextDocument *document)
    : QObject(document),
      document_(document),
      palette_(Qt::white, Qt::black, QColor(), false)
{
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &SyntaxHighlighter::run_slice);
    // contentsChange is only emitted once the document has a layout.
    document->documentLayout();
    blocks_ = document->blockCount();
    connect(document, &QTextDocument::contentsChange, this,
            &SyntaxHighlighter::on_contents_change);
}

void SyntaxHighlighter::set_language(const KSyntaxHighlighting::Definition &language)
{
    if (language == definition())
        return;
    setDefinition(language);
    start_over();
}

void SyntaxHighlighter::set_palette(const SyntaxPalette &palette)
{
    if (palette == palette_)
        return;
    palette_ = palette;
    start_over();
}

void SyntaxHighlighter::start_over()
{
    // What is shown is coloured again as it is painted, the rest of what
    // was seen by the pass.
    mark_dirty(0, wanted_to_);
    schedule();
}

void SyntaxHighlighter::set_paused(bool paused)
{
    paused_ = paused;
    if (!paused)
        schedule();
}

bool SyntaxHighlighter::is_settled() const { return dirty_from_ < 0 || dirty_from_ > wanted_to_; }

int SyntaxHighlighter::intern(const State &state)
{
    const int size = int(states_.size());
    for (int i = size - 1; i >= 0 && i >= size - STATES_COMPARED; --i) {
        if (states_[i] == state)
            return i;
    }
    states_.push_back(state);
    return size;
}

State SyntaxHighlighter::state_before(const QTextBlock &block) const
{
    const QTextBlock previous = block.previous();
    if (!previous.isValid() || previous.userState() < 0)
        return State();
    const size_t index = size_t(previous.userState() >> 1);
    return index < states_.size() ? states_[index] : State();
}

void SyntaxHighlighter::applyFormat(int offset, int length,
                                    const KSyntaxHighlighting::Format &format)
{
    if (!collecting_ || length <= 0)
        return;
    const QTextCharFormat &look = palette_.format(format.textStyle());
    if (look.isEmpty())
        return;
    if (!collected_.isEmpty()) {
        QTextLayout::FormatRange &last = collected_.last();
        // Every range is shaped and drawn on its own, so fewer are cheaper:
        // the blanks between two words of one look take that look too, when
        // it draws nothing on a blank.
        const int end = last.start + last.length;
        if (last.format == look
            && (end == offset
                || (offset > end && !look.hasProperty(QTextFormat::BackgroundBrush)
                    && look.underlineStyle() == QTextCharFormat::NoUnderline
                    && is_blank(QStringView(line_).mid(end, offset - end))))) {
            last.length = offset + length - last.start;
            return;
        }
    }
    collected_.append({offset, length, look});
}

bool SyntaxHighlighter::highlight(QTextBlock block, bool with_formats)
{
    const State start = state_before(block);
    State end = start;
    collected_.clear();
    // A line held in several blocks is long: plain, and the state goes on.
    const bool plain = !definition().isValid() || is_continuation(block) || line_goes_on(block)
                       || block.length() - 1 >= PLAIN_LINE_CHARS;
    if (!plain) {
        collecting_ = with_formats;
        line_ = block.text();
        end = highlightLine(line_, start);
        collecting_ = false;
        line_.clear();
    }
    const int id = intern(end);
    const int before = block.userState();
    const bool changed = before < 0 || (before >> 1) != id;
    if (with_formats) {
        QTextLayout *layout = block.layout();
        const QVector<QTextLayout::FormatRange> old = layout->formats();
        if (old != collected_) {
            // Only from the first range that differs: the screen lines
            // before it keep their look and need no repainting.
            int same = 0;
            while (same < old.size() && same < collected_.size() && old[same] == collected_[same])
                ++same;
            // Within the block's text: a range that took in the line break
            // would reach the next block, which keeps its place.
            int from = block.length() - 1;
            if (same < old.size())
                from = std::min(from, old[same].start);
            if (same < collected_.size())
                from = std::min(from, collected_[same].start);
            if (same > 0)
                from = std::min(from, old[same - 1].start + old[same - 1].length);
            layout->setFormats(collected_);
            document_->markContentsDirty(block.position() + from, block.length() - 1 - from);
        }
    }
    block.setUserState(id * 2 + (with_formats ? 1 : 0));
    return changed;
}

void SyntaxHighlighter::mark_dirty(int from, int to)
{
    dirty_from_ = dirty_from_ < 0 ? from : std::min(dirty_from_, from);
    dirty_to_ = std::max(dirty_to_, to);
}

void SyntaxHighlighter::on_contents_change(int from, int removed, int added)
{
    const QTextBlock first = document_->findBlock(from);
    QTextBlock last = document_->findBlock(from + added);
    if (!first.isValid())
        return;
    if (!last.isValid())
        last = document_->lastBlock();
    // An edit within a few lines, as typing makes, is coloured before the
    // editor lays it out; anything larger as it is shown. While a text
    // loads (its lines come one by one, or in pieces) it is all bulk, and so
    // is a paste.
    const bool small =
        !paused_ && last.blockNumber() - first.blockNumber() <= 8 && added <= 64 * 1024;

    const int shift = added - removed;
    const auto follow = [&](int &position) {
        if (position > from + removed)
            position += shift;
        else if (position > from)
            position = from;
    };
    if (dirty_from_ >= 0)
        follow(dirty_from_);
    follow(dirty_to_);
    // Lines that came or went above the screen move it; within a change,
    // where its lines now are is a guess, and the screen is taken to stay.
    const int block_growth = document_->blockCount() - blocks_;
    blocks_ = document_->blockCount();
    if (first.blockNumber() < shown_first_)
        shown_first_ = std::max(first.blockNumber(), shown_first_ + block_growth);
    // What was shown ends where it did in the text when a few lines came
    // above it; after text in bulk (a whole file arriving after the empty
    // page that was shown) only a paint says what is shown now.
    if (small) {
        follow(wanted_to_);
        // The lines below a few edited lines are wanted too.
        wanted_to_ = std::max(wanted_to_, from + added);
    } else {
        wanted_to_ = std::min(wanted_to_, document_->characterCount());
    }
    const bool known = dirty_from_ < 0 || dirty_from_ > first.position();
    bool changed = true;
    if (small) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            changed = highlight(block, true);
            if (block == last)
                break;
        }
    }
    const QTextBlock next = last.next();
    if (!small || !known) {
        mark_dirty(first.position(), next.isValid() ? next.position() : last.position());
        if (!small && !paused_)
            colour_shown_part(first, last);
    } else if (next.isValid() && (changed || removed > 0 || last != first)) {
        // The lines below start as this one ends; when lines went or came,
        // the one below may have followed another.
        mark_dirty(next.position(), next.position());
    }
    schedule();
}

void SyntaxHighlighter::colour_shown_part(const QTextBlock &first, const QTextBlock &last)
{
    if (shown_first_ < 0 || shown_blocks_ <= 0)
        return;
    const int from = std::max(first.blockNumber(), shown_first_);
    const int to = std::min(last.blockNumber(), shown_first_ + shown_blocks_ - 1);
    if (from <= to)
        show_blocks(document_->findBlockByNumber(from), document_->findBlockByNumber(to));
}

void SyntaxHighlighter::show_blocks(const QTextBlock &first, const QTextBlock &last)
{
    if (in_show_ || !first.isValid())
        return;
    in_show_ = true;
    shown_first_ = first.blockNumber();
    shown_blocks_ = (last.isValid() ? last : first).blockNumber() - first.blockNumber() + 1;
    wanted_to_ = std::max(wanted_to_, (last.isValid() ? last : first).position() + LOOK_AHEAD);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const bool stale = dirty_from_ >= 0 && block.position() >= dirty_from_;
        if (stale || !has_formats(block)) {
            const bool changed = highlight(block, true);
            // Coloured from a state that was right: the pass starts below.
            if (block.position() == dirty_from_) {
                const QTextBlock next = block.next();
                if ((!changed && block.position() >= dirty_to_) || !next.isValid())
                    dirty_from_ = dirty_to_ = -1;
                else
                    dirty_from_ = next.position();
            }
        }
        if (block == last)
            break;
    }
    in_show_ = false;
    schedule();
}

bool SyntaxHighlighter::is_code(const QTextBlock &block, int offset)
{
    if (!block.isValid())
        return true;
    if (!has_formats(block) || (dirty_from_ >= 0 && block.position() >= dirty_from_))
        highlight(block, true);
    const auto formats = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : formats) {
        if (offset >= range.start && offset < range.start + range.length)
            return !range.format.boolProperty(SyntaxPalette::NOT_CODE_PROPERTY);
    }
    return true;
}

void SyntaxHighlighter::schedule()
{
    if (!paused_ && !is_settled() && !slice_.isActive())
        slice_.start();
}

void SyntaxHighlighter::run_slice()
{
    if (paused_ || dirty_from_ < 0)
        return;
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = document_->findBlock(dirty_from_);
    int count = 0;
    while (block.isValid() && block.position() <= wanted_to_) {
        const bool changed = highlight(block, has_formats(block));
        const QTextBlock next = block.next();
        if ((!changed && block.position() >= dirty_to_) || !next.isValid()) {
            dirty_from_ = dirty_to_ = -1;
            emit settled();
            return;
        }
        block = next;
        dirty_from_ = block.position();
        // The clock is read every few lines: a line takes microseconds.
        if (++count % 16 == 0 && clock.elapsed() >= SLICE_MS)
            break;
    }
    if (is_settled())
        emit settled();
    else
        schedule();
}
