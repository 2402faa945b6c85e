// The program's one question box: Cancel, optional No, Yes.
#pragma once

#include <QString>

class QWidget;

// Returns "cancel", "no" or "yes" once the dialog has closed. An empty label
// stands for "Yes", "No" or "Cancel" in the user's language.
QString custom_confirm(QWidget *parent, const QString &title, const QString &message,
                       bool show_no = false, const QString &yes_label = QString(),
                       const QString &no_label = QString(),
                       const QString &cancel_label = QString());

// The same question about one document: `about` (its file's name, or
// "Untitled") is shown under the message, so that the question names what it
// is about whichever tab is in front.
QString custom_confirm_about(QWidget *parent, const QString &title, const QString &message,
                             const QString &about, bool show_no = false);
