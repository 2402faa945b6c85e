// Names for the snapshot files that keep unsaved text between sessions.
#pragma once

#include <QString>

enum class SnapshotKind { Temp, Shadow };

// "temp_" (untitled buffer) or "shadow_" (opened file).
QString snapshot_prefix(SnapshotKind kind);

// A fresh path in `dir`: prefix + 32 lower-case hex digits of a random v4
// UUID + ".txt". No file is created.
QString new_snapshot_path_in(const QString &dir, SnapshotKind kind);

// The same, in the program's snapshot directory TEMP_DIR.
QString new_snapshot_path(SnapshotKind kind);

// Whether `name` is one of those names (a file name, no folder).
bool is_snapshot_name(const QString &name);
