// The interface fonts.
#include "dialogs/fonts.h"

// Every interface font in this file is built from this family.
QString interface_font_family() { return QStringLiteral("Segoe UI"); }

QFont base_font() { return QFont(interface_font_family(), 10); }

QFont status_font() { return QFont(interface_font_family(), 9); }
