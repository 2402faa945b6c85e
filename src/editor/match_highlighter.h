// Marks the find bar's matches in the part of an editor that is on screen.
#pragma once

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include "editor/find_match.h"

class QPlainTextEdit;
class QTextBlock;
class CodeEditor;
class QTextDocument;

// A stretch of a document's text, line breaks as '\n', that starts at
// document position `offset`.
// A stretch of a document's text and the text offset it starts at.
struct DocumentStretch {
    QString text;
    int offset = 0;
};

// The matches that a walk over the whole text of `document` finds and that
// reach into [from, to) (an empty one: that lies there), at most `cap`, read
// from the text around that part only. `resume_points` (MatchCounter's, for
// this very text and query) let the search start in step with that walk.
// `status`: GaveUp (and nothing returned) when the engine gave up;
// NeedsMoreText when a match could not be settled within the read-ahead
// limit, the matches before it returned. A pattern that reads far at every
// position may hold the GUI thread `budget_ms` at most (-1: no limit); the
// matches settled by then are returned.
constexpr int MARKS_BUDGET_MS = 100;
QVector<FindRange> visible_matches(const QTextDocument *document, const FindQuery &query, int from,
                                   int to, int cap, const QVector<int> &resume_points = {},
                                   FindStatus *status = nullptr, int budget_ms = MARKS_BUDGET_MS);

// Whether the selection [start, end) of `document` is exactly the match a
// search from `start` finds (an empty selection: an empty match there),
// looking only at the text around it. The hit has the captures; GaveUp when
// the engine gave up.
FindHit match_at_selection(const QTextDocument *document, const FindQuery &query, int start,
                           int end);

// Keeps the find layer of one editor's extra selections at a time on the
// matches of a query within its visible part, recomputed (debounced) when it
// scrolls, resizes or its text changes. Only the text around the visible part is
// read (see visible_matches).
class MatchHighlighter : public QObject {
    Q_OBJECT
public:
    // Highlights beyond this many in one screen are left out.
    static constexpr int MAX_HIGHLIGHTS = 2000;

    explicit MatchHighlighter(QObject *parent = nullptr);

    // Follows `editor` from now on (null: none); the previous one loses its marks.
    void attach(CodeEditor *editor);
    // The query to mark; an empty or invalid one marks nothing.
    void set_query(const FindQuery &query);
    // What the count's walk over the current text and query came to: when it
    // gave up nothing is marked; its resume points keep the marks in step
    // with it. An edit drops the points; a new query or editor drops both.
    void set_walk(FindStatus status, const QVector<int> &resume_points);
    // The marks' background: `colour` at low opacity.
    void set_colour(const QColor &colour);
    QColor mark_colour() const;  // the background in use, with its opacity
    // Removes every mark and marks nothing more until the next set_query.
    void clear();
    // Whether the marks are about to be recomputed.
    bool is_pending() const { return timer_.isActive(); }

signals:
    // The engine gave up on the visible text (a runaway pattern).
    void gave_up();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void recompute();
    // The matches in the columns on screen of each row from the one holding
    // `first` down to `last`, when lines do not wrap.
    QVector<FindRange> unwrapped_matches(int first, const QTextBlock &last,
                                         FindStatus *status) const;
    void disconnect_editor();

    QPointer<CodeEditor> editor_;
    QList<QMetaObject::Connection> connections_;
    FindQuery query_;
    bool active_ = false;
    bool walk_gave_up_ = false;
    QVector<int> resume_points_;
    QColor colour_{0x5A, 0x8C, 0xFF};
    QTimer timer_;
};
