// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

void SimpleEditor::open_theme_editor() {}
void SimpleEditor::_theme_apply_callback(const json &, bool, bool) {}
