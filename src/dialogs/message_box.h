// The program's one message box: a fixed title, plain text, the base font.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Shows a modal box with a single OK button and returns once it is closed.
// The text is always shown as plain text, so a file name or typed text that
// looks like markup is shown as it is.
void show_message(QWidget *parent, const QString &title, const QString &text,
                  QMessageBox::Icon icon = QMessageBox::NoIcon);
