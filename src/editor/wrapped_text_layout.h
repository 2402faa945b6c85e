// The plain-text layout, minus one cost of the toolkit's that grows with the
// document: keeping track of the widest line.
#pragma once

#include <QPlainTextDocumentLayout>

#include <optional>

// The toolkit's layout remembers which block is widest; when an edit makes
// that block narrower, as typing does each time a word moves to the next
// screen line, it asks every block of the document for its width. The widest
// line only sizes the horizontal scroll bar, so an edit inside one block lays
// out just that block, as the toolkit would but without the search. A
// wrapping editor never shows the bar; an unwrapped one keeps the widest
// width it has seen, so a line that gets shorter leaves the bar's range as
// it was (as the toolkit's does after most edits that join or split lines). Any other change goes
// through the toolkit unchanged, except one that leaves a single block very
// long: the toolkit would lay all of it out there and then, which for a
// block without break opportunities takes seconds to minutes. Its layout
// waits until the event loop turns, by when the editor has cut it up.
//
// The toolkit also drops a block's shaped glyphs once it is laid out, and
// shapes the text again for every line it paints and every cursor position
// it works out: several times a keystroke. The block being typed into keeps
// its glyphs until an edit lands in another block or across blocks, or it
// grows past a length where they would cost too much memory.
class WrappedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit WrappedTextLayout(QTextDocument *document);
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // While one lives, a view walks the lines it is about to paint: a block
    // laid out meanwhile keeps its shaping for the cursor positions and the
    // paint that follow (the paint lets it go), instead of being shaped
    // three times. After a change across many blocks every shown block is
    // laid out again.
    class ShownLines {
    public:
        explicit ShownLines(const QTextDocument *document);
        ~ShownLines();
        ShownLines(const ShownLines &) = delete;
        ShownLines &operator=(const ShownLines &) = delete;

    private:
        WrappedTextLayout *layout_;
    };
    // The toolkit's, at least as wide as the widest unwrapped line laid out here.
    QSizeF documentSize() const override;

signals:
    // After an edit that left its block's height alone, only screen lines
    // `first` to `last` of the block look different. Sent instead of
    // updateBlock (which repaints the whole block) when a view listens.
    void block_lines_changed(const QTextBlock &block, int first, int last);

protected:
    void documentChanged(int from, int removed, int added) override;

private:
    // From a change that may leave a very long block until the event loop
    // turns, such blocks are not laid out: the editor cuts them meanwhile.
    void hold_long_blocks(int from, int added);
    // An edit that leaves one block very long: its layout waits.
    bool leave_long_block(int from, int added);
    bool lay_out_within_block(int from, int removed, int added);
    // A block shown again after a change cleared its lines.
    void lay_out_cleared(const QTextBlock &block);
    // The width lines are laid out to now, if a block has shown it.
    std::optional<qreal> current_line_width() const;
    void note_laid_out(const QTextLayout *layout) const;
    // While lines do not wrap: whether the block just laid out is wider than
    // the document was, which it now is.
    bool note_width(const QTextLayout *layout);
    void keep_glyphs_of(const QTextBlock &block);
    // Where the block keeping its glyphs starts after a change.
    void follow_kept_block(int from, int removed, int added);
    // Lays the block out again without its glyphs, or leaves that to the
    // next layout of it.
    void drop_kept_glyphs(bool lay_out_again);

    // The block whose glyphs are kept: where it starts, followed through
    // every change, and its layout, only compared with a block's, as the
    // block may be gone. (A cursor would follow it too, but moving one
    // works out its x, which shapes the line; and the document calls
    // documentChanged while it has set its own list of cursors aside.)
    int kept_at_ = 0;
    const QTextLayout *kept_ = nullptr;

    // The block count as the toolkit's layout last saw it: an edit that
    // changes it must go through the toolkit.
    int blocks_seen_ = -1;
    // The width lines are laid out to now, as the last block laid out
    // showed it; unknown (-1) from a new text width until a block shows it.
    // (The toolkit keeps the width it lays out to to itself.)
    mutable qreal known_width_ = -1;
    bool holding_long_blocks_ = false;
    int walking_shown_lines_ = 0;
    // The widest unwrapped line laid out by the editor, margins included.
    qreal widest_ = 0;
};
