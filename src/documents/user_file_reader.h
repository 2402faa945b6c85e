// Reading the user's files for editing: the size this machine can open, a
// reader that is safe on a worker thread, and the sniff for files that do
// not look like text. Widget-free.
#pragma once

#include "documents/line_ending.h"
#include "documents/text_encoding.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Files from this size up are read and decoded away from the GUI thread.
constexpr qint64 BACKGROUND_READ_BYTES = 10LL * 1000 * 1000;

// Bytes of physical memory, or 0 when the system does not say.
qint64 physical_memory_bytes();

// The largest file that opens with `memory` bytes of physical memory: its
// text and document need several times the file's size. Never above
// MAX_TEXT_FILE_BYTES; that cap alone when `memory` is 0 (unknown).
qint64 file_size_limit_for_memory(qint64 memory);

// file_size_limit_for_memory(physical_memory_bytes()).
qint64 file_size_limit();

// "PATH: File too large (2.4 GB; the limit on this computer is 1.0 GB)", in
// the default locale's units; exact byte counts when those would look equal.
QString file_too_large_text(const QString &path, qint64 size, qint64 limit);

// A NUL byte in the first 8 KiB of a file whose encoding is not UTF-16/32.
bool looks_binary(const QByteArray &bytes, const TextEncoding &encoding);

struct FileBytes {
    bool ok = false;
    QByteArray bytes;
    QString error;  // "PATH: reason", the reason as the system words it
};

// Told the bytes read so far and the number expected (0: unknown) after
// opening and after each piece; returning false stops the reading.
using ReadProgress = std::function<bool(qint64 done, qint64 expected)>;

// Reads the bytes the file holds when it is opened: a file that grows
// meanwhile is read up to that size, one that shrinks up to its new end, one
// that reports no size (as in /proc) to its end. Files above `limit` are
// refused with file_too_large_text, and pipes and devices as "Not a regular
// file". Errors start with the path.
FileBytes read_user_file(const QString &path, qint64 limit, const ReadProgress &progress = {});

struct LoadedFile {
    bool ok = false;
    QString error;        // "PATH: reason"
    DecodedText decoded;  // the text, its encoding, whether saving gives the bytes back
    bool looks_binary = false;
    // The file's first line ending; nothing when it has no line break.
    std::optional<LineEnding> line_ending;
};

// Reads and decodes a file in one go, for a worker thread: decode_detected,
// or decode_as `chosen` ("Reopen with Encoding").
LoadedFile load_user_file(const QString &path, qint64 limit,
                          const std::optional<TextEncoding> &chosen = std::nullopt,
                          const ReadProgress &progress = {});
