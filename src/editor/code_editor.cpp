// PENDING: placeholder body, replaced by the real implementation.
#include "editor/code_editor.h"
#include <QTimer>
LineNumberArea::LineNumberArea(CodeEditor *e) : QWidget(e), editor(e) {}
QSize LineNumberArea::sizeHint() const { return QSize(48, 0); }
void LineNumberArea::paintEvent(QPaintEvent *) {}
CodeEditor::CodeEditor(SimpleEditor *, const QString &text, const QString &, const QString &) : QPlainTextEdit(text), parent_window(nullptr), line_number_area(new LineNumberArea(this)), _autosave_timer(new QTimer(this)) {}
void CodeEditor::_update_line_area_width(int) {}
void CodeEditor::_update_line_area(const QRect &, int) {}
void CodeEditor::paste_plain() {}
void CodeEditor::_schedule_autosave() {}
void CodeEditor::_do_autosave() {}
void CodeEditor::flush_autosave() {}
bool CodeEditor::autosave_pending() const { return false; }
void CodeEditor::paintLineNumbers(QPaintEvent *) {}
void CodeEditor::resizeEvent(QResizeEvent *e) { QPlainTextEdit::resizeEvent(e); }
void CodeEditor::paintEvent(QPaintEvent *e) { QPlainTextEdit::paintEvent(e); }
void CodeEditor::focusInEvent(QFocusEvent *e) { QPlainTextEdit::focusInEvent(e); }
