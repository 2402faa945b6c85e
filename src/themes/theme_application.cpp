// Theme controller: applying a theme to the window, choosing the family and
// switching dark mode.
#include "themes/theme_controller.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTreeView>
#include <QWidget>

#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

// Only the presence of the "light" and "dark" keys is checked, not what they hold.
bool is_usable_record(const json &record)
{
    return record.is_object() && record.contains("light") && record.contains("dark");
}

}  // namespace

void ThemeController::set_styled_widgets(QWidget *button_bar, QStatusBar *status_bar,
                                         QTreeView *tree)
{
    button_bar_ = button_bar;
    status_bar_ = status_bar;
    tree_ = tree;
}

void ThemeController::apply_theme(const json &family, bool dark, bool persist_config)
{
    // A string is a family key, looked up by resolve_theme; there an unknown key gives the
    // standard family. Any other value is used as the record itself, and a record missing either
    // mode falls back to standard.
    json record = family.is_string() ? resolve_theme(qstr(family.get<std::string>())) : family;
    if (!is_usable_record(record))
        record = BUILTIN_THEMES["standard"];

    applied_theme_ = record;
    const auto name = record.find("name");
    // Without a string "name", the previous key stays in force, and that older key is what gets
    // persisted.
    if (name != record.end() && name->is_string())
        current_theme_key_ = qstr(name->get<std::string>());

    const ColourSlots colours = colour_slots(record, dark);
    window_->setStyleSheet(window_style_sheet(base_button_style_, colours) + QLatin1Char('\n')
                           + window_control_rules(colours));

    if (button_bar_)
        button_bar_->setStyleSheet(button_bar_style(colours));
    if (status_bar_)
        status_bar_->setStyleSheet(status_bar_style(colours));

    // Each apply puts the tree header back to an interactive layout whose last column fills the
    // rest.
    if (tree_ && tree_->header()) {
        tree_->header()->setStretchLastSection(true);
        tree_->header()->setSectionResizeMode(QHeaderView::Interactive);
    }

    if (persist_config) {
        update_settings([&](Settings &settings) {
            settings.set_theme(current_theme_key_);
            settings.set_dark_mode(dark);
        });
    }

    emit theme_applied();
}

void ThemeController::set_theme_family(const QString &key)
{
    // Choosing custom reads the file again each time: an unreadable file is kept as a backup and
    // replaced by a default.
    if (key == QLatin1String("custom")) {
        custom_theme_ = load_or_create_custom_theme();
        current_theme_key_ = key;
        apply_theme(custom_theme_, dark_mode_, true);
    } else if (BUILTIN_THEMES.contains(sstr(key))) {
        current_theme_key_ = key;
        apply_theme(BUILTIN_THEMES[sstr(key)], dark_mode_, true);
    }
    // Emitted even for an unknown key, when nothing was applied.
    emit family_chosen();
}

void ThemeController::toggle_dark_mode()
{
    dark_mode_ = !dark_mode_;
    apply_theme(record_in_force(), dark_mode_, true);
    update_settings([this](Settings &settings) { settings.set_dark_mode(dark_mode_); });
    emit dark_mode_toggled();
}

// Applies the record already in force with the current mode, and leaves the settings unwritten.
void ThemeController::reapply() { apply_theme(record_in_force(), dark_mode_, false); }
