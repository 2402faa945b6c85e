// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

void SimpleEditor::show_about_dialog() {}
