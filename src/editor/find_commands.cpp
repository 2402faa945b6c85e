// The window's command that shows and hides the find/replace bar.
#include "app/simple_editor.h"
#include "editor/find_replace_panel.h"

void SimpleEditor::toggle_find_panel()
{
    if (!find_panel)
        return;
    // The panel's own shown state, so the toggle also works before the
    // window itself is on screen.
    const bool was_shown = !find_panel->isHidden();
    find_panel->setVisible(!was_shown);
    if (!was_shown)
        find_panel->show_for_editor(true);
}
