// The built-in theme families, the custom theme file and the pure lookups.
#pragma once

#include <QString>

#include "settings/json.h"

// standard, professional, retro: name, display, light, dark (13 keys each).
extern const json BUILTIN_THEMES;
// The thirteen colour keys in catalogue order.
extern const char *const COLOUR_KEYS[13];

// name "custom" with copies of the Standard light and dark maps.
json default_custom_theme();

void ensure_themes_dir();
// The file's object, or null json when missing, unreadable, oversized,
// invalid or not an object.
json load_custom_theme();
// False when the file could not be written; `error` then says why.
bool save_custom_theme(const json &record, QString *error = nullptr);
// Where an unusable custom theme file is kept before the default replaces it.
QString custom_theme_backup_path();
// Loads the custom theme; a null or empty result is replaced by the default,
// which is written at once, after an unusable non-empty file has been copied
// to custom_theme_backup_path().
json load_or_create_custom_theme();

// Pure forms of the window's lookups.
// "custom" gives the custom record (an empty-mapped one when it is empty), a
// family key its catalogue record, anything else Standard.
json resolve_theme(const QString &key, const json &custom_theme);
// A copy of the record's map for the mode (Standard's when the member is
// missing or not a map), keeping only the values that are text.
json colours_for_mode(const json &record, bool dark);
// name "custom" and both maps with all thirteen keys in catalogue order;
// values that are not #RGB or #RRGGBB take the Standard value.
json ensure_theme_complete(const json &record);
