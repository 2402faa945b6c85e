// The view state and the file places: their files, read strictly.
#include "documents/view_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "documents/file_identity.h"
#include "settings/json.h"
#include "settings/json_format.h"
#include "settings/state_file.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

namespace {

// Files whose "version" is not exactly this are refused by read_root, and both writers stamp it
// into every file they produce.
constexpr int VERSION = 1;
// Larger files are not ours to read.
constexpr qint64 MAX_FILE_BYTES = 16 * 1024 * 1024;
// A QString holds fewer units than this.
constexpr qint64 MAX_POSITION = 1LL << 30;
// Bounds "left", which is a horizontal scroll in pixels rather than a text position, so it gets
// its own ceiling instead of MAX_POSITION.
constexpr qint64 MAX_SCROLL_PIXELS = 1LL << 24;
// Beyond any desktop; larger numbers are not a window's.
constexpr qint64 MAX_COORDINATE = 1LL << 20;
// A longer "tabs" list fails the whole file; it is not cut short. File places, by contrast, are
// truncated at MAX_FILE_PLACES.
constexpr int MAX_TABS = 10000;
constexpr qint64 MAX_JOURNAL_EDITS = 1LL << 40;

// Reads members strictly: the first thing out of place is remembered and
// every later read fails too.
class Strict {
public:
    // True until the first fail(); callers check it once at the end and discard everything read if
    // it is false.
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    void fail(const QString &why)
    {
        // Only the first reason is kept, so the error names the member that first went wrong
        // rather than a later one.
        if (error_.isEmpty())
            error_ = why;
    }

    // An integer member in [low, high]; `fallback` when absent.
    qint64 integer(const json &object, const char *key, qint64 low, qint64 high, qint64 fallback)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return fallback;
        qint64 value = 0;
        // Unsigned values are compared with `high` before the cast, because a value above the
        // qint64 range would turn negative when cast and could then slip past the check. For
        // example, 2^63 fails here instead of becoming a negative number.
        if (it->is_number_unsigned()) {
            const auto wide = it->get<quint64>();
            if (wide > quint64(high)) {
                fail(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
                return fallback;
            }
            value = qint64(wide);
        } else if (it->is_number_integer()) {
            value = it->get<qint64>();
        } else {
            // Floats such as 3.0, strings, null and objects all fail here; only JSON integers
            // count.
            fail(QStringLiteral("\"%1\" is not a whole number").arg(QLatin1String(key)));
            return fallback;
        }
        // On failure the fallback is still returned, so callers always get a usable value, though
        // the read as a whole is discarded.
        if (value < low || value > high) {
            fail(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
            return fallback;
        }
        return value;
    }

    // An absent member reads as false, which is the same as an explicit false.
    bool boolean(const json &object, const char *key)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return false;
        if (!it->is_boolean()) {
            fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
            return false;
        }
        return it->get<bool>();
    }

    QString text(const json &object, const char *key)
    {
        const auto it = object.find(key);
        // An explicit null reads like an absent member, as an empty QString; the writers omit
        // empty texts instead of writing null.
        if (it == object.end() || it->is_null())
            return QString();
        if (!it->is_string()) {
            fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
            return QString();
        }
        return qstr(it->get<std::string>());
    }

    // The member `key` as an array; null when absent (or not an array, which fails).
    const json *array(const json &object, const char *key)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return nullptr;
        if (!it->is_array()) {
            fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
            return nullptr;
        }
        // Points into `object`, so the pointer is only valid while that object lives.
        return &*it;
    }

    TextPlace place(const json &object)
    {
        TextPlace place;
        // Cursor is read before anchor, because an absent anchor defaults to the cursor. A file
        // that holds only "cursor" therefore reads back with no selection.
        place.cursor = int(integer(object, "cursor", 0, MAX_POSITION, 0));
        place.anchor = int(integer(object, "anchor", 0, MAX_POSITION, place.cursor));
        place.top = int(integer(object, "top", 0, MAX_POSITION, 0));
        place.left = int(integer(object, "left", 0, MAX_SCROLL_PIXELS, 0));
        return place;
    }

private:
    QString error_;
};

