// Opening and saving user files in their own encoding: detection, exact round
// trips, what cannot be encoded, binary and oversized files, and the reader.
#include <QTextCodec>
#include <QtTest>

#include "documents/text_encoding.h"
#include "documents/user_file_reader.h"
#include "settings/text_io.h"
#include "support/test_home.h"

#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

// This registers TextEncoding as a meta-type so it can be a QTest data column and come back
// through QFETCH.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Each int becomes one byte, so a table can mix character literals with values 0–255 and can hold
// zeros that would end a C string.
QByteArray bytes_of(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// IgnoreHeader keeps Qt's converter from writing a byte order mark, so the result is the bare
// encoded text the file's bytes are compared with.
QByteArray encoded(const char *codec, const QString &text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

// The 256 byte values, in order.
QByteArray every_byte_value()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    return all;
}

const QString JAPANESE = QString::fromUtf8(
    "日本語のテキストです。これはテストの文章で、漢字とひらがなとカタカナを含みます。\n");
const QString RUSSIAN =
    QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю.\n");
const QString SMILE = QString::fromUcs4(U"\U0001F600");

// Lines of ASCII, as a log has.
QByteArray log_lines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "2024-05-01 12:00:00 INFO request served in 12 ms\n";
    return out;
}

}  // namespace

