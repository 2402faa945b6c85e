// Theme application, family choice and dark mode of the main window.
#include "app/simple_editor.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

// The gutter and the row pattern paint themselves from theme_colors, so a
// restyle only has to ask them to paint again.
void repaint_editors(QTabWidget *tabs, const bool *show_line_pattern)
{
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        auto *editor = dynamic_cast<CodeEditor *>(tabs->widget(i));
        if (!editor)
            continue;
        if (editor->line_number_area)
            editor->line_number_area->update();
        editor->viewport()->update();
        if (show_line_pattern)
            editor->show_line_pattern = *show_line_pattern;
    }
}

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
    setStyleSheet(window_style_sheet(base_button_style, colours));

    try {
        if (button_bar)
            button_bar->setStyleSheet(button_bar_style(colours));
    } catch (...) {
    }
    try {
        if (status_bar)
            status_bar->setStyleSheet(status_bar_style(colours));
    } catch (...) {
    }

    repaint_editors(tabs, &show_line_pattern);

    if (tree && tree->header()) {
        tree->header()->setStretchLastSection(true);
        tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    }

    if (persist_config) {
        json config = load_config();
        config["theme"] = sstr(_current_theme_key);
        config["dark_mode"] = dark;
        save_config(config);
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

    json config = load_config();
    config["dark_mode"] = dark_mode;
    save_config(config);

    QTimer::singleShot(0, this, [this] { create_menu(); });
    QTimer::singleShot(0, this, [this] { update_status_bar(); });
    QTimer::singleShot(0, this, [this] { _normalize_fonts(); });
}

void SimpleEditor::_refresh_after_theme()
{
    try {
        create_menu();
        repaint_editors(tabs, nullptr);
        update_status_bar();
    } catch (...) {
    }
    _normalize_fonts();
}
