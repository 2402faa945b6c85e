// The colour-text rules of the theme editor's fields.
#include "themes/hex_colour.h"

bool is_valid_hex(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('#')))
        return false;
    return trimmed.size() == 4 || trimmed.size() == 7;
}

QString normalize_hex(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    return is_valid_hex(trimmed) ? trimmed : fallback;
}
