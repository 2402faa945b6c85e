// Reading and writing the user's text files and the program's own files.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

struct TextReadResult {
    bool ok = false;
    QString text;   // line endings turned into "\n"
    QString error;  // what went wrong, for the user
};

// Reads a file as strict UTF-8; CR LF and CR become LF.
TextReadResult read_text_file(const QString &path);

// "\n" -> the platform's native line ending.
QByteArray to_native_bytes(const QString &text);

// Writes bytes through a temporary file in the target's folder renamed over
// the target, keeping an existing target's permissions. New files get
// `new_file_permissions` when given (e.g. owner-only for snapshots).
// On failure the target is untouched and `error` says why.
bool write_file_atomic(const QString &path, const QByteArray &data, QString *error = nullptr,
                       QFileDevice::Permissions new_file_permissions = {});

// Convenience: text with LF line endings written as UTF-8 with native endings.
bool write_text_file(const QString &path, const QString &text, QString *error = nullptr,
                     QFileDevice::Permissions new_file_permissions = {});
