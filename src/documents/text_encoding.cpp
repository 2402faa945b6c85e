// Encoding detection, decoding and encoding of the user's text files.
#include "documents/text_encoding.h"

#include "settings/text_io.h"

#include <QTextCodec>
#include <QtEndian>

#include <uchardet.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The detector reads about 10 MB/s: this much text from where the non-ASCII
// bytes begin settles the question in under 2 ms.
constexpr qint64 DETECTOR_SAMPLE_BYTES = 16 * 1024;

// Below this many non-ASCII bytes the detector picks among the Latin code
// pages at random ("na\xEFve" comes back as IBM852, "a\xF1o" as ISO-8859-10).
constexpr int THIN_EVIDENCE_BYTES = 8;

struct Bom {
    const char *codec;
    const char *bytes;
    int size;
};

// UTF-32 LE first: its mark begins with UTF-16 LE's.
const Bom BOMS[] = {
    {"UTF-32LE", "\xFF\xFE\x00\x00", 4}, {"UTF-32BE", "\x00\x00\xFE\xFF", 4},
    {"UTF-8", "\xEF\xBB\xBF", 3},        {"UTF-16LE", "\xFF\xFE", 2},
    {"UTF-16BE", "\xFE\xFF", 2},
};

const Bom *bom_of_codec(const QByteArray &codec)
{
    for (const Bom &bom : BOMS) {
        if (codec == bom.codec)
            return &bom;
    }
    return nullptr;
}

bool starts_with(const QByteArray &bytes, const Bom &bom)
{
    return bytes.size() >= bom.size && std::memcmp(bytes.constData(), bom.bytes, bom.size) == 0;
}

QTextCodec *codec_named(const QByteArray &name)
{
    return name.isEmpty() ? nullptr : QTextCodec::codecForName(name);
}

// Turns CR LF and lone CR into LF in place.
void normalise_line_endings(QString &text)
{
    int r = text.indexOf(QLatin1Char('\r'));
    if (r < 0)
        return;
    QChar *data = text.data();
    const int size = text.size();
    int w = r;
    while (r < size) {
        const QChar c = data[r++];
        if (c == QLatin1Char('\r')) {
            data[w++] = QLatin1Char('\n');
            if (r < size && data[r] == QLatin1Char('\n'))
                ++r;
        } else {
            data[w++] = c;
        }
    }
    text.truncate(w);
}

template <typename Unit> Unit load_unit(const char *p, bool big_endian)
{
    return big_endian ? qFromBigEndian<Unit>(p) : qFromLittleEndian<Unit>(p);
}

// Whether UTF-16 or UTF-32 bytes are whole, well-formed code units that the
// codec turns into text and back unchanged.
bool wide_text_is_exact(const char *data, qint64 size, int unit, bool big_endian)
{
    if (size % unit != 0)
        return false;
    if (unit == 4) {
        for (qint64 i = 0; i < size; i += 4) {
            const quint32 v = load_unit<quint32>(data + i, big_endian);
            if (v > 0x10FFFF || (v & 0xFFFFF800) == 0xD800)
                return false;
        }
        return true;
    }
    // Surrogates are rare: a block of 32 units is passed over when no unit's
    // high byte is D8-DF, found four units to a word with no branch.
    constexpr qint64 BLOCK_BYTES = 64;
    const int high_byte = big_endian ? 0 : 1;
    unsigned char mask_bytes[8] = {}, surrogate_bytes[8] = {};
    for (int k = high_byte; k < 8; k += 2) {
        mask_bytes[k] = 0xF8;
        surrogate_bytes[k] = 0xD8;
    }
    quint64 mask, surrogate;
    std::memcpy(&mask, mask_bytes, 8);
    std::memcpy(&surrogate, surrogate_bytes, 8);
    qint64 i = 0;
    while (i < size) {
        if (size - i >= BLOCK_BYTES) {
            quint64 found = 0;
            for (int k = 0; k < BLOCK_BYTES; k += 8) {
                quint64 word;
                std::memcpy(&word, data + i + k, 8);
                const quint64 x = (word & mask) ^ surrogate;  // a zero unit is a surrogate
                found |= (x - 0x0001000100010001ULL) & ~x & 0x8000800080008000ULL;
            }
            if (!found) {
                i += BLOCK_BYTES;
                continue;
            }
        }
        for (const qint64 block_end = qMin(size, i + BLOCK_BYTES); i < block_end; i += 2) {
            const quint16 v = load_unit<quint16>(data + i, big_endian);
            if ((v & 0xF800) != 0xD800)
                continue;
            // A high surrogate, then a low one.
            if (v >= 0xDC00 || i + 2 >= size)
                return false;
            const quint16 next = load_unit<quint16>(data + i + 2, big_endian);
            if ((next & 0xFC00) != 0xDC00)
                return false;
            i += 2;
        }
    }
    return true;
}

