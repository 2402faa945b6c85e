// Rules and file-system steps behind the project tree's file operations.
#include "sidebar/tree_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path fs_path(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    // File names on disk are bytes in the local encoding, as Qt writes them.
    const QByteArray bytes = QFile::encodeName(path);
    return std::filesystem::path(std::string(bytes.constData(), size_t(bytes.size())));
#endif
}

bool fail_with(const std::error_code &code, QString *error)
{
    if (error)
        *error = QString::fromLocal8Bit(code.message().c_str());
    return false;
}

}  // namespace

QString target_folder_of(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? path : info.path();
}

QString join_in_folder(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QString with_txt_suffix(const QString &path)
{
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return path;
    return path + QLatin1String(".txt");
}

bool path_present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool create_file_keeping_contents(const QString &path, QString *error)
{
    // Append mode creates a missing file and never truncates an existing one.
    QFile file(path);
    if (!file.open(QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    return true;
}

bool make_folder_chain(const QString &path, QString *error)
{
    std::error_code code;
    std::filesystem::create_directories(fs_path(path), code);
    // An existing folder leaves `code` clear; a file in the way does not.
    if (code)
        return fail_with(code, error);
    return true;
}

bool rename_without_replacing(const QString &from, const QString &to, QString *error)
{
    QFile item(from);
    if (!item.rename(to)) {
        if (error)
            *error = item.errorString();
        return false;
    }
    return true;
}

bool remove_file_or_empty_folder(const QString &path, QString *error)
{
    // remove() unlinks files and links, and refuses folders with contents.
    std::error_code code;
    std::filesystem::remove(fs_path(path), code);
    if (code)
        return fail_with(code, error);
    return true;
}
