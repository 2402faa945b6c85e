// The entry's steps after the window is built (also run by tests).
#pragma once

#include <QString>

#include "settings/settings_store.h"

class SimpleEditor;

// The theme key the entry applies: "custom" only while its file exists,
// anything that names no theme becomes "standard".
QString startup_theme_key(const Settings &settings);

// Re-reads the settings, applies the chosen theme, replays the session and
// opens a new tab as configured.
void finish_startup(SimpleEditor &window);
