// PENDING: placeholder body, replaced by the real implementation.
#include "dialogs/custom_confirm.h"
QString custom_confirm(QWidget *, const QString &, const QString &, bool, const QString &, const QString &, const QString &) { return QStringLiteral("cancel"); }
