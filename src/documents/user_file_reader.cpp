// Size limit, binary sniff and a thread-safe reader for the user's files.
#include "documents/user_file_reader.h"

#include "settings/text_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Bytes of memory an open file costs per byte of it: the decoded text, the
// document's copy and its per-line structures. Measured in a QPlainTextEdit:
// 5.5 with lines of 120 bytes, 8.3 with 76, 12.4 with 40, 22.6 with 20.
constexpr qint64 MEMORY_PER_FILE_BYTE = 12;

// Only the first 8 KiB are searched for a NUL byte, so a large file is judged by its start alone.
constexpr qint64 BINARY_SNIFF_BYTES = 8 * 1024;
// The file is read in 1 MiB pieces so that progress can be reported, and cancellation checked,
// between them.
constexpr qint64 READ_PIECE_BYTES = 1024 * 1024;

// Sizes are shown in 1024-based units with one decimal; when both round to the same text, as for a
// file one byte over the limit, both are shown as exact byte counts instead so the message never
// reads like the same size twice.
QString too_large_reason(qint64 size, qint64 limit)
{
    const QLocale locale;
    QString size_text = locale.formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
    QString limit_text = locale.formattedDataSize(limit, 1, QLocale::DataSizeTraditionalFormat);
    if (size_text == limit_text) {
        size_text =
            QCoreApplication::translate("UserFileReader", "%1 bytes").arg(locale.toString(size));
        limit_text =
            QCoreApplication::translate("UserFileReader", "%1 bytes").arg(locale.toString(limit));
    }
    return QCoreApplication::translate("UserFileReader",
                                       "File too large (%1; the limit on this computer is %2)")
        .arg(size_text, limit_text);
}

FileBytes failure(const QString &path, const QString &reason)
{
    FileBytes result;
    result.error = path + QStringLiteral(": ") + reason;
    return result;
}

}  // namespace

// Gives 0 when the total cannot be learned, and file_size_limit_for_memory then falls back to
// MAX_TEXT_FILE_BYTES.
qint64 physical_memory_bytes()
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return static_cast<qint64>(status.ullTotalPhys);
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0)
        return 0;
    return static_cast<qint64>(pages) * page_size;
#endif
}

// Example: 12 GiB of memory divided by 12 gives a 1 GiB limit, unless MAX_TEXT_FILE_BYTES is
// lower.
qint64 file_size_limit_for_memory(qint64 memory)
{
    if (memory <= 0)
        return MAX_TEXT_FILE_BYTES;
    return qMin(memory / MEMORY_PER_FILE_BYTE, MAX_TEXT_FILE_BYTES);
}

qint64 file_size_limit() { return file_size_limit_for_memory(physical_memory_bytes()); }

QString file_too_large_text(const QString &path, qint64 size, qint64 limit)
{
    return path + QStringLiteral(": ") + too_large_reason(size, limit);
}

// Wide encodings are exempt because their text is full of NUL bytes anyway; for all others a
// single NUL in the sniffed start marks the file as binary.
bool looks_binary(const QByteArray &bytes, const TextEncoding &encoding)
{
    if (encoding.is_wide())
        return false;
    const qint64 n = qMin<qint64>(bytes.size(), BINARY_SNIFF_BYTES);
    return std::memchr(bytes.constData(), '\0', size_t(n)) != nullptr;
}

FileBytes read_user_file(const QString &path, qint64 limit, const ReadProgress &progress)
{
    const QFileInfo info(path);
    if (info.isDir())
        return failure(path, directory_error_text());
    // Opening a pipe waits for a writer that may never come.
    if (info.exists() && !info.isFile())
        return failure(path, QCoreApplication::translate("UserFileReader", "Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(path, file.errorString());
    // Fixed now: what is appended while reading belongs to a later reading.
    const qint64 expected = file.size();
    if (expected > limit)
        return failure(path, too_large_reason(expected, limit));
    // Without a progress callback the read is never canceled; a callback returning false stops it
    // with "Operation canceled".
    const auto go_on = [&](qint64 done) { return !progress || progress(done, expected); };
    if (!go_on(0))
        return failure(path, QCoreApplication::translate("UserFileReader", "Operation canceled"));

    FileBytes result;
    qint64 done = 0;
    // With a known size the buffer is allocated once, so each piece is read straight into place.
    if (expected > 0)
        result.bytes.resize(static_cast<int>(expected));
    // A size of 0 may just mean the system does not know (/proc).
    const qint64 ceiling = expected > 0 ? expected : limit + 1;
    // With an unknown size the loop stops at one byte past the limit, which is enough to prove the
    // file too large without reading all of it.
    while (done < ceiling) {
        const qint64 want = qMin(READ_PIECE_BYTES, ceiling - done);
        if (result.bytes.size() < done + want)
            result.bytes.resize(static_cast<int>(qMin(ceiling, done + qMax(want, done))));
        const qint64 n = file.read(result.bytes.data() + done, want);
        if (n < 0)
            return failure(path, file.errorString());
        // A read of 0 bytes is the end of the file; a file that shrank after its size was taken
        // ends here and is returned shorter.
        if (n == 0)
            break;
        done += n;
        if (!go_on(done))
            return failure(path,
                           QCoreApplication::translate("UserFileReader", "Operation canceled"));
    }
    // This is reachable only for an unknown size, since a known size was already checked against
    // the limit and caps the reading.
    if (done > limit) {
        // Only "more than the limit" is known of its size.
        return failure(
            path,
            QCoreApplication::translate("UserFileReader",
                                        "File too large (the limit on this computer is %1)")
                .arg(QLocale().formattedDataSize(limit, 1, QLocale::DataSizeTraditionalFormat)));
    }
    // Drops the spare room left by the doubling, or the unread tail of a file that shrank.
    result.bytes.resize(static_cast<int>(done));
    result.ok = true;
    return result;
}

LoadedFile load_user_file(const QString &path, qint64 limit,
                          const std::optional<TextEncoding> &chosen, const ReadProgress &progress)
{
    LoadedFile loaded;
    FileBytes read = read_user_file(path, limit, progress);
    if (!read.ok) {
        loaded.error = read.error;
        return loaded;
    }
    // A chosen encoding replaces detection; the binary check and the line-ending search get the
    // encoding decoding settled on, not the one chosen.
    loaded.decoded = chosen ? decode_as(read.bytes, *chosen) : decode_detected(read.bytes);
    loaded.looks_binary = looks_binary(read.bytes, loaded.decoded.encoding);
    loaded.line_ending = first_line_ending(read.bytes, loaded.decoded.encoding);
    loaded.ok = true;
    return loaded;
}
