// The theme editor's window side: opening it and applying what it sends.
#include "app/simple_editor.h"

#include <QTimer>

#include "themes/theme_catalogue.h"
#include "themes/theme_editor_dialog.h"

void SimpleEditor::open_theme_editor()
{
    ThemeEditorDialog dialog(
        this,
        ThemeEditorDialog::ApplyCallback([this](const json &record, bool light, bool save) {
            _theme_apply_callback(record, light, save);
        }),
        !dark_mode);
    dialog.exec();

    set_theme_preview_mode(std::nullopt);
    // A preview may have shown the other mode; bring the style sheet back to
    // the window's own mode so it agrees with the gutter and the row pattern.
    // After a save the flag already is the saved mode, so nothing changes.
    apply_theme(_applied_theme, dark_mode, false);
    QTimer::singleShot(0, this, [this] { _refresh_after_theme(); });
}

void SimpleEditor::_theme_apply_callback(const json &record, bool preview_mode_light, bool save)
{
    const json complete = _ensure_theme_complete(record);
    set_theme_preview_mode(preview_mode_light);
    if (save) {
        save_custom_theme(complete);
        _custom_theme = complete;
        _applied_theme = complete;
        _current_theme_key = QStringLiteral("custom");
        // The saved mode becomes the window's mode, matching the settings.
        dark_mode = !preview_mode_light;
        create_menu();
    }
    apply_theme(complete, !preview_mode_light, save);
    if (save) {
        QTimer::singleShot(0, this, [this] { set_theme_preview_mode(std::nullopt); });
        QTimer::singleShot(0, this, [this] { _refresh_after_theme(); });
    }
}