// A codec that maps each byte to one character on its own, whatever
// surrounds it: decoded and encoded here with a table built from the codec
// itself instead of through it, a lookup per byte, and the bytes seen tell
// whether the decoding is exact without encoding it back.
struct SingleByteTable {
    std::array<ushort, 256> chars{};
    std::array<bool, 256> defined{};
    bool ascii_as_is = true;  // bytes below 0x80 are their ASCII characters
};

bool build_single_byte_table(QTextCodec *codec, SingleByteTable &table)
{
    if (codec->mibEnum() == 106 || codec->name().startsWith("UTF-"))
        return false;
    QByteArray all(256, '\0');
    QString expected(256, QChar::ReplacementCharacter);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        all[b] = byte;
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString one = codec->toUnicode(&byte, 1, &state);
        if (one.size() != 1 || state.remainingChars != 0 || one[0].isSurrogate())
            return false;
        const bool defined = state.invalidChars == 0 && one[0] != QChar::ReplacementCharacter;
        table.defined[b] = defined;
        table.chars[b] = defined ? one[0].unicode() : ushort(QChar::ReplacementCharacter);
        if (defined)
            expected[b] = one[0];
        if (b < 0x80 && table.chars[b] != b)
            table.ascii_as_is = false;
    }
    // Decoding all the bytes at once must agree with one at a time, and
    // every defined character must encode to its own byte alone.
    QTextCodec::ConverterState whole(QTextCodec::IgnoreHeader);
    if (codec->toUnicode(all.constData(), all.size(), &whole) != expected)
        return false;
    QString defined_chars;
    QByteArray defined_bytes;
    for (int b = 0; b < 256; ++b) {
        if (table.defined[b]) {
            defined_chars += QChar(table.chars[b]);
            defined_bytes += all[b];
        }
    }
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(defined_chars.constData(), defined_chars.size(), &back)
           == defined_bytes;
}

// Which byte values occur in a file.
using ByteSet = std::array<bool, 256>;

QString decode_single_byte(const SingleByteTable &table, const char *data, qint64 size, bool *exact,
                           ByteSet *seen = nullptr)
{
    QString text(static_cast<int>(size), Qt::Uninitialized);
    ushort *const out = reinterpret_cast<ushort *>(text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    // Independent stores only: noting each byte costs less than testing it.
    ByteSet found{};
    for (qint64 i = 0; i < size; ++i) {
        const unsigned char b = p[i];
        found[b] = true;
        out[i] = table.chars[b];
    }
    bool has_cr = false;
    *exact = true;
    for (int b = 0; b < 256; ++b) {
        if (found[b]) {
            has_cr = has_cr || table.chars[b] == '\r';
            *exact = *exact && table.defined[b];
        }
    }
    if (has_cr)
        normalise_line_endings(text);
    if (seen)
        *seen = found;
    return text;
}

// Whether two ASCII-compatible tables decode every byte that occurred, and
// the plain ASCII around them, to the same characters.
bool same_text(const SingleByteTable &a, const SingleByteTable &b, const ByteSet &seen)
{
    if (!a.ascii_as_is || !b.ascii_as_is)
        return false;
    for (int byte = 0; byte < 256; ++byte) {
        if (seen[byte] && (!a.defined[byte] || !b.defined[byte] || a.chars[byte] != b.chars[byte]))
            return false;
    }
    return true;
}

// Whether the table reads every non-ASCII byte that occurred as a Latin
// letter or as punctuation, as the Western code pages all do.
bool reads_as_latin(const SingleByteTable &table, const ByteSet &seen)
{
    if (!table.ascii_as_is)
        return false;
    for (int byte = 0x80; byte < 256; ++byte) {
        if (!seen[byte])
            continue;
        const QChar c(table.chars[byte]);
        if (!table.defined[byte] || c.category() == QChar::Other_Control
            || (c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common
                && c.script() != QChar::Script_Inherited))
            return false;
    }
    return true;
}

// Unpaired surrogates, which no file can hold, as U+FFFD.
void replace_unpaired_surrogates(QString &text)
{
    QChar *data = text.data();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        if (!data[i].isSurrogate())
            continue;
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate())
            ++i;
        else
            data[i] = QChar::ReplacementCharacter;
    }
}