// All four members are always written, so a place read back by Strict::place equals the one
// written.
void put_place(json &out, const TextPlace &place)
{
    out["cursor"] = place.cursor;
    out["anchor"] = place.anchor;
    out["top"] = place.top;
    out["left"] = place.left;
}

// The file's top-level object, or a reason why there is none. A missing
// file is no error: `root` stays null.
bool read_root(const QString &path, json &root, QString *error)
{
    QString why;
    // A nullopt result with an empty reason means there is no file, so true is returned with
    // `root` left null. A nullopt result with a reason is a read failure.
    const std::optional<json> read = read_state_json(path, MAX_FILE_BYTES, &why);
    if (!read) {
        if (error && !why.isEmpty())
            *error = why;
        return why.isEmpty();
    }
    root = *read;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = path + QStringLiteral(": ") + text;
        return false;
    };
    if (!root.is_object())
        return fail(QStringLiteral("not a state file"));
    const auto version = root.find("version");
    // The version must be an integer member equal to VERSION. A float such as 1.0, or a missing
    // member, is refused.
    if (version == root.end() || !version->is_number_integer() || version->get<qint64>() != VERSION)
        return fail(QStringLiteral("not a state file of this version"));
    return true;
}

bool write_root(const QString &path, const json &root)
{
    return write_state_json(path, root);
}

}  // namespace

bool TextPlace::operator==(const TextPlace &other) const
{
    return cursor == other.cursor && anchor == other.anchor && top == other.top
           && left == other.left;
}

TextPlace TextPlace::clamped(int length) const
{
    // A negative length counts as 0. Example: with length 10, cursor 15 becomes 10, top -3 becomes
    // 0, and left is only kept from going below 0, since it is in pixels.
    const int end = qMax(0, length);
    TextPlace place = *this;
    place.cursor = qBound(0, cursor, end);
    place.anchor = qBound(0, anchor, end);
    place.top = qBound(0, top, end);
    place.left = qMax(0, left);
    return place;
}

bool TabView::operator==(const TabView &other) const
{
    return path == other.path && snapshot == other.snapshot && place == other.place
           && journal == other.journal && journal_edits == other.journal_edits;
}

bool WindowPlace::operator==(const WindowPlace &other) const
{
    return geometry == other.geometry && maximized == other.maximized
           && sidebar_width == other.sidebar_width;
}

bool SessionView::operator==(const SessionView &other) const
{
    return window == other.window && tabs == other.tabs && current == other.current;
}

bool FilePlace::operator==(const FilePlace &other) const
{
    return path == other.path && place == other.place;
}

QString session_view_path() { return APP_DATA_DIR + QStringLiteral("/view_state.json"); }

QString file_places_path() { return APP_DATA_DIR + QStringLiteral("/file_places.json"); }

