// Where the program keeps its own state: the settings file, the themes
// folder and the snapshot folder in the user's home directory, and the
// program's other state in its application-data folder.
#pragma once

#include <QString>

// Computed by init_state_paths() from the home directory in force then.
extern QString CONFIG_PATH;
extern QString THEMES_DIR;
extern QString CUSTOM_THEME_PATH;
extern QString TEMP_DIR;
// The application-data folder (QStandardPaths::AppDataLocation): the state
// files of the program's own that the home folder's files do not hold.
extern QString APP_DATA_DIR;

// The user's home directory as the platform reports it.
QString home_directory();

// Computes the paths above and creates the two private folders (owner-only);
// the application-data folder is made (owner-only) by the session recorder.
// Safe to call again after HOME changes.
void init_state_paths();

// Creates a directory chain with owner-only permissions; true when it exists.
bool make_private_dir(const QString &path);
