// Reading and writing the program's own state files.
#include "settings/state_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/json_format.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

std::optional<json> read_state_json(const QString &path, qint64 max_bytes, QString *why)
{
    // Cleared first, so a missing file leaves no stale reason from an earlier call.
    if (why)
        why->clear();
    const auto fail = [&](const QString &text) -> std::optional<json> {
        if (why)
            *why = path + QStringLiteral(": ") + text;
        return std::nullopt;
    };
    const QFileInfo info(path);
    // A dangling symbolic link does not exist but is a link, so it is reported as not a regular
    // file instead of being treated as missing.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // Only regular files are opened, so a pipe or device at the path is refused before any read.
    if (!info.isFile())
        return fail(info.isDir() ? directory_error_text()
                                 : QCoreApplication::translate("StateFile", "not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Reading max_bytes + 1 bytes detects a larger file without reading all of it; a file of
    // exactly max_bytes passes.
    const QByteArray bytes = file.read(max_bytes + 1);
    if (bytes.size() > max_bytes)
        return fail(QCoreApplication::translate("StateFile", "too large"));
    json root = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    // An empty file also fails to parse; the message tells it apart from malformed text.
    if (root.is_discarded())
        return fail(bytes.isEmpty() ? QCoreApplication::translate("StateFile", "empty")
                                    : QCoreApplication::translate("StateFile", "not JSON"));
    return root;
}

bool write_state_json(const QString &path, const json &root, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!make_private_dir(folder)) {
        if (error)
            *error = QCoreApplication::translate("StateFile", "cannot create the folder %1")
                         .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!write_file_atomic(path, format_json(root), error, owner_only))
        return false;
    // A file someone else made readable to others is ours again.
    QFile::setPermissions(path, owner_only);
    return true;
}
