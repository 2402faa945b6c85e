// Snapshot file names: kind prefix plus a random UUID in plain hex.
#include "documents/snapshot_names.h"

#include <QUuid>

#include "settings/state_paths.h"

QString snapshot_prefix(SnapshotKind kind)
{
    return kind == SnapshotKind::Temp ? QStringLiteral("temp_") : QStringLiteral("shadow_");
}

QString new_snapshot_path_in(const QString &dir, SnapshotKind kind)
{
    // Id128 is 32 lower-case hex digits without braces or dashes.
    const QString hex = QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    QString base = dir;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + snapshot_prefix(kind) + hex + QStringLiteral(".txt");
}

QString new_snapshot_path(SnapshotKind kind) { return new_snapshot_path_in(TEMP_DIR, kind); }
