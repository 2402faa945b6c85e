// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

void SimpleEditor::toggle_find_panel() {}
