// Plain-text matching and replacement for the find bar.
#include "editor/find_match.h"

#include <algorithm>

// Case-blind work uses per-character case folding rather than lower-casing a
// copy: full lower-casing can change the length of the text (U+0130 becomes
// two code units), which would shift every later match position.

int find_wrapping_case_blind(const QString &text, const QString &needle, int from)
{
    if (needle.isEmpty())
        return -1;
    const int start = std::clamp(from, 0, text.size());
    const int after = text.indexOf(needle, start, Qt::CaseInsensitive);
    if (after >= 0)
        return after;
    return text.indexOf(needle, 0, Qt::CaseInsensitive);
}

bool selection_matches(const QString &selected, const QString &needle, bool case_sensitive)
{
    if (needle.isEmpty())
        return false;
    return selected.compare(needle, case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
           == 0;
}

QString replace_all_literal(const QString &text, const QString &needle,
                            const QString &replacement, bool case_sensitive)
{
    if (needle.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result;
    result.reserve(text.size());
    int done = 0;
    for (int at = text.indexOf(needle, 0, cs); at >= 0;
         at = text.indexOf(needle, done, cs)) {
        result += text.midRef(done, at - done);
        result += replacement;
        done = at + needle.size();
    }
    result += text.midRef(done);
    return result;
}
