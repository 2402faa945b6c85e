// PENDING: placeholder body, replaced by the real implementation.
#include "themes/theme_catalogue.h"
const json BUILTIN_THEMES = json::object();
const char *const COLOUR_KEYS[13] = {"app_bg","pane","main_1","main_2","text","text_area_bg","line_number_bg","line_number_text","sidebar_bg","sidebar_header","button_bg","button_border","accent"};
json default_custom_theme() { return json::object(); }
void ensure_themes_dir() {}
json load_custom_theme() { return json(); }
bool save_custom_theme(const json &) { return false; }
json load_or_create_custom_theme() { return json::object(); }
json resolve_theme(const QString &, const json &) { return json::object(); }
json colours_for_mode(const json &, bool) { return json::object(); }
json ensure_theme_complete(const json &r) { return r; }
