// Plain-text and pattern matching and replacement for the find bar, free of widgets.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

// ---- the bar with its switches off --------------------------------------

// Position of the first case-blind occurrence of `needle` at or after `from`,
// else the first from the start of `text`; -1 when there is none or `needle`
// is empty. Matches have the length of `needle`, so positions stay valid in
// the editor's document.
int find_wrapping_case_blind(const QString &text, const QString &needle, int from);

// Whether a selection holds exactly the find text (case-blind unless
// `case_sensitive`). An empty find text never matches.
bool selection_matches(const QString &selected, const QString &needle, bool case_sensitive);

// Every non-overlapping occurrence of `needle`, scanned from the start, is
// replaced by `replacement` taken literally. An empty needle changes nothing.
QString replace_all_literal(const QString &text, const QString &needle, const QString &replacement,
                            bool case_sensitive);

// ---- the switches ---------------------------------------------------------

struct FindOptions {
    bool case_sensitive = false;
    bool whole_word = false;
    bool regex = false;
};

// How a search ended. GaveUp: the pattern engine hit its work limit (runaway
// backtracking), so "nothing found" is not known. NeedsMoreText: a search of
// a stretch cut out of a longer text reached the cut, where the text beyond
// it decides (a $, \b or lookahead there, or a match that may run on).
enum class FindStatus { Found, NotFound, GaveUp, Invalid, NeedsMoreText };

struct FindHit {
    FindStatus status = FindStatus::NotFound;
    int start = -1;
    int length = 0;
    QStringList captures;  // whole match then groups 1..n (pattern searches only)
    bool wrapped = false;  // found only by starting again from the other end
    bool found() const { return status == FindStatus::Found; }
};

struct FindRange {
    int start = 0;
    int length = 0;
};

// `text` with each half of a broken surrogate pair replaced by U+FFFD, so
// positions stay the same; texts decoded from UTF-8 never need it.
QString with_whole_surrogate_pairs(const QString &text);

// Letters, digits, combining marks and the underscore make up words.
bool is_word_code_point(uint code_point);

// One compiled search: the text, case, whole-word and pattern switches.
// Copies are cheap but share one compiled pattern, so a query used on another
// thread is built there anew from needle() and options().
class FindQuery {
public:
    // Backtracking steps a pattern may take from one start position.
    static constexpr int MATCH_LIMIT = 1000000;

    FindQuery() = default;
    FindQuery(const QString &needle, FindOptions options);

    const QString &needle() const { return needle_; }
    FindOptions options() const { return options_; }
    // Nothing to search for: every search finds nothing.
    bool is_empty() const { return needle_.isEmpty(); }
    // False for a pattern the engine rejects; searches then report Invalid.
    bool is_valid() const { return error_.isEmpty(); }
    // The engine's message for an invalid pattern, with the position in the
    // text as typed ("missing closing parenthesis at position 3").
    QString error_text() const { return error_; }
    // The PCRE2 pattern equivalent to this query, for other PCRE2 programs:
    // the work limit, the whole-word guards and, for plain text, the escaped needle.
    QString pcre2_pattern() const;

    // The first match at or after `from` in a text holding no half surrogate
    // pair (see with_whole_surrogate_pairs); an empty match at `from` is
    // passed over when `skip_empty_at_from`.
    FindHit next_in_clean_text(const QString &text, int from,
                               bool skip_empty_at_from = false) const;

    // Find Next from a selection [sel_start, sel_end): the first match at or
    // after sel_end that is not the selection itself; with `wrap`, the first
    // from the start when there is none after.
    FindHit find_forward(const QString &text, int sel_start, int sel_end, bool wrap) const;
    // Find Previous: the last match starting before sel_start; with `wrap`,
    // the last one in the text when there is none before.
    FindHit find_backward(const QString &text, int sel_start, int sel_end, bool wrap) const;

    // Whether exactly [start, start+length) is a match, with its captures.
    // With `text_goes_on`, `text` is cut out of a longer text at its end.
    FindHit match_exactly(const QString &text, int start, int length,
                          bool text_goes_on = false) const;

    // Matches starting in [from, to) of a whole text, at most `cap`. Stops
    // early (status GaveUp) when the engine gives up.
    QVector<FindRange> matches_in(const QString &text, int from, int to, int cap,
                                  FindStatus *status = nullptr) const;

    // The replacement text for a match: taken literally when Regex is off;
    // otherwise \1..\9 and $1..$9 (groups), \0 and $0 (whole match), \n, \t,
    // \\ and $$; any other character after a backslash stays as typed.
    QString expand(const QString &replacement, const FindHit &hit) const;

