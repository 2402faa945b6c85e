// Snapshot file names: kind prefix plus a random UUID in plain hex.
#include "documents/snapshot_names.h"

#include <QUuid>

#include "settings/state_paths.h"

// Builds and recognises the names of snapshot files: a kind prefix, 32 lower-case hex digits from
// a random UUID, and ".txt". new_snapshot_path uses the program's snapshot folder and
// new_snapshot_path_in any folder; is_snapshot_name checks a bare file name against both prefixes.
QString snapshot_prefix(SnapshotKind kind)
{
    return kind == SnapshotKind::Temp ? QStringLiteral("temp_") : QStringLiteral("shadow_");
}

QString new_snapshot_path_in(const QString &dir, SnapshotKind kind)
{
    // Id128 is 32 lower-case hex digits without braces or dashes.
    const QString hex = QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    QString base = dir;
    // A folder given without a trailing slash gets one; an empty folder yields a bare file name.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + snapshot_prefix(kind) + hex + QStringLiteral(".txt");
}

QString new_snapshot_path(SnapshotKind kind) { return new_snapshot_path_in(TEMP_DIR, kind); }

bool is_snapshot_name(const QString &name)
{
    for (const SnapshotKind kind : {SnapshotKind::Temp, SnapshotKind::Shadow}) {
        const QString prefix = snapshot_prefix(kind);
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".txt")))
            continue;
        // Example: "temp_" plus 32 digits plus ".txt" is 41 characters, so the part between prefix
        // and suffix is 41 - 5 - 4 = 32.
        const QStringRef hex = name.midRef(prefix.size(), name.size() - prefix.size() - 4);
        // Neither prefix begins the other, so a name that fails here after matching one prefix
        // cannot match the other, and returning false at once is safe.
        if (hex.size() != 32)
            return false;
        for (const QChar c : hex) {
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                  || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
                return false;
        }
        return true;
    }
    return false;
}
