// Strict UTF-8 reading with line-ending normalisation, and atomic writes.
#include "settings/text_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

QString directory_error_text()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Is a directory");
#else
    // Elsewhere the text is the system's message for EISDIR.
    return qt_error_string(EISDIR);
#endif
}

namespace {

// Stores the reason when a pointer is given and returns false, so callers can write return
// fail(...).
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// XOR with 0x0D in every byte turns each CR into 0x00. (x - 0x01…) & ~x is non-zero in the high
// bits exactly when some byte of x is zero, and OR-ing the word itself adds the bytes at or above
// 0x80. Example: one '\r' byte sets 0x80 in its position, so the result is true.
bool has_high_bit_or_cr(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const quint64 cr = word ^ (ones * '\r');
    return ((word | ((cr - ones) & ~cr)) & highs) != 0;
}

bool read_whole(QFile &file, QByteArray &bytes)
{
    // First reads the reported size into a pre-sized buffer, which read_text_file has already
    // bounded. A short read ends this pass at the bytes actually received.
    const qint64 size = file.size();
    if (size > 0) {
        bytes.resize(static_cast<int>(size));
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(bytes.data() + got, size - got);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += n;
        }
        bytes.resize(static_cast<int>(got));
    }
    // Files that report no size (or grew meanwhile) are read to their end.
    while (!file.atEnd() || size == 0) {
        char chunk[65536];
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (bytes.size() + n > MAX_TEXT_FILE_BYTES)
            return false;
        bytes.append(chunk, static_cast<int>(n));
    }
    return true;
}

// Unbuffered and retried: a short write is then followed by one that fails
// with the system's reason, which the buffered path loses.
bool write_everything(QFileDevice &file, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        // A result of 0 or -1 ends the loop with false and leaves the device's errorString to give
        // the reason.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The folder refuses new files but the file itself may be rewritten: the only
// way to save there. The old bytes are kept to put back if the write fails.
bool write_in_place(const QString &path, const QByteArray &data, QString *error)
{
    // The old bytes are read in full before the file is truncated; if they cannot be read, nothing
    // is written.
    QByteArray backup;
    {
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly))
            return fail(error, original.errorString());
        backup = original.readAll();
    }
    QString why;
    {
        QSaveFile file(path);
        // With the fallback on, QSaveFile writes into the file itself when it cannot create its
        // temporary file beside it.
        file.setDirectWriteFallback(true);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(error, file.errorString());
        if (!write_everything(file, data)) {
            why = file.errorString();
            file.cancelWriting();
        } else if (file.commit()) {
            return true;
        } else {
            why = file.errorString();
        }
    }
    // After a failed write the old bytes are written back. The restore's own result is not
    // checked; the error returned is the one from the failed write.
    QFile restore(path);
    if (restore.open(QIODevice::WriteOnly | QIODevice::Truncate))
        restore.write(backup);
    return fail(error, why);
}

}  // namespace

void paragraph_ends_to_line_feeds(QString &text)
{
    // Each U+2029 paragraph separator becomes a line feed.
    std::replace(text.begin(), text.end(), QChar(QChar::ParagraphSeparator), QChar(u'\n'));
}

qint64 first_invalid_utf8(const char *data, qint64 size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qint64 i = 0;
    while (i < size) {
        // Skips eight bytes at a time while none has its high bit set, that is, while all are
        // ASCII.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        // lo and hi narrow the second byte so that overlong forms, surrogates and values above
        // U+10FFFF fail at their lead byte. For example, ED A0 80 (U+D800) fails because A0 > 9F.
        // C0, C1 and F5–FF fall to the final else.
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c == 0xE0) {
            extra = 2, lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            extra = 2;
        } else if (c == 0xED) {
            extra = 2, hi = 0x9F;  // no UTF-16 surrogates
        } else if (c == 0xF0) {
            extra = 3, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            extra = 3;
        } else if (c == 0xF4) {
            extra = 3, hi = 0x8F;  // nothing above U+10FFFF
        } else {
            // The result is the offset of the lead byte of the first bad or truncated sequence; -1
            // means the whole range is valid.
            return i;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= size)
                return i;
            const unsigned char b = p[i + k];
            if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
                return i;
        }
        i += extra + 1;
    }
    return -1;
}

// One pass, one allocation. A leading byte-order mark stays as U+FEFF so that
// saving the program's own files writes the same bytes back.
QString decode_valid_utf8(const char *data, qint64 size)
{
    // Requires data that has passed first_invalid_utf8, because continuation bytes are read
    // without checks. Each byte yields at most one UTF-16 unit (four bytes yield two), so `size`
    // units always suffice.
    QString text(static_cast<int>(size), Qt::Uninitialized);
    ushort *const out = reinterpret_cast<ushort *>(text.data());
    ushort *w = out;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *const end = p + size;
    while (p < end) {
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (has_high_bit_or_cr(word))
                break;
            for (int k = 0; k < 8; ++k)
                w[k] = p[k];
            w += 8;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            // CR and CRLF each become one LF. Example: "a\r\nb\rc" decodes to "a\nb\nc".
            if (c == '\r') {
                *w++ = '\n';
                if (p + 1 < end && p[1] == '\n')
                    ++p;
            } else {
                *w++ = c;
            }
            ++p;
        } else if (c < 0xE0) {
            *w++ = static_cast<ushort>(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *w++ = static_cast<ushort>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            // Four-byte sequences encode values above 0xFFFF and are stored as a surrogate pair.
            const uint cp =
                ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *w++ = QChar::highSurrogate(cp);
            *w++ = QChar::lowSurrogate(cp);
            p += 4;
        }
    }
    const int length = static_cast<int>(w - out);
    text.truncate(length);
    // Mostly non-ASCII text leaves much of the allocation unused.
    if (length < size - size / 4)
        text.squeeze();
    return text;
}

