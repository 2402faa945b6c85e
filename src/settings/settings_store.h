// The settings record: defaults, reading, writing and the flag rule.
#pragma once

#include <QString>

#include "settings/json.h"

// The ten keys with their defaults; last_folder is the home directory.
extern json DEFAULT_CONFIG;
// Rebuilds DEFAULT_CONFIG from the current home directory.
void rebuild_default_config();

// Never fails, never writes: a missing, unreadable, oversized, non-UTF-8,
// non-JSON or non-object file gives a copy of the defaults. Otherwise the
// file's keys in the file's order, then the missing defaults in default order.
json load_config();
// Writes the record atomically in the exact format, creating the folder if
// needed; false on any failure, with the old file left whole.
bool save_config(const json &record);

// A stored flag counts as set unless false, null, 0, "", [] or {}.
bool flag_is_set(const json &value);

// Typed readers that fall back to the default when the stored value has
// the wrong type; the record itself is never corrected. A flag follows the
// flag rule whatever its type.
bool config_flag(const json &record, const char *key);
int config_int(const json &record, const char *key);
QString config_string(const json &record, const char *key);
