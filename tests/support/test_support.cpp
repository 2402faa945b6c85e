/*
 * Answers modal dialogs during widget tests by polling QApplication::activeModalWidget() on a 10
 * ms timer, because a modal exec() keeps the test's own code from running until the dialog closes.
 * ModalAnswerer handles one dialog: arm() stores an action and starts the timer, and poll() stops
 * the timer at the first visible modal widget, records it through describe() and runs the action.
 * ModalScript polls from its construction and spends its queued actions one per newly seen dialog,
 * in order. The ready-made actions find buttons or line edits among the dialog's children.
 */
#include "support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "app/paths.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Builds a SeenDialog from any widget. The title and class name come from Qt; the text comes from
// QMessageBox::text() for message boxes, and otherwise from the first child QLabel with non-empty
// text, in findChildren order.
SeenDialog describe(QWidget *dialog)
{
    SeenDialog seen;
    seen.appeared = true;
    seen.title = dialog->windowTitle();
    seen.class_name = QString::fromLatin1(dialog->metaObject()->className());
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        seen.text = box->text();
    } else {
        // The first label with text is the message of our own dialogs.
        const auto labels = dialog->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (!label->text().isEmpty()) {
                seen.text = label->text();
                break;
            }
        }
    }
    return seen;
}

}  // namespace

ModalAnswerer::ModalAnswerer()
{
    // The timer fires inside the nested event loop that a modal dialog runs, so a poll can see the
    // dialog while the opening call is still blocked.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

ModalAnswerer::~ModalAnswerer() { timer_.stop(); }

void ModalAnswerer::arm(Action action)
{
    action_ = std::move(action);
    // Clearing seen_ makes fired() false again until the next dialog is met.
    seen_ = SeenDialog();
    timer_.start();
}

void ModalAnswerer::disarm() { timer_.stop(); }

void ModalAnswerer::poll()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible())
        return;
    // Stopping before the action runs means one arm() acts on exactly one dialog, even if the
    // action itself opens another modal.
    timer_.stop();
    seen_ = describe(dialog);
    // With an empty action the dialog is still recorded and fired() turns true, but nothing is
    // done to the dialog.
    if (action_)
        action_(dialog);
}

ModalAnswerer::Action ModalAnswerer::click(const QString &button_text)
{
    return [button_text](QWidget *dialog) {
        const auto buttons = dialog->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            QString text = button->text();
            // Mnemonic ampersands are stripped, so a button shown as "&Save" matches "Save". Only
            // a visible button counts, so a hidden button with the same text is passed over.
            text.remove(QLatin1Char('&'));
            if (text == button_text && button->isVisible()) {
                button->click();
                return;
            }
        }
        // When no button matches, a QDialog is rejected so the opening call can return. A widget
        // that is not a QDialog is left open.
        qWarning("ModalAnswerer: no button '%s'; rejecting", qPrintable(button_text));
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
    };
}

ModalAnswerer::Action ModalAnswerer::reject()
{
    return [](QWidget *dialog) {
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
        else
            dialog->close();
    };
}

ModalAnswerer::Action ModalAnswerer::accept()
{
    return [](QWidget *dialog) {
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->accept();
    };
}

ModalAnswerer::Action ModalAnswerer::press_escape()
{
    return [](QWidget *dialog) {
        // Escape goes to the focused child if there is one, so it takes the same path as a user's
        // key press.
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key_Escape);
    };
}

ModalAnswerer::Action ModalAnswerer::fill_and_accept(const QString &text)
{
    return [text](QWidget *dialog) {
        const auto edits = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            // Takes the first visible edit, or the only edit even if it is hidden. The dialog is
            // accepted whether or not an edit was filled.
            if (edit->isVisible() || edits.size() == 1) {
                edit->setText(text);
                break;
            }
        }
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->accept();
    };
}

ModalScript::ModalScript()
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    // Polling starts at construction. A dialog that opens while no action is queued is not marked
    // as answered, so an action added later still reaches it.
    timer_.start();
}

ModalScript::~ModalScript() { timer_.stop(); }

void ModalScript::add(ModalAnswerer::Action action) { actions_.append(std::move(action)); }

void ModalScript::poll()
{
    QWidget *dialog = QApplication::activeModalWidget();
    // last_ skips a dialog that was already answered but is still the active modal. Because last_
    // is a QPointer, a dialog that has been deleted reads as null and does not block the next one.
    // Once every action is spent, further dialogs are ignored.
    if (!dialog || !dialog->isVisible() || dialog == last_ || index_ >= actions_.size())
        return;
    last_ = dialog;
    seen_.append(describe(dialog));
    // index_ moves on before the action runs, so a dialog that opens from inside the action gets
    // the next action and answered() already counts this one.
    auto action = actions_.at(index_++);
    action(dialog);
}
