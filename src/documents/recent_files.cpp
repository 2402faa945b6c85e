// The recent files, folders and closed tabs, and their state file.
#include "documents/recent_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

#include "settings/json.h"
#include "settings/state_file.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

namespace {

constexpr int STATE_VERSION = 1;
// Three short lists of paths; anything much larger is not ours to read.
constexpr qint64 MAX_STATE_BYTES = 1024 * 1024;

// Puts `entry` first in `list`, dropping an equal older one and whatever
// falls beyond `limit`.
template <typename List, typename Same>
bool put_first(List &list, const typename List::value_type &entry, int limit, Same same)
{
    // An entry already first changes nothing, so the caller gets false and need not write the
    // state file. For closed tabs `==` compares all four fields, so the same path with a new
    // cursor is not first in this sense and replaces the older entry.
    if (!list.isEmpty() && list.first() == entry)
        return false;
    // Walking backward keeps the indices still to be visited valid as matches are removed, and
    // every entry that `same` matches goes, not just the first.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (same(list.at(i)))
            list.removeAt(i);
    }
    // Prepending before trimming means the new entry is never the one dropped: with a limit of 10
    // and ten other entries, the list grows to 11 and the oldest goes.
    list.prepend(entry);
    while (list.size() > limit)
        list.removeLast();
    return true;
}

// The checks every path read from the file passes: text, absolute, and no
// character a file name cannot hold.
std::optional<QString> path_from(const json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString path = qstr(value.get<std::string>());
    // Cleaning makes "/a/b/../c" read as "/a/c", so read_paths' duplicate check compares one
    // spelling of each path.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(path);
}

std::optional<int> position_from(const json &object, const char *key)
{
    const auto it = object.find(key);
    // Only a value the JSON holds as unsigned passes, so a negative or fractional position makes
    // the whole closed tab bad.
    if (it == object.end() || !it->is_number_unsigned())
        return std::nullopt;
    const auto value = it->get<std::uint64_t>();
    // Positions above INT_MAX are refused rather than truncated, since ClosedTab holds ints.
    if (value > std::uint64_t(INT_MAX))
        return std::nullopt;
    return int(value);
}

std::optional<ClosedTab> closed_tab_from(const json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto path = value.find("path");
    if (path == value.end())
        return std::nullopt;
    const auto file = path_from(*path);
    const auto cursor = position_from(value, "cursor");
    const auto anchor = position_from(value, "anchor");
    const auto scroll = position_from(value, "scroll");
    // One missing or bad field rejects the tab, and read then rejects the whole file.
    if (!file || !cursor || !anchor || !scroll)
        return std::nullopt;
    return ClosedTab{*file, *cursor, *anchor, *scroll};
}

// A list of paths, as many as `limit` of them, first of each path kept.
bool read_paths(const json &root, const char *key, int limit, QStringList *out)
{
    const auto list = root.find(key);
    if (list == root.end() || !list->is_array())
        return false;
    for (const json &value : *list) {
        const auto path = path_from(value);
        // A single bad path fails the whole list, while duplicates and entries beyond `limit` are
        // skipped quietly: a file listing 12 good files keeps the first 10.
        if (!path)
            return false;
        if (out->size() < limit && !out->contains(*path))
            out->append(*path);
    }
    return true;
}

}  // namespace

