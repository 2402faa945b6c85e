// The built-in theme families, the custom theme file and the pure lookups.
#include "themes/theme_catalogue.h"

#include <QFile>
#include <QFileInfo>

#include "settings/json_format.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"
#include "themes/hex_colour.h"

const char *const COLOUR_KEYS[13] = {
    "app_bg",       "pane",           "main_1",           "main_2",     "text",
    "text_area_bg", "line_number_bg", "line_number_text", "sidebar_bg", "sidebar_header",
    "button_bg",    "button_border",  "accent",
};

namespace {

// A custom theme is about a kilobyte; anything this large is not one and is
// not worth holding in memory.
constexpr qint64 MAX_THEME_FILE_BYTES = 1024 * 1024;

json colour_map(std::initializer_list<const char *> values)
{
    json map = json::object();
    int i = 0;
    for (const char *value : values)
        map[COLOUR_KEYS[i++]] = value;
    return map;
}

json family(const char *name, const char *display, json light, json dark)
{
    json record = json::object();
    record["name"] = name;
    record["display"] = display;
    record["light"] = std::move(light);
    record["dark"] = std::move(dark);
    return record;
}

json build_catalogue()
{
    // Columns follow COLOUR_KEYS.
    json themes = json::object();
    themes["standard"] = family(
        "standard", "Standard",
        colour_map({"#F2F2F2", "#EFEFF0", "#F7F7F7", "#F2F2F2", "#111111", "#FFFFFF", "#CCF2EF",
                    "#777777", "#F7F7F7", "#F7F7F7", "#EFEFF0", "#d0d0d0", "#5A8CFF"}),
        colour_map({"#2b2b2b", "#1e1e1e", "#141414", "#1b1b1b", "#e6e6e6", "#1e1e1e", "#2c2c2c",
                    "#999999", "#262626", "#2b2b2b", "#1e1e1e", "#3a3a3a", "#5A8CFF"}));
    themes["professional"] = family(
        "professional", "Professional",
        colour_map({"#F3FBF6", "#ffffff", "#FFFFFF", "#F3FBF6", "#0F1720", "#FFFFFF", "#EEF8F2",
                    "#2D5540", "#F3FBF6", "#F3FBF6", "#ffffff", "#e2efe6", "#2E8B57"}),
        colour_map({"#0b1312", "#0f1615", "#07100f", "#0b1312", "#e8f2ee", "#0f1615", "#0e1a18",
                    "#8fb7a6", "#0b1312", "#0b1312", "#0f1615", "#23302d", "#2E8B57"}));
    themes["retro"] = family(
        "retro", "Retro",
        colour_map({"#FFF6EA", "#FFF9F4", "#FFF9F4", "#FFF6EA", "#222222", "#FFF9F4", "#FFF1DC",
                    "#7A5A40", "#FFF6EA", "#FFF6EA", "#FFF9F4", "#dceff0", "#D97A00"}),
        colour_map({"#071024", "#0f1724", "#071020", "#081226", "#E6F0F6", "#0f1724", "#08122a",
                    "#9fb6d5", "#071024", "#071024", "#0f1724", "#1f2540", "#D97A00"}));
    return themes;
}

const json &standard_map(bool dark) { return BUILTIN_THEMES["standard"][dark ? "dark" : "light"]; }

}  // namespace

const json BUILTIN_THEMES = build_catalogue();

json default_custom_theme()
{
    json record = json::object();
    record["name"] = "custom";
    record["light"] = standard_map(false);
    record["dark"] = standard_map(true);
    return record;
}

void ensure_themes_dir() { make_private_dir(THEMES_DIR); }

json load_custom_theme()
{
    ensure_themes_dir();
    const QFileInfo info(CUSTOM_THEME_PATH);
    if (!info.isFile() || info.size() > MAX_THEME_FILE_BYTES)
        return json();
    QFile file(CUSTOM_THEME_PATH);
    if (!file.open(QIODevice::ReadOnly))
        return json();
    const QByteArray bytes = file.read(MAX_THEME_FILE_BYTES + 1);
    if (bytes.size() > MAX_THEME_FILE_BYTES)
        return json();
    // The parser would skip a byte-order mark; the file format has none, so
    // a file that starts with one was not written by us and counts as invalid.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return json();
    // The parser rejects invalid UTF-8 inside strings, and any byte above
    // 0x7F outside a string is a syntax error, so this is a strict UTF-8 read.
    json value = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return json();
    return value;
}

bool save_custom_theme(const json &record, QString *error)
{
    ensure_themes_dir();
    try {
        return write_file_atomic(CUSTOM_THEME_PATH, format_json(record), error);
    } catch (const json::exception &failure) {
        // A text that is not valid UTF-8 cannot be written as JSON.
        if (error)
            *error = QString::fromUtf8(failure.what());
        return false;
    }
}

QString custom_theme_backup_path() { return CUSTOM_THEME_PATH + QStringLiteral(".bak"); }

json load_or_create_custom_theme()
{
    json record = load_custom_theme();
    if (record.is_null() || record.empty()) {
        // A hand-edited file with one flaw still holds the user's colours:
        // keep it beside the default that replaces it.
        QFile old(CUSTOM_THEME_PATH);
        if (QFileInfo(CUSTOM_THEME_PATH).isFile() && old.size() > 0
            && old.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = old.readAll();
            old.close();
            if (!bytes.isEmpty())
                write_file_atomic(custom_theme_backup_path(), bytes);
        }
        record = default_custom_theme();
        save_custom_theme(record);
    }
    return record;
}

json resolve_theme(const QString &key, const json &custom_theme)
{
    if (key == QLatin1String("custom")) {
        if (!custom_theme.is_null() && !custom_theme.empty())
            return custom_theme;
        json empty = json::object();
        empty["name"] = "custom";
        empty["light"] = json::object();
        empty["dark"] = json::object();
        return empty;
    }
    const auto found = BUILTIN_THEMES.find(sstr(key));
    if (found != BUILTIN_THEMES.end())
        return *found;
    return BUILTIN_THEMES["standard"];
}

json colours_for_mode(const json &record, bool dark)
{
    const char *mode = dark ? "dark" : "light";
    if (!record.is_object())
        return standard_map(dark);
    const auto member = record.find(mode);
    // A member that is not a map is as good as missing; values that are not
    // strings are dropped so every reader can take the map as text.
    if (member == record.end() || !member->is_object())
        return standard_map(dark);
    json colours = json::object();
    for (auto it = member->begin(); it != member->end(); ++it) {
        if (it.value().is_string())
            colours[it.key()] = it.value();
    }
    return colours;
}

json ensure_theme_complete(const json &record)
{
    json complete = json::object();
    complete["name"] = "custom";
    complete["light"] = json::object();
    complete["dark"] = json::object();
    for (const bool dark : {false, true}) {
        const char *mode = dark ? "dark" : "light";
        json given = json::object();
        if (record.is_object()) {
            const auto member = record.find(mode);
            if (member != record.end() && member->is_object())
                given = *member;
        }
        const json &standard = standard_map(dark);
        json &target = complete[mode];
        for (auto it = standard.begin(); it != standard.end(); ++it) {
            const auto value = given.find(it.key());
            const bool usable = value != given.end() && value->is_string()
                                && is_valid_hex(qstr(value->get<std::string>()));
            target[it.key()] = usable ? *value : it.value();
        }
    }
    return complete;
}
