// Turns a theme record into style-sheet text.
#pragma once

#include <QString>

#include "settings/json.h"

// The two push-button rules that head every window style sheet.
QString base_button_style_text();

struct ColourSlots {
    QString pane, bg, fg, border, tree_hdr, button_bg, main_1, main_2, sidebar_bg, text_area_bg;
};

ColourSlots colour_slots(const json &record, bool dark);
QString window_style_sheet(const QString &base_button_style, const ColourSlots &slots);
QString button_bar_style(const ColourSlots &slots);
QString status_bar_style(const ColourSlots &slots);
