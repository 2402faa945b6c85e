// The interface's language: the program's own translation, built into the
// executable, and Qt's for its standard dialogs, both chosen by the locale.
#pragma once

#include <QLocale>

class QCoreApplication;

// Installs on `app` the translations for `locale` that exist. With none (an
// English or C locale, or a language without a translation) nothing is
// installed and every text stays the English source. Returns whether the
// program's own translation was found.
bool install_translations(QCoreApplication *app, const QLocale &locale = QLocale());
