// The small dialog that asks for a line, or a line and a column, to go to.
#pragma once

#include <QDialog>

#include <functional>

#include "editor/find_match.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class GoToLineDialog : public QDialog {
public:
    // For a document of `line_count` lines whose line N holds line_length(N)
    // characters; the field starts with `current_line`, selected.
    GoToLineDialog(QWidget *parent, int line_count, std::function<int(int)> line_length,
                   int current_line);

    // Its widgets: the field, the prompt above it, OK and Cancel.
    QLineEdit *input() const { return input_; }
    QLabel *prompt() const { return prompt_; }
    QDialogButtonBox *buttons() const { return buttons_; }
    // Where the field's text leads, clamped to the document; not ok while the
    // text is not "LINE" or "LINE:COLUMN" (OK is disabled then).
    LineTarget target() const;

    // Asks modally; the target is not ok when the dialog was cancelled.
    static LineTarget ask(QWidget *parent, int line_count,
                          const std::function<int(int)> &line_length, int current_line);

private:
    void revalidate();

    int line_count_;
    std::function<int(int)> line_length_;
    QLabel *prompt_ = nullptr;
    QLineEdit *input_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
};
