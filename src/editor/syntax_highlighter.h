// SyntaxHighlighter: a document's colours, from its language definition,
// worked out for what is shown first and for the rest in short slices.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVector>

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/State>

#include <vector>

#include "themes/syntax_palette.h"

class QTextBlock;
class QTextDocument;

// The toolkit's highlighter colours every block below an edit that changes
// how the text goes on, all at once, and each block as it arrives: a large
// file loads several times slower and a long line never finishes. Here a
// block is coloured when it is about to be shown or edited; the state each
// line ends in is carried down by a pass that runs in slices of at most
// SLICE_MS while the window has nothing else to do, only as far as the text
// that has been shown, and stops where the states come out as they were.
// Blocks nobody has seen get no formats. Lines of PLAIN_LINE_CHARS or more
// stay plain, and so does a line held in several blocks.
//
// A block's user state holds the index of the state its line ends in (in a
// table of the states met), doubled, plus one when the block has formats.
class SyntaxHighlighter : public QObject, private KSyntaxHighlighting::AbstractHighlighter {
    Q_OBJECT
public:
    static constexpr int PLAIN_LINE_CHARS = 10000;
    static constexpr int SLICE_MS = 10;
    // How far past what was shown the pass goes, in characters.
    static constexpr int LOOK_AHEAD = 16 * 1024;

    // The highlighter of `document`, made on first call (plain text until
    // given a language).
    static SyntaxHighlighter *of(QTextDocument *document);
    // The highlighter of `document`, or null.
    static SyntaxHighlighter *find(const QTextDocument *document);

    // An invalid definition is plain text.
    void set_language(const KSyntaxHighlighting::Definition &definition);
    KSyntaxHighlighting::Definition language() const { return definition(); }
    void set_palette(const SyntaxPalette &palette);
    const SyntaxPalette &palette() const { return palette_; }

    // Blocks `first` to `last` are about to be painted: each without
    // formats, or whose state may be out of date, is coloured now.
    void show_blocks(const QTextBlock &first, const QTextBlock &last);
    // Whether the character at `offset` in `block` is code rather than part
    // of a comment or a string (colouring the block if it was not yet).
    bool is_code(const QTextBlock &block, int offset);
    // While paused (a document loading), the pass waits; shown and edited
    // blocks are still coloured.
    void set_paused(bool paused);
    // Nothing left for the pass up to what was shown.
    bool is_settled() const;

signals:
    // The pass has caught up with what was shown.
    void settled();

private:
    explicit SyntaxHighlighter(QTextDocument *document);
    void applyFormat(int offset, int length, const KSyntaxHighlighting::Format &format) override;

    void on_contents_change(int from, int removed, int added);
    // The blocks of a large change that are on screen, coloured before
    // anything lays them out: coloured later, they would be laid out twice.
    void colour_shown_part(const QTextBlock &first, const QTextBlock &last);
    // Colours `block` from the state the block before it ends in; the
    // formats are set only `with_formats`. True when the state it ends in
    // is not the one it ended in before.
    bool highlight(QTextBlock block, bool with_formats);
    void mark_dirty(int from, int to);
    void run_slice();
    void schedule();
    int intern(const KSyntaxHighlighting::State &state);
    KSyntaxHighlighting::State state_before(const QTextBlock &block) const;
    void start_over();

    QTextDocument *document_;
    SyntaxPalette palette_;
    std::vector<KSyntaxHighlighting::State> states_;
    QVector<QTextLayout::FormatRange> collected_;
    bool collecting_ = false;
    QString line_;  // the text of the line being coloured
    // Positions: the first block whose starting state may be wrong (-1:
    // none), the last one an edit touched (the pass goes at least that far),
    // and the end of what was shown (it goes no further).
    int dirty_from_ = -1;
    int dirty_to_ = -1;
    int wanted_to_ = 0;
    // The first block last shown, and how many there were; and the number
    // of blocks before the latest change.
    int shown_first_ = -1;
    int shown_blocks_ = 0;
    int blocks_ = 1;
    bool paused_ = false;
    bool in_show_ = false;
    QTimer slice_;
};
