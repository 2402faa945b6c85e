// GoToLineDialog: one field, validated as it is typed.
#include "dialogs/go_to_line_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/simple_editor.h"

GoToLineDialog::GoToLineDialog(QWidget *parent, int line_count, std::function<int(int)> line_length,
                               int current_line)
    : QDialog(parent), line_count_(line_count), line_length_(std::move(line_length))
{
    // The dialog takes the program's base font rather than inheriting one from its parent.
    setWindowTitle(QCoreApplication::translate("GoToLineDialog", "Go to Line"));
    setFont(SimpleEditor::_base_font());
    prompt_ =
        new QLabel(QCoreApplication::translate("GoToLineDialog", "Line (1 to %1), or line:column")
                       .arg(std::max(1, line_count_)));
    prompt_->setTextFormat(Qt::PlainText);
    // The field starts with the current line, selected, so that typing replaces it.
    input_ = new QLineEdit(QString::number(current_line));
    input_->setObjectName(QStringLiteral("go_to_line_input"));
    input_->setPlaceholderText(
        QCoreApplication::translate("GoToLineDialog", "LINE or LINE:COLUMN"));
    input_->selectAll();
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(input_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
        // OK accepts only text that parses; anything else leaves the dialog open.
        if (target().ok)
            accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(input_, &QLineEdit::textChanged, this, [this] { revalidate(); });
    // This runs once at the start, so OK is already disabled when the initial text does not parse.
    revalidate();
}

LineTarget GoToLineDialog::target() const
{
    // The text is parsed again on each call; no result is cached between edits.
    return parse_go_to_line(input_->text(), line_count_, line_length_);
}

void GoToLineDialog::revalidate()
{
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(target().ok);
}

LineTarget GoToLineDialog::ask(QWidget *parent, int line_count,
                               const std::function<int(int)> &line_length, int current_line)
{
    GoToLineDialog dialog(parent, line_count, line_length, current_line);
    // A cancelled or closed dialog gives a default LineTarget, which the header calls not ok.
    if (dialog.exec() != QDialog::Accepted)
        return LineTarget();
    return dialog.target();
}
