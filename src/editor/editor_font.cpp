// The editor font rule: "Consolas", sized from the window's zoom level.
#include "app/simple_editor.h"
#include "app/zoom_math.h"
#include "editor/code_editor.h"

void SimpleEditor::apply_zoom_to_editor(CodeEditor *editor)
{
    if (!editor)
        return;
    QFont font = editor->font();
    font.setPointSize(editor_point_size(zoom_level));
    editor->setFont(font);
    editor->line_number_area->update();
}
