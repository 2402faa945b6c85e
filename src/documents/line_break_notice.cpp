// The notice for characters that become line breaks when a file is saved.
#include "documents/line_break_notice.h"

#include <QCoreApplication>

#include <array>

namespace {

// The name goes into the notice untranslated, next to its code point.
struct Special {
    char16_t code;
    const char *name;
};

constexpr std::array<Special, 3> SPECIALS{{
    {u'\u2029', "PARAGRAPH SEPARATOR"},
    {u'\uFDD0', "NONCHARACTER"},
    {u'\uFDD1', "NONCHARACTER"},
}};

}  // namespace

QString line_break_notice(const QString &name, const QString &text)
{
    // One count per entry of SPECIALS, at the same index.
    std::array<int, SPECIALS.size()> counts{};
    bool any = false;
    for (const QChar c : text) {
        // All three lie above U+2028: one comparison skips ordinary text.
        if (c.unicode() < 0x2029)
            continue;
        for (std::size_t i = 0; i < SPECIALS.size(); ++i) {
            if (c.unicode() == SPECIALS[i].code) {
                ++counts[i];
                any = true;
            }
        }
    }
    // The empty string is what tells callers there is nothing to show.
    if (!any)
        return QString();
    QString notice =
        QCoreApplication::translate(
            "LineBreakNotice", "%1 contains characters that this editor shows as line breaks:\n")
            .arg(name);
    for (std::size_t i = 0; i < SPECIALS.size(); ++i) {
        if (counts[i] == 0)
            continue;
        // Upper-case hex without padding: U+2029 seen three times gives "  U+2029 PARAGRAPH
        // SEPARATOR: 3".
        const QString hex = QString::number(int(SPECIALS[i].code), 16).toUpper();
        notice += QStringLiteral("  U+%1 %2: %3\n")
                      .arg(hex, QLatin1String(SPECIALS[i].name))
                      .arg(counts[i]);
    }
    notice += QCoreApplication::translate(
        "LineBreakNotice", "If you save the file, each of them is written as a line break.");
    return notice;
}
