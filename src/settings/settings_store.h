// The settings record: defaults, reading, writing and the flag rule.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "settings/json.h"

// The ten keys with their defaults; last_folder is the home directory.
extern json DEFAULT_CONFIG;
// Rebuilds DEFAULT_CONFIG from the current home directory.
void rebuild_default_config();

// Never fails, never writes: a missing, unreadable, oversized, non-UTF-8,
// non-JSON or non-object file gives a copy of the defaults. Otherwise the
// file's keys in the file's order, then the missing defaults in default order.
json load_config();
// Writes the record atomically in the exact format, creating the folder if
// needed; false on any failure, with the old file left whole.
bool save_config(const json &record);

// A stored flag counts as set unless false, null, 0, "", [] or {}.
bool flag_is_set(const json &value);

// Typed readers that fall back to the default when the stored value has
// the wrong type; the record itself is never corrected. A flag follows the
// flag rule whatever its type.
bool config_flag(const json &record, const char *key);
int config_int(const json &record, const char *key);
QString config_string(const json &record, const char *key);

// One recorded snapshot of unsaved text: the document's file (null when it
// has none) and the snapshot file.
struct ShadowRecord {
    QString real;
    QString shadow;
    bool operator==(const ShadowRecord &other) const
    {
        return real == other.real && shadow == other.shadow;
    }
};

// The two session keys as the program writes them.
struct SessionLists {
    QStringList open_files;
    QVector<ShadowRecord> shadow_files;
    bool operator==(const SessionLists &other) const
    {
        return open_files == other.open_files && shadow_files == other.shadow_files;
    }
    bool operator!=(const SessionLists &other) const { return !(*this == other); }
};

// A settings record with typed access to its ten keys. Reading never fails:
// a value of the wrong type reads as the key's default (the record keeps it
// until a setter replaces it); keys the program does not know are kept in
// their place.
class Settings {
public:
    static Settings load();  // the file as load_config reads it
    bool save() const;       // save_config; false when the file was not written

    QString last_folder() const;
    int default_zoom() const;
    bool show_line_numbers() const;
    bool show_line_pattern() const;
    QString theme() const;  // "standard" unless text is stored
    bool dark_mode() const;
    bool resume_on_launch() const;
    bool start_with_new_file() const;
    // Only the entries of the shape the program writes: non-empty texts, and
    // records whose shadow is non-empty text (a real that is not non-empty
    // text reads as null).
    QStringList open_files() const;
    QVector<ShadowRecord> shadow_files() const;

    void set_last_folder(const QString &folder);
    void set_default_zoom(int zoom);
    void set_show_line_numbers(bool on);
    void set_show_line_pattern(bool on);
    void set_theme(const QString &key);
    void set_dark_mode(bool on);
    void set_resume_on_launch(bool on);
    void set_start_with_new_file(bool on);
    void set_session(const SessionLists &session);

    const json &record() const { return record_; }

private:
    explicit Settings(json record) : record_(std::move(record)) {}
    json record_;
};

// The one read-modify-write: reads the file afresh, lets `change` set its own
// keys and writes the record back; true when it was written.
bool update_settings(const std::function<void(Settings &)> &change);
