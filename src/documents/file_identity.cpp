// Canonical keys for paths, on-disk identity snapshots and the file watcher.
#include "documents/file_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The folder part of an absolute "/"-separated path, never above its root.
QString parent_of(const QString &path)
{
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return path;
    const QString parent = path.left(cut);
    // "/" itself, "C:/" and "//server" keep their trailing or leading form.
    if (parent.isEmpty() || parent.endsWith(QLatin1Char(':')) || parent == QLatin1String("/"))
        return path.left(cut + 1);
    return parent;
}

// The deepest existing part of `absolute` resolved by the system, then the
// missing rest appended as written: the system cannot resolve links or ".."
// below a folder that does not exist, so those are taken literally.
QString resolve(const QString &absolute)
{
    QStringList missing;
    QString head = absolute;
    for (;;) {
        const QString resolved = QFileInfo(head).canonicalFilePath();
        if (!resolved.isEmpty()) {
            QString key = resolved;
            for (const QString &part : qAsConst(missing)) {
                if (part.isEmpty() || part == QLatin1String("."))
                    continue;
                key = part == QLatin1String("..") ? parent_of(key) : join(key, part);
            }
            return key;
        }
        if (QDir(head).isRoot())
            break;
        const int cut = head.lastIndexOf(QLatin1Char('/'));
        // "//server" is a share's root: there is nothing above it to try.
        if (cut < 0 || (cut == 1 && head.startsWith(QLatin1String("//"))))
            break;
        missing.prepend(head.mid(cut + 1));
        head = head.left(cut);
        // Above "/x" is "/", above "C:/x" is "C:/" (not the drive's current folder).
        if (head.isEmpty() || head.endsWith(QLatin1Char(':')))
            head += QLatin1Char('/');
    }
    // Not even the root exists (an absent drive or share): clean the text.
    return QDir::cleanPath(absolute);
}

}  // namespace

bool file_system_ignores_case(const QString &folder)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(folder)
    // Per-folder case sensitivity exists on NTFS but is rare enough to ignore.
    return true;
#elif defined(Q_OS_DARWIN)
    const long answer = ::pathconf(QFile::encodeName(folder).constData(), _PC_CASE_SENSITIVE);
    // Volumes that cannot say are the default kind, which ignores case.
    return answer <= 0;
#else
    Q_UNUSED(folder)
    return false;
#endif
}

QString resolved_path(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString absolute = QDir::fromNativeSeparators(path);
    // Not QFileInfo::absoluteFilePath: it removes "link/.." by text, which
    // is not where the system goes.
    if (QDir::isRelativePath(absolute))
        absolute = join(QDir::currentPath(), absolute);
    QString resolved = resolve(absolute);
    if (resolved.size() > 1 && resolved.endsWith(QLatin1Char('/')) && !QDir(resolved).isRoot())
        resolved.chop(1);
    return resolved;
}

QString canonical_key(const QString &path)
{
    QString key = resolved_path(path);
    if (key.isEmpty())
        return key;
    QString folder = key;
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
        folder = parent_of(folder);
    if (file_system_ignores_case(folder))
        key = key.toCaseFolded();
    return key;
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    if (exists != other.exists)
        return false;
    if (!exists)
        return true;
    return size == other.size && modified_ns == other.modified_ns && file_id == other.file_id
           && device_id == other.device_id;
}

#ifdef Q_OS_WIN

namespace {

// FILETIME counts 100 ns steps from 1601-01-01; the Unix epoch is this many later.
constexpr qint64 FILETIME_UNIX_EPOCH = 116444736000000000LL;

qint64 filetime_to_ns(const FILETIME &time)
{
    const qint64 ticks = qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - FILETIME_UNIX_EPOCH) * 100;
}

// Paths beyond MAX_PATH need the "\\?\" form unless the process opted in to
// long paths; it also switches off the parsing of "." and "..".
std::wstring win32_path(const QString &path)
{
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.size() >= MAX_PATH && !native.startsWith(QLatin1String("\\\\?\\"))) {
        if (native.startsWith(QLatin1String("\\\\")))
            native = QLatin1String("\\\\?\\UNC\\") + native.mid(2);
        else
            native = QLatin1String("\\\\?\\") + native;
    }
    return native.toStdWString();
}

}  // namespace

FileIdentity read_file_identity(const QString &path)
{
    FileIdentity identity;
    if (path.isEmpty())
        return identity;
    const std::wstring native = win32_path(path);
    // No access rights asked: metadata only, so other programs' share modes
    // do not lock us out. BACKUP_SEMANTICS lets folders open too.
    HANDLE handle =
        CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL ok = GetFileInformationByHandle(handle, &info);
        CloseHandle(handle);
        if (ok) {
            identity.exists = true;
            identity.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
            identity.modified_ns = filetime_to_ns(info.ftLastWriteTime);
            identity.file_id = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
            identity.device_id = info.dwVolumeSerialNumber;
            return identity;
        }
    }
    // Some file systems refuse handles; size and time still tell a lot.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
        identity.exists = true;
        identity.size = qint64((quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        identity.modified_ns = filetime_to_ns(data.ftLastWriteTime);
    }
    return identity;
}

