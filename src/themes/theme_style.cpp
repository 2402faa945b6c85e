// Turns a theme record into the window's style-sheet text.
#include "themes/theme_style.h"

#include <QDir>
#include <QStringList>

#include <cmath>

#include "app/paths.h"
#include "themes/hex_colour.h"
#include "themes/theme_catalogue.h"

namespace {

QString rule(const char *selector, const QStringList &declarations)
{
    // For example, rule("QMenu", {"color: #fff"}) gives "QMenu { color: #fff; }".
    QString line = QLatin1String(selector) + QStringLiteral(" { ");
    for (const QString &declaration : declarations)
        line += declaration + QStringLiteral("; ");
    return line + QLatin1Char('}');
}

QString decl(const char *property, const QString &value)
{
    return QLatin1String(property) + QStringLiteral(": ") + value;
}

QString border(const QString &colour) { return QStringLiteral("border: 1px solid ") + colour; }

// The map's colour for `key`, trimmed, or null when it holds no colour text:
// one unreadable value must never unstyle the whole window.
QString text_of(const json &map, const char *key)
{
    // Missing, non-text and rejected values all become null; the value is trimmed only after it
    // has passed validation.
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string())
        return QString();
    const QString value = qstr(found->get<std::string>());
    return is_valid_hex(value) ? value.trimmed() : QString();
}

