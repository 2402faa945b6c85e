// Theme controller: the theme editor's window side, opening it and applying
// what it sends.
#include "themes/theme_controller.h"

#include <QTimer>
#include <QWidget>

#include "themes/theme_catalogue.h"
#include "themes/theme_editor_dialog.h"

void ThemeController::open_theme_editor()
{
    ThemeEditorDialog dialog(
        window_,
        ThemeEditorDialog::ApplyCallback([this](const json &record, bool light, bool save) {
            apply_from_editor(record, light, save);
        }),
        !dark_mode_);
    dialog.exec();

    set_preview_mode(std::nullopt);
    // A preview may have shown the other mode; bring the style sheet back to
    // the window's own mode so it agrees with the gutter and the row pattern.
    // After a save the flag already is the saved mode, so nothing changes.
    apply_theme(applied_theme_, dark_mode_, false);
    emit refresh_due();
}

void ThemeController::apply_from_editor(const json &record, bool preview_mode_light, bool save)
{
    const json complete = ensure_theme_complete(record);
    set_preview_mode(preview_mode_light);
    if (save) {
        save_custom_theme(complete);
        custom_theme_ = complete;
        applied_theme_ = complete;
        current_theme_key_ = QStringLiteral("custom");
        // The saved mode becomes the window's mode, matching the settings.
        dark_mode_ = !preview_mode_light;
        emit custom_theme_saved();
    }
    apply_theme(complete, !preview_mode_light, save);
    if (save) {
        QTimer::singleShot(0, this, [this] { set_preview_mode(std::nullopt); });
        emit refresh_due();
    }
}

void ThemeController::set_preview_mode(std::optional<bool> light)
{
    preview_mode_ = light;
    emit preview_mode_changed();
}
