// Writes JSON in the program's file format: two-space indentation, ": ",
// \u escapes (lower-case hex, surrogate pairs) for everything outside
// printable ASCII, empty containers inline, native line endings, and no
// line ending after the final brace.
#pragma once

#include <QByteArray>

#include "settings/json.h"

QByteArray format_json(const json &value);