    // Every match, in order, that starts in [from, last_start], the text
    // counting as ending at `subject_end`; each goes to `on_match` until it
    // returns false. Empty matches always advance. Returns Found when stopped
    // by `on_match`, NotFound at the end, or GaveUp/Invalid. With
    // `text_goes_on`, the text was cut out of a longer one at `subject_end`
    // and the walk stops with NeedsMoreText where what lies past decides.
    FindStatus for_each(const QString &text, int from, int subject_end, int last_start,
                        const std::function<bool(const FindHit &)> &on_match,
                        bool text_goes_on = false) const;

private:
    friend class MatchCounter;
    // `goes_on`: the text does not end at `subject_end`, it was cut there.
    FindStatus for_each_in_safe_text(const QString &text, int from, int subject_end, int last_start,
                                     const std::function<bool(const FindHit &)> &on_match,
                                     bool goes_on = false) const;
    FindHit next_in(const QString &text, int from, int subject_end, int last_start,
                    bool skip_empty_at_from, bool goes_on = false) const;
    FindHit plain_next(const QString &text, int from, int subject_end, int last_start,
                       bool goes_on) const;
    FindHit pattern_next(const QString &text, int from, int subject_end, int last_start,
                         bool goes_on) const;

    QString needle_;
    FindOptions options_;
    QRegularExpression regex_;
    QString error_;
};

// One replacement: `length` characters at `start` become `replacement`.
struct ReplaceEdit {
    int start = 0;
    int length = 0;
    QString replacement;
};
// `text` with every edit applied; the edits are in order and do not overlap.
QString apply_edits(const QString &text, const QVector<ReplaceEdit> &edits);

struct ReplacePlan {
    FindStatus status = FindStatus::NotFound;  // Found when there are edits
    QVector<ReplaceEdit> edits;                // in document order
};

// Replace All over [range_start, range_end) of `text` (the whole text when
// range_end < 0): the edits the caller applies in one undoable step. Matches
// lie inside the range; the range's end counts as the end of the text. Plans
// nothing when the engine gives up or the pattern is invalid.
ReplacePlan plan_replace_all(const QString &text, const FindQuery &query,
                             const QString &replacement, int range_start = 0, int range_end = -1);

// Counts matches a slice at a time, or to the end on a worker thread. Holds
// its own (shared) copy of the text and its own compiled query.
class MatchCounter {
public:
    // Resume points are kept at least this many characters apart.
    static constexpr int RESUME_STRIDE = 4096;

    // Counts the whole of `text`; `marker` is a position whose rank is wanted
    // ("N of M": matches starting before it).
    MatchCounter(const FindQuery &query, const QString &text, int marker = 0);

    // Counts for about `budget_ms` of wall time; true once finished.
    bool step(int budget_ms);
    // Counts to the end; returns early when `cancel` turns true.
    void run(const std::atomic_bool *cancel = nullptr);

    bool finished() const { return finished_; }
    int count() const { return count_; }
    int before_marker() const { return before_marker_; }
    // The length of the counted match that starts at the marker, -1 when
    // none does (a match found from there alone may be out of step).
    int marker_match_length() const { return marker_match_length_; }
    // NotFound/Found while fine; GaveUp or Invalid when counting stopped on them.
    FindStatus status() const { return status_; }
    // Positions, ascending from 0, where the walk picked up afresh: a walk
    // over the same text started at one of them finds the same matches from
    // there on. Where matches abound they lie about RESUME_STRIDE apart.
    const QVector<int> &resume_points() const { return resume_points_; }

private:
    bool advance_once();
    void note_resume_point(int position);

    FindQuery query_;
    QString text_;
    int marker_ = 0;
    int position_ = 0;
    bool skip_empty_ = false;  // an empty match ended exactly at position_
    int count_ = 0;
    int before_marker_ = 0;
    int marker_match_length_ = -1;
    bool finished_ = false;
    FindStatus status_ = FindStatus::NotFound;
    QVector<int> resume_points_;
    int next_resume_point_ = RESUME_STRIDE;  // the least position worth noting
};

// ---- Go to line -------------------------------------------------------------

struct LineTarget {
    bool ok = false;
    int line = 0;    // 1-based, within the document
    int column = 1;  // 1-based, within the line (its length + 1 is the end)
};

// Reads "LINE" or "LINE:COLUMN" (spaces allowed around each part) and clamps
// it to a document of `line_count` lines whose line N has line_length(N)
// characters. Anything else, or an empty document, is not ok.
LineTarget parse_go_to_line(const QString &input, int line_count,
                            const std::function<int(int)> &line_length);
