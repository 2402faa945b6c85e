// The one message box.
#include "dialogs/message_box.h"

#include <QPointer>

#include "dialogs/fonts.h"

void show_message(QWidget *parent, const QString &title, const QString &text,
                  QMessageBox::Icon icon)
{
    // On the heap and guarded: whatever runs inside exec() may delete the
    // parent, and with it the box.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setIcon(icon);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setFont(base_font());
    box->exec();
    delete box.data();
}