#else

FileIdentity read_file_identity(const QString &path)
{
    FileIdentity identity;
    if (path.isEmpty())
        return identity;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return identity;
    identity.exists = true;
    identity.size = qint64(info.st_size);
#if defined(Q_OS_DARWIN)
    identity.modified_ns =
        qint64(info.st_mtimespec.tv_sec) * 1000000000 + info.st_mtimespec.tv_nsec;
#else
    identity.modified_ns = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
    identity.file_id = quint64(info.st_ino);
    identity.device_id = quint64(info.st_dev);
    return identity;
}

#endif

FileChange compare_identity(const FileIdentity &remembered, const FileIdentity &now)
{
    if (!remembered.exists)
        return now.exists ? FileChange::Changed : FileChange::Unchanged;
    if (!now.exists)
        return FileChange::Gone;
    if (remembered.size != now.size || remembered.modified_ns != now.modified_ns)
        return FileChange::Changed;
    // 0 is "not known" (a file system without file numbers): only numbers
    // known on both sides can tell a replaced file.
    const bool ids_known = remembered.file_id && now.file_id;
    if (ids_known && (remembered.file_id != now.file_id || remembered.device_id != now.device_id))
        return FileChange::Changed;
    return FileChange::Unchanged;
}

FileWatcher::FileWatcher(QObject *parent) : QObject(parent), watcher_(new QFileSystemWatcher(this))
{
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatcher::on_file_event);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatcher::on_folder_event);
    connect(&settle_, &QTimer::timeout, this, &FileWatcher::flush);
}

void FileWatcher::watch(const QString &path)
{
    if (path.isEmpty() || folder_of_.contains(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    folder_of_.insert(path, folder);
    // The folder tells when the file is replaced, removed or comes back.
    if (folder_users_[folder]++ == 0 && QFileInfo(folder).isDir())
        watcher_->addPath(folder);
    last_seen_.insert(path, read_file_identity(path));
    arm(path);
}

void FileWatcher::unwatch(const QString &path)
{
    const auto found = folder_of_.find(path);
    if (found == folder_of_.end())
        return;
    const QString folder = found.value();
    folder_of_.erase(found);
    last_seen_.remove(path);
    touched_.remove(path);
    suspects_.remove(path);
    watcher_->removePath(path);
    if (--folder_users_[folder] == 0) {
        folder_users_.remove(folder);
        watcher_->removePath(folder);
    }
}

QStringList FileWatcher::watched() const { return folder_of_.keys(); }

void FileWatcher::set_settle_ms(int ms) { settle_.setInterval(qMax(0, ms)); }

void FileWatcher::arm(const QString &path)
{
    // The system watches the file object, not the name: after a rename over
    // it the old watch follows the old file, so every check starts afresh.
    watcher_->removePath(path);
    if (QFileInfo::exists(path))
        watcher_->addPath(path);
}

void FileWatcher::on_file_event(const QString &path)
{
    if (!folder_of_.contains(path))
        return;
    touched_.insert(path);
    if (!settle_.isActive())
        settle_.start();
}

void FileWatcher::on_folder_event(const QString &folder)
{
    bool any = false;
    for (auto it = folder_of_.cbegin(); it != folder_of_.cend(); ++it) {
        if (it.value() == folder) {
            suspects_.insert(it.key());
            any = true;
        }
    }
    // Not restarted by later events, so a file written without pause is
    // still checked every settle period.
    if (any && !settle_.isActive())
        settle_.start();
}

void FileWatcher::flush()
{
    QStringList due = (touched_ + suspects_).values();
    std::sort(due.begin(), due.end());
    const QSet<QString> touched = touched_;
    touched_.clear();
    suspects_.clear();

    QStringList report;
    for (const QString &path : qAsConst(due)) {
        if (!folder_of_.contains(path))
            continue;
        const FileIdentity now = read_file_identity(path);
        // A folder event names no file: only a file whose identity moved
        // is worth a check.
        const bool moved = now != last_seen_.value(path);
        if (!moved && !touched.contains(path))
            continue;
        last_seen_.insert(path, now);
        arm(path);
        report.append(path);
    }
    // A receiver may watch or unwatch paths; the list above stays valid.
    for (const QString &path : qAsConst(report)) {
        if (folder_of_.contains(path))
            emit check_requested(path);
    }
}
