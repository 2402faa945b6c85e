// Reading and writing the user's text files and the program's own files.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The largest file read as text: a QString holds just under 2^30 units and each
// byte may become one of them.
constexpr qint64 MAX_TEXT_FILE_BYTES = 1000LL * 1024 * 1024;

// The system's words for "this path is a folder", as a failed read gives them.
QString directory_error_text();

// A text document's raw text, whose blocks end in U+2029, with "\n" line
// ends instead: the text as typed and as saved.
void paragraph_ends_to_line_feeds(QString &text);

struct TextReadResult {
    bool ok = false;
    QString text;   // line endings turned into "\n"
    QString error;  // what went wrong, for the user
};

// Reads a file as strict UTF-8; CR LF and CR become LF. A leading byte-order
// mark is kept as U+FEFF so that saving gives the same bytes back. Errors
// carry the system's text ("No such file or directory", "Is a directory",
// "Permission denied") or "invalid UTF-8 at byte N" (N counted from 0).
TextReadResult read_text_file(const QString &path);

// Offset of the first byte that does not belong to well-formed UTF-8
// (overlong forms, surrogates and code points above U+10FFFF included),
// or -1 when all of it is valid.
qint64 first_invalid_utf8(const char *data, qint64 size);

// Decodes bytes that first_invalid_utf8 accepts, turning CR LF and CR into LF;
// a byte-order mark becomes U+FEFF like any other character.
QString decode_valid_utf8(const char *data, qint64 size);

// "\n" -> the platform's native line ending, encoded as UTF-8.
QByteArray to_native_bytes(const QString &text);

// "\n" -> `line_ending`, encoded as UTF-8.
QByteArray to_bytes_with_line_ending(const QString &text, const QByteArray &line_ending);

// Writes bytes through a temporary file in the target's folder renamed over
// the target, keeping an existing target's permissions. New files get
// `new_file_permissions` when given (e.g. owner-only for snapshots).
// On failure the target is untouched and `error` says why. Only when the
// folder refuses new files but the existing target is writable is the
// target rewritten in place, and then its old bytes are put back on failure.
bool write_file_atomic(const QString &path, const QByteArray &data, QString *error = nullptr,
                       QFileDevice::Permissions new_file_permissions = {});

// Convenience: text with LF line endings written as UTF-8 with native endings.
bool write_text_file(const QString &path, const QString &text, QString *error = nullptr,
                     QFileDevice::Permissions new_file_permissions = {});
