// Session record building and the snapshot-file rules behind hot exit.
#include "documents/session_record.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "settings/state_paths.h"
#include "settings/text_io.h"

bool is_blank(const QString &text)
{
    // An empty string passes too, since all_of over no characters is true.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

bool is_temp_snapshot_name(const QString &name)
{
    // The prefix is matched case-sensitively and the suffix in any case: "temp_3.TXT" matches,
    // "Temp_3.txt" does not.
    return name.startsWith(QLatin1String("temp_"), Qt::CaseSensitive)
           && name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

QString path_base_name(const QString &path)
{
    // With no separator lastIndexOf gives -1, so mid(0) returns the whole path; "a/b.txt" gives
    // cut 1 and "b.txt".
    int cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = qMax(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    return path.mid(cut + 1);
}

SnapshotText probe_snapshot_text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SnapshotText::Unreadable;
    QByteArray pending;  // a character split by the chunk boundary
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        pending += chunk;
        // A negative result is taken as all of pending being valid. Up to three trailing invalid
        // bytes may be a character the chunk cut short and wait in pending; more cannot be.
        qint64 valid = first_invalid_utf8(pending.constData(), pending.size());
        if (valid < 0)
            valid = pending.size();
        else if (pending.size() - valid > 3)
            return SnapshotText::Unreadable;  // not just a sequence cut short
        if (!is_blank(QString::fromUtf8(pending.constData(), int(valid))))
            return SnapshotText::HasText;
        pending.remove(0, int(valid));
    }
    // Bytes still pending at end of file are a character that never finished.
    if (file.error() != QFileDevice::NoError || !pending.isEmpty())
        return SnapshotText::Unreadable;
    return SnapshotText::Blank;
}

bool is_snapshot_file(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Links are refused before the canonical comparison, so a link inside TEMP_DIR to a file
    // elsewhere fails.
    if (info.isSymLink() || !info.isFile())
        return false;
    const QString dir = QFileInfo(TEMP_DIR).canonicalFilePath();
    // When TEMP_DIR does not exist its canonical path is empty, and no path qualifies.
    return !dir.isEmpty() && info.canonicalPath() == dir;
}

SessionLists build_session_record(const QVector<SessionEntry> &entries, bool delete_blank)
{
    SessionLists lists;
    for (const SessionEntry &entry : entries) {
        if (!entry.path.isEmpty() && QFileInfo(entry.path).isFile())
            lists.open_files.append(entry.path);
        if (entry.shadow.isEmpty())
            continue;
        if (!QFileInfo(entry.shadow).isFile()) {
            // A pending shadow not yet written is recorded anyway; any other missing shadow is
            // dropped.
            if (entry.pending)
                lists.shadow_files.append({entry.path, entry.shadow});
            continue;
        }
        switch (probe_snapshot_text(entry.shadow)) {
        case SnapshotText::HasText:
            lists.shadow_files.append({entry.path, entry.shadow});
            break;
        case SnapshotText::Blank:
            if (delete_blank)
                QFile::remove(entry.shadow);
            break;
        // Unreadable shadows are neither recorded nor deleted.
        case SnapshotText::Unreadable:
            break;
        }
    }
    return lists;
}
