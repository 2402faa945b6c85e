// The settings file: defaults, the forgiving reader and the atomic writer.
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cmath>

#include "settings/json_format.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

// Starts as JSON null until rebuild_default_config fills it. Readers test is_object() and build
// the defaults on first use.
json DEFAULT_CONFIG;

namespace {

// The record is well under a kilobyte; a file far beyond that is not ours.
constexpr qint64 MAX_CONFIG_FILE_BYTES = 64LL * 1024 * 1024;
// Records nest three levels; copying and writing values recurse, so a
// pathological nesting is refused rather than risking the stack.
constexpr int MAX_NESTING = 256;

// Counts brackets outside string literals, so an overly nested file is refused before the parser
// sees it. A backslash-escaped quote does not end a string, so in "a\"[" the bracket is not
// counted.
bool nesting_within(const QByteArray &bytes, int limit)
{
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The file's object, or null when the file is absent, unusable or not one.
json read_config_object()
{
    // The reported size is checked first, so an oversized file is never opened.
    const QFileInfo info(CONFIG_PATH);
    if (!info.exists() || !info.isFile() || info.size() > MAX_CONFIG_FILE_BYTES)
        return json();
    QFile file(CONFIG_PATH);
    if (!file.open(QIODevice::ReadOnly))
        return json();
    // Reading one byte past the limit catches a file that grew beyond it after the size check.
    const QByteArray bytes = file.read(MAX_CONFIG_FILE_BYTES + 1);
    if (bytes.size() > MAX_CONFIG_FILE_BYTES || file.error() != QFileDevice::NoError)
        return json();
    // The parser would skip a byte-order mark; a strict UTF-8 reader does not.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return json();
    // Any invalid sequence makes the whole file read as absent, like every other refusal here.
    if (first_invalid_utf8(bytes.constData(), bytes.size()) >= 0)
        return json();
    if (!nesting_within(bytes, MAX_NESTING))
        return json();
    // With exceptions off, a parse error yields a discarded value. That value is not an object, so
    // it becomes null. A valid array or number is refused the same way.
    json parsed = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                              /*allow_exceptions=*/false);
    return parsed.is_object() ? parsed : json();
}

// Returns a pointer into DEFAULT_CONFIG, or null for a key it lacks; the pointer stays valid until
// the next rebuild.
const json *default_value(const char *key)
{
    if (!DEFAULT_CONFIG.is_object())
        rebuild_default_config();
    auto it = DEFAULT_CONFIG.find(key);
    return it == DEFAULT_CONFIG.end() ? nullptr : &*it;
}

const json *stored_value(const json &record, const char *key)
{
    if (!record.is_object())
        return nullptr;
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

}  // namespace

// Keys are inserted in this order, and the order-keeping type preserves it. load_config appends
// missing defaults in this order. last_folder takes the home directory in force at the time of the
// call.
void rebuild_default_config()
{
    json config = json::object();
    config["last_folder"] = sstr(home_directory());
    config["default_zoom"] = 100;
    config["show_line_numbers"] = true;
    config["show_line_pattern"] = false;
    config["theme"] = "standard";
    config["dark_mode"] = false;
    config["resume_on_launch"] = true;
    config["start_with_new_file"] = false;
    config["open_files"] = json::array();
    config["shadow_files"] = json::array();
    DEFAULT_CONFIG = std::move(config);
}

json load_config()
{
    if (!DEFAULT_CONFIG.is_object())
        rebuild_default_config();
    try {
        json record = read_config_object();
        if (!record.is_object())
            record = json::object();
        // A key present in the file keeps its stored value, even one of the wrong type. Example:
        // {"theme":"x","extra":1} gives theme, then extra, then the nine other defaults in default
        // order.
        for (auto it = DEFAULT_CONFIG.begin(); it != DEFAULT_CONFIG.end(); ++it) {
            if (!record.contains(it.key()))
                record[it.key()] = it.value();
        }
        return record;
    } catch (const json::exception &) {
        // Reading never fails: a file that cannot be taken is the defaults.
        return DEFAULT_CONFIG;
    }
}

bool save_config(const json &record)
{
    try {
        const QString folder = QFileInfo(CONFIG_PATH).path();
        // An existing folder is left alone and only a missing one is created. If creating it
        // fails, the function returns before any file is touched.
        if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            return false;
        return write_file_atomic(CONFIG_PATH, format_json(record));
    } catch (const json::exception &) {
        // A record holding text that is not valid UTF-8 is not written.
        return false;
    }
}

// -0.0 compares equal to 0.0, so it counts as unset. The strings "false" and "0" are non-empty, so
// they count as set.
bool flag_is_set(const json &value)
{
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return false;
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case json::value_t::number_float: {
        const double d = value.get<double>();
        return d != 0.0 || std::isnan(d);
    }
    case json::value_t::string:
        return !value.get_ref<const std::string &>().empty();
    case json::value_t::array:
    case json::value_t::object:
    case json::value_t::binary:
    default:
        return !value.empty();
    }
}

bool config_flag(const json &record, const char *key)
{
    // Any stored value decides the flag, whatever its type; the default is used only when the key
    // is absent. So a stored null for resume_on_launch reads false, although its default is true.
    if (const json *stored = stored_value(record, key))
        return flag_is_set(*stored);
    const json *fallback = default_value(key);
    return fallback && flag_is_set(*fallback);
}

