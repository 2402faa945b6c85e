// The Cancel / No / Yes question box with its fade-in.
#include "dialogs/custom_confirm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/fonts.h"

namespace {

QString ask(QWidget *parent, const QString &title, const QString &message, const QString &about,
            bool show_no, const QString &yes_label, const QString &no_label,
            const QString &cancel_label)
{
    const auto or_default = [](const QString &label, const char *standard) {
        return label.isEmpty() ? QCoreApplication::translate("CustomConfirm", standard) : label;
    };
    QString answer = QStringLiteral("cancel");

    // On the heap and guarded: whatever runs inside exec() may delete the parent,
    // and with it the dialog.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFont(base_font());

    auto *layout = new QVBoxLayout(dialog);
    // A path or a name in the question is shown as it is, never as markup.
    auto *label = new QLabel(message, dialog);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    if (!about.isEmpty()) {
        // Which document the question is about, whatever tab is shown.
        auto *subject = new QLabel(about, dialog);
        subject->setObjectName(QStringLiteral("confirm_about"));
        subject->setTextFormat(Qt::PlainText);
        QFont bold = subject->font();
        bold.setBold(true);
        subject->setFont(bold);
        layout->addWidget(subject);
    }

    auto *row = new QHBoxLayout();
    row->addStretch();
    // Created in this order so that Cancel takes the first focus and with it
    // the automatic default: Enter answers "cancel".
    const auto add_button = [&](const QString &text, const char *name, const char *word) {
        auto *button = new QPushButton(text, dialog);
        button->setObjectName(QLatin1String(name));
        button->setFixedWidth(100);
        QObject::connect(button, &QPushButton::clicked, dialog, [&answer, word, d = dialog.data()] {
            answer = QLatin1String(word);
            d->accept();
        });
        row->addWidget(button);
    };
    add_button(or_default(cancel_label, QT_TRANSLATE_NOOP("CustomConfirm", "Cancel")),
               "confirm_cancel", "cancel");
    if (show_no)
        add_button(or_default(no_label, QT_TRANSLATE_NOOP("CustomConfirm", "No")), "confirm_no",
                   "no");
    add_button(or_default(yes_label, QT_TRANSLATE_NOOP("CustomConfirm", "Yes")), "confirm_yes",
               "yes");
    layout->addLayout(row);

    dialog->setWindowOpacity(0.0);
    dialog->show();
    auto *fade = new QPropertyAnimation(dialog, QByteArrayLiteral("windowOpacity"), dialog);
    fade->setDuration(180);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->start();

    dialog->exec();
    delete dialog.data();
    return answer;
}

}  // namespace

QString custom_confirm(QWidget *parent, const QString &title, const QString &message, bool show_no,
                       const QString &yes_label, const QString &no_label,
                       const QString &cancel_label)
{
    return ask(parent, title, message, QString(), show_no, yes_label, no_label, cancel_label);
}

QString custom_confirm_about(QWidget *parent, const QString &title, const QString &message,
                             const QString &about, bool show_no)
{
    return ask(parent, title, message, about, show_no, QString(), QString(), QString());
}
