// Plain-text and pattern matching and replacement for the find bar.
#include "editor/find_match.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>

// Case-blind work uses per-character case folding rather than lower-casing a
// copy: full lower-casing can change the length of the text (U+0130 becomes
// two code units), which would shift every later match position.

int find_wrapping_case_blind(const QString &text, const QString &needle, int from)
{
    // An empty needle never matches, so the caller gets -1 instead of a hit at every position.
    if (needle.isEmpty())
        return -1;
    // Out-of-range starts are pulled inside the text: -5 becomes 0, and a start past the end
    // searches nothing there and falls through to the wrap-around search.
    const int start = std::clamp(from, 0, text.size());
    const int after = text.indexOf(needle, start, Qt::CaseInsensitive);
    if (after >= 0)
        return after;
    // Wraps to the start of the text, so the result may lie before `from`; for "abcab" with needle
    // "ab" and from 4, the first search fails and this returns 0.
    return text.indexOf(needle, 0, Qt::CaseInsensitive);
}

// An empty needle never counts as matching, so an empty selection is never taken for a hit.
bool selection_matches(const QString &selected, const QString &needle, bool case_sensitive)
{
    if (needle.isEmpty())
        return false;
    return selected.compare(needle, case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

QString replace_all_literal(const QString &text, const QString &needle, const QString &replacement,
                            bool case_sensitive)
{
    // An empty needle would be found at `done` on every pass without moving it forward, so the
    // loop below would never end.
    if (needle.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result;
    result.reserve(text.size());
    int done = 0;
    // Matches are taken left to right without overlap and searched in the original text, so
    // replacement text is never searched again: "aaaa" with needle "aa" gives two matches, at 0
    // and 2.
    for (int at = text.indexOf(needle, 0, cs); at >= 0; at = text.indexOf(needle, done, cs)) {
        result += text.midRef(done, at - done);
        result += replacement;
        done = at + needle.size();
    }
    result += text.midRef(done);
    return result;
}

namespace {

// Pattern searches read at most this much text past their start per call, so
// that one call stays short and a count can stop between calls.
constexpr int WINDOW = 1 << 16;

// The word class of is_word_code_point, for patterns.
const QString WORD_CLASS = QStringLiteral("[\\p{L}\\p{N}\\p{M}_]");

// Put in front of every compiled pattern to cap the engine's work per match; a match that hits the
// cap comes back invalid, which pattern_next reports as GaveUp.
QString limit_prefix() { return QStringLiteral("(*LIMIT_MATCH=%1)").arg(FindQuery::MATCH_LIMIT); }

// A boundary is inside a word when word characters stand on both sides.
QString edge_guard() { return QStringLiteral("(?:(?<!%1)|(?!%1))").arg(WORD_CLASS); }

// Gives 0 at the start of the text, which is not a word code point, so the start of the text
// counts as a word edge; a lone half is returned as its own unit.
uint code_point_before(const QString &text, int pos)
{
    if (pos <= 0)
        return 0;
    const QChar last = text.at(pos - 1);
    if (last.isLowSurrogate() && pos >= 2 && text.at(pos - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(pos - 2), last);
    return last.unicode();
}

// Reads no further than `end`, and gives 0 at or past it, so a cut in the text acts as a word edge
// too.
uint code_point_at(const QString &text, int pos, int end)
{
    if (pos >= end)
        return 0;
    const QChar first = text.at(pos);
    if (first.isHighSurrogate() && pos + 1 < end && text.at(pos + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(pos + 1));
    return first.unicode();
}

// Positions 0 and `end` are never inside a word; anywhere else a word character must stand on both
// sides.
bool inside_word(const QString &text, int pos, int end)
{
    return pos > 0 && pos < end && is_word_code_point(code_point_before(text, pos))
           && is_word_code_point(code_point_at(text, pos, end));
}

// The next position after `pos`, never between the halves of a surrogate pair.
int step_over(const QString &text, int pos)
{
    // Moves two units over a whole pair, otherwise one.
    if (pos + 1 < text.size() && text.at(pos).isHighSurrogate()
        && text.at(pos + 1).isLowSurrogate())
        return pos + 2;
    return pos + 1;
}

// `pos` moved forward off the second half of a surrogate pair.
int align(const QString &text, int pos)
{
    // Only a low half that directly follows a high half moves; a lone low half stays where it is.
    if (pos > 0 && pos < text.size() && text.at(pos).isLowSurrogate()
        && text.at(pos - 1).isHighSurrogate())
        return pos + 1;
    return pos;
}

// The mask 0xF800 picks out every surrogate (0xD800 to 0xDFFF), and 0xFC00 then separates high
// halves from low ones; a high half followed by a low one is skipped as a pair, and any other
// surrogate is lone.
bool has_lone_surrogate(const QString &text, int from, int to)
{
    const QChar *data = text.constData();
    for (int i = std::max(0, from); i < to; ++i) {
        const ushort c = data[i].unicode();
        if ((c & 0xF800) != 0xD800)
            continue;
        // The partner is looked for up to the text's end, not `to`, so a pair that straddles `to`
        // still counts as whole.
        if ((c & 0xFC00) == 0xD800 && i + 1 < text.size()
            && (data[i + 1].unicode() & 0xFC00) == 0xDC00) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// The pattern engine is told not to re-check the text on every call (that
// would cost the whole rest of the text per match), so a text holding a
// half surrogate pair is searched as a copy with U+FFFD in its place: same
// length, same positions.
QString without_lone_surrogates(const QString &text)
{
    QString copy = text;
    QChar *data = copy.data();
    for (int i = 0; i < copy.size(); ++i) {
        const QChar c = data[i];
        // A whole pair is stepped over in one go, so only its halves that stand alone reach the
        // replacement below.
        if (c.isHighSurrogate() && i + 1 < copy.size() && data[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            data[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

}  // namespace

// Returns the text itself when every surrogate is paired, so a copy is made only when one is
// needed.
QString with_whole_surrogate_pairs(const QString &text)
{
    return has_lone_surrogate(text, 0, text.size()) ? without_lone_surrogates(text) : text;
}

// Underscore, letters, digits and combining marks, the same set as WORD_CLASS, so plain and
// pattern whole-word searches agree on word edges.
bool is_word_code_point(uint code_point)
{
    if (code_point == '_')
        return true;
    return QChar::isLetterOrNumber(code_point) || QChar::isMark(code_point);
}

FindQuery::FindQuery(const QString &needle, FindOptions options)
    : needle_(needle), options_(options)
{
    // Plain searches and empty needles compile nothing; they work from needle_ alone.
    if (needle_.isEmpty() || !options_.regex)
        return;
    const QString prefix = limit_prefix();
    QString pattern = needle_;
    // `shift` counts the characters put in front of the user's pattern (the limit prefix, then a
    // guard and "(?:" when whole word is on), so an error offset can be mapped back onto the
    // needle.
    int shift = prefix.size();
    if (options_.whole_word) {
        pattern =
            edge_guard() + QStringLiteral("(?:") + pattern + QStringLiteral(")") + edge_guard();
        shift += edge_guard().size() + 3;
    }
    QRegularExpression::PatternOptions flags =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options_.case_sensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    regex_.setPattern(prefix + pattern);
    regex_.setPatternOptions(flags);
    if (!regex_.isValid()) {
        // Errors inside the added prefix map below 0 and those in the added closing text map past
        // the needle's end; the clamp keeps the reported position within the needle.
        const int at = std::clamp(regex_.patternErrorOffset() - shift, 0, needle_.size());
        error_ = QCoreApplication::translate("FindQuery", "%1 at position %2")
                     .arg(regex_.errorString())
                     .arg(at);
        return;
    }
    // Compiled now rather than on the first search, possibly on a worker.
    regex_.optimize();
}

QString FindQuery::pcre2_pattern() const
{
    // A plain needle is escaped, so the result is a pattern that matches the same text in both
    // modes, limit prefix included.
    QString core = options_.regex ? needle_ : QRegularExpression::escape(needle_);
    if (options_.whole_word)
        core = edge_guard() + QStringLiteral("(?:") + core + QStringLiteral(")") + edge_guard();
    return limit_prefix() + core;
}

FindHit FindQuery::plain_next(const QString &text, int from, int subject_end, int last_start,
                              bool goes_on) const
{
    FindHit hit;
    const Qt::CaseSensitivity cs =
        options_.case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int length = needle_.size();
    // A match starting at last_start ends at last_start + length, so the subject is cut there and
    // later starts are never found: with last_start 10, needle length 3 and subject_end 100, the
    // limit is 13.
    const int limit = std::min<qint64>(subject_end, qint64(last_start) + length);
    const QStringRef subject(&text, 0, limit);
    for (int at = from; at <= last_start;) {
        const int found = subject.indexOf(needle_, at, cs);
        if (found < 0)
            break;
        if (options_.whole_word) {
            // Whether a word goes on past the cut is not known.
            if (goes_on && found + length >= subject_end) {
                hit.status = FindStatus::NeedsMoreText;
                return hit;
            }
            // A candidate that starts or ends inside a word is skipped and the search resumes one
            // unit later, so overlapping candidates are still tried: "cat" in "concat cat" is
            // rejected at 3 and found at 7.
            if (inside_word(text, found, subject_end)
                || inside_word(text, found + length, subject_end)) {
                at = found + 1;
                continue;
            }
        }
        hit.status = FindStatus::Found;
        hit.start = found;
        hit.length = length;
        return hit;
    }
    // A match starting in time might run past the cut.
    if (goes_on && std::max<qint64>(from, qint64(subject_end) - length + 1) <= last_start)
        hit.status = FindStatus::NeedsMoreText;
    return hit;
}

FindHit FindQuery::pattern_next(const QString &text, int from, int subject_end, int last_start,
                                bool goes_on) const
{
    FindHit hit;
    // Each pass matches on the text from 0 up to the window's end, so lookbehinds still see what
    // comes before `pos`.
    int pos = from;
    int span = WINDOW;
    while (pos <= last_start && pos <= subject_end) {
        int window_end = int(std::min<qint64>(subject_end, qint64(pos) + span));
        // The window is widened by one unit rather than cut between the halves of a pair.
        if (window_end < subject_end && window_end > 0 && text.at(window_end - 1).isHighSurrogate())
            ++window_end;
        const bool reaches_end = window_end >= subject_end;
        // Normal matching is used only when the window reaches the real end of the text; every
        // other window uses partial matching, so the engine tells when an attempt ran into the
        // cut.
        const bool whole = reaches_end && !goes_on;
        // A hard partial match tells when the cut-off end of the window took
        // part in a match attempt; only then is more text needed. $, \b and
        // lookaheads at that end count as taking part.
        const QRegularExpressionMatch m = regex_.match(
            QStringRef(&text, 0, window_end), pos,
            whole ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch,
            QRegularExpression::DontCheckSubjectStringMatchOption);
        // An invalid match means the engine stopped with an error, such as reaching the match
        // limit.
        if (!m.isValid()) {
            hit.status = FindStatus::GaveUp;
            return hit;
        }
        if (m.hasMatch()) {
            // A match that starts after last_start is out of range, and the empty hit is returned.
            if (m.capturedStart() > last_start)
                return hit;
            hit.status = FindStatus::Found;
            hit.start = m.capturedStart();
            hit.length = m.capturedLength();
            hit.captures = m.capturedTexts();
            return hit;
        }
        if (m.hasPartialMatch()) {
            // Here the window reaches subject_end while the text goes on, since a normal match
            // would give no partial result.
            if (reaches_end) {
                // Only the text past the stretch can settle this attempt.
                if (m.capturedStart() <= last_start)
                    hit.status = FindStatus::NeedsMoreText;
                return hit;
            }
            // The attempt restarts at the partial match with at least twice the stretch it already
            // had, so repeated partial matches from one start double the window: a partial at 0 in
            // a 65536-unit window gets 131072 next, capped to avoid overflow.
            pos = m.capturedStart();
            span = int(std::min<qint64>(INT_MAX / 2,
                                        std::max<qint64>(2 * qint64(window_end - pos), WINDOW)));
            continue;
        }
        if (reaches_end)
            return hit;
        // With no match and no partial match, nothing before window_end is left open, so the next
        // window starts there at the base size.
        pos = window_end;
        span = WINDOW;
    }
    return hit;
}

FindHit FindQuery::next_in(const QString &text, int from, int subject_end, int last_start,
                           bool skip_empty_at_from, bool goes_on) const
{
    FindHit hit;
    if (needle_.isEmpty())
        return hit;
    if (!is_valid()) {
        hit.status = FindStatus::Invalid;
        return hit;
    }
    // Clamps in order: subject_end to the text, last_start to subject_end, then `from` into that
    // range and off the second half of a pair.
    subject_end = std::clamp(subject_end, 0, text.size());
    last_start = std::min(last_start, subject_end);
    from = align(text, std::clamp(from, 0, subject_end));
    if (!options_.regex)
        return plain_next(text, from, subject_end, last_start, goes_on);
    hit = pattern_next(text, from, subject_end, last_start, goes_on);
    // Skips an empty match at `from` when the caller has just reported one there, stepping one
    // code point on; for "x*" on "ab" this gives empty matches at 0, then 1, then 2, each once.
    if (hit.found() && skip_empty_at_from && hit.length == 0 && hit.start == from) {
        // There is no position after the end to step to, so no further match exists.
        if (from >= subject_end)
            return FindHit();
        hit = pattern_next(text, step_over(text, from), subject_end, last_start, goes_on);
    }
    return hit;
}

FindHit FindQuery::next_in_clean_text(const QString &text, int from, bool skip_empty_at_from) const
{
    // Expects text already free of lone surrogates, and treats it as complete.
    return next_in(text, from, text.size(), text.size(), skip_empty_at_from);
}

FindStatus FindQuery::for_each_in_safe_text(const QString &text, int from, int subject_end,
                                            int last_start,
                                            const std::function<bool(const FindHit &)> &on_match,
                                            bool goes_on) const
{
    bool skip_empty = false;
    int at = from;
    for (;;) {
        // Returns the status of the first failed search, so after hits were reported it ends with
        // NotFound; matches_in turns that back into Found.
        const FindHit hit = next_in(text, at, subject_end, last_start, skip_empty, goes_on);
        if (!hit.found())
            return hit.status;
        // A callback that returns false stops the walk, and that counts as Found.
        if (!on_match(hit))
            return FindStatus::Found;
        // The walk goes on from each hit's end; after an empty hit the next search must step past
        // it.
        at = hit.start + hit.length;
        skip_empty = hit.length == 0;
    }
}

FindStatus FindQuery::for_each(const QString &text, int from, int subject_end, int last_start,
                               const std::function<bool(const FindHit &)> &on_match,
                               bool text_goes_on) const
{
    // Only pattern searches need the cleaned copy; plain searches run on the text as it is, and
    // both give the same positions.
    if (options_.regex && has_lone_surrogate(text, 0, text.size())) {
        const QString safe = without_lone_surrogates(text);
        return for_each_in_safe_text(safe, from, subject_end, last_start, on_match, text_goes_on);
    }
    return for_each_in_safe_text(text, from, subject_end, last_start, on_match, text_goes_on);
}

FindHit FindQuery::find_forward(const QString &text, int sel_start, int sel_end, bool wrap) const
{
    if (options_.regex && has_lone_surrogate(text, 0, text.size()))
        return find_forward(without_lone_surrogates(text), sel_start, sel_end, wrap);
    const int n = text.size();
    // With a selection, a match starting right at its end is taken; with none, an empty match at
    // the cursor is skipped so repeated searches move on.
    FindHit hit = next_in(text, sel_end, n, n, sel_start == sel_end);
    // Wraps only on NotFound; GaveUp and Invalid are passed back without a second search.
    if (hit.status == FindStatus::NotFound && wrap) {
        hit = next_in(text, 0, n, n, false);
        hit.wrapped = hit.found();
    }
    return hit;
}

FindHit FindQuery::find_backward(const QString &text, int sel_start, int sel_end, bool wrap) const
{
    Q_UNUSED(sel_end);
    if (options_.regex && has_lone_surrogate(text, 0, text.size()))
        return find_backward(without_lone_surrogates(text), sel_start, sel_end, wrap);
    const int n = text.size();
    // Patterns only run forwards: scan growing stretches before the limit and
    // keep the last match that starts in time.
    auto last_before = [&](int limit) {
        FindHit last;
        if (limit <= 0)
            return last;
        qint64 reach = 4096;
        for (;;) {
            const int from = align(text, int(std::max<qint64>(0, limit - reach)));
            FindHit found;
            const FindStatus status =
                for_each_in_safe_text(text, from, n, limit - 1, [&](const FindHit &hit) {
                    found = hit;
                    return true;
                });
            // An engine error ends the search at once, with the error as its status.
            if (status == FindStatus::GaveUp || status == FindStatus::Invalid) {
                last.status = status;
                return last;
            }
            if (found.found() || from == 0)
                return found;
            reach *= 4;
        }
    };
    FindHit hit = last_before(std::clamp(sel_start, 0, n));
    if (hit.status == FindStatus::NotFound && wrap) {
        // Wrapping uses n + 1 so that an empty match at the very end of the text can be found.
        hit = last_before(n + 1);
        hit.wrapped = hit.found();
    }
    return hit;
}

FindHit FindQuery::match_exactly(const QString &text, int start, int length,
                                 bool text_goes_on) const
{
    // A range outside the text can never match exactly and gives an empty hit.
    if (start < 0 || length < 0 || qint64(start) + length > text.size())
        return FindHit();
    if (options_.regex && has_lone_surrogate(text, 0, text.size()))
        return match_exactly(without_lone_surrogates(text), start, length, text_goes_on);
    // last_start equal to `start` admits only a match starting right there, which must then be
    // exactly `length` long.
    FindHit hit = next_in(text, start, text.size(), start, false, text_goes_on);
    if (hit.found() && hit.length != length)
        hit = FindHit();
    return hit;
}

QVector<FindRange> FindQuery::matches_in(const QString &text, int from, int to, int cap,
                                         FindStatus *status) const
{
    QVector<FindRange> ranges;
    // Stops collecting once `cap` ranges are held; matches start in [from, to - 1] but may end
    // past `to`.
    auto collect = [&](const FindHit &hit) {
        ranges.append({hit.start, hit.length});
        return ranges.size() < cap;
    };
    FindStatus result = FindStatus::NotFound;
    // A cap of zero or less searches nothing and reports NotFound.
    if (cap > 0)
        result = for_each(text, from, text.size(), to - 1, collect);
    if (status)
        *status =
            (result == FindStatus::NotFound && !ranges.isEmpty()) ? FindStatus::Found : result;
    return ranges;
}

QString FindQuery::expand(const QString &replacement, const FindHit &hit) const
{
    // In plain mode the replacement is literal text.
    if (!options_.regex)
        return replacement;
    // A group beyond the captured ones expands to nothing.
    auto group = [&](int index) {
        return index < hit.captures.size() ? hit.captures.at(index) : QString();
    };
    QString out;
    out.reserve(replacement.size());
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        const QChar next = i + 1 < replacement.size() ? replacement.at(i + 1) : QChar();
        // A backslash at the very end has no next character and is copied as it is by the last
        // branch.
        if (c == QLatin1Char('\\') && !next.isNull()) {
            ++i;
            if (next.unicode() >= '0' && next.unicode() <= '9') {
                out += group(next.unicode() - '0');
            } else if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
            } else if (next == QLatin1Char('t')) {
                out += QLatin1Char('\t');
            } else if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
            } else {
                out += c;
                out += next;
            }
        } else if (c == QLatin1Char('$') && next.unicode() >= '0' && next.unicode() <= '9') {
            ++i;
            out += group(next.unicode() - '0');
        } else if (c == QLatin1Char('$') && next == QLatin1Char('$')) {
            ++i;
            out += QLatin1Char('$');
        } else {
            out += c;
        }
    }
    return out;
}

// Edits must be in order of start and must not overlap; the text between them is copied unchanged.
QString apply_edits(const QString &text, const QVector<ReplaceEdit> &edits)
{
    QString result;
    result.reserve(text.size());
    int done = 0;
    for (const ReplaceEdit &edit : edits) {
        result += text.midRef(done, edit.start - done);
        result += edit.replacement;
        done = edit.start + edit.length;
    }
    result += text.midRef(done);
    return result;
}

ReplacePlan plan_replace_all(const QString &text, const FindQuery &query,
                             const QString &replacement, int range_start, int range_end)
{
    ReplacePlan plan;
    // A negative range_end means the end of the text; with 50 characters, range_end -1 and
    // range_start 70 give the range 50 to 50.
    const int end = range_end < 0 ? text.size() : std::min(range_end, text.size());
    const int start = std::clamp(range_start, 0, end);
    // subject_end is the range end, so no match may run past it; each replacement is expanded from
    // its own hit's captures.
    const FindStatus status = query.for_each(text, start, end, end, [&](const FindHit &hit) {
        plan.edits.append({hit.start, hit.length, query.expand(replacement, hit)});
        return true;
    });
    // On an engine error no edits are kept, so a replacement is done in full or not at all.
    if (status == FindStatus::GaveUp || status == FindStatus::Invalid) {
        plan.edits.clear();
        plan.status = status;
        return plan;
    }
    plan.status = plan.edits.isEmpty() ? FindStatus::NotFound : FindStatus::Found;
    return plan;
}

// The counter compiles its own pattern: it may run on a worker while the
// caller's query (whose copies share one compiled pattern) keeps working.
MatchCounter::MatchCounter(const FindQuery &query, const QString &text, int marker)
    : query_(query.needle(), query.options()), text_(text), marker_(marker)
{
    // The cleaned copy is made once here, not on every call to advance_once.
    if (query_.options().regex && has_lone_surrogate(text_, 0, text_.size()))
        text_ = without_lone_surrogates(text_);
    // An empty or invalid query finishes at once with no resume points; only an invalid one
    // changes the status.
    if (query_.is_empty())
        finished_ = true;
    if (!query_.is_valid()) {
        finished_ = true;
        status_ = FindStatus::Invalid;
    }
    if (!finished_)
        resume_points_.append(0);
}

// Resume points grow in order, at least RESUME_STRIDE apart; positions before the next due point
// are ignored.
void MatchCounter::note_resume_point(int position)
{
    if (position < next_resume_point_)
        return;
    resume_points_.append(position);
    next_resume_point_ = position + RESUME_STRIDE;
}

bool MatchCounter::advance_once()
{
    const int n = text_.size();
    // One stretch of text per call, so a slice can end between calls.
    const int last_start = int(std::min<qint64>(n, qint64(position_) + (1 << 15)));
    // With no match crossing the stretch's end, the next call starts just after it.
    int next_position = last_start + 1;
    bool next_skip = false;
    const FindStatus status =
        query_.for_each_in_safe_text(text_, position_, n, last_start, [&](const FindHit &hit) {
            // An empty match at the start position was already counted by the call before, which
            // ended on it.
            if (skip_empty_ && hit.length == 0 && hit.start == position_)
                return true;
            ++count_;
            // Hits before the marker are counted, and a hit starting exactly at it keeps its
            // length.
            if (hit.start < marker_)
                ++before_marker_;
            else if (hit.start == marker_)
                marker_match_length_ = hit.length;
            const int end = hit.start + hit.length;
            // The next call starts at the end of the furthest-reaching match, so a match from
            // 32760 to 32800 makes the next stretch begin at 32800 and nothing is counted twice.
            if (end >= next_position) {
                next_position = end;
                next_skip = hit.length == 0;
            }
            // After a non-empty match the walk goes on from its end as if it
            // started there; after an empty one it must step over it first.
            if (hit.length > 0 && end >= next_resume_point_)
                note_resume_point(end);
            return true;
        });
    // An engine error ends counting for good, with that error as the status.
    if (status == FindStatus::GaveUp || status == FindStatus::Invalid) {
        status_ = status;
        finished_ = true;
        return false;
    }
    if (count_ > 0)
        status_ = FindStatus::Found;
    position_ = next_position;
    skip_empty_ = next_skip;
    // Counting ends once the walk passes the end of the text.
    if (position_ > n)
        finished_ = true;
    else if (!skip_empty_)
        note_resume_point(position_);
    return !finished_;
}

bool MatchCounter::step(int budget_ms)
{
    QElapsedTimer timer;
    timer.start();
    // At least one stretch is done per call, even with a zero budget; the budget is checked only
    // between stretches.
    while (!finished_ && advance_once()) {
        if (timer.elapsed() >= budget_ms)
            break;
    }
    return finished_;
}

void MatchCounter::run(const std::atomic_bool *cancel)
{
    // Cancelling is checked only between stretches, so a stop takes effect after the stretch in
    // progress.
    while (!finished_ && advance_once()) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
    }
}

// Accepts "line" or "line:column", with spaces around each part; only ASCII digits count, so "-3",
// "5:" and empty input fail, as does a document with no lines.
LineTarget parse_go_to_line(const QString &input, int line_count,
                            const std::function<int(int)> &line_length)
{
    LineTarget target;
    if (line_count < 1)
        return target;
    // A number of any size; too many digits simply clamps.
    auto number = [](const QString &part, qint64 *value) {
        const QString digits = part.trimmed();
        if (digits.isEmpty())
            return false;
        for (const QChar c : digits) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        }
        *value = digits.size() > 12 ? Q_INT64_C(999999999999) : digits.toLongLong();
        return true;
    };
    const QStringList parts = input.split(QLatin1Char(':'));
    qint64 line = 0;
    qint64 column = 1;
    if (parts.size() > 2 || !number(parts.at(0), &line)
        || (parts.size() == 2 && !number(parts.at(1), &column)))
        return target;
    target.ok = true;
    target.line = int(std::clamp<qint64>(line, 1, line_count));
    // A negative length is taken as 0, so the column is at least 1 and at most one past the line's
    // end.
    const qint64 length = std::max(0, line_length(target.line));
    target.column = int(std::clamp<qint64>(column, 1, length + 1));
    return target;
}