int config_int(const json &record, const char *key)
{
    // Accepts only JSON integers that fit in int. Each of 100.0, "150" and 5000000000 is refused,
    // and the default is read instead.
    const auto as_int = [](const json *v, int *out) {
        if (!v)
            return false;
        if (v->is_number_unsigned()) {
            const std::uint64_t u = v->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(INT_MAX))
                return false;
            *out = static_cast<int>(u);
            return true;
        }
        if (v->is_number_integer()) {
            const std::int64_t i = v->get<std::int64_t>();
            if (i < INT_MIN || i > INT_MAX)
                return false;
            *out = static_cast<int>(i);
            return true;
        }
        return false;
    };
    int result = 0;
    if (as_int(stored_value(record, key), &result))
        return result;
    if (as_int(default_value(key), &result))
        return result;
    // Reached when neither the stored value nor the default is a usable integer, for example for a
    // key with no default.
    return 0;
}

QString config_string(const json &record, const char *key)
{
    const json *stored = stored_value(record, key);
    if (stored && stored->is_string())
        return qstr(stored->get_ref<const std::string &>());
    // A stored value of another type falls through here. For example, a stored 42 for theme reads
    // as "standard".
    const json *fallback = default_value(key);
    if (fallback && fallback->is_string())
        return qstr(fallback->get_ref<const std::string &>());
    return QString();
}

namespace {

// A non-empty string member, or a null QString.
QString string_member(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return QString();
    const QString value = qstr(it->get<std::string>());
    // Empty text is treated like a missing member. A real of "" therefore reads as null, the same
    // as the JSON null that set_session writes.
    return value.isEmpty() ? QString() : value;
}

// Hand-edited settings may hold anything where a list is expected.
const json &list_or_empty(const json &record, const char *key)
{
    // A function-local static, so the returned reference outlives the call.
    static const json empty = json::array();
    const json *stored = stored_value(record, key);
    return stored && stored->is_array() ? *stored : empty;
}

}  // namespace

Settings Settings::load() { return Settings(load_config()); }

bool Settings::save() const { return save_config(record_); }

QString Settings::last_folder() const { return config_string(record_, "last_folder"); }
int Settings::default_zoom() const { return config_int(record_, "default_zoom"); }
bool Settings::show_line_numbers() const { return config_flag(record_, "show_line_numbers"); }
bool Settings::show_line_pattern() const { return config_flag(record_, "show_line_pattern"); }
QString Settings::theme() const { return config_string(record_, "theme"); }
bool Settings::dark_mode() const { return config_flag(record_, "dark_mode"); }
bool Settings::resume_on_launch() const { return config_flag(record_, "resume_on_launch"); }
bool Settings::start_with_new_file() const { return config_flag(record_, "start_with_new_file"); }

QStringList Settings::open_files() const
{
    QStringList files;
    // Entries that are not non-empty strings are skipped; the rest keep their order.
    for (const json &entry : list_or_empty(record_, "open_files")) {
        if (entry.is_string() && !entry.get_ref<const std::string &>().empty())
            files.append(qstr(entry.get<std::string>()));
    }
    return files;
}

QVector<ShadowRecord> Settings::shadow_files() const
{
    QVector<ShadowRecord> records;
    for (const json &entry : list_or_empty(record_, "shadow_files")) {
        if (!entry.is_object())
            continue;
        const QString shadow = string_member(entry, "shadow");
        // An entry without a usable shadow is dropped; its real may still be null.
        if (!shadow.isEmpty())
            records.append({string_member(entry, "real"), shadow});
    }
    return records;
}

// Each setter uses operator[], which replaces the value of an existing key in place, so changing a
// setting does not move it within the file.
void Settings::set_last_folder(const QString &folder) { record_["last_folder"] = sstr(folder); }
void Settings::set_default_zoom(int zoom) { record_["default_zoom"] = zoom; }
void Settings::set_show_line_numbers(bool on) { record_["show_line_numbers"] = on; }
void Settings::set_show_line_pattern(bool on) { record_["show_line_pattern"] = on; }
void Settings::set_theme(const QString &key) { record_["theme"] = sstr(key); }
void Settings::set_dark_mode(bool on) { record_["dark_mode"] = on; }
void Settings::set_resume_on_launch(bool on) { record_["resume_on_launch"] = on; }
void Settings::set_start_with_new_file(bool on) { record_["start_with_new_file"] = on; }

void Settings::set_session(const SessionLists &session)
{
    json open_files = json::array();
    for (const QString &path : session.open_files)
        open_files.push_back(sstr(path));
    json shadow_files = json::array();
    for (const ShadowRecord &record : session.shadow_files) {
        json entry = json::object();
        // An empty real is written as JSON null, which shadow_files reads back as a null QString,
        // so each pair reads back as it was written.
        entry["real"] = record.real.isEmpty() ? json() : json(sstr(record.real));
        entry["shadow"] = sstr(record.shadow);
        shadow_files.push_back(std::move(entry));
    }
    // Both lists are replaced whole, so anything else the file held in them is dropped.
    record_["open_files"] = std::move(open_files);
    record_["shadow_files"] = std::move(shadow_files);
}

bool update_settings(const std::function<void(Settings &)> &change)
{
    // Reading the file afresh keeps keys written to it since this process last read it; only what
    // `change` sets is replaced. With no `change`, the file is still rewritten and gains any
    // missing defaults.
    Settings settings = Settings::load();
    if (change)
        change(settings);
    return settings.save();
}
