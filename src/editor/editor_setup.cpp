// Editor set-up: the font rule, and the options, preferences and colours
// every editor gets from the window.
#include "app/simple_editor.h"

#include <QTabWidget>

#include "app/language_keeper.h"
#include "app/zoom_math.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "sidebar/project_search_panel.h"
#include "themes/syntax_palette.h"
#include "themes/theme_controller.h"

namespace {

const char *const DEFAULT_GUTTER_BG = "#CCF2EF";
const char *const DEFAULT_GUTTER_TEXT = "#777777";
const char *const DEFAULT_ACCENT = "#5A8CFF";
const char *const DEFAULT_TEXT_LIGHT = "#111111";
const char *const DEFAULT_TEXT_DARK = "#e6e6e6";
// Out of 255: faint next to the text, yet a tab stays tellable from spaces.
constexpr int WHITE_SPACE_ALPHA = 80;
// Light text on a dark ground stands out more for the same share.
constexpr int LIGHT_BAND_ALPHA = 16;
constexpr int DARK_BAND_ALPHA = 20;

QColor colour_or(const json &colours, const char *key, const char *fallback)
{
    if (colours.is_object()) {
        const auto it = colours.find(key);
        if (it != colours.end() && it->is_string()) {
            const QColor c(qstr(*it));
            if (c.isValid())
                return c;
        }
    }
    return QColor(QLatin1String(fallback));
}

}  // namespace

void SimpleEditor::apply_zoom_to_editor(CodeEditor *editor)
{
    if (!editor)
        return;
    QFont font = editor->font();
    font.setPointSize(editor_point_size(zoom_level));
    editor->setFont(font);
}

void SimpleEditor::configure_editor_look(CodeEditor *editor) const
{
    const std::optional<bool> preview = theme_->preview_mode();
    const json colours = theme_colors(preview);
    editor->set_gutter_colours(colour_or(colours, "line_number_bg", DEFAULT_GUTTER_BG),
                               colour_or(colours, "line_number_text", DEFAULT_GUTTER_TEXT));
    // The theme editor's preview mode wins over the window's own mode.
    const bool light = preview ? *preview : !theme_->dark_mode();
    editor->set_row_pattern_colour(light ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 10));
    // Marks and band are the text's own colour, thinned: they sit on
    // whatever the text sits on, in any theme.
    const QColor text = colour_or(colours, "text", light ? DEFAULT_TEXT_LIGHT : DEFAULT_TEXT_DARK);
    QColor marks = text;
    marks.setAlpha(WHITE_SPACE_ALPHA);
    editor->set_white_space_colour(marks);
    QColor band = text;
    band.setAlpha(light ? LIGHT_BAND_ALPHA : DARK_BAND_ALPHA);
    editor->set_current_line_colour(band);
    QColor bracket = colour_or(colours, "accent", DEFAULT_ACCENT);
    bracket.setAlpha(90);
    editor->set_bracket_colour(bracket);
    apply_editor_preferences(editor);
}

void SimpleEditor::apply_editor_preferences(CodeEditor *editor) const
{
    editor->set_word_wrap(editor_preferences_.word_wrap);
    editor->set_white_space_visible(editor_preferences_.show_white_space);
    editor->set_current_line_highlighted(editor_preferences_.highlight_current_line);
}

void SimpleEditor::push_editor_colours()
{
    for_each_editor([this](CodeEditor *editor) {
        configure_editor_look(editor);
        editor->line_number_area()->update();
        editor->viewport()->update();
    });
    // Code takes its colours from the theme too, readable on its background.
    languages_->set_palette(SyntaxPalette::for_theme(theme_colors(theme_->preview_mode())));
    // The find marks take the accent as it stands; nothing asks while painting.
    const QColor accent = colour_or(theme_colors(theme_->preview_mode()), "accent", DEFAULT_ACCENT);
    if (find_panel)
        find_panel->set_highlight_colour(accent);
    if (project_search_panel)
        project_search_panel->set_mark_colour(accent);
}
