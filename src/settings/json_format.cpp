// PENDING: placeholder body, replaced by the real implementation.
#include "settings/json_format.h"
QByteArray format_json(const json &v) { return QByteArray::fromStdString(v.dump(2)); }
