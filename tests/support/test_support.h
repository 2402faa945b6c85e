// Shared test helpers for widget tests: the modal answerer, and everything
// test_home.h has.
#pragma once

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "support/test_home.h"

class QWidget;

// What the answerer saw of the dialog it acted on.
struct SeenDialog {
    bool appeared = false;
    QString title;
    QString text;        // the label / message text
    QString class_name;  // e.g. "QMessageBox", "QDialog", "QFileDialog"
};

// Armed before the call that opens a modal dialog: polls
// QApplication::activeModalWidget(), records what it saw, then acts.
class ModalAnswerer {
public:
    using Action = std::function<void(QWidget *dialog)>;

    ModalAnswerer();
    ~ModalAnswerer();

    // Arm for the next modal dialog; `skip` dialogs are acted on by ignoring them
    // (useful when a first dialog must stay open).
    void arm(Action action);
    void disarm();
    bool fired() const { return seen_.appeared; }
    const SeenDialog &seen() const { return seen_; }

    // Ready-made actions.
    static Action click(const QString &button_text);  // a QAbstractButton by text
    static Action reject();                           // Escape / close button
    static Action accept();                           // QDialog::accept()
    // Fills the dialog's first QLineEdit (file name, input text) then accepts.
    static Action fill_and_accept(const QString &text);
    static Action press_escape();

private:
    void poll();
    QTimer timer_;
    Action action_;
    SeenDialog seen_;
};

// A chain of answers, one per modal dialog that opens, in order.
class ModalScript {
public:
    void add(ModalAnswerer::Action action);
    int answered() const { return index_; }
    const QList<SeenDialog> &seen() const { return seen_; }
    ModalScript();
    ~ModalScript();

private:
    void poll();
    QTimer timer_;
    QList<ModalAnswerer::Action> actions_;
    QList<SeenDialog> seen_;
    QPointer<QWidget> last_;
    int index_ = 0;
};