class TestTextEncoding : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    // The C locale makes numbers formatted through QLocale, such as a decimal point in a size
    // message, the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Each test gets a new TestHome and cleanup drops it, so no file carries over from one test to
    // the next.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // Open, then save without edits: the same bytes come back.
    void unchanged_files_save_to_the_same_bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");  // display name; empty: the detector's call
        QTest::addColumn<QString>("text");      // null: not checked

        // One line mixes two-, three- and four-byte sequences, and the last of them decodes to the
        // pair in SMILE.
        QTest::newRow("nominal: UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n")
                                        << "UTF-8" << QString::fromUtf8("café € ") + SMILE + "\n";
        QTest::newRow("nominal: UTF-8 with BOM") << QByteArray("\xef\xbb\xbf"
                                                               "caf\xc3\xa9\n")
                                                 << "UTF-8 BOM" << QString::fromUtf8("café\n");
        QTest::newRow("nominal: UTF-16 LE with BOM")
            << bytes_of({0xFF, 0xFE, 'c', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, '\n', 0})
            << "UTF-16 LE BOM" << QString::fromUtf8("cé") + SMILE + "\n";
        QTest::newRow("nominal: UTF-16 BE with BOM")
            << bytes_of({0xFE, 0xFF, 0, 'c', 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00, 0, '\n'})
            << "UTF-16 BE BOM" << QString::fromUtf8("cé") + SMILE + "\n";
        QTest::newRow("nominal: UTF-32 LE with BOM")
            << bytes_of({0xFF, 0xFE, 0, 0, 'c', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}) << "UTF-32 LE BOM"
            << QString("c") + SMILE;
        QTest::newRow("nominal: UTF-32 BE with BOM")
            << bytes_of({0, 0, 0xFE, 0xFF, 0, 0, 0, 'c', 0x00, 0x01, 0xF6, 0x00}) << "UTF-32 BE BOM"
            << QString("c") + SMILE;
        QTest::newRow("nominal: Windows-1252")
            << QByteArray("caf\xe9 cr\xe8me \x80 5, \x93quoted\x94\n") << "Windows-1252"
            << QString::fromUtf8("café crème € 5, “quoted”\n");
        QTest::newRow("nominal: Windows-1252, just caf\\xe9")
            << QByteArray("caf\xe9") << "Windows-1252" << QString::fromUtf8("café");
        // CR is left out because decoding turns it into a line feed and saving with "\n" would not
        // write it back. The detector's choice is not pinned; the 255 remaining values only have
        // to read exactly and save back unchanged.
        QTest::newRow("nominal: ISO-8859-1, every byte value except CR")
            << every_byte_value().replace('\r', "") << "" << QString();
        QTest::newRow("nominal: Windows-1251")
            << encoded("windows-1251", RUSSIAN) << "Windows-1251" << RUSSIAN;
        QTest::newRow("nominal: Shift_JIS")
            << encoded("Shift_JIS", JAPANESE.repeated(3)) << "Shift_JIS" << JAPANESE.repeated(3);
        // The file is 800 ASCII log lines with one stray byte, and the detector must still choose
        // Windows-1252 rather than let the surrounding ASCII decide.
        QTest::newRow("nominal: a log with one stray Latin-1 byte")
            << log_lines(400) + "user Jos\xe9 logged in\n" + log_lines(400) << "Windows-1252"
            << QString::fromLatin1(log_lines(400) + "user Jos\xe9 logged in\n" + log_lines(400));

        // An empty file reads as an empty, non-null string in UTF-8 and saves to no bytes.
        QTest::newRow("robustness: empty file") << QByteArray() << "UTF-8" << QString("");
        QTest::newRow("robustness: UTF-8 BOM alone")
            << QByteArray("\xef\xbb\xbf") << "UTF-8 BOM" << QString("");
        QTest::newRow("robustness: UTF-16 LE BOM alone")
            << bytes_of({0xFF, 0xFE}) << "UTF-16 LE BOM" << QString("");
        QTest::newRow("robustness: UTF-16 BE BOM alone")
            << bytes_of({0xFE, 0xFF}) << "UTF-16 BE BOM" << QString("");
        // Only the first mark is the BOM; the second stays in the text as U+FEFF and is written
        // back as text.
        QTest::newRow("robustness: UTF-8 BOM twice")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << "UTF-8 BOM" << QStringLiteral("\uFEFFx");
        QTest::newRow("robustness: UTF-16 LE BOM, then U+FEFF")
            << bytes_of({0xFF, 0xFE, 0xFF, 0xFE, 'a', 0}) << "UTF-16 LE BOM"
            << QStringLiteral("\uFEFFa");
        // The expected text is NUL then "A", so these six bytes are taken as the UTF-16 LE mark
        // followed by two units, not as a UTF-32 mark.
        QTest::newRow("robustness: UTF-32 LE mark that is UTF-16 LE's and a NUL")
            << bytes_of({0xFF, 0xFE, 0, 0, 'A', 0}) << "UTF-16 LE BOM"
            << QString::fromUtf8("\0A", 2);
        // The 31 padding units put the pair at a 32-unit edge, so a reader that works in blocks
        // has to carry a half across that edge.
        QTest::newRow("robustness: UTF-16 pair across 32-unit blocks")
            << bytes_of({0xFF, 0xFE}) + QByteArray("a\0", 2).repeated(31)
                   + bytes_of({0x3D, 0xD8, 0x00, 0xDE})
            << "UTF-16 LE BOM" << QString(31, 'a') + SMILE;
        // NUL bytes stay in the text as characters; whether the file looks binary is judged
        // separately, by looks_binary.
        QTest::newRow("robustness: NUL bytes in UTF-8")
            << QByteArray("a\0b\0", 4) << "UTF-8" << QString::fromUtf8("a\0b\0", 4);
        // An odd byte count cannot be UTF-16, so the mark is not trusted and all five bytes are
        // read as one character each in Windows-1252.
        QTest::newRow("robustness: truncated UTF-16 (odd byte count)")
            << bytes_of({0xFF, 0xFE, 'a', 0, 'b'}) << "Windows-1252"
            << QString::fromLatin1("\xff\xfe"
                                   "a\0b",
                                   5);
        // The encoding is not pinned here; whatever is picked must map these bytes to text and
        // back unchanged.
        QTest::newRow("robustness: unpaired surrogate in the middle of UTF-16")
            << bytes_of({0xFF, 0xFE}) + QByteArray("a\0", 2).repeated(100) + bytes_of({0x00, 0xD8})
                   + QByteArray("a\0", 2).repeated(100)
            << "" << QString();
        QTest::newRow("robustness: unpaired surrogate ending UTF-16 BE")
            << bytes_of({0xFE, 0xFF, 0, 'a', 0xD8, 0x00}) << "" << QString();
        // Without a mark, ASCII in UTF-16 form is read as UTF-8, with a NUL character after each
        // letter.
        QTest::newRow("robustness: UTF-16 without BOM, ASCII only")
            << QByteArray("h\0i\0", 4) << "UTF-8" << QString::fromUtf8("h\0i\0", 4);
        QTest::newRow("robustness: UTF-16 without BOM, accented")
            << QByteArray("h\0\xe9\0", 4) << "" << QString();
        // One byte that is not UTF-8 turns the whole file to Windows-1252, so the valid UTF-8
        // sequence earlier in the line also shows as two characters.
        QTest::newRow("robustness: valid UTF-8 and a stray high byte")
            << QByteArray("caf\xc3\xa9 and caf\xe9\n") << "Windows-1252"
            << QString::fromUtf8("cafÃ© and café\n");
        // A mark alone does not make a file UTF-8: when the rest fails as UTF-8, the three mark
        // bytes are read as Windows-1252 characters.
        QTest::newRow("robustness: UTF-8 BOM on bytes that are not UTF-8")
            << QByteArray("\xef\xbb\xbf"
                          "caf\xe9")
            << "Windows-1252" << QString::fromUtf8("ï»¿café");
    }

    void unchanged_files_save_to_the_same_bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        const QString path = home->file("f.txt");
        write_all(path, bytes);
        const LoadedFile loaded = load_user_file(path, file_size_limit());
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        // Every row must decode exactly, which is what allows the byte comparison after saving.
        QVERIFY(loaded.decoded.exact);
        if (!encoding.isEmpty())
            QCOMPARE(loaded.decoded.encoding.display_name(), encoding);
        if (!text.isNull())
            QCOMPARE(loaded.decoded.text, text);
        // The decoded encoding carries whether a mark was read, and no row holds a CR, so saving
        // with "\n" must rebuild the input.
        const EncodedText saved = encode_text(loaded.decoded.text, loaded.decoded.encoding, "\n");
        QVERIFY(saved.ok());
        // Hex with spaces shows a mismatch byte by byte.
        QCOMPARE(saved.bytes.toHex(' '), bytes.toHex(' '));
    }

    // CR LF and CR become LF after decoding, in any encoding; saving writes
    // the line ending asked for in that encoding.
    void line_endings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("crlf");  // saved with "\r\n"
        QTest::newRow("UTF-8") << QByteArray("a\r\nb\rc\n") << QString("a\nb\nc\n")
                               << QByteArray("a\r\nb\r\nc\r\n");
        // A lone CR and a CR LF each count as one line break, so "x\r\r\n" gives two.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xef\xbb\xbfx\r\r\n") << QString("x\n\n")
                                   << QByteArray("\xef\xbb\xbfx\r\n\r\n");
        // The last CR unit has no LF after it and still becomes one line feed; saving with CR LF
        // adds the LF unit.
        QTest::newRow("UTF-16 LE BOM")
            << bytes_of({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0})
            << QString("a\nb\n")
            << bytes_of({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0});
        // In big-endian UTF-16 the unit 0x01 0x0D holds a byte equal to CR, but as a unit it is
        // the letter in the expected text and must not be taken for a line break.
        QTest::newRow("UTF-16 BE BOM, a CR unit is not a CR byte")
            << bytes_of({0xFE, 0xFF, 0x01, '\r', 0, '\r', 0, '\n'}) << QStringLiteral("\u010D\n")
            << bytes_of({0xFE, 0xFF, 0x01, '\r', 0, '\r', 0, '\n'});
        // The lone CR between "naïve" and "x" also becomes a line feed and is saved back as CR LF.
        QTest::newRow("Windows-1252")
            << QByteArray("caf\xe9\r\nna\xefve\rx") << QString::fromUtf8("café\nnaïve\nx")
            << QByteArray("caf\xe9\r\nna\xefve\r\nx");
        QTest::newRow("Shift_JIS")
            << encoded("Shift_JIS", JAPANESE).replace("\n", "\r\n").repeated(3)
            << JAPANESE.repeated(3)
            << encoded("Shift_JIS", JAPANESE).replace("\n", "\r\n").repeated(3);
    }

    void line_endings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, crlf);
        // decode_detected works on bytes in memory, with no file and no size limit.
        const DecodedText decoded = decode_detected(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(encode_text(text, decoded.encoding, "\r\n").bytes.toHex(' '), crlf.toHex(' '));
    }

    void reopen_with_encoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("exact");
        const TextEncoding utf8 = TextEncoding::named("UTF-8");
        const TextEncoding utf16le = TextEncoding::named("UTF-16LE");
        // Each Windows-1252 byte maps to one character, so reading UTF-8 bytes this way looks
        // wrong but is still exact.
        QTest::newRow("nominal: UTF-8 bytes as Windows-1252")
            << QByteArray("caf\xc3\xa9") << TextEncoding::named("windows-1252")
            << QString::fromUtf8("cafÃ©") << "Windows-1252" << true;
        QTest::newRow("nominal: Windows-1252 bytes as ISO-8859-15")
            << QByteArray("\xa4 5") << TextEncoding::named("ISO-8859-15")
            << QString::fromUtf8("€ 5") << "ISO-8859-15" << true;
        // The mark in the bytes wins over the choice of plain UTF-8, so the encoding is reported
        // as "UTF-8 BOM".
        QTest::newRow("nominal: BOM found in the bytes")
            << QByteArray("\xef\xbb\xbfx") << utf8 << QString("x") << "UTF-8 BOM" << true;
        // A mark was chosen but the bytes lack one, so plain UTF-8 is reported and saving would
        // not add a mark.
        QTest::newRow("nominal: BOM chosen, none in the bytes")
            << QByteArray("x") << TextEncoding::named("UTF-8", true) << QString("x") << "UTF-8"
            << true;
        // Without a mark the name carries no "BOM", and saving writes none.
        QTest::newRow("nominal: UTF-16 LE without BOM")
            << QByteArray("h\0i\0", 4) << utf16le << QString("hi") << "UTF-16 LE" << true;
        QTest::newRow("nominal: Shift_JIS")
            << encoded("Shift_JIS", JAPANESE) << TextEncoding::named("Shift_JIS") << JAPANESE
            << "Shift_JIS" << true;
        // A byte that is not UTF-8 becomes U+FFFD, and the reading is marked not exact.
        QTest::newRow("robustness: Windows-1252 bytes as UTF-8")
            << QByteArray("caf\xe9!") << utf8 << QStringLiteral("caf\uFFFD!") << "UTF-8" << false;
        // The mark sets the encoding, and the odd last byte becomes U+FFFD.
        QTest::newRow("robustness: truncated UTF-16 (odd byte count)")
            << bytes_of({0xFF, 0xFE, 'a', 0, 'b'}) << utf16le << QStringLiteral("a\uFFFD")
            << "UTF-16 LE BOM" << false;
        QTest::newRow("robustness: unpaired surrogate in UTF-16")
            << bytes_of({0xFF, 0xFE, 0x00, 0xD8, 'a', 0}) << utf16le << QStringLiteral("\uFFFDa")
            << "UTF-16 LE BOM" << false;
        // Six bytes hold one UTF-32 unit plus two spare bytes, which become one U+FFFD.
        QTest::newRow("robustness: UTF-32 of a length not a multiple of 4")
            << bytes_of({'a', 0, 0, 0, 'b', 0}) << TextEncoding::named("UTF-32LE")
            << QStringLiteral("a\uFFFD") << "UTF-32 LE" << false;
        // A lead byte with nothing after it becomes U+FFFD.
        QTest::newRow("robustness: Shift_JIS cut off after a lead byte")
            << QByteArray("ab\x82") << TextEncoding::named("Shift_JIS")
            << QStringLiteral("ab\uFFFD") << "Shift_JIS" << false;
        // An unknown name falls back to detection, which picks Windows-1252 for "caf\xe9".
        QTest::newRow("robustness: no such encoding, detected instead")
            << QByteArray("caf\xe9") << TextEncoding::named("no-such-encoding")
            << QString::fromUtf8("café") << "Windows-1252" << true;
        // The mark alone reads as an empty text, and exactly.
        QTest::newRow("robustness: BOM alone as UTF-16 BE")
            << bytes_of({0xFE, 0xFF}) << TextEncoding::named("UTF-16BE") << QString("")
            << "UTF-16 BE BOM" << true;
    }

    void reopen_with_encoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, chosen);
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        QFETCH(bool, exact);
        const DecodedText decoded = decode_as(bytes, chosen);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding.display_name(), encoding);
        QCOMPARE(decoded.exact, exact);
        // Only exact readings must save back to the input, since replacement characters encode to
        // different bytes.
        if (exact) {
            const EncodedText saved = encode_text(decoded.text, decoded.encoding, "\n");
            QCOMPARE(saved.bytes.toHex(' '), bytes.toHex(' '));
        }
    }

    // The file changes on disk between attempts: each reading sees the
    // bytes of the moment, whatever was chosen before.
    void file_changing_encoding_between_reopens()
    {
        const QString path = home->file("changing.txt");
        const qint64 limit = file_size_limit();
        write_all(path, "caf\xe9 cr\xe8me\n");
        LoadedFile loaded = load_user_file(path, limit);
        // This first reading is detected as Windows-1252; the next one asks for that encoding by
        // name on different bytes.
        QCOMPARE(loaded.decoded.encoding.display_name(), QString("Windows-1252"));

        write_all(path, bytes_of({0xFF, 0xFE, 'h', 0, 0xE9, 0}));
        // The bytes are now UTF-16 with a mark, but Windows-1252 was asked for, so each of the six
        // bytes is read as one character, exactly.
        loaded = load_user_file(path, limit, TextEncoding::named("windows-1252"));
        QVERIFY(loaded.ok);
        QCOMPARE(loaded.decoded.text, QString::fromLatin1("\xff\xfeh\0\xe9\0", 6));
        QVERIFY(loaded.decoded.exact);
        // Without a choice, the new bytes are judged afresh and the mark is found.
        loaded = load_user_file(path, limit);
        QCOMPARE(loaded.decoded.encoding.display_name(), QString("UTF-16 LE BOM"));
        QCOMPARE(loaded.decoded.text, QString::fromUtf8("hé"));

        write_all(path, bytes_of({0xFF, 0xFE, 'h', 0, 0xE9}));
        // With five bytes, the chosen UTF-16 LE reads "h" and turns the odd byte into U+FFFD, so
        // the reading is not exact.
        loaded = load_user_file(path, limit, TextEncoding::named("UTF-16LE"));
        QVERIFY(loaded.ok);
        QVERIFY(!loaded.decoded.exact);
        QCOMPARE(loaded.decoded.text, QStringLiteral("h\uFFFD"));
        // The detector's reading of the same five bytes is exact, and saving it gives those bytes
        // back.
        loaded = load_user_file(path, limit);
        QVERIFY(loaded.decoded.exact);
        QCOMPARE(encode_text(loaded.decoded.text, loaded.decoded.encoding, "\n").bytes,
                 bytes_of({0xFF, 0xFE, 'h', 0, 0xE9}));

        QVERIFY(QFile::remove(path));
        // Once the file is gone, the error is the path, a colon and the system's reason.
        loaded = load_user_file(path, limit, TextEncoding::named("UTF-16LE"));
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, path + ": No such file or directory");
    }

    // Large files: the detector sees a sample from where the text that is
    // not ASCII starts.
    void large_files_are_judged_where_their_text_is()
    {
        const QByteArray ascii = log_lines(5000);  // 250 KB
        QVERIFY(ascii.size() > 200 * 1000);
        // The Shift_JIS text comes after 245000 ASCII bytes and is still detected, so the sample
        // starts where the non-ASCII text begins.
        const QByteArray japanese = ascii + encoded("Shift_JIS", JAPANESE.repeated(40));
        QCOMPARE(decode_detected(japanese).encoding.display_name(), QString("Shift_JIS"));
        // Here the KOI8-R text sits between two ASCII runs.
        const QByteArray russian = ascii + encoded("KOI8-R", RUSSIAN.repeated(40)) + ascii;
        const DecodedText decoded = decode_detected(russian);
        QCOMPARE(decoded.encoding.display_name(), QString("KOI8-R"));
        // The tail shows the whole file is decoded, not only the sample: the text ends with the
        // last Russian line and then the second ASCII run.
        QVERIFY(decoded.text.endsWith(RUSSIAN + QString::fromLatin1(ascii)));
    }

    // These rows map the detector's charset names to Qt codec names; ASCII, the UTF forms, a
    // missing answer and unknown names all map to an empty name.
    void detector_answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("codec");
        QTest::newRow("nominal: WINDOWS-1252")
            << QByteArray("WINDOWS-1252") << QByteArray("windows-1252");
        QTest::newRow("nominal: lower case")
            << QByteArray("windows-1251") << QByteArray("windows-1251");
        QTest::newRow("nominal: ISO-8859-1")
            << QByteArray("ISO-8859-1") << QByteArray("ISO-8859-1");
        QTest::newRow("nominal: ISO-8859-15")
            << QByteArray("ISO-8859-15") << QByteArray("ISO-8859-15");
        QTest::newRow("nominal: SHIFT_JIS") << QByteArray("SHIFT_JIS") << QByteArray("Shift_JIS");
        QTest::newRow("nominal: GB18030") << QByteArray("GB18030") << QByteArray("GB18030");
        QTest::newRow("nominal: BIG5") << QByteArray("BIG5") << QByteArray("Big5");
        QTest::newRow("nominal: KOI8-R") << QByteArray("KOI8-R") << QByteArray("KOI8-R");
        // Two names for one encoding: UHC maps to windows-949.
        QTest::newRow("nominal: UHC, Korean by another name")
            << QByteArray("UHC") << QByteArray("windows-949");
        QTest::newRow("nominal: MAC-CYRILLIC")
            << QByteArray("MAC-CYRILLIC") << QByteArray("x-mac-cyrillic");
        QTest::newRow("robustness: ASCII") << QByteArray("ASCII") << QByteArray();
        QTest::newRow("robustness: UTF-8") << QByteArray("UTF-8") << QByteArray();
        QTest::newRow("robustness: UTF-16 without byte order")
            << QByteArray("UTF-16") << QByteArray();
        QTest::newRow("robustness: UTF-32") << QByteArray("UTF-32") << QByteArray();
        QTest::newRow("robustness: UCS-4 in odd order")
            << QByteArray("X-ISO-10646-UCS-4-3412") << QByteArray();
        QTest::newRow("robustness: no answer") << QByteArray() << QByteArray();
        QTest::newRow("robustness: unknown name") << QByteArray("X-NOT-A-CHARSET") << QByteArray();
    }

    void detector_answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, codec);
        QCOMPARE(codec_for_detector_answer(answer), codec);
    }

    void encoding_names_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("display");  // empty: no such encoding
        QTest::addColumn<QByteArray>("bom_bytes");
        QTest::newRow("UTF-8") << QByteArray("utf-8") << false << "UTF-8" << QByteArray();
        QTest::newRow("UTF-8 BOM")
            << QByteArray("UTF-8") << true << "UTF-8 BOM" << QByteArray("\xef\xbb\xbf");
        QTest::newRow("UTF-16 LE BOM")
            << QByteArray("utf-16le") << true << "UTF-16 LE BOM" << bytes_of({0xFF, 0xFE});
        // Plain "UTF-16" is taken as big-endian, so its mark is FE FF.
        QTest::newRow("UTF-16 means big-endian")
            << QByteArray("UTF-16") << true << "UTF-16 BE BOM" << bytes_of({0xFE, 0xFF});
        QTest::newRow("UTF-32 LE BOM")
            << QByteArray("UTF-32LE") << true << "UTF-32 LE BOM" << bytes_of({0xFF, 0xFE, 0, 0});
        QTest::newRow("Windows code page")
            << QByteArray("WINDOWS-1252") << false << "Windows-1252" << QByteArray();
        QTest::newRow("alias") << QByteArray("latin1") << false << "ISO-8859-1" << QByteArray();
        // The mark flag has no effect outside Unicode: there are no mark bytes and no "BOM" in the
        // name.
        QTest::newRow("no BOM outside Unicode")
            << QByteArray("windows-1252") << true << "Windows-1252" << QByteArray();
        // An unknown or empty name gives an invalid encoding with no mark bytes.
        QTest::newRow("unknown") << QByteArray("no-such-encoding") << false << "" << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << "" << QByteArray();
    }

    void encoding_names()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, bom);
        QFETCH(QString, display);
        QFETCH(QByteArray, bom_bytes);
        const TextEncoding encoding = TextEncoding::named(name, bom);
        // Validity must match whether a display name is expected.
        QCOMPARE(encoding.is_valid(), !display.isEmpty());
        if (encoding.is_valid())
            QCOMPARE(encoding.display_name(), display);
        // This is checked on every row, so invalid encodings must report no mark bytes as well.
        QCOMPARE(encoding.bom_bytes(), bom_bytes);
    }

    // What the menus offer: each one saves and reopens text it can hold.
    void common_encodings_round_trip()
    {
        const QList<TextEncoding> offered = common_encodings();
        QStringList names;
        for (const TextEncoding &encoding : offered)
            names << encoding.display_name();
        // These are the first seven encodings offered, in this order; more may follow.
        const QStringList first{"UTF-8",        "UTF-8 BOM",  "UTF-16 LE BOM", "UTF-16 BE BOM",
                                "Windows-1252", "ISO-8859-1", "ISO-8859-15"};
        QCOMPARE(names.mid(0, first.size()), first);
        // At least 12 encodings must be offered, and the full list is printed on failure.
        QVERIFY2(names.size() >= 12, qPrintable(names.join(", ")));
        // removeDuplicates returns how many names it dropped, so 0 means no display name appears
        // twice.
        QCOMPARE(names.removeDuplicates(), 0);
        // The text is ASCII letters, digits and punctuation, which every offered encoding is
        // expected to save.
        const QString text("Hello, world\n(1 + 2) = 3\n");
        for (const TextEncoding &encoding : offered) {
            const EncodedText saved = encode_text(text, encoding, "\n");
            QVERIFY2(saved.ok(), qPrintable(encoding.display_name()));
            const DecodedText reopened = decode_as(saved.bytes, encoding);
            // The reopened encoding must equal the one used to save, mark flag included.
            QCOMPARE(reopened.encoding, encoding);
            QCOMPARE(reopened.text, text);
            QVERIFY(reopened.exact);
        }
    }

    void characters_an_encoding_cannot_hold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("line_ending");
        QTest::addColumn<int>("position");  // -1: all held
        QTest::addColumn<uint>("character");
        QTest::addColumn<QByteArray>("bytes");  // when all held
        const TextEncoding latin1 = TextEncoding::named("ISO-8859-1");
        const TextEncoding cp1252 = TextEncoding::named("windows-1252");
        const TextEncoding sjis = TextEncoding::named("Shift_JIS");
        // Positions are UTF-16 units of the text: "price: 5" is eight units, so the euro is at 8.
        QTest::newRow("nominal: euro in ISO-8859-1")
            << QString::fromUtf8("price: 5€") << latin1 << "\n"
            << 8 << 0x20ACu << QByteArray();
        // Only the first character that cannot be held is reported.
        QTest::newRow("nominal: the first of several")
            << QString::fromUtf8("a€b€") << latin1 << "\n"
            << 1 << 0x20ACu << QByteArray();
        // The pair is reported as one code point, U+1F600, at the position of its first half.
        QTest::newRow("nominal: emoji in Windows-1252, reported whole")
            << QString("ok ") + SMILE + "!" << cp1252 << "\n"
            << 3 << 0x1F600u << QByteArray();
        // The position is counted in the text as given, before line endings are expanded, so it is
        // 4 even though the CR LF bytes would put the euro later.
        QTest::newRow("nominal: position in the text, before CR LF")
            << QString::fromUtf8("a\nb\n€") << latin1 << "\r\n"
            << 4 << 0x20ACu << QByteArray();
        // Korean is not held by Shift_JIS, and it is reported at its unit index, 2.
        QTest::newRow("nominal: Korean in Shift_JIS") << QString::fromUtf8("日本한") << sjis << "\n"
                                                      << 2 << 0xD55Cu << QByteArray();
        QTest::newRow("nominal: emoji in Shift_JIS") << QString("ab") + SMILE << sjis << "\n"
                                                     << 2 << 0x1F600u << QByteArray();
        // Ж is held and é is not, so é is reported at 1.
        QTest::newRow("nominal: Cyrillic in KOI8-R after Latin it cannot hold")
            << QString::fromUtf8("Жé") << TextEncoding::named("KOI8-R") << "\n"
            << 1 << 0xE9u << QByteArray();
        QTest::newRow("held: euro in Windows-1252") << QString::fromUtf8("5€\n") << cp1252 << "\r\n"
                                                    << -1 << 0u << QByteArray("5\x80\r\n");
        QTest::newRow("held: euro in ISO-8859-15")
            << QString::fromUtf8("€") << TextEncoding::named("ISO-8859-15") << "\n"
            << -1 << 0u << QByteArray("\xa4");
        // U+0081 must save as the single byte 0x81, so Windows-1252 text holding such a character
        // saves back to the byte it came from.
        QTest::newRow("held: C1 control in Windows-1252")
            << QStringLiteral("\u0081") << cp1252 << "\n"
            << -1 << 0u << QByteArray("\x81");
        QTest::newRow("held: emoji in UTF-16 LE BOM")
            << SMILE << TextEncoding::named("UTF-16LE", true) << "\n"
            << -1 << 0u << bytes_of({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE});
        QTest::newRow("held: Japanese in Shift_JIS, CR LF")
            << JAPANESE << sjis << "\r\n"
            << -1 << 0u << encoded("Shift_JIS", JAPANESE).replace("\n", "\r\n");
        // A default TextEncoding, which these rows treat as UTF-8; an unpaired high half cannot be
        // encoded, so its position and value are reported.
        QTest::newRow("robustness: unpaired high surrogate in UTF-8")
            << QString("ab") + QChar(0xD800) + "c" << TextEncoding() << "\n"
            << 2 << 0xD800u << QByteArray();
        // An unpaired low half at the start also fails in UTF-16.
        QTest::newRow("robustness: unpaired low surrogate in UTF-16")
            << QString(QChar(0xDC00)) + "x" << TextEncoding::named("UTF-16LE") << "\n"
            << 0 << 0xDC00u << QByteArray();
        // Empty text is held: the result is ok, with no bytes.
        QTest::newRow("robustness: empty text") << QString() << latin1 << "\n"
                                                << -1 << 0u << QByteArray();
        // An unknown encoding holds nothing, so the first character is reported.
        QTest::newRow("robustness: no such encoding")
            << QString("abc") << TextEncoding::named("no-such-encoding") << "\n"
            << 0 << uint('a') << QByteArray();
    }

    void characters_an_encoding_cannot_hold()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, line_ending);
        QFETCH(int, position);
        QFETCH(uint, character);
        QFETCH(QByteArray, bytes);
        const EncodedText result = encode_text(text, encoding, line_ending);
        QCOMPARE(result.bad_position, position);
        QCOMPARE(uint(result.bad_character), character);
        // ok() is true exactly when no position is reported.
        QCOMPARE(result.ok(), position < 0);
        // Never a '?' in its place: either every character or no bytes.
        QCOMPARE(result.bytes.toHex(' '), bytes.toHex(' '));
    }

    void binary_sniff_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("binary");
        const TextEncoding utf8;
        QTest::newRow("nominal: text") << QByteArray("plain text\n") << utf8 << false;
        QTest::newRow("nominal: NUL at the start") << QByteArray("\0ELF", 4) << utf8 << true;
        // A NUL at index 8191 marks the bytes binary and one at 8192 does not, so the first 8192
        // bytes are the ones looked at.
        QTest::newRow("nominal: NUL at the last byte looked at")
            << QByteArray(8191, 'a') + QByteArray(1, '\0') << utf8 << true;
        QTest::newRow("nominal: NUL just past the bytes looked at")
            << QByteArray(8192, 'a') + QByteArray(1, '\0') << utf8 << false;
        // A NUL also marks binary in a single-byte encoding.
        QTest::newRow("nominal: NUL in Windows-1252")
            << QByteArray("caf\xe9\0", 5) << TextEncoding::named("windows-1252") << true;
        // In UTF-16 and UTF-32, zero bytes are part of ordinary characters, so they do not mark
        // binary.
        QTest::newRow("nominal: UTF-16 text")
            << QByteArray("h\0i\0", 4) << TextEncoding::named("UTF-16LE", true) << false;
        QTest::newRow("nominal: UTF-32 text")
            << QByteArray("\0\0\0h", 4) << TextEncoding::named("UTF-32BE") << false;
        QTest::newRow("robustness: empty") << QByteArray() << utf8 << false;
    }

    void binary_sniff()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, binary);
        QCOMPARE(looks_binary(bytes, encoding), binary);
    }

    // The sniff as opening applies it: UTF-16 with its mark is text, the
    // same without a mark is not recognised and asks first.
    void opened_files_are_sniffed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        // With a mark the detector picks UTF-16 or UTF-32, where zero bytes are ordinary.
        QTest::newRow("UTF-16 LE BOM") << bytes_of({0xFF, 0xFE, 'h', 0, 'i', 0}) << false;
        QTest::newRow("UTF-32 BE BOM") << bytes_of({0, 0, 0xFE, 0xFF, 0, 0, 0, 'h'}) << false;
        // Without a mark the bytes are not read as UTF-16, so their zero bytes mark binary.
        QTest::newRow("UTF-16 without BOM") << QByteArray("h\0i\0", 4) << true;
        // An odd byte count falls back to Windows-1252, where the zero byte marks binary.
        QTest::newRow("truncated UTF-16, opened as Windows-1252")
            << bytes_of({0xFF, 0xFE, 'h', 0, 'i'}) << true;
        QTest::newRow("executable") << QByteArray("\x7f"
                                                  "ELF\x02\x01\x01\0\0\0",
                                                  10)
                                    << true;
    }

    void opened_files_are_sniffed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        const QString path = home->file("sniffed");
        write_all(path, bytes);
        const LoadedFile loaded = load_user_file(path, file_size_limit());
        // The binary flag does not stop the load; ok and exact hold either way, so any question is
        // left to the caller.
        QVERIFY(loaded.ok);
        QCOMPARE(loaded.looks_binary, binary);
        QVERIFY(loaded.decoded.exact);
    }

    // "Several times the file must fit" and never more than the cap.
    void size_limit_follows_memory_data()
    {
        QTest::addColumn<qint64>("memory");
        QTest::newRow("unknown") << qint64(0);
        QTest::newRow("64 MiB") << qint64(64) * 1024 * 1024;
        QTest::newRow("2 GiB") << qint64(2) * 1024 * 1024 * 1024;
        QTest::newRow("6 GiB") << qint64(6) * 1024 * 1024 * 1024;
        QTest::newRow("1 TiB") << qint64(1024) * 1024 * 1024 * 1024;
    }

    void size_limit_follows_memory()
    {
        QFETCH(qint64, memory);
        const qint64 limit = file_size_limit_for_memory(memory);
        // Whatever the memory, the limit is positive, at most MAX_TEXT_FILE_BYTES and below 1 GiB.
        QVERIFY(limit > 0);
        QVERIFY(limit <= MAX_TEXT_FILE_BYTES);
        QVERIFY(limit < qint64(1) << 30);
        // Unknown memory, or 1 TiB and more, gives the cap itself.
        if (memory == 0 || memory >= qint64(1) << 40) {
            QCOMPARE(limit, MAX_TEXT_FILE_BYTES);
        } else {
            // Otherwise four times the limit fits in memory (at most 16 MiB for 64 MiB), and
            // doubling the memory never lowers the limit.
            QVERIFY2(limit * 4 <= memory, qPrintable(QString::number(limit)));
            QVERIFY(file_size_limit_for_memory(memory * 2) >= limit);
        }
    }

    void physical_memory_is_the_systems()
    {
#ifdef Q_OS_LINUX
        QFile meminfo("/proc/meminfo");
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const QByteArray line = meminfo.readLine();  // "MemTotal:  24683700 kB"
        QVERIFY(line.startsWith("MemTotal:"));
        // mid(9) skips "MemTotal:", and the first field after the spaces is the size in KiB.
        const qint64 kib = line.mid(9).trimmed().split(' ').first().toLongLong();
        QVERIFY(kib > 0);
        const qint64 reported = physical_memory_bytes();
        // The reported figure must be within 1% of the kernel's.
        QVERIFY2(qAbs(reported - kib * 1024) <= kib * 1024 / 100,
                 qPrintable(QString("%1 against %2 KiB").arg(reported).arg(kib)));
        // The limit in use must be the one derived from the reported memory.
        QCOMPARE(file_size_limit(), file_size_limit_for_memory(reported));
#else
        QVERIFY(physical_memory_bytes() > 0);
#endif
    }

    void too_large_text_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("text");
        // 2684354560 is 2.5 × 1024³ and 1048576000 is 1000 × 1024², so units step by 1024 and show
        // one decimal.
        QTest::newRow("gigabytes and megabytes")
            << qint64(2684354560) << qint64(1048576000)
            << "/data/big.log: File too large (2.5 GB; the limit on this computer is 1000.0 MB)";
        // 1536 and 1024 bytes read as 1.5 kB and 1.0 kB.
        QTest::newRow("kilobytes") << qint64(1536) << qint64(1024)
                                   << "/data/big.log: File too large (1.5 kB; the limit on this "
                                      "computer is 1.0 kB)";
        // Both sizes would read as 1000.0 MB, so the message gives the exact byte counts instead.
        QTest::newRow("sizes that would read alike")
            << qint64(1048576001) << qint64(1048576000)
            << "/data/big.log: File too large (1048576001 bytes; the limit on this computer is "
               "1048576000 bytes)";
    }

    void too_large_text()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(QString, text);
        QCOMPARE(file_too_large_text("/data/big.log", size, limit), text);
    }

    void files_above_the_limit_are_refused()
    {
        const QString path = home->file("hundred.txt");
        write_all(path, QByteArray(100, 'x'));
        // One byte over the limit is refused, with no bytes and the message file_too_large_text
        // builds.
        const FileBytes refused = read_user_file(path, 99);
        QVERIFY(!refused.ok);
        QVERIFY(refused.bytes.isEmpty());
        QCOMPARE(refused.error, file_too_large_text(path, 100, 99));
        // A file of exactly the limit is read, so the limit is inclusive.
        const FileBytes at_limit = read_user_file(path, 100);
        QVERIFY(at_limit.ok);
        QCOMPARE(at_limit.bytes, QByteArray(100, 'x'));
        // load_user_file passes the refusal on, with the actual size in the message.
        const LoadedFile loaded = load_user_file(path, 50);
        QVERIFY(!loaded.ok);
        QVERIFY(loaded.error.startsWith(path + ": File too large (100 bytes;"));
    }

    void files_without_a_size_are_read_to_their_end()
    {
#ifdef Q_OS_LINUX
        const QString path = "/proc/self/status";
        // /proc files report size 0 yet have content, so the reader has to read to the end rather
        // than trust the size.
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        const FileBytes read = read_user_file(path, file_size_limit());
        QVERIFY2(read.ok, qPrintable(read.error));
        QVERIFY(read.bytes.startsWith("Name:"));
        QVERIFY(read.bytes.contains("\nPid:"));
        // Past 16 bytes the read is refused; with no size known, the message gives only the limit.
        const FileBytes refused = read_user_file(path, 16);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, path + ": File too large (the limit on this computer is 16 bytes)");
