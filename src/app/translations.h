// The interface's language: the program's own translation, built into the
// executable, and Qt's for its standard dialogs, both chosen by the locale.
#pragma once

#include <QLocale>

class QCoreApplication;

// Installs on `app` the program's translation for `locale` and, with it, Qt's
// own. Without one (an English or C locale, or a language not translated)
// nothing is installed and every text stays the English source, Qt's
// included. Returns whether the program's translation was found.
bool install_translations(QCoreApplication *app, const QLocale &locale = QLocale());
