// The settings record: defaults, reading, writing and the flag rule.
#pragma once

#include <QString>

#include "settings/json.h"

// The ten keys with their defaults; last_folder is the home directory.
extern json DEFAULT_CONFIG;
// Rebuilds DEFAULT_CONFIG from the current home directory.
void rebuild_default_config();

// Never fails, never writes: unreadable or invalid files give the defaults.
json load_config();
// Writes the record atomically in the exact format; false on any failure.
bool save_config(const json &record);

// A stored flag counts as set unless false, null, 0, "", [] or {}.
bool flag_is_set(const json &value);

// Typed readers that fall back to the default when the stored value has
// the wrong type; the record itself is never corrected.
bool config_flag(const json &record, const char *key);
int config_int(const json &record, const char *key);
QString config_string(const json &record, const char *key);
