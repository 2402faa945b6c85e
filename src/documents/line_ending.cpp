// Line endings: finding a file's, naming them, writing them.
#include "documents/line_ending.h"

#include "documents/text_encoding.h"

#include <QFile>

LineEnding native_line_ending_kind()
{
#ifdef Q_OS_WIN
    return LineEnding::CRLF;
#else
    return LineEnding::LF;
#endif
}

// LF leaves the switch and shares the final return with any value outside the enumeration.
QString line_ending_text(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CRLF:
        return QStringLiteral("\r\n");
    case LineEnding::CR:
        return QStringLiteral("\r");
    case LineEnding::LF:
        break;
    }
    return QStringLiteral("\n");
}

QString line_ending_name(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CRLF:
        return QStringLiteral("CRLF");
    case LineEnding::CR:
        return QStringLiteral("CR");
    case LineEnding::LF:
        break;
    }
    return QStringLiteral("LF");
}

std::optional<LineEnding> line_ending_named(const QString &name)
{
    // Matching is exact and case-sensitive: "crlf" gives nothing.
    for (LineEnding ending : {LineEnding::LF, LineEnding::CRLF, LineEnding::CR}) {
        if (name == line_ending_name(ending))
            return ending;
    }
    return std::nullopt;
}

std::optional<LineEnding> first_line_ending(const QByteArray &bytes, const TextEncoding &encoding)
{
    const QByteArray &codec = encoding.codec_name();
    int unit = 1;
    bool big_endian = false;
    // Unit width and byte order come from the codec name: four bytes for UTF-32, two otherwise,
    // and big-endian unless the name ends in "LE".
    if (encoding.is_wide()) {
        unit = codec.startsWith("UTF-32") ? 4 : 2;
        big_endian = !codec.endsWith("LE");
    }
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    // Trailing bytes that do not fill a whole unit after the BOM are ignored: with UTF-16, a
    // 2-byte BOM and 7 bytes, (7 - 2) % 2 = 1, so only 6 bytes are scanned.
    const qint64 size = bytes.size() - (bytes.size() - encoding.bom_bytes().size()) % unit;
    // The code unit at byte `at`, when it is a character below 0x100.
    const auto unit_at = [&](qint64 at) -> int {
        uint value = 0;
        for (int k = 0; k < unit; ++k) {
            const uint byte = data[at + (big_endian ? k : unit - 1 - k)];
            value = (value << 8) | byte;
        }
        // Anything above 0xFF maps to -1, which never equals CR or LF.
        return value < 0x100 ? int(value) : -1;
    };
    for (qint64 at = encoding.bom_bytes().size(); at + unit <= size; at += unit) {
        const int c = unit == 1 ? data[at] : unit_at(at);
        if (c == '\n')
            return LineEnding::LF;
        if (c == '\r') {
            // CR directly followed by LF within the bytes is CRLF; a CR as the last unit gives CR,
            // which file_line_ending may re-examine with more bytes.
            if (at + 2 * unit <= size && (unit == 1 ? data[at + 1] : unit_at(at + unit)) == '\n')
                return LineEnding::CRLF;
            return LineEnding::CR;
        }
    }
    return std::nullopt;
}

std::optional<LineEnding> file_line_ending(const QString &path, const TextEncoding &encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 PIECE = 64 * 1024;
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = file.read(PIECE);
        if (piece.isEmpty())
            return std::nullopt;
        bytes += piece;
        // A piece shorter than PIECE means end of file, so no later piece can change the answer.
        const bool complete = piece.size() < PIECE;
        const std::optional<LineEnding> found = first_line_ending(bytes, encoding);
        // A CR may be the first half of a CR LF cut by the piece's end: one
        // more piece tells.
        if (complete || (found && (*found != LineEnding::CR || bytes.size() > PIECE)))
            return found;
    }
}