TextReadResult read_text_file(const QString &path)
{
    TextReadResult result;
    // A directory is refused before opening, with directory_error_text().
    if (QFileInfo(path).isDir()) {
        result.error = directory_error_text();
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    // The reported size is checked before any read, so an oversized file is never loaded.
    if (file.size() > MAX_TEXT_FILE_BYTES) {
        result.error = QCoreApplication::translate("TextIo", "File too large");
        return result;
    }
    QByteArray bytes;
    if (!read_whole(file, bytes)) {
        // read_whole fails without a device error only when its chunk cap is exceeded, which is
        // why that case reads as "File too large".
        result.error = file.error() != QFileDevice::NoError
                           ? file.errorString()
                           : QCoreApplication::translate("TextIo", "File too large");
        return result;
    }
    file.close();

    const qint64 bad = first_invalid_utf8(bytes.constData(), bytes.size());
    // The message gives the byte offset of the first bad sequence; nothing is decoded, and ok
    // stays false.
    if (bad >= 0) {
        result.error = QCoreApplication::translate("TextIo", "invalid UTF-8 at byte %1").arg(bad);
        return result;
    }
    result.text = decode_valid_utf8(bytes.constData(), bytes.size());
    result.ok = true;
    return result;
}

QByteArray to_bytes_with_line_ending(const QString &text, const QByteArray &line_ending)
{
    QByteArray utf8 = text.toUtf8();
    if (line_ending == "\n")
        return utf8;
    const int lines = utf8.count('\n');
    if (lines == 0)
        return utf8;
    QByteArray out;
    // The output size is exact: each LF grows by the line ending's length minus one. Example:
    // "a\nb" with "\r\n" gives 3 + 1 = 4 bytes.
    out.resize(utf8.size() + lines * (line_ending.size() - 1));
    char *w = out.data();
    const char *r = utf8.constData();
    const char *const end = r + utf8.size();
    while (r < end) {
        const auto *nl = static_cast<const char *>(std::memchr(r, '\n', end - r));
        const char *stop = nl ? nl : end;
        std::memcpy(w, r, stop - r);
        w += stop - r;
        if (!nl)
            break;
        std::memcpy(w, line_ending.constData(), line_ending.size());
        w += line_ending.size();
        r = nl + 1;
    }
    return out;
}

QByteArray to_native_bytes(const QString &text)
{
#ifdef Q_OS_WIN
    return to_bytes_with_line_ending(text, QByteArrayLiteral("\r\n"));
#else
    return text.toUtf8();
#endif
}

bool write_file_atomic(const QString &path, const QByteArray &data, QString *error,
                       QFileDevice::Permissions new_file_permissions)
{
    const QFileInfo target(path);
    // QSaveFile writes a temporary file and renames it over path on commit, so the target holds
    // either the old bytes or the new ones.
    if (target.isDir())
        return fail(error, directory_error_text());
    const bool existed = target.exists();

    {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            // The temporary file gets them, so the target never exists with more.
            if (!existed && new_file_permissions)
                file.setPermissions(new_file_permissions);
            if (!write_everything(file, data)) {
                const QString why = file.errorString();
                file.cancelWriting();
                return fail(error, why);
            }
            if (!file.commit())
                return fail(error, file.errorString());
            return true;
        }
        // After an open failure, the in-place fallback applies only when the target existed, its
        // real folder refuses new files, and the real file is regular and writable. A symbolic
        // link is resolved first, so the checks apply to its target; otherwise the open error is
        // returned.
        const QString real =
            target.isSymLink() ? target.symLinkTarget() : target.absoluteFilePath();
        const QFileInfo real_info(real);
        const bool folder_refuses = !QFileInfo(real_info.absolutePath()).isWritable();
        if (!existed || !folder_refuses || !real_info.isFile() || !real_info.isWritable())
            return fail(error, file.errorString());
    }
    // Reached only once the QSaveFile's scope has ended.
    return write_in_place(path, data, error);
}

bool write_text_file(const QString &path, const QString &text, QString *error,
                     QFileDevice::Permissions new_file_permissions)
{
    // On Windows each line feed becomes CRLF; elsewhere the UTF-8 bytes are written as they are.
    return write_file_atomic(path, to_native_bytes(text), error, new_file_permissions);
}