double luminance(const QColor &colour)
{
    const auto linear = [](qreal value) {
        // Relative luminance of the sRGB channels, from 0 for black to 1 for white.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
           + 0.0722 * linear(rgb.blueF());
}

QColor mix(const QColor &from, const QColor &to, qreal share_of_to)
{
    // Linear per channel and rounded, with alpha dropped; from 0 to 200 with a share of 0.25 gives
    // 50.
    const auto channel = [share_of_to](int a, int b) { return qRound(a + (b - a) * share_of_to); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// Black or white, whichever stands out more.
QColor extreme_against(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Ties go to black.
    return contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
}

// A background counts as dark when white stands out from it more than black does.
bool is_dark(const QColor &background) { return extreme_against(background) == QColor(Qt::white); }

// The first colour, in tenths of the way from `from` to `towards`, that
// stands out from `background` by `ratio`; `towards` when none before it
// does. The theme's own colour stays as it is wherever it already stands out.
QColor standing_out(const QColor &from, const QColor &towards, const QColor &background,
                    double ratio)
{
    // Tenths 0 to 9 are tried, and tenths 0 is the unchanged `from`; if none reaches the ratio,
    // the full `towards` colour is returned.
    for (int tenths = 0; tenths < 10; ++tenths) {
        const QColor colour = mix(from, towards, tenths / 10.0);
        if (contrast_ratio(colour, background) >= ratio)
            return colour;
    }
    return towards;
}

// Three to one sets a control apart from its background; text needs more.
constexpr double CONTROL_CONTRAST = 3.0;
constexpr double TEXT_CONTRAST = 4.5;

// The theme's text colour, or black or white where that is lost on the
// background (a custom theme may have any colours).
QColor ink_on(const QColor &background, const QColor &text)
{
    // Uses the control threshold of 3, not the stricter text threshold.
    return contrast_ratio(text, background) >= CONTROL_CONTRAST ? text
                                                                : extreme_against(background);
}

QString image_url(const char *asset)
{
    const QString path =
        QDir::fromNativeSeparators(resource_path(QStringLiteral("assets/") + QLatin1String(asset)));
    // Separators are made forward slashes and the path is quoted, so a path containing spaces
    // still works inside url().
    return QStringLiteral("url(\"") + path + QStringLiteral("\")");
}

}  // namespace

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    // Runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05) = 21.
    return (qMax(first, second) + 0.05) / (qMin(first, second) + 0.05);
}

QString base_button_style_text()
{
    return rule("QPushButton",
                {QStringLiteral("border-radius: 6px"), QStringLiteral("padding: 6px 10px"),
                 QStringLiteral("min-height: 28px")})
           + QLatin1Char('\n')
           + rule("QPushButton:pressed",
                  {QStringLiteral("padding-left: 9px"), QStringLiteral("padding-top: 7px")});
}

ColourSlots colour_slots(const json &record, bool dark)
{
    const char *mode = dark ? "dark" : "light";
    // Standard's map for the mode is used when the record is not an object or its member is
    // missing, not an object or empty; it also supplies the fallbacks for the four base colours.
    const json &standard = BUILTIN_THEMES["standard"][mode];
    const json *map = &standard;
    if (record.is_object()) {
        const auto member = record.find(mode);
        if (member != record.end() && member->is_object() && !member->empty())
            map = &*member;
    }

    // A value that is not colour text cannot go into a style sheet; it counts
    // as absent.
    auto pick = [map](const char *key, const QString &fallback) {
        const QString value = text_of(*map, key);
        return value.isNull() ? fallback : value;
    };

    ColourSlots colours;
    // pane, bg, fg, border and accent fall back to Standard's value; the others fall back to slots
    // filled above them, so this order matters: a custom map without button_bg gets its own pane.
    colours.pane = pick("pane", text_of(standard, "pane"));
    colours.bg = pick("app_bg", text_of(standard, "app_bg"));
    colours.fg = pick("text", text_of(standard, "text"));
    colours.border = pick("button_border", text_of(standard, "button_border"));
    colours.tree_hdr = pick("sidebar_header", colours.bg);
    colours.button_bg = pick("button_bg", colours.pane);
    colours.main_1 = pick("main_1", colours.pane);
    colours.main_2 = pick("main_2", colours.bg);
    colours.sidebar_bg = pick("sidebar_bg", colours.pane);
    colours.text_area_bg = pick("text_area_bg", colours.pane);
    colours.accent = pick("accent", text_of(standard, "accent"));
    return colours;
}

QString window_style_sheet(const QString &base_button_style, const ColourSlots &s)
{
    const QStringList rules = {
        rule("QWidget", {decl("background-color", s.bg), decl("color", s.fg)}),
        rule("QWidget#centralWidget", {decl("background-color", s.pane)}),
        rule("QMenuBar", {decl("background", s.bg), decl("color", s.fg)}),
        rule("QMenuBar::item:selected", {QStringLiteral("background: rgba(255,255,255,0.02)")}),
        rule("QMenu", {decl("background", s.bg), decl("color", s.fg)}),
        rule("QPushButton",
             {decl("background-color", s.button_bg), decl("color", s.fg), border(s.border)}),
        rule("QPushButton:pressed",
             {QStringLiteral("padding-left: 9px"), QStringLiteral("padding-top: 7px")}),
        rule("QTreeView",
             {decl("background", s.sidebar_bg), decl("color", s.fg), border(s.border)}),
        rule("QHeaderView::section", {decl("background-color", s.tree_hdr), decl("color", s.fg),
                                      QStringLiteral("padding: 4px"), border(s.border)}),
        rule("QTabWidget::pane", {border(s.border), decl("background", s.pane)}),
        rule("QTabBar::tab",
             {decl("background", s.button_bg), decl("color", s.fg), QStringLiteral("padding: 6px"),
              QStringLiteral("border-radius: 6px"), QStringLiteral("margin: 2px")}),
        rule("QTabBar::tab:selected", {decl("background", s.button_bg), border(s.border)}),
        rule("QPlainTextEdit",
             {decl("background-color", s.text_area_bg), decl("color", s.fg), border(s.border)}),
        rule("QPlainTextEdit::placeholder", {QStringLiteral("color: rgba(255,255,255,0.4)")}),
        rule("QMessageBox", {decl("background", s.bg), decl("color", s.fg)}),
    };
    // The base button rules come first, so the later QPushButton rule only adds colours to them; a
    // newline is added when the base text lacks one.
    QString sheet = base_button_style;
    if (!sheet.isEmpty() && !sheet.endsWith(QLatin1Char('\n')))
        sheet += QLatin1Char('\n');
    return sheet + rules.join(QLatin1Char('\n'));
}

QString window_control_rules(const ColourSlots &s)
{
    const QColor bg(s.bg);
    const QColor fg(s.fg);
    // The theme's text colour, or black or white when it stands out from the background by less
    // than 3:1.
    const QColor text = ink_on(bg, fg);
    // The accent, darkened or lightened towards the text until it shows.
    const QColor highlight = standing_out(QColor(s.accent), text, bg, CONTROL_CONTRAST);
    // Whichever of the theme's text and background stands out more on the highlight; if that is
    // under 4.5:1, black or white is used instead.
    QColor highlight_text =
        contrast_ratio(fg, highlight) >= contrast_ratio(bg, highlight) ? fg : bg;
    if (contrast_ratio(highlight_text, highlight) < TEXT_CONTRAST)
        highlight_text = extreme_against(highlight);
    // Halfway between the readable text colour and the background.
    const QColor disabled = mix(text, bg, 0.5);

    QStringList rules = {
        rule("QMenu::item:selected",
             {decl("background", highlight.name()), decl("color", highlight_text.name())}),
        rule("QMenu::item:disabled", {decl("color", disabled.name())}),
    };

    // The toolkit draws the close cross and the check box frame for a light
    // background; on a dark one they all but vanish.
    const QColor tab_bg(s.button_bg);
    if (is_dark(tab_bg)) {
        // A light close icon is used only on dark tab backgrounds; on hover it gets a background a
        // quarter of the way from the tab colour towards readable ink.
        rules << rule("QTabBar::close-button", {decl("image", image_url("tab-close-light.png"))})
              << rule("QTabBar::close-button:hover",
                      {decl("background", mix(tab_bg, ink_on(tab_bg, fg), 0.25).name()),
                       QStringLiteral("border-radius: 3px")});
    }
    if (is_dark(bg)) {
        // The theme's border, moved towards the text colour until it reaches 3:1 against the
        // background.
        const QColor frame = standing_out(QColor(s.border), text, bg, CONTROL_CONTRAST);
        rules << rule("QCheckBox::indicator",
                      {QStringLiteral("width: 12px"), QStringLiteral("height: 12px"),
                       border(frame.name()), QStringLiteral("border-radius: 3px"),
                       QStringLiteral("background: transparent")})
              << rule("QCheckBox::indicator:checked", {decl("image", image_url("check-light.png"))})
              << rule("QCheckBox::indicator:hover", {decl("border-color", highlight.name())})
              << rule("QCheckBox::indicator:disabled", {decl("border-color", disabled.name())});
    }
    return rules.join(QLatin1Char('\n'));
}

QString button_bar_style(const ColourSlots &s)
{
    // The button bar uses main_1, and the status bar main_2 with the text colour; both are bare
    // declarations with no selector.
    return QStringLiteral("background-color: ") + s.main_1 + QLatin1Char(';');
}

QString status_bar_style(const ColourSlots &s)
{
    return QStringLiteral("background-color: ") + s.main_2 + QStringLiteral("; color: ") + s.fg
           + QLatin1Char(';');
}
