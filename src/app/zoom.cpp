// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"
#include <QWheelEvent>

void SimpleEditor::adjust_zoom(int) {}
void SimpleEditor::reset_zoom() {}
void SimpleEditor::set_default_zoom_dialog() {}
void SimpleEditor::_install_dpi_watchers() {}
void SimpleEditor::_on_screen_added(QScreen *) {}
void SimpleEditor::_on_screen_removed(QScreen *) {}
void SimpleEditor::_on_dpi_changed(qreal) {}
void SimpleEditor::_set_zoom_from_dpi(qreal) {}
void SimpleEditor::_adjust_global_font_for_dpi(qreal) {}
void SimpleEditor::wheelEvent(QWheelEvent *e) { QMainWindow::wheelEvent(e); }