// Any other codec: through QTextCodec, then encoded back to see whether the
// bytes survive. UTF-16 and UTF-32 are checked without encoding.
QString decode_with_codec(QTextCodec *codec, const char *data, qint64 size, bool *exact)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(data, static_cast<int>(size), &state);
    const QByteArray name = codec->name();
    const QByteArray original = QByteArray::fromRawData(data, static_cast<int>(size));
    bool cut_off = state.remainingChars != 0;
    if (name.startsWith("UTF-16") || name.startsWith("UTF-32")) {
        *exact =
            wide_text_is_exact(data, size, name.startsWith("UTF-16") ? 2 : 4, name.endsWith("BE"));
    } else {
        // The toolkit's ICU codecs count no invalid input and keep a
        // sequence cut off by the end for a next call that never comes.
        QTextCodec::ConverterState back_state(QTextCodec::IgnoreHeader);
        const QByteArray back = codec->fromUnicode(text.constData(), text.size(), &back_state);
        *exact = state.invalidChars == 0 && !cut_off && back == original;
        cut_off = cut_off || (back.size() < original.size() && original.startsWith(back));
    }
    // A sequence cut off by the end of the file shows as one replacement.
    if (cut_off)
        text += QChar(QChar::ReplacementCharacter);
    if (!*exact)
        replace_unpaired_surrogates(text);
    normalise_line_endings(text);
    return text;
}

// Decodes `size` bytes at `data` (no byte-order mark) with the codec.
QString decode_body(QTextCodec *codec, const char *data, qint64 size, bool *exact)
{
    if (codec->mibEnum() == 106 && first_invalid_utf8(data, size) < 0) {
        *exact = true;
        return decode_valid_utf8(data, size);
    }
    SingleByteTable table;
    if (build_single_byte_table(codec, table))
        return decode_single_byte(table, data, size, exact);
    return decode_with_codec(codec, data, size, exact);
}

// Decodes with `encoding`, whose byte-order mark (if any) the bytes start with.
DecodedText decode_with(const QByteArray &bytes, const TextEncoding &encoding)
{
    DecodedText result;
    result.encoding = encoding;
    const int skip = encoding.bom_bytes().size();
    result.text = decode_body(QTextCodec::codecForName(encoding.codec_name()),
                              bytes.constData() + skip, bytes.size() - skip, &result.exact);
    return result;
}

struct DetectorDeleter {
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

qint64 first_non_ascii(const char *data, qint64 size)
{
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return i;
    }
    return -1;
}

struct DetectorGuess {
    QByteArray codec;   // trusted answer, or empty
    int non_ascii = 0;  // non-ASCII bytes the detector was shown
    ByteSet seen{};     // which byte values it was shown
};

