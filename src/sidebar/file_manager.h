// Showing a folder in the desktop's file manager.
#pragma once

#include <QString>

// Opens `folder` in the file manager: the shell's open action on Windows,
// otherwise the opener program started directly with the folder as its one
// argument (no command interpreter). Returns false with the reason in
// `error` when the opener could not be started; its exit status is not read.
bool show_folder_in_file_manager(const QString &folder, QString *error);

// The opener program: "xdg-open" on Linux, "open" on other Unix-likes, or
// the replacement set below.
QString file_manager_program();

// Replaces the opener program on every platform (tests start a fake opener
// this way); an empty text restores the platform's own.
void set_file_manager_program(const QString &program);
