// The program's own small JSON state files: read whole and bounded, written
// atomically and owner-only.
#pragma once

#include <QString>

#include <optional>

#include "settings/json.h"

// The JSON value in `path`. None, with `why` cleared, when there is no file;
// none, with `why` saying what is wrong (starting with the path), when it is
// not a regular file, cannot be read, is larger than `max_bytes` or is not
// JSON. Never blocks on a pipe or a device in its place.
std::optional<json> read_state_json(const QString &path, qint64 max_bytes, QString *why);
// Writes `root` through a temporary file renamed over `path`, owner-only,
// making its folder (owner-only) first; false with `error` on failure.
bool write_state_json(const QString &path, const json &root, QString *error = nullptr);
