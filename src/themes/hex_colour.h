// The colour-text rules of the theme editor's fields.
#pragma once

#include <QString>

// Trimmed text that starts with "#" and is 4 or 7 characters long; the
// characters after "#" are not examined.
bool is_valid_hex(const QString &text);
// The trimmed text when it passes is_valid_hex, else `fallback`.
QString normalize_hex(const QString &text, const QString &fallback);
