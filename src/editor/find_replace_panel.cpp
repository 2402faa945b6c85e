// PENDING: placeholder body, replaced by the real implementation.
#include "editor/find_replace_panel.h"
#include "app/simple_editor.h"
FindReplacePanel::FindReplacePanel(SimpleEditor *parent) : QFrame(parent) { hide(); }
void FindReplacePanel::show_for_editor(bool) {}
CodeEditor *FindReplacePanel::_get_editor() const { return nullptr; }
bool FindReplacePanel::find_next() { return false; }
void FindReplacePanel::replace_one() {}
void FindReplacePanel::replace_all() {}
