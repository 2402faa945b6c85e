// PENDING: placeholder body, replaced by the real implementation.
#include "themes/theme_style.h"
QString base_button_style_text() { return QString(); }
ColourSlots colour_slots(const json &, bool) { return {}; }
QString window_style_sheet(const QString &, const ColourSlots &) { return QString(); }
QString button_bar_style(const ColourSlots &) { return QString(); }
QString status_bar_style(const ColourSlots &) { return QString(); }
