// Theme controller: its state, loaded from the settings, and the lookups on it.
#include "themes/theme_controller.h"

#include <QWidget>

#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

// The window parents the controller, so it is destroyed with the window; the base button rules are
// built once here.
ThemeController::ThemeController(QWidget *window)
    : QObject(window), window_(window), base_button_style_(base_button_style_text())
{}

void ThemeController::load(const QString &theme_key, bool dark)
{
    dark_mode_ = dark;
    ensure_themes_dir();
    // The custom theme must be loaded before resolve_theme, because the key "custom" resolves
    // against custom_theme_.
    custom_theme_ = load_or_create_custom_theme();
    current_theme_key_ = theme_key;
    applied_theme_ = resolve_theme(current_theme_key_);
    preview_mode_.reset();
}

json ThemeController::resolve_theme(const QString &key) const
{
    return ::resolve_theme(key, custom_theme_);
}

json ThemeController::record_in_force() const
{
    // A null or empty applied record falls back to the record for the current key.
    return (applied_theme_.is_null() || applied_theme_.empty()) ? resolve_theme(current_theme_key_)
                                                                : applied_theme_;
}

json ThemeController::theme_colors(std::optional<bool> preview_mode_light) const
{
    // Only the map for the mode is copied, not the whole record.
    json resolved;
    const json *record = &applied_theme_;
    if (applied_theme_.is_null() || applied_theme_.empty()) {
        resolved = resolve_theme(current_theme_key_);
        record = &resolved;
    }
    // The flag means light, so it is inverted: previewing light in a dark window yields the light
    // map.
    const bool dark = preview_mode_light.has_value() ? !*preview_mode_light : dark_mode_;
    return colours_for_mode(*record, dark);
}

json ThemeController::ensure_theme_complete(const json &record) const
{
    return ::ensure_theme_complete(record);
}
