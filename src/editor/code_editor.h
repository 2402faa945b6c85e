// CodeEditor: the per-tab plain-text editor with its line-number gutter,
// optional row pattern and debounced snapshot writer.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;
class SimpleEditor;
class CodeEditor;

// The gutter: a fixed 48 px strip that the editor paints numbers into.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor *editor);
    QSize sizeHint() const override;

    CodeEditor *editor;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CodeEditor : public QPlainTextEdit {
public:
    static constexpr int GUTTER_WIDTH = 48;
    static constexpr int AUTOSAVE_DELAY_MS = 1500;
    // Longest wait for a snapshot while edits keep coming without a pause.
    static constexpr int AUTOSAVE_MAX_WAIT_MS = 5000;

    CodeEditor(SimpleEditor *window, const QString &text = QString(),
               const QString &temp_path = QString(), const QString &shadow_path = QString());

    SimpleEditor *parent_window;
    QString _temp_path;    // empty = none
    QString _shadow_path;  // empty = none
    LineNumberArea *line_number_area;
    bool show_line_pattern = false;
    QTimer *_autosave_timer;
    QTimer *_autosave_max_timer;  // started by the first edit not yet in a snapshot

    // The whole text exactly as typed: line breaks as "\n", nothing else
    // replaced (unlike toPlainText, which turns no-break spaces into spaces).
    QString document_text() const;

    void _update_line_area_width(int new_block_count = 0);
    void _update_line_area(const QRect &rect, int dy);
    void paste_plain();
    void _schedule_autosave();
    void _do_autosave();
    // Writes a pending snapshot at once (used before the session is recorded).
    void flush_autosave();
    bool autosave_pending() const;

    // Set by _make_editor for preview editors: runs before normal focus-in.
    std::function<void()> focus_in_hook;

    void paintLineNumbers(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
};
