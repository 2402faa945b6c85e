// Session record building and the snapshot-file rules behind hot exit.
#include "documents/session_record.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

#include "settings/state_paths.h"

bool is_temp_snapshot_name(const QString &name)
{
    return name.startsWith(QLatin1String("temp_"), Qt::CaseSensitive)
           && name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

QString path_base_name(const QString &path)
{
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
    std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        const QString text = decoder->toUnicode(chunk);
        if (decoder->hasFailure())
            return SnapshotText::Unreadable;
        for (const QChar c : text) {
            if (!c.isSpace())
                return SnapshotText::HasText;
        }
    }
    if (file.error() != QFileDevice::NoError || decoder->needsMoreData())
        return SnapshotText::Unreadable;
    return SnapshotText::Blank;
}

bool is_snapshot_file(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    const QString dir = QFileInfo(TEMP_DIR).canonicalFilePath();
    return !dir.isEmpty() && info.canonicalPath() == dir;
}

json build_session_record(const QVector<SessionEntry> &entries, bool delete_blank)
{
    json open_files = json::array();
    json shadow_files = json::array();
    for (const SessionEntry &entry : entries) {
        if (!entry.path.isEmpty() && QFileInfo(entry.path).isFile())
            open_files.push_back(sstr(entry.path));
        if (entry.shadow.isEmpty() || !QFileInfo(entry.shadow).isFile())
            continue;
        switch (probe_snapshot_text(entry.shadow)) {
        case SnapshotText::HasText: {
            json record = json::object();
            record["real"] = entry.path.isEmpty() ? json() : json(sstr(entry.path));
            record["shadow"] = sstr(entry.shadow);
            shadow_files.push_back(std::move(record));
            break;
        }
        case SnapshotText::Blank:
            if (delete_blank)
                QFile::remove(entry.shadow);
            break;
        case SnapshotText::Unreadable:
            break;
        }
    }
    json record = json::object();
    record["open_files"] = std::move(open_files);
    record["shadow_files"] = std::move(shadow_files);
    return record;
}
