// Syntax colours for each theme, checked for contrast.
#include "themes/syntax_palette.h"

#include "themes/theme_style.h"

#include <QtMath>

#include <algorithm>

using Style = KSyntaxHighlighting::Theme::TextStyle;

namespace {

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
           + 0.0722 * channel(c.blueF());
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(x.redF() + (y.redF() - x.redF()) * t,
                            x.greenF() + (y.greenF() - x.greenF()) * t,
                            x.blueF() + (y.blueF() - x.blueF()) * t);
}

QColor from_map(const json &colours, const char *key, const QColor &fallback)
{
    if (colours.is_object()) {
        const auto it = colours.find(key);
        if (it != colours.end() && it->is_string()) {
            const QColor colour(qstr(it->get<std::string>()));
            if (colour.isValid())
                return colour;
        }
    }
    return fallback;
}

// Hues chosen for light and for dark backgrounds; each is then made
// readable on the theme's own background.
struct Hues {
    const char *type, *string, *number, *comment, *preprocessor, *function, *builtin, *special,
        *alert;
};
constexpr Hues LIGHT = {"#8a4b00", "#a31515", "#098658", "#5f6b5f", "#7a3e9d",
                        "#795e26", "#0e6f8a", "#b5200d", "#c00000"};
constexpr Hues DARK = {"#4ec9b0", "#ce9178", "#b5cea8", "#8b9b8b", "#c586c0",
                       "#dcdcaa", "#9cdcfe", "#d7ba7d", "#f44747"};

}  // namespace

QColor readable_on(const QColor &wanted, const QColor &background, double ratio)
{
    if (contrast_ratio(wanted, background) >= ratio)
        return wanted.toRgb();
    // Towards the end of the scale with the more room; the other one when it
    // cannot get there (a mid-grey background).
    const bool dark_background = luminance(background) < 0.18;
    const QColor ends[2] = {dark_background ? QColor(Qt::white) : QColor(Qt::black),
                            dark_background ? QColor(Qt::black) : QColor(Qt::white)};
    for (const QColor &end : ends) {
        if (contrast_ratio(end, background) < ratio)
            continue;
        // The least mix that reaches the ratio, by halving.
        double low = 0, high = 1;
        for (int i = 0; i < 20; ++i) {
            const double mid = (low + high) / 2;
            (contrast_ratio(mix(wanted, end, mid), background) >= ratio ? high : low) = mid;
        }
        return mix(wanted, end, high);
    }
    return contrast_ratio(Qt::black, background) > contrast_ratio(Qt::white, background)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

SyntaxPalette::SyntaxPalette(const QColor &background, const QColor &text, const QColor &accent,
                             bool dark)
    : background_(background.toRgb())
{
    const Hues &hues = dark ? DARK : LIGHT;
    const auto colour = [&](const QColor &wanted) { return readable_on(wanted, background_); };
    const auto set = [&](Style style, const QColor &wanted, bool bold = false,
                         bool italic = false, bool not_code = false) {
        QTextCharFormat &format = formats_[style];
        format.setForeground(colour(wanted));
        if (bold)
            format.setFontWeight(QFont::Bold);
        if (italic)
            format.setFontItalic(true);
        if (not_code)
            format.setProperty(NOT_CODE_PROPERTY, true);
    };
    // The theme's accent marks the words of the language, so code looks
    // like the theme it is shown in.
    const QColor keyword = accent.isValid() ? accent : QColor(hues.function);
    set(Style::Keyword, keyword, true);
    set(Style::ControlFlow, keyword, true);
    set(Style::Function, QColor(hues.function));
    set(Style::Variable, mix(text, QColor(hues.builtin), 0.6));
    // Operators keep the text's own look: a range of them would only split
    // the line into more pieces to shape and draw.
    set(Style::BuiltIn, QColor(hues.builtin));
    set(Style::Extension, QColor(hues.builtin));
    set(Style::Preprocessor, QColor(hues.preprocessor));
    set(Style::Attribute, QColor(hues.preprocessor));
    set(Style::Char, QColor(hues.string), false, false, true);
    set(Style::SpecialChar, QColor(hues.special));
    set(Style::String, QColor(hues.string), false, false, true);
    set(Style::VerbatimString, QColor(hues.string), false, false, true);
    set(Style::SpecialString, QColor(hues.special), false, false, true);
    set(Style::Import, QColor(hues.preprocessor));
    set(Style::DataType, QColor(hues.type));
    set(Style::DecVal, QColor(hues.number));
    set(Style::BaseN, QColor(hues.number));
    set(Style::Float, QColor(hues.number));
    set(Style::Constant, QColor(hues.number));
    set(Style::Comment, QColor(hues.comment), false, true, true);
    set(Style::Documentation, QColor(hues.comment), false, true, true);
    set(Style::Annotation, QColor(hues.special), false, true, true);
    set(Style::CommentVar, QColor(hues.special), false, true, true);
    set(Style::RegionMarker, QColor(hues.comment), false, true, true);
    set(Style::Information, QColor(hues.builtin), true);
    set(Style::Warning, QColor(hues.alert), true);
    set(Style::Alert, QColor(hues.alert), true);
    set(Style::Others, mix(text, QColor(hues.builtin), 0.4));
    QTextCharFormat &error = formats_[Style::Error];
    error.setForeground(colour(QColor(hues.alert)));
    error.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    error.setUnderlineColor(colour(QColor(hues.alert)));
}

SyntaxPalette SyntaxPalette::for_theme(const json &colours)
{
    const QColor background = from_map(colours, "text_area_bg", Qt::white);
    const QColor text = from_map(colours, "text", Qt::black);
    const QColor accent = from_map(colours, "accent", QColor());
    // A custom theme may say it is light while its editor is dark: the
    // background decides which hues can be read on it.
    const bool dark_background = luminance(background) < 0.18;
    return SyntaxPalette(background, text, accent, dark_background);
}

const QTextCharFormat &SyntaxPalette::format(Style style) const
{
    const int index = int(style);
    return formats_[index >= 0 && index < STYLE_COUNT ? index : STYLE_COUNT];
}

bool SyntaxPalette::operator==(const SyntaxPalette &other) const
{
    return background_ == other.background_ && formats_ == other.formats_;
}
