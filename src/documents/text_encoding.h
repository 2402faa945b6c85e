// The encodings of the user's text files: naming them, finding a file's
// encoding from its bytes, decoding, and encoding text back for saving so
// that an unchanged file is written with the bytes it was read from.
// Widget-free and safe to use from any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A file's encoding: a QTextCodec name and whether the file starts with a
// byte-order mark (only UTF-8, UTF-16 and UTF-32 ever do).
class TextEncoding {
public:
    // UTF-8 without a byte-order mark.
    TextEncoding() = default;
    // The encoding of the codec known by `name` (any of its aliases; "UTF-16"
    // and "UTF-32" mean big-endian), or an invalid one when there is none.
    static TextEncoding named(const QByteArray &name, bool bom = false);

    // False only for what named() could not find.
    bool is_valid() const { return !codec_.isEmpty(); }
    // The codec's own name, e.g. "UTF-8", "UTF-16LE", "windows-1252".
    const QByteArray &codec_name() const { return codec_; }
    // The file starts with a byte-order mark, written back on saving.
    bool has_bom() const { return bom_; }
    // The bytes of the byte-order mark written before the text (may be empty).
    QByteArray bom_bytes() const;
    // UTF-8, UTF-16 or UTF-32 in either byte order: holds every character.
    bool is_unicode() const;
    // UTF-16 or UTF-32, whose text is full of NUL bytes.
    bool is_wide() const;
    // For the status bar: "UTF-8", "UTF-8 BOM", "UTF-16 LE BOM", "Windows-1252".
    QString display_name() const;

    // Same codec, same byte-order mark.
    bool operator==(const TextEncoding &other) const
    {
        return codec_ == other.codec_ && bom_ == other.bom_;
    }
    bool operator!=(const TextEncoding &other) const { return !(*this == other); }

private:
    QByteArray codec_ = QByteArrayLiteral("UTF-8");
    bool bom_ = false;
};

// The encodings offered for "Reopen with Encoding" and "Save with Encoding",
// in menu order, leaving out any this build of the toolkit lacks.
QList<TextEncoding> common_encodings();

struct DecodedText {
    QString text;           // line endings turned into "\n", no byte-order mark
    TextEncoding encoding;  // what it was decoded with
    // Encoding `text` back with `encoding` gives the original bytes, line
    // endings aside. Always so for decode_detected.
    bool exact = true;
};

// Finds the encoding and decodes: a byte-order mark; else valid UTF-8 (NUL
// bytes kept); else the detector's guess; else Windows-1252, or ISO-8859-1
// where this build's Windows-1252 leaves bytes undefined. A candidate whose
// decoding would not give the bytes back is passed over. The detector's
// single-byte guess gives way to Windows-1252 when that reads the same text,
// or when both read its few (under 8) non-ASCII bytes as Latin letters and
// punctuation. No bytes: UTF-8.
DecodedText decode_detected(const QByteArray &bytes);

// Decodes with the codec of `chosen`, for "Reopen with Encoding". The
// byte-order mark is taken from the bytes: stripped and remembered when they
// start with that codec's mark, otherwise decoded as text. Bytes the codec
// cannot decode become U+FFFD and `exact` is false. An invalid `chosen`
// decodes as decode_detected does.
DecodedText decode_as(const QByteArray &bytes, const TextEncoding &chosen);

// The QTextCodec name for an answer of the detector (uchardet's names, e.g.
// "WINDOWS-1252", "SHIFT_JIS", "UHC"), or empty for answers that cannot be
// trusted for bytes that are not UTF-8: "ASCII", the UTF forms, unknown names.
QByteArray codec_for_detector_answer(const QByteArray &answer);

// The detector's trusted guess for bytes with no byte-order mark that are not
// valid UTF-8, or empty. Large inputs are judged on a bounded sample taken
// where the first non-ASCII byte is.
QByteArray guess_codec(const QByteArray &bytes);

struct EncodedText {
    QByteArray bytes;  // the file's content, byte-order mark included
    // Index in the given text of the first character the encoding cannot
    // hold, or -1 when it holds them all (and only then are there bytes).
    int bad_position = -1;
    char32_t bad_character = 0;  // that character's code point
    bool ok() const { return bad_position < 0; }
};

// Encodes text with "\n" line endings for saving: each "\n" becomes
// `line_ending`, then the byte-order mark and the text in `encoding`. Nothing
// is replaced: a character the encoding cannot hold (or an unpaired
// surrogate) is reported instead, and no bytes are given. An invalid
// encoding holds nothing: position 0 is reported.
EncodedText encode_text(const QString &text, const TextEncoding &encoding,
                        const QString &line_ending);

// "\r\n" on Windows, "\n" elsewhere.
QString native_line_ending();
