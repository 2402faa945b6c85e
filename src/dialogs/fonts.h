// The program's two interface fonts, in one place.
#pragma once

#include <QFont>
#include <QString>

// The family every window and dialog of the program uses.
QString interface_font_family();
// The base font: windows, menus, dialogs and message boxes ("Segoe UI" 10 pt).
QFont base_font();
// The status bar's font ("Segoe UI" 9 pt).
QFont status_font();
