// PENDING: placeholder body, replaced by the real implementation.
#include "app/simple_editor.h"
#include <QCloseEvent>

void SimpleEditor::resume_last_session() {}
void SimpleEditor::_refresh_session_record() {}
void SimpleEditor::_flush_pending_snapshots() {}
void SimpleEditor::closeEvent(QCloseEvent *e) { e->accept(); }
