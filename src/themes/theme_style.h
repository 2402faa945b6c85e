// Turns a theme record into style-sheet text.
#pragma once

#include <QColor>
#include <QString>

#include "settings/json.h"

// The two push-button rules that head every window style sheet.
QString base_button_style_text();

// The colours one application uses, each as the stored text.
struct ColourSlots {
    QString pane, bg, fg, border, tree_hdr, button_bg, main_1, main_2, sidebar_bg, text_area_bg;
    QString accent;  // key `accent`, else Standard's
};

// Slots from the record's map for the mode (Standard's when that map is
// missing or empty); absent keys take their fallbacks.
ColourSlots colour_slots(const json &record, bool dark);
// The whole window sheet: the button rules, then one line per themed rule.
QString window_style_sheet(const QString &base_button_style, const ColourSlots &colours);
// The rules that follow the window sheet's: the menus' highlighted and
// disabled entries and, on dark backgrounds, tab close buttons and check
// boxes that stand out from them.
QString window_control_rules(const ColourSlots &colours);
QString button_bar_style(const ColourSlots &colours);
QString status_bar_style(const ColourSlots &colours);

// The contrast ratio of two colours by their relative luminance, as WCAG
// defines it: 1 for equal luminance up to 21 for black on white.
double contrast_ratio(const QColor &a, const QColor &b);
