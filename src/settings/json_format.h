// Writes JSON in the program's file format: two-space indentation, ": ",
// \u escapes (lower-case hex, surrogate pairs) for everything outside
// printable ASCII, empty containers inline, native line endings, and no
// line ending after the final brace.
#pragma once

#include <QByteArray>

#include "settings/json.h"

// The file bytes of `value`, lines separated by the platform's line ending.
QByteArray format_json(const json &value);

// The same with an explicit line ending ("\n" or "\r\n").
QByteArray format_json(const json &value, const char *line_ending);