DetectorGuess run_detector(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qint64 size = bytes.size();
    qint64 start = 0;
    qint64 length = size;
    if (size > DETECTOR_SAMPLE_BYTES) {
        // ASCII tells the detector nothing: start at the first other byte,
        // from the beginning of its line.
        start = qMax<qint64>(0, first_non_ascii(data, size));
        const qint64 floor = qMax<qint64>(0, start - 1024);
        while (start > floor && data[start - 1] != '\n')
            --start;
        length = qMin(DETECTOR_SAMPLE_BYTES, size - start);
    }
    DetectorGuess guess;
    const auto *sample = reinterpret_cast<const unsigned char *>(data + start);
    for (qint64 i = 0; i < length; ++i) {
        guess.seen[sample[i]] = true;
        guess.non_ascii += sample[i] >= 0x80;
    }
    std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), data + start, size_t(length)) != 0)
        return guess;
    uchardet_data_end(detector.get());
    guess.codec = codec_for_detector_answer(QByteArray(uchardet_get_charset(detector.get())));
    return guess;
}

int unpaired_surrogate(const QString &text)
{
    const QChar *data = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        if (!data[i].isSurrogate())
            continue;
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

char32_t code_point_at(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

EncodedText refusal(const QString &text, int position)
{
    EncodedText result;
    result.bad_position = position;
    if (position >= text.size())
        return result;
    // Report a character whole, never half of a surrogate pair.
    if (position > 0 && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate())
        --position;
    result.bad_position = position;
    result.bad_character = code_point_at(text, position);
    return result;
}

QString with_line_ending(const QString &text, const QString &line_ending)
{
    if (line_ending == QLatin1String("\n"))
        return text;
    QString converted = text;
    converted.replace(QLatin1Char('\n'), line_ending);
    return converted;
}

EncodedText encode_single_byte(const SingleByteTable &table, const QString &text,
                               const QString &line_ending)
{
    std::vector<qint16> byte_for(65536, -1);
    for (int b = 255; b >= 0; --b) {
        if (table.defined[b])
            byte_for[table.chars[b]] = static_cast<qint16>(b);
    }
    QByteArray ending;
    for (const QChar c : line_ending) {
        if (byte_for[c.unicode()] < 0)
            return refusal(text, text.indexOf(QLatin1Char('\n')));
        ending += static_cast<char>(byte_for[c.unicode()]);
    }
    const int lines = text.count(QLatin1Char('\n'));
    EncodedText result;
    result.bytes.resize(text.size() + lines * (ending.size() - 1));
    char *w = result.bytes.data();
    const ushort *const chars = text.utf16();
    for (int i = 0, n = text.size(); i < n; ++i) {
        const ushort c = chars[i];
        if (c == '\n') {
            std::memcpy(w, ending.constData(), ending.size());
            w += ending.size();
            continue;
        }
        const qint16 b = byte_for[c];
        if (b < 0)
            return refusal(text, i);
        *w++ = static_cast<char>(b);
    }
    return result;
}

// Encodes, decodes the result and compares: whatever does not come back
// unchanged (a '?' put in its place, a look-alike chosen instead) was not
// held by the encoding.
EncodedText encode_with_codec(QTextCodec *codec, const QString &text, const QString &line_ending)
{
    auto round_trip = [codec](const QString &t, QByteArray *bytes) {
        QTextCodec::ConverterState to(QTextCodec::IgnoreHeader);
        *bytes = codec->fromUnicode(t.constData(), t.size(), &to);
        QTextCodec::ConverterState from(QTextCodec::IgnoreHeader);
        return codec->toUnicode(bytes->constData(), bytes->size(), &from);
    };
    EncodedText result;
    const QString back = round_trip(text, &result.bytes);
    if (back != text) {
        int i = 0;
        const int common = qMin(back.size(), text.size());
        while (i < common && back.at(i) == text.at(i))
            ++i;
        return refusal(text, qMin(i, text.size() - 1));
    }
    if (line_ending != QLatin1String("\n") && text.contains(QLatin1Char('\n'))) {
        QByteArray ending;
        if (round_trip(line_ending, &ending) != line_ending)
            return refusal(text, text.indexOf(QLatin1Char('\n')));
        const QString converted = with_line_ending(text, line_ending);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        result.bytes = codec->fromUnicode(converted.constData(), converted.size(), &state);
    }
    return result;
}

}  // namespace

TextEncoding TextEncoding::named(const QByteArray &name, bool bom)
{
    TextEncoding encoding;
    QByteArray canonical = name.toUpper();
    if (canonical == "UTF-16" || canonical == "UTF-32")
        canonical += "BE";
    QTextCodec *codec = codec_named(canonical);
    encoding.codec_ = codec ? codec->name() : QByteArray();
    encoding.bom_ = bom && bom_of_codec(encoding.codec_);
    return encoding;
}

QByteArray TextEncoding::bom_bytes() const
{
    const Bom *bom = bom_ ? bom_of_codec(codec_) : nullptr;
    return bom ? QByteArray(bom->bytes, bom->size) : QByteArray();
}

bool TextEncoding::is_unicode() const { return bom_of_codec(codec_) != nullptr; }

bool TextEncoding::is_wide() const { return is_unicode() && codec_ != "UTF-8"; }

QString TextEncoding::display_name() const
{
    QString name = QString::fromLatin1(codec_);
    if (is_wide())
        name.insert(name.size() - 2, QLatin1Char(' '));  // "UTF-16LE" -> "UTF-16 LE"
    else if (name.startsWith(QLatin1String("windows-")))
        name[0] = QLatin1Char('W');
    if (bom_)
        name += QLatin1String(" BOM");
    return name;
}

QList<TextEncoding> common_encodings()
{
    const std::pair<const char *, bool> offered[] = {
        {"UTF-8", false},       {"UTF-8", true},         {"UTF-16LE", true},
        {"UTF-16BE", true},     {"windows-1252", false}, {"ISO-8859-1", false},
        {"ISO-8859-15", false}, {"windows-1250", false}, {"windows-1251", false},
        {"KOI8-R", false},      {"Shift_JIS", false},    {"EUC-JP", false},
        {"GB18030", false},     {"Big5", false},         {"EUC-KR", false},
    };
    QList<TextEncoding> list;
    for (const auto &[name, bom] : offered) {
        const TextEncoding encoding = TextEncoding::named(name, bom);
        if (encoding.is_valid() && !list.contains(encoding))
            list.append(encoding);
    }
    return list;
}

DecodedText decode_detected(const QByteArray &bytes)
{
    for (const Bom &bom : BOMS) {
        if (!starts_with(bytes, bom))
            continue;
        DecodedText decoded = decode_with(bytes, TextEncoding::named(bom.codec, true));
        if (decoded.exact)
            return decoded;
    }
    if (first_invalid_utf8(bytes.constData(), bytes.size()) < 0) {
        DecodedText decoded;
        decoded.text = decode_valid_utf8(bytes.constData(), bytes.size());
        return decoded;
    }
    const TextEncoding windows_1252 = TextEncoding::named("windows-1252");
    SingleByteTable western;
    const bool have_western =
        windows_1252.is_valid()
        && build_single_byte_table(QTextCodec::codecForName(windows_1252.codec_name()), western);
    const DetectorGuess guess = run_detector(bytes);
    const TextEncoding guessed = TextEncoding::named(guess.codec);
    if (guessed.is_valid() && guessed != windows_1252) {
        QTextCodec *codec = QTextCodec::codecForName(guessed.codec_name());
        DecodedText decoded;
        decoded.encoding = guessed;
        SingleByteTable table;
        if (!build_single_byte_table(codec, table)) {
            // Several bytes to a character: only the right codec decodes a
            // whole file of them exactly.
            decoded.text =
                decode_with_codec(codec, bytes.constData(), bytes.size(), &decoded.exact);
            if (decoded.exact)
                return decoded;
        } else if (!have_western || guess.non_ascii >= THIN_EVIDENCE_BYTES
                   || !reads_as_latin(table, guess.seen) || !reads_as_latin(western, guess.seen)) {
            ByteSet seen;
            decoded.text =
                decode_single_byte(table, bytes.constData(), bytes.size(), &decoded.exact, &seen);
            // Where it makes no difference to the text, the name users
            // expect for it wins.
            if (have_western && same_text(table, western, seen))
                decoded.encoding = windows_1252;
            if (decoded.exact)
                return decoded;
        }
    }
    if (have_western) {
        DecodedText decoded;
        decoded.encoding = windows_1252;
        decoded.text = decode_single_byte(western, bytes.constData(), bytes.size(), &decoded.exact);
        if (decoded.exact)
            return decoded;
    }
    return decode_with(bytes, TextEncoding::named("ISO-8859-1"));
}

DecodedText decode_as(const QByteArray &bytes, const TextEncoding &chosen)
{
    if (!chosen.is_valid())
        return decode_detected(bytes);
    const Bom *bom = bom_of_codec(chosen.codec_name());
    const bool has_bom = bom && starts_with(bytes, *bom);
    return decode_with(bytes, TextEncoding::named(chosen.codec_name(), has_bom));
}

QByteArray codec_for_detector_answer(const QByteArray &answer)
{
    const QByteArray upper = answer.toUpper();
    // The detector says these for bytes that are nothing of the sort once
    // byte-order marks and valid UTF-8 have been ruled out.
    if (upper.isEmpty() || upper == "ASCII" || upper.startsWith("UTF")
        || upper.startsWith("X-ISO-10646"))
        return {};
    // Names the toolkit knows under another one.
    static const std::pair<const char *, const char *> renamed[] = {
        {"UHC", "windows-949"},
        {"MAC-CENTRALEUROPE", "x-mac-centraleurroman"},
        {"MAC-CYRILLIC", "x-mac-cyrillic"},
    };
    QByteArray wanted = upper;
    for (const auto &[detector, toolkit] : renamed) {
        if (upper == detector)
            wanted = toolkit;
    }
    // Only a codec that answers to exactly this name, not to a near miss.
    QTextCodec *codec = codec_named(wanted);
    if (!codec)
        return {};
    if (codec->name().compare(wanted, Qt::CaseInsensitive) == 0)
        return codec->name();
    const QList<QByteArray> aliases = codec->aliases();
    for (const QByteArray &alias : aliases) {
        if (alias.compare(wanted, Qt::CaseInsensitive) == 0)
            return codec->name();
    }
    return {};
}

QByteArray guess_codec(const QByteArray &bytes) { return run_detector(bytes).codec; }

EncodedText encode_text(const QString &text, const TextEncoding &encoding,
                        const QString &line_ending)
{
    const int lone = unpaired_surrogate(text);
    if (lone >= 0)
        return refusal(text, lone);
    QTextCodec *codec = codec_named(encoding.codec_name());
    if (!codec)
        return refusal(text, 0);
    EncodedText result;
    if (codec->mibEnum() == 106) {
        result.bytes = to_bytes_with_line_ending(text, line_ending.toUtf8());
    } else if (encoding.is_wide()) {
        // Every character has a form there, and '\n' is not one byte.
        const QString converted = with_line_ending(text, line_ending);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        result.bytes = codec->fromUnicode(converted.constData(), converted.size(), &state);
        // Qt 5's UTF-32 encoder makes room for 4 bytes per UTF-16 unit and
        // leaves the room of each surrogate pair's second unit at the end.
        if (codec->name().startsWith("UTF-32")) {
            int pairs = 0;
            for (const QChar c : converted)
                pairs += c.isHighSurrogate();
            result.bytes.truncate(4 * (converted.size() - pairs));
        }
    } else {
        SingleByteTable table;
        result = build_single_byte_table(codec, table)
                     ? encode_single_byte(table, text, line_ending)
                     : encode_with_codec(codec, text, line_ending);
        if (!result.ok())
            return result;
    }
    result.bytes.prepend(encoding.bom_bytes());
    return result;
}

QString native_line_ending()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}
