// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"

void SimpleEditor::_update_sidebar_btn_text() {}
void SimpleEditor::_sync_sidebar_state() {}
void SimpleEditor::toggle_sidebar_animated() {}
void SimpleEditor::animate_sidebar_open(int) {}
void SimpleEditor::animate_sidebar_close(int) {}
