// Status-line figures (line, column, characters, selection) computed from a
// document's block structure, in Unicode code points, without reading the
// whole text.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTextBlock;
class QTextCursor;
class QTextDocument;

struct StatusFigures {
    int line = 1;          // 1 + line feeds before the cursor
    qint64 col = 1;        // 1 + code points between the line start and the cursor
    qint64 chars = 0;      // code points in the whole text
    qint64 selection = 0;  // code points selected; a line break counts once
};

// Keeps the number of surrogate pairs of a document up to date as it changes,
// per block and in total, so code points follow from UTF-16 lengths.
// One lives as a child of its document; `of` finds or makes it.
class CodePointIndex : public QObject {
    Q_OBJECT
public:
    static CodePointIndex *of(QTextDocument *document);

    // Surrogate pairs in the whole document.
    qint64 pairs_total() const { return *total_; }
    // Pairs that end before position `x` (UTF-16 units).
    qint64 pairs_before(int x);

    // While one lives, the document's changes insert no surrogate (they
    // may remove anything): a text that had none still has none, and its
    // blocks are not read again. Typing at many cursors changes every line
    // between the first and the last, as one change. (A document without
    // an index yet has nothing to keep.)
    class PlainEdit {
    public:
        explicit PlainEdit(QTextDocument *document);
        ~PlainEdit();
        PlainEdit(const PlainEdit &) = delete;
        PlainEdit &operator=(const PlainEdit &) = delete;

    private:
        CodePointIndex *index_;
        bool was_;
    };

private:
    friend void insert_counted(QTextCursor &cursor, const QString &text);
    explicit CodePointIndex(QTextDocument *document);
    void on_contents_change(int from, int removed, int added);
    void recount(QTextBlock block);
    qint64 walk_pairs_before(int x) const;
    qint64 scan_pairs_between(int lo, int hi) const;

    QTextDocument *document_;
    std::shared_ptr<qint64> total_;
    quint64 revision_ = 0;
    // Recent answers of pairs_before at the current revision: a selection
    // that grows by a few characters only scans those characters.
    struct Memo {
        quint64 revision = ~quint64(0);
        int x = 0;
        qint64 pairs = 0;
    };
    Memo memo_[4];
    int memo_next_ = 0;
    bool inserting_plain_ = false;
    bool plain_edit_ = false;
    // Whether any surrogate (a pair's half, or one on its own) may be in the
    // text; once met, it is assumed to stay.
    bool may_have_surrogates_ = false;
};

// Inserts `text` at `cursor`. Large insertions go faster this way: the
// document's blocks are not read again when the text holds no surrogate.
void insert_counted(QTextCursor &cursor, const QString &text);

// Figures for a cursor at `position` with its selection anchor at `anchor`.
StatusFigures status_figures(QTextDocument *document, int position, int anchor);

// "LN {line}  Col {col}  Chars {chars}  |  Zoom {zoom}%"
QString status_line_text(const StatusFigures &figures, int zoom_level);
// "LN - Col - Chars  |  Zoom {zoom}%"
QString empty_status_line_text(int zoom_level);
// "Selection: {n} chars", or empty without a selection.
QString selection_text(qint64 selection);
