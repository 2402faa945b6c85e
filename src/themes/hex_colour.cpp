// The colour-text rules of the theme editor's fields.
#include "themes/hex_colour.h"

bool is_valid_hex(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The length counts the '#', so only 4 (#RGB) or 7 (#RRGGBB) can pass: "#abc" goes on to the
    // digit check, while "#abcd" fails here.
    if (!trimmed.startsWith(QLatin1Char('#')) || (trimmed.size() != 4 && trimmed.size() != 7))
        return false;
    for (int i = 1; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                         || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                         || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
    }
    return true;
}

QString normalize_hex(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    // Trimming here lets " #fff " come back as "#fff" instead of keeping its spaces.
    return is_valid_hex(trimmed) ? trimmed : fallback;
}