SessionView read_session_view(const QString &path, QString *error)
{
    json root;
    // A missing file and a refused header both give an empty view. Only the refused header sets
    // `error`, and read_root has already written it.
    if (!read_root(path, root, error) || root.is_null())
        return SessionView();
    Strict strict;
    SessionView view;
    // Without a "window" member, view.window stays empty.
    const auto window = root.find("window");
    if (window != root.end()) {
        if (!window->is_object()) {
            strict.fail(QStringLiteral("\"window\" is not an object"));
        } else {
            WindowPlace place;
            const int x = int(strict.integer(*window, "x", -MAX_COORDINATE, MAX_COORDINATE, 0));
            const int y = int(strict.integer(*window, "y", -MAX_COORDINATE, MAX_COORDINATE, 0));
            // The fallback of -1 lies below the allowed range's low end of 1. An absent width
            // therefore comes back as -1 without failing inside integer(), and the check below
            // catches it.
            const int width = int(strict.integer(*window, "width", 1, MAX_COORDINATE, -1));
            const int height = int(strict.integer(*window, "height", 1, MAX_COORDINATE, -1));
            if (width < 0 || height < 0)
                strict.fail(QStringLiteral("the window has no size"));
            place.geometry = QRect(x, y, width, height);
            place.maximized = strict.boolean(*window, "maximized");
            place.sidebar_width =
                int(strict.integer(*window, "sidebar_width", 0, MAX_COORDINATE, 0));
            view.window = place;
        }
    }
    if (const json *tabs = strict.array(root, "tabs")) {
        // The failure is noted here and the loop then stops at its first entry, so nothing from an
        // oversized list is kept.
        if (tabs->size() > size_t(MAX_TABS))
            strict.fail(QStringLiteral("too many tabs"));
        for (const json &entry : *tabs) {
            if (!strict.ok())
                break;
            if (!entry.is_object()) {
                strict.fail(QStringLiteral("a tab is not an object"));
                break;
            }
            TabView tab;
            tab.path = strict.text(entry, "path");
            tab.snapshot = strict.text(entry, "snapshot");
            // An entry with neither a path nor a snapshot fails, because find_tab_view could never
            // match it.
            if (tab.path.isEmpty() && tab.snapshot.isEmpty())
                strict.fail(QStringLiteral("a tab names neither a file nor a snapshot"));
            tab.place = strict.place(entry);
            tab.journal = strict.text(entry, "journal");
            // This is read even when "journal" is absent; the writer only emits it together with a
            // journal.
            tab.journal_edits = strict.integer(entry, "journal_edits", 0, MAX_JOURNAL_EDITS, 0);
            view.tabs.append(tab);
        }
    }
    // The upper bound follows the number of tabs read. With 3 tabs "current" must be in [-1, 2].
    // With none the range is [-1, 0], so 0 passes the range check and is rejected on the next
    // line.
    view.current = int(strict.integer(root, "current", -1, qMax(0, view.tabs.size() - 1), -1));
    if (view.tabs.isEmpty() && view.current >= 0)
        strict.fail(QStringLiteral("\"current\" names no tab"));
    // Any failure throws away the whole view rather than keeping the parts that read well.
    if (!strict.ok()) {
        if (error)
            *error = path + QStringLiteral(": ") + strict.error();
        return SessionView();
    }
    return view;
}

bool write_session_view(const QString &path, const SessionView &view)
{
    json root = json::object();
    root["version"] = VERSION;
    if (view.window) {
        const WindowPlace &place = *view.window;
        json window = json::object();
        window["x"] = place.geometry.x();
        window["y"] = place.geometry.y();
        window["width"] = place.geometry.width();
        window["height"] = place.geometry.height();
        window["maximized"] = place.maximized;
        window["sidebar_width"] = place.sidebar_width;
        root["window"] = window;
    }
    json tabs = json::array();
    for (const TabView &tab : view.tabs) {
        json out = json::object();
        // Empty texts are left out, and text() reads them back as empty, which keeps the two sides
        // symmetric.
        if (!tab.path.isEmpty())
            out["path"] = sstr(tab.path);
        if (!tab.snapshot.isEmpty())
            out["snapshot"] = sstr(tab.snapshot);
        put_place(out, tab.place);
        if (!tab.journal.isEmpty()) {
            out["journal"] = sstr(tab.journal);
            // The edit count is only written when there is a journal; otherwise it reads back as
            // 0.
            out["journal_edits"] = tab.journal_edits;
        }
        tabs.push_back(out);
    }
    root["tabs"] = tabs;
    root["current"] = view.current;
    return write_root(path, root);
}

// Every snapshot is tried before any path, so a snapshot match wins even over an earlier tab with
// the same path. An empty argument skips its pass.
int find_tab_view(const QVector<TabView> &tabs, const QString &snapshot, const QString &path)
{
    if (!snapshot.isEmpty()) {
        for (int i = 0; i < tabs.size(); ++i) {
            if (tabs.at(i).snapshot == snapshot)
                return i;
        }
    }
    if (!path.isEmpty()) {
        for (int i = 0; i < tabs.size(); ++i) {
            if (tabs.at(i).path == path)
                return i;
        }
    }
    return -1;
}

