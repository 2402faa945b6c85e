// Plain-text matching and replacement for the find bar, free of widgets.
#pragma once

#include <QString>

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
QString replace_all_literal(const QString &text, const QString &needle,
                            const QString &replacement, bool case_sensitive);
