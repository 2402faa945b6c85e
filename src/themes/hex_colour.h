// The colour-text rules of the theme editor's fields.
#pragma once

#include <QString>

// Trimmed text of the form #RGB or #RRGGBB (hexadecimal digits in either
// case). Anything else would break the style sheet it is put into.
bool is_valid_hex(const QString &text);
// The trimmed text when it passes is_valid_hex, else `fallback`.
QString normalize_hex(const QString &text, const QString &fallback);
