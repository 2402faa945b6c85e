// The session record and the snapshot-file rules behind hot exit.
#pragma once

#include <QString>
#include <QVector>

#include "settings/settings_store.h"

// One open document as the record sees it: its file path (null for an
// untitled buffer) and its shadow snapshot path (null when it has none).
struct SessionEntry {
    QString path;
    QString shadow;
    // Unsaved text is on its way to the shadow snapshot, which may not exist
    // yet: recorded all the same, so that a crash right after the write
    // finds it named (a start skips a snapshot that is not there).
    bool pending = false;
};

// Nothing but white space (spaces, tabs, line ends and the other Unicode
// white space), or nothing at all: such text is never kept in a snapshot.
bool is_blank(const QString &text);

// A leftover untitled-buffer snapshot: "temp_" exactly, ".txt" in any case.
bool is_temp_snapshot_name(const QString &name);

// The last component of a path ("/" everywhere, also "\" on Windows).
QString path_base_name(const QString &path);

enum class SnapshotText { Unreadable, Blank, HasText };

// Whether a snapshot holds anything but white space. Stops reading at the
// first character that is not white space, so it stays cheap however large
// the snapshot is; a read error or invalid UTF-8 before that point counts as
// unreadable.
SnapshotText probe_snapshot_text(const QString &path);

// True for an existing regular file (not a link) directly inside TEMP_DIR.
// Recorded shadow paths are edited and deleted on the user's behalf, so a
// hand-edited record must never point them at other files.
bool is_snapshot_file(const QString &path);

// The session lists in the entries' order: paths naming existing regular
// files, and the shadows that hold text. Shadows that are blank are left out,
// and deleted when `delete_blank` is set; unreadable ones are left out and
// left alone.
SessionLists build_session_record(const QVector<SessionEntry> &entries, bool delete_blank);
