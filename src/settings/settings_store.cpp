// PENDING: placeholder body, replaced by the real implementation.
#include "settings/settings_store.h"
#include "app/paths.h"
json DEFAULT_CONFIG;
void rebuild_default_config() {
    DEFAULT_CONFIG = json::object();
    DEFAULT_CONFIG["last_folder"] = sstr(home_directory());
    DEFAULT_CONFIG["default_zoom"] = 100; DEFAULT_CONFIG["show_line_numbers"] = true;
    DEFAULT_CONFIG["show_line_pattern"] = false; DEFAULT_CONFIG["theme"] = "standard";
    DEFAULT_CONFIG["dark_mode"] = false; DEFAULT_CONFIG["resume_on_launch"] = true;
    DEFAULT_CONFIG["start_with_new_file"] = false; DEFAULT_CONFIG["open_files"] = json::array();
    DEFAULT_CONFIG["shadow_files"] = json::array();
}
json load_config() { return DEFAULT_CONFIG; }
bool save_config(const json &) { return false; }
bool flag_is_set(const json &v) { return !(v.is_null() || v == false || v == 0 || v == "" || (v.is_array() && v.empty()) || (v.is_object() && v.empty())); }
bool config_flag(const json &r, const char *k) { return flag_is_set(r.value(k, DEFAULT_CONFIG[k])); }
int config_int(const json &r, const char *k) { auto v = r.value(k, DEFAULT_CONFIG[k]); return v.is_number_integer() ? v.get<int>() : DEFAULT_CONFIG[k].get<int>(); }
QString config_string(const json &r, const char *k) { auto v = r.value(k, DEFAULT_CONFIG[k]); return v.is_string() ? qstr(v.get<std::string>()) : qstr(DEFAULT_CONFIG[k].get<std::string>()); }