bool window_fits(const QRect &geometry, const QVector<QRect> &screens)
{
    // A geometry with a zero or negative size never fits.
    if (!geometry.isValid())
        return false;
    // The area is computed in 64 bits, because a width times a height of up to 2^20 each would
    // overflow int.
    const qint64 area = qint64(geometry.width()) * geometry.height();
    for (const QRect &screen : screens) {
        const QRect shared = screen.intersected(geometry);
        if (shared.isEmpty())
            continue;
        // Its top edge (where the title bar hangs) can be grabbed, and at
        // least half of it shows.
        const bool top_on_screen = geometry.top() >= screen.top() && geometry.top() < screen.bottom();
        // Half the window must be on this one screen. Example: an 800x600 window has area 480000,
        // and showing 800x300 gives 2 * 240000 >= 480000, so it fits.
        if (top_on_screen && 2 * qint64(shared.width()) * shared.height() >= area)
            return true;
    }
    return false;
}

QVector<FilePlace> read_file_places(const QString &path, QString *error)
{
    json root;
    if (!read_root(path, root, error) || root.is_null())
        return {};
    Strict strict;
    QVector<FilePlace> places;
    if (const json *files = strict.array(root, "files")) {
        for (const json &entry : *files) {
            // Entries past MAX_FILE_PLACES are ignored silently, not treated as an error.
            if (!strict.ok() || places.size() >= MAX_FILE_PLACES)
                break;
            if (!entry.is_object()) {
                strict.fail(QStringLiteral("a file entry is not an object"));
                break;
            }
            FilePlace place;
            place.path = strict.text(entry, "path");
            // The empty path is still appended, but the failure discards the whole list at the
            // end.
            if (place.path.isEmpty())
                strict.fail(QStringLiteral("a file entry names no file"));
            place.place = strict.place(entry);
            places.append(place);
        }
    }
    if (!strict.ok()) {
        if (error)
            *error = path + QStringLiteral(": ") + strict.error();
        return {};
    }
    return places;
}

bool write_file_places(const QString &path, const QVector<FilePlace> &places)
{
    json root = json::object();
    root["version"] = VERSION;
    json files = json::array();
    for (const FilePlace &place : places) {
        json out = json::object();
        // The path is always written, even when empty; remember_file_place never stores an empty
        // one.
        out["path"] = sstr(place.path);
        put_place(out, place.place);
        files.push_back(out);
    }
    root["files"] = files;
    return write_root(path, root);
}

void remember_file_place(QVector<FilePlace> &places, const FilePlace &place)
{
    // A place without a file is not remembered.
    if (place.path.isEmpty())
        return;
    const QString key = canonical_key(place.path);
    // Entries are removed when their path is spelt the same way or has the same canonical key, so
    // one file never holds two entries.
    places.erase(std::remove_if(places.begin(), places.end(),
                                [&](const FilePlace &old) {
                                    return old.path == place.path
                                           || canonical_key(old.path) == key;
                                }),
                 places.end());
    // The newest entry goes first, so the resize below drops the oldest entries.
    places.prepend(place);
    if (places.size() > MAX_FILE_PLACES)
        places.resize(MAX_FILE_PLACES);
}

const FilePlace *find_file_place(const QVector<FilePlace> &places, const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // Exact spellings are tried first, so an exact entry wins over an earlier entry whose path
    // differs but has the same canonical key.
    for (const FilePlace &place : places) {
        if (place.path == path)
            return &place;
    }
    // Another spelling of the same file (a link, "./", "..").
    const QString key = canonical_key(path);
    for (const FilePlace &place : places) {
        if (canonical_key(place.path) == key)
            return &place;
    }
    // The returned pointer points into `places`, so any change to the vector makes it invalid.
    return nullptr;
}