#else
        QSKIP("needs /proc");
#endif
    }

    void errors_start_with_the_path_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("missing folder") << "missing folder"
                                        << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("through a file") << "through a file"
                                        << "Not a directory";
        QTest::newRow("no permission") << "locked"
                                       << "Permission denied";
        QTest::newRow("named pipe, no writer") << "pipe"
                                               << "Not a regular file";
    }

    void errors_start_with_the_path()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = home->file("target");
        // "missing" creates nothing, and "missing folder" puts the file under a folder that does
        // not exist.
        if (kind == "missing folder") {
            path = home->file("nowhere/target.txt");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "through a file") {
            // A regular file used as a folder gives "Not a directory".
            write_all(path, "plain");
            path += "/inside.txt";
        } else if (kind == "pipe") {
#ifdef Q_OS_UNIX
            // This makes a FIFO with no writer, which a blocking open for reading would wait on;
            // the read must instead end with "Not a regular file".
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#else
            QSKIP("named pipes are a Unix matter here");
#endif
        } else if (kind == "locked") {
            // root reads files whatever their mode bits, so this row could not fail there.
            if (running_as_root())
                QSKIP("running with rights that read any file");
            write_all(path, "secret");
            // With only owner write permission, the file cannot be read.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        const FileBytes read = read_user_file(path, file_size_limit());
        QVERIFY(!read.ok);
        QVERIFY(read.bytes.isEmpty());
        QCOMPARE(read.error, path + ": " + reason);
        // load_user_file reports the same error as the reader.
        QCOMPARE(load_user_file(path, file_size_limit()).error, read.error);
    }

    // The reading is of the file as it was opened.
    void file_changing_while_read_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("when");  // after this many progress calls
        // 1000 bytes arrive in one piece, while 3 MiB + 5 bytes take several, so the second call
        // falls between pieces.
        QTest::newRow("grows before the first piece") << 1000 << "grow" << 1;
        QTest::newRow("grows between pieces") << 3 * 1024 * 1024 + 5 << "grow" << 2;
        QTest::newRow("shrinks before the first piece") << 1000 << "shrink" << 1;
        QTest::newRow("shrinks between pieces") << 3 * 1024 * 1024 + 5 << "shrink" << 2;
        // Returning false from the second call cancels the read.
        QTest::newRow("reading cancelled") << 3 * 1024 * 1024 << "cancel" << 2;
    }

    void file_changing_while_read()
    {
        QFETCH(int, size);
        QFETCH(QString, change);
        QFETCH(int, when);
        const QString path = home->file("changing.log");
        QByteArray original(size, 'x');
        // A line feed every 97 bytes gives the content lines; it is checked as a prefix below.
        for (int i = 0; i < size; i += 97)
            original[i] = '\n';
        write_all(path, original);
        int calls = 0;
        qint64 last_done = -1;
        bool monotonic = true;
        const FileBytes read =
            read_user_file(path, file_size_limit(), [&](qint64 done, qint64 expected) {
                // done must rise on every call, and expected stays the size at opening whatever
                // happens to the file.
                monotonic = monotonic && done > last_done && expected == size;
                last_done = done;
                // Every call but the chosen one lets the read go on.
                if (++calls != when)
                    return true;
                if (change == "cancel")
                    return false;
                QFile file(path);
                if (change == "grow") {
                    // This appends 5000 bytes behind the reader.
                    file.open(QIODevice::Append);
                    file.write(QByteArray(5000, 'y'));
                } else {
                    // This cuts the file to half its size.
                    file.resize(size / 2);
                }
                return true;
            });
        QVERIFY(monotonic);
        if (change == "cancel") {
            QVERIFY(!read.ok);
            // A cancelled read gives the path and "Operation canceled", and nothing else is
            // checked.
            QCOMPARE(read.error, path + ": Operation canceled");
            return;
        }
        QVERIFY2(read.ok, qPrintable(read.error));
        // A grown file yields exactly its size at opening; a shrunk one yields what is left.
        QCOMPARE(read.bytes.size(), change == "grow" ? size : size / 2);
        // The bytes read are the original's start and never include the appended 'y'.
        QVERIFY(read.bytes == original.left(read.bytes.size()));
        // The last progress report equals the number of bytes delivered.
        QCOMPARE(last_done, qint64(read.bytes.size()));
    }

    // Nothing shared between readers: several threads at once get what
    // one gets alone.
    void readers_on_several_threads()
    {
        // Four files, in Windows-1252, Shift_JIS, UTF-16 LE with a mark, and KOI8-R.
        const QList<QByteArray> contents{
            QByteArray("caf\xe9 cr\xe8me\n").repeated(2000),
            encoded("Shift_JIS", JAPANESE).repeated(200),
            bytes_of({0xFF, 0xFE}) + encoded("UTF-16LE", RUSSIAN).repeated(200),
            encoded("KOI8-R", RUSSIAN).repeated(200),
        };
        QStringList paths;
        QList<LoadedFile> alone;
        for (int i = 0; i < contents.size(); ++i) {
            paths << home->file(QString("f%1.txt").arg(i));
            write_all(paths.last(), contents[i]);
            // Each file is first loaded alone, as the reference for the threads.
            alone << load_user_file(paths.last(), file_size_limit());
        }
        // There is one counter per thread, so no two threads write the same element.
        std::vector<int> mismatches(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 10; ++round) {
                    // Each thread visits every file, starting at a different one, so different
                    // files and the same file are read at once.
                    const int i = (t + round) % paths.size();
                    const LoadedFile loaded = load_user_file(paths[i], file_size_limit());
                    if (loaded.decoded.text != alone[i].decoded.text
                        || loaded.decoded.encoding != alone[i].decoded.encoding)
                        ++mismatches[t];
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // Every thread must match the single-threaded result on every round.
        QCOMPARE(mismatches, std::vector<int>(8, 0));
        // The references are checked too, so a result that was wrong everywhere would not pass.
        QCOMPARE(alone[1].decoded.encoding.display_name(), QString("Shift_JIS"));
        QCOMPARE(alone[2].decoded.encoding.display_name(), QString("UTF-16 LE BOM"));
    }
};

// No application object is created, so the reader and codecs run without one.
QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_text_encoding.moc"
