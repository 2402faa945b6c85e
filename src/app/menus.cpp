// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"
#include <QAction>

void SimpleEditor::create_menu() {}
QAction *SimpleEditor::_act(const QString &, std::function<void()>) { return nullptr; }
void SimpleEditor::safe_call_editor(const QString &) {}
bool SimpleEditor::_shortcut_conflicts(const QKeySequence &) const { return false; }
void SimpleEditor::toggle_line_numbers(std::optional<bool>) {}
void SimpleEditor::_toggle_line_pattern(std::optional<bool>) {}
void SimpleEditor::_toggle_resume_setting() {}
void SimpleEditor::_toggle_newfile_setting() {}
void SimpleEditor::paste_plain_current() {}
void SimpleEditor::_create_window_shortcuts() {}
