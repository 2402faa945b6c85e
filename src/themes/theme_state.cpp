// Theme state lookups of the main window.
#include "app/simple_editor.h"
#include "themes/theme_catalogue.h"

json SimpleEditor::_resolve_theme(const QString &key) const
{
    return resolve_theme(key, _custom_theme);
}

json SimpleEditor::theme_colors(std::optional<bool> preview_mode_light) const
{
    // Only the map for the mode is copied, not the whole record.
    json resolved;
    const json *record = &_applied_theme;
    if (_applied_theme.is_null() || _applied_theme.empty()) {
        resolved = _resolve_theme(_current_theme_key);
        record = &resolved;
    }
    const bool dark = preview_mode_light.has_value() ? !*preview_mode_light : dark_mode;
    return colours_for_mode(*record, dark);
}

json SimpleEditor::_ensure_theme_complete(const json &record) const
{
    return ensure_theme_complete(record);
}
