// The find/replace bar below the editors.
#pragma once

#include <QFrame>

#include <functional>

class CodeEditor;
class QCheckBox;
class QLineEdit;
class QPushButton;
class SimpleEditor;

class FindReplacePanel : public QFrame {
public:
    explicit FindReplacePanel(SimpleEditor *parent);

    std::function<CodeEditor *()> parent_editor_getter;
    QLineEdit *find_input = nullptr;
    QLineEdit *replace_input = nullptr;
    QCheckBox *match_case_chk = nullptr;
    QPushButton *find_btn = nullptr;
    QPushButton *replace_btn = nullptr;
    QPushButton *replace_all_btn = nullptr;
    QPushButton *close_btn = nullptr;

    void show_for_editor(bool focus = true);
    CodeEditor *_get_editor() const;
    bool find_next();
    void replace_one();
    void replace_all();
};