QString RecentFiles::normal_path(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist, so a missing file still gets one
    // stable spelling from the absolute, cleaned path.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool RecentFiles::add_file(const QString &path)
{
    const QString file = normal_path(path);
    if (file.isEmpty())
        return false;
    return put_first(files_, file, MAX_FILES, [&](const QString &old) { return old == file; });
}

bool RecentFiles::add_folder(const QString &path)
{
    const QString folder = normal_path(path);
    if (folder.isEmpty())
        return false;
    return put_first(folders_, folder, MAX_FOLDERS,
                     [&](const QString &old) { return old == folder; });
}

bool RecentFiles::add_closed_tab(const ClosedTab &tab)
{
    ClosedTab entry = tab;
    entry.path = normal_path(tab.path);
    // Negative positions become 0, so write only stores values that position_from accepts when the
    // file is read back.
    entry.cursor = std::max(0, tab.cursor);
    entry.anchor = std::max(0, tab.anchor);
    entry.scroll = std::max(0, tab.scroll);
    if (entry.path.isEmpty())
        return false;
    return put_first(closed_, entry, MAX_CLOSED_TABS,
                     [&](const ClosedTab &old) { return old.path == entry.path; });
}

bool RecentFiles::rename_file(const QString &from, const QString &to)
{
    // The old name is gone by now, so it cannot be resolved any more.
    const int at = files_.indexOf(QDir::cleanPath(QFileInfo(from).absoluteFilePath()));
    // The new name exists, so it resolves like any added path.
    const QString file = normal_path(to);
    if (at < 0 || file.isEmpty())
        return false;
    files_[at] = file;
    // Another entry already under the new name is dropped, so the path stays listed once, at the
    // renamed entry's place.
    for (int i = files_.size() - 1; i >= 0; --i) {
        if (i != at && files_.at(i) == file)
            files_.removeAt(i);
    }
    return true;
}

std::optional<ClosedTab>
RecentFiles::take_closed_tab(const std::function<bool(const QString &)> &exists)
{
    while (!closed_.isEmpty()) {
        // Each tab checked is taken off for good, so tabs whose files are gone are discarded, not
        // kept for later.
        const ClosedTab tab = closed_.takeFirst();
        if (exists(tab.path))
            return tab;
    }
    return std::nullopt;
}

bool RecentFiles::clear()
{
    // Taken before clearing, since afterwards the lists are always empty.
    const bool had = !is_empty();
    files_.clear();
    folders_.clear();
    closed_.clear();
    return had;
}

QString RecentFiles::state_path() { return APP_DATA_DIR + QStringLiteral("/recent_files.json"); }

RecentFiles RecentFiles::read(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return RecentFiles();
    };
    // When nothing is read, empty lists come back without `fail`, leaving `error` as
    // read_state_json left it.
    const std::optional<json> read = read_state_json(path, MAX_STATE_BYTES, error);
    if (!read)
        return RecentFiles();
    const json &root = *read;
    if (!root.is_object())
        return fail(QCoreApplication::translate("RecentFiles", "not a list of recent files"));
    const auto version = root.find("version");
    // The version must be an integer equal to STATE_VERSION; a string or a fraction fails as well.
    if (version == root.end() || !version->is_number_integer()
        || version->get<std::int64_t>() != STATE_VERSION)
        return fail(QCoreApplication::translate("RecentFiles", "an unknown version"));

    RecentFiles recent;
    if (!read_paths(root, "files", MAX_FILES, &recent.files_))
        return fail(QCoreApplication::translate("RecentFiles", "a bad list of files"));
    if (!read_paths(root, "folders", MAX_FOLDERS, &recent.folders_))
        return fail(QCoreApplication::translate("RecentFiles", "a bad list of folders"));
    const auto closed = root.find("closed_tabs");
    // The closed-tab list must be present as an array even when empty; a missing one is an error,
    // not empty lists.
    if (closed == root.end() || !closed->is_array())
        return fail(QCoreApplication::translate("RecentFiles", "a bad list of closed tabs"));
    for (const json &value : *closed) {
        const auto tab = closed_tab_from(value);
        if (!tab)
            return fail(QCoreApplication::translate("RecentFiles", "a bad closed tab"));
        // As in read_paths, tabs are compared by path alone and the first of each path is kept.
        const bool seen = std::any_of(recent.closed_.cbegin(), recent.closed_.cend(),
                                      [&](const ClosedTab &old) { return old.path == tab->path; });
        if (recent.closed_.size() < MAX_CLOSED_TABS && !seen)
            recent.closed_.append(*tab);
    }
    return recent;
}

bool RecentFiles::write(const QString &path, QString *error) const
{
    json root = json::object();
    // Writes the one version that read accepts.
    root["version"] = STATE_VERSION;
    json files = json::array();
    for (const QString &file : files_)
        files.push_back(sstr(file));
    root["files"] = files;
    json folders = json::array();
    for (const QString &folder : folders_)
        folders.push_back(sstr(folder));
    root["folders"] = folders;
    json closed = json::array();
    for (const ClosedTab &tab : closed_) {
        json entry = json::object();
        entry["path"] = sstr(tab.path);
        entry["cursor"] = tab.cursor;
        entry["anchor"] = tab.anchor;
        entry["scroll"] = tab.scroll;
        closed.push_back(entry);
    }
    root["closed_tabs"] = closed;

    // The whole object replaces the file, so lists read before and not written back are lost.
    return write_state_json(path, root, error);
}
