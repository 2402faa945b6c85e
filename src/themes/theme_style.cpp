// Turns a theme record into the window's style-sheet text.
#include "themes/theme_style.h"

#include <QStringList>

#include "themes/hex_colour.h"
#include "themes/theme_catalogue.h"

namespace {

QString rule(const char *selector, const QStringList &declarations)
{
    QString line = QLatin1String(selector) + QStringLiteral(" { ");
    for (const QString &declaration : declarations)
        line += declaration + QStringLiteral("; ");
    return line + QLatin1Char('}');
}

QString decl(const char *property, const QString &value)
{
    return QLatin1String(property) + QStringLiteral(": ") + value;
}

QString border(const QString &colour)
{
    return QStringLiteral("border: 1px solid ") + colour;
}

// The map's colour for `key`, trimmed, or null when it holds no colour text:
// one unreadable value must never unstyle the whole window.
QString text_of(const json &map, const char *key)
{
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string())
        return QString();
    const QString value = qstr(found->get<std::string>());
    return is_valid_hex(value) ? value.trimmed() : QString();
}

}  // namespace

QString base_button_style_text()
{
    return rule("QPushButton", {QStringLiteral("border-radius: 6px"),
                                QStringLiteral("padding: 6px 10px"),
                                QStringLiteral("min-height: 28px")})
           + QLatin1Char('\n')
           + rule("QPushButton:pressed",
                  {QStringLiteral("padding-left: 9px"), QStringLiteral("padding-top: 7px")});
}

ColourSlots colour_slots(const json &record, bool dark)
{
    const char *mode = dark ? "dark" : "light";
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
        rule("QTreeView", {decl("background", s.sidebar_bg), decl("color", s.fg), border(s.border)}),
        rule("QHeaderView::section", {decl("background-color", s.tree_hdr), decl("color", s.fg),
                                      QStringLiteral("padding: 4px"), border(s.border)}),
        rule("QTabWidget::pane", {border(s.border), decl("background", s.pane)}),
        rule("QTabBar::tab", {decl("background", s.button_bg), decl("color", s.fg),
                              QStringLiteral("padding: 6px"), QStringLiteral("border-radius: 6px"),
                              QStringLiteral("margin: 2px")}),
        rule("QTabBar::tab:selected", {decl("background", s.button_bg), border(s.border)}),
        rule("QPlainTextEdit",
             {decl("background-color", s.text_area_bg), decl("color", s.fg), border(s.border)}),
        rule("QPlainTextEdit::placeholder", {QStringLiteral("color: rgba(255,255,255,0.4)")}),
        rule("QMessageBox", {decl("background", s.bg), decl("color", s.fg)}),
    };
    QString sheet = base_button_style;
    if (!sheet.isEmpty() && !sheet.endsWith(QLatin1Char('\n')))
        sheet += QLatin1Char('\n');
    return sheet + rules.join(QLatin1Char('\n'));
}

QString button_bar_style(const ColourSlots &s)
{
    return QStringLiteral("background-color: ") + s.main_1 + QLatin1Char(';');
}

QString status_bar_style(const ColourSlots &s)
{
    return QStringLiteral("background-color: ") + s.main_2 + QStringLiteral("; color: ") + s.fg
           + QLatin1Char(';');
}
