// The find/replace bar below the editors.
#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

#include "editor/find_match.h"

class CodeEditor;
class FindSwitches;
class MatchCountRunner;
class MatchHighlighter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SimpleEditor;
struct MatchCountResult;

class FindReplacePanel : public QFrame {
    Q_OBJECT
public:
    // How long the count waits after the last change of text or query.
    static constexpr int COUNT_DEBOUNCE_MS = 150;

    explicit FindReplacePanel(SimpleEditor *parent);

    // The editor of the current tab (or null), asked at each operation.
    std::function<CodeEditor *()> parent_editor_getter;
    // Whether the editor's document is still loading, and the message saying
    // so; the window sets both. Such a document is neither searched nor counted.
    std::function<bool(const CodeEditor *)> editor_loading;
    std::function<void(const CodeEditor *)> say_loading;
    // Whether the editor shows an untouched preview: a Replace All that
    // changes nothing leaves it as it is, unmodified.
    std::function<bool(const CodeEditor *)> untouched_preview;
    // The bar's widgets, left to right (also Tab's order).
    QLineEdit *find_input = nullptr;
    QLabel *count_label = nullptr;  // "N of M", "? of M", "No results", "…"
    QLineEdit *replace_input = nullptr;
    FindSwitches *switches = nullptr;  // owns the three check boxes
    QCheckBox *match_case_chk = nullptr;
    QPushButton *find_btn = nullptr;
    QPushButton *replace_btn = nullptr;
    QPushButton *replace_all_btn = nullptr;
    QPushButton *close_btn = nullptr;
    QCheckBox *whole_word_chk = nullptr;
    QCheckBox *regex_chk = nullptr;

    // Shows the bar; with `focus`, the find field focused and its text selected.
    void show_for_editor(bool focus = true);
    // Shows the bar with the replace field focused and its text selected.
    void show_for_replace();
    CodeEditor *_get_editor() const;  // parent_editor_getter's answer
    // Selects the next match after the selection; false when none was selected.
    bool find_next();
    // Selects the last match before the selection; false when none was selected.
    bool find_previous();
    // Replaces the selection when it is a match, else finds the next one and
    // replaces that; one undoable edit.
    void replace_one();
    // Replaces every match, or those inside a selection that spans lines, as
    // one undoable edit.
    void replace_all();

    // The search the fields and switches describe now.
    FindOptions options() const;
    FindQuery query() const;
    // The error shown on the find field (bad pattern, or the engine gave
    // up), empty when none.
    QString field_error() const { return field_error_; }
    // Background of the on-screen marks: `accent` at low opacity.
    void set_highlight_colour(const QColor &accent);
    MatchHighlighter *highlighter() const { return highlighter_; }  // the on-screen marks
    MatchCountRunner *counter() const { return counter_; }          // the running count
    // The current tab changed: count and mark in its editor instead.
    void follow_current_editor();

    // Counts and marks only while shown (also when the window is not on screen).
    void setVisible(bool visible) override;

private:
    // Selects the next or previous match; `selected` gets its hit (with the
    // captures) for the switches' searches, which Replace expands from.
    bool find_in_direction(bool forward, FindHit *selected);
    bool refuses(CodeEditor *editor) const;
    void set_field_error(const QString &error);
    void query_changed();
    void schedule_count();
    void start_count();
    void show_count();
    void on_count_finished(const MatchCountResult &result);
    void on_selection_changed();
    void attach_editor(CodeEditor *editor);

    QString field_error_;
    MatchHighlighter *highlighter_ = nullptr;
    MatchCountRunner *counter_ = nullptr;
    QTimer *count_timer_ = nullptr;
    QPointer<CodeEditor> attached_;
    QList<QMetaObject::Connection> editor_connections_;
    // The last finished count, and what it was taken for.
    bool count_known_ = false;
    int counted_total_ = 0;
    int counted_before_ = 0;
    int counted_marker_ = -1;
    int counted_marker_length_ = -1;  // of the counted match at the marker, -1: none
};
