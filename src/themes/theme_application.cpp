// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

void SimpleEditor::apply_theme(const json &, bool, bool) {}
void SimpleEditor::set_theme_family(const QString &) {}
void SimpleEditor::toggle_dark_mode_animated() {}
void SimpleEditor::_refresh_after_theme() {}
