// Where the program keeps its state and finds its resources.
#pragma once

#include <QString>

// Computed by init_paths() from the home directory in force at that moment.
extern QString ICON_PATH;
extern QString LOGO_PATH;
extern QString CONFIG_PATH;
extern QString THEMES_DIR;
extern QString CUSTOM_THEME_PATH;
extern QString TEMP_DIR;

// The relative path (forward slashes) joined to the folder holding `assets`.
QString resource_path(const QString &relative);

// The user's home directory as the platform reports it.
QString home_directory();

// Computes the paths above, creates the private directories (owner-only)
// and rebuilds DEFAULT_CONFIG. Safe to call again after HOME changes.
void init_paths();

// Creates a directory chain with owner-only permissions; true when it exists.
bool make_private_dir(const QString &path);
