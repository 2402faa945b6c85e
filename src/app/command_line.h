// The program's command line: `scribolt [OPTION]... [FILE|FOLDER]...`.
// Read before the application object exists, so --help and --version work
// without a display.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    QStringList paths;         // every FILE and FOLDER, absolute, in argument order
    QStringList files;         // the FILEs among them (existing or not), in order
    QString folder;            // the last FOLDER, or empty
    QStringList qt_arguments;  // the program name, then Qt's own options with their values
    bool help = false;
    bool version = false;
    QStringList errors;  // one line each, for the user
};

// The process's arguments as text, the program name first (on Windows taken
// from the wide command line, so every file name survives).
QStringList process_arguments(int argc, char *argv[]);

// Reads `arguments` (program name first). Relative paths count from
// `current_folder`; file: URLs become local paths; "--" makes every later
// argument a path. Qt's own options (-platform NAME, -style=NAME, -reverse
// ...) are kept for the application object, never taken as paths.
CommandLine parse_command_line(const QStringList &arguments, const QString &current_folder);

// Splits absolute paths into files and the folder (the last existing folder
// wins), as the command line does; for paths sent by another launch.
void split_paths(const QStringList &paths, QStringList *files, QString *folder);

// The usage text printed by --help.
QString help_text();

// "Scribolt++ " and the version.
QString version_text();

// Prints what the command line alone answers: errors (stderr, status 2),
// the help or the version (stdout, status 0). -1 when the program goes on.
int print_and_exit_status(const CommandLine &command_line);
