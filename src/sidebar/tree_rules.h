// Rules and file-system steps behind the project tree's file operations.
#pragma once

#include <QString>

// The folder New File and New Folder work in: `path` itself when it is a
// folder, otherwise the folder that contains it.
QString target_folder_of(const QString &path);

// `name` joined to `folder` exactly as typed; an absolute `name` names itself.
QString join_in_folder(const QString &folder, const QString &name);

// New File's name rule: ".txt" is appended unless the path already ends in
// ".txt" in any letter case, so "notes.md" becomes "notes.md.txt".
QString with_txt_suffix(const QString &path);

// True when anything is at `path`, a dangling symbolic link included.
bool path_present(const QString &path);

// Each step returns false and puts the system's error text in `error`.

// Creates an empty file; an existing file is left exactly as it was.
bool create_file_keeping_contents(const QString &path, QString *error);
// Creates the folder and every missing folder above it; an existing folder is fine.
bool make_folder_chain(const QString &path, QString *error);
// Renames a file or folder; fails rather than replace anything at `to`.
bool rename_without_replacing(const QString &from, const QString &to, QString *error);
// Removes a file (permanently) or an empty folder; a folder with contents is kept.
bool remove_file_or_empty_folder(const QString &path, QString *error);
