// The plain-text layout, minus one cost of the toolkit's that grows with the
// document: keeping track of the widest line.
#pragma once

#include <QPlainTextDocumentLayout>

// The toolkit's layout remembers which block is widest; when an edit makes
// that block narrower, as typing does each time a word moves to the next
// screen line, it asks every block of the document for its width. The widest
// line only sizes the horizontal scroll bar, which a wrapping editor never
// shows, so while lines wrap an edit inside one block lays out just that
// block, as the toolkit would but without the search. Any other change goes
// through the toolkit unchanged.
class WrappedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit WrappedTextLayout(QTextDocument *document);

signals:
    // After an edit that left its block's height alone, only screen lines
    // `first` to `last` of the block look different. Sent instead of
    // updateBlock (which repaints the whole block) when a view listens.
    void block_lines_changed(const QTextBlock &block, int first, int last);

protected:
    void documentChanged(int from, int removed, int added) override;

private:
    bool lay_out_within_block(int from, int removed, int added);

    // The block count as the toolkit's layout last saw it: an edit that
    // changes it must go through the toolkit.
    int blocks_seen_ = -1;
};
