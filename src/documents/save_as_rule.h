// The default extension rule of Save As.
#pragma once

#include <QString>

// Appends ".txt" when the base name, leading dots aside, has no ".".
// "notes" -> "notes.txt", ".env" -> ".env.txt", "notes." and "a.tar.gz" stay;
// a dot in a folder name does not count.
QString with_default_extension(const QString &path);
