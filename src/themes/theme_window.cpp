// The window's side of the theme controller: the operations it keeps under
// its own name, and what it does when the controller says so.
#include "app/simple_editor.h"

#include <QTimer>

#include "editor/code_editor.h"
#include "themes/theme_controller.h"

void SimpleEditor::connect_theme()
{
    connect(theme_, &ThemeController::theme_applied, this, [this] {
        // The gutter and the row pattern paint themselves; they only need the
        // colours of the record now in force.
        for_each_editor(
            [this](CodeEditor *editor) { editor->set_row_pattern_visible(show_line_pattern); });
        push_editor_colours();
        _normalize_fonts();
    });
    connect(theme_, &ThemeController::preview_mode_changed, this,
            [this] { push_editor_colours(); });
    connect(theme_, &ThemeController::family_chosen, this, [this] {
        // The menu action that called us is still running: rebuild afterwards.
        QTimer::singleShot(0, this, [this] { create_menu(); });
        QTimer::singleShot(0, this, [this] { _normalize_fonts(); });
    });
    connect(theme_, &ThemeController::dark_mode_toggled, this, [this] {
        QTimer::singleShot(0, this, [this] { create_menu(); });
        QTimer::singleShot(0, this, [this] { update_status_bar(); });
        QTimer::singleShot(0, this, [this] { _normalize_fonts(); });
    });
    connect(theme_, &ThemeController::custom_theme_saved, this, [this] { create_menu(); });
    connect(theme_, &ThemeController::refresh_due, this,
            [this] { QTimer::singleShot(0, this, [this] { _refresh_after_theme(); }); });
}

json SimpleEditor::_resolve_theme(const QString &key) const { return theme_->resolve_theme(key); }

json SimpleEditor::theme_colors(std::optional<bool> preview_mode_light) const
{
    return theme_->theme_colors(preview_mode_light);
}

json SimpleEditor::_ensure_theme_complete(const json &record) const
{
    return theme_->ensure_theme_complete(record);
}

void SimpleEditor::apply_theme(const json &family, bool dark, bool persist_config)
{
    theme_->apply_theme(family, dark, persist_config);
}

void SimpleEditor::set_theme_family(const QString &key) { theme_->set_theme_family(key); }

void SimpleEditor::toggle_dark_mode_animated() { theme_->toggle_dark_mode(); }

void SimpleEditor::_refresh_after_theme()
{
    create_menu();
    push_editor_colours();
    update_status_bar();
    _normalize_fonts();
}

void SimpleEditor::open_theme_editor() { theme_->open_theme_editor(); }

void SimpleEditor::_theme_apply_callback(const json &record, bool preview_mode_light, bool save)
{
    theme_->apply_from_editor(record, preview_mode_light, save);
}
