// The program's resources, and the one call that sets up every path.
#pragma once

#include <QString>

#include "settings/state_paths.h"

// Computed by init_paths().
extern QString ICON_PATH;
extern QString LOGO_PATH;

// The relative path (forward slashes) joined to the folder holding `assets`.
QString resource_path(const QString &relative);

// Computes the resource and state paths, creates the private folders and
// rebuilds DEFAULT_CONFIG. Safe to call again after HOME changes.
void init_paths();
