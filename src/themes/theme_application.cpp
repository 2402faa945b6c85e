// Theme application, family choice and dark mode of the main window.
#include "app/simple_editor.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

bool is_usable_record(const json &record)
{
    return record.is_object() && record.contains("light") && record.contains("dark");
}

}  // namespace

void SimpleEditor::apply_theme(const json &family, bool dark, bool persist_config)
{
    json record = family.is_string() ? _resolve_theme(qstr(family.get<std::string>())) : family;
    if (!is_usable_record(record))
        record = BUILTIN_THEMES["standard"];

    _applied_theme = record;
    const auto name = record.find("name");
    if (name != record.end() && name->is_string())
        _current_theme_key = qstr(name->get<std::string>());

    const ColourSlots colours = colour_slots(record, dark);
    setStyleSheet(window_style_sheet(base_button_style, colours) + QLatin1Char('\n')
                  + window_control_rules(colours));

    if (button_bar)
        button_bar->setStyleSheet(button_bar_style(colours));
    if (status_bar)
        status_bar->setStyleSheet(status_bar_style(colours));

    // The gutter and the row pattern paint themselves; they only need the
    // colours of the record now in force.
    for_each_editor([this](CodeEditor *editor) { editor->set_row_pattern_visible(show_line_pattern); });
    push_editor_colours();

    if (tree && tree->header()) {
        tree->header()->setStretchLastSection(true);
        tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    }

    if (persist_config) {
        update_settings([&](Settings &settings) {
            settings.set_theme(_current_theme_key);
            settings.set_dark_mode(dark);
        });
    }

    _normalize_fonts();
}

void SimpleEditor::set_theme_family(const QString &key)
{
    if (key == QLatin1String("custom")) {
        _custom_theme = load_or_create_custom_theme();
        _current_theme_key = key;
        apply_theme(_custom_theme, dark_mode, true);
    } else if (BUILTIN_THEMES.contains(sstr(key))) {
        _current_theme_key = key;
        apply_theme(BUILTIN_THEMES[sstr(key)], dark_mode, true);
    }
    // The menu action that called us is still running: rebuild afterwards.
    QTimer::singleShot(0, this, [this] { create_menu(); });
    QTimer::singleShot(0, this, [this] { _normalize_fonts(); });
}

void SimpleEditor::toggle_dark_mode_animated()
{
    dark_mode = !dark_mode;
    const json record = (_applied_theme.is_null() || _applied_theme.empty())
                            ? _resolve_theme(_current_theme_key)
                            : _applied_theme;
    apply_theme(record, dark_mode, true);

    update_settings([this](Settings &settings) { settings.set_dark_mode(dark_mode); });

    QTimer::singleShot(0, this, [this] { create_menu(); });
    QTimer::singleShot(0, this, [this] { update_status_bar(); });
    QTimer::singleShot(0, this, [this] { _normalize_fonts(); });
}

void SimpleEditor::_refresh_after_theme()
{
    create_menu();
    push_editor_colours();
    update_status_bar();
    _normalize_fonts();
}
