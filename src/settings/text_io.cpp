// PENDING: placeholder body, replaced by the real implementation.
#include "settings/text_io.h"
TextReadResult read_text_file(const QString &) { return {}; }
QByteArray to_native_bytes(const QString &t) { return t.toUtf8(); }
bool write_file_atomic(const QString &, const QByteArray &, QString *, QFileDevice::Permissions) { return false; }
bool write_text_file(const QString &, const QString &, QString *, QFileDevice::Permissions) { return false; }
