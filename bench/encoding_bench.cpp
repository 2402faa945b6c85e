// Opening 20 MB files in UTF-8, Windows-1252 and UTF-16 LE: reading,
// detecting and decoding, with the share spent on detection. Prints medians
// of several runs; see bench/README.md.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "documents/text_encoding.h"
#include "documents/user_file_reader.h"
#include "settings/text_io.h"

namespace {

constexpr qint64 FILE_BYTES = 20LL * 1000 * 1000;
constexpr int RUNS = 9;

// Western prose with accented letters and typographic quotes on every line,
// the kind of text a Windows-1252 file holds.
const char *const LINE = "Caf\u00e9 cr\u00e8me, na\u00efve fa\u00e7ade \u2013 \u201cquoted\u201d "
                         "text that runs on like ordinary prose does. 0123456789\n";

// Whole lines in `codec` (and its byte-order mark) up to FILE_BYTES.
QByteArray file_bytes(const char *codec, const QByteArray &bom = {})
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString line = QString::fromUtf8(LINE);
    const QByteArray encoded =
        QTextCodec::codecForName(codec)->fromUnicode(line.constData(), line.size(), &state);
    QByteArray bytes = bom;
    bytes.reserve(int(FILE_BYTES));
    while (bytes.size() + encoded.size() <= FILE_BYTES)
        bytes += encoded;
    return bytes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double time_ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    double open_ms = 0;      // read + detect + decode
    double read_ms = 0;      // read_user_file alone
    double validate_ms = 0;  // the UTF-8 check, up to the first invalid byte
    double detector_ms = 0;  // the detector on its sample
    QString encoding;
    qint64 size = 0;
};

Figures measure(const QString &path)
{
    std::vector<double> open, read, validate, detector;
    Figures f;
    for (int run = 0; run < RUNS; ++run) {
        open.push_back(time_ms([&] {
            const LoadedFile loaded = load_user_file(path, MAX_TEXT_FILE_BYTES);
            f.encoding = loaded.decoded.encoding.display_name();
        }));
        QByteArray bytes;
        read.push_back(time_ms([&] { bytes = read_user_file(path, MAX_TEXT_FILE_BYTES).bytes; }));
        f.size = bytes.size();
        validate.push_back(time_ms([&] { first_invalid_utf8(bytes.constData(), bytes.size()); }));
        detector.push_back(time_ms([&] { guess_codec(bytes); }));
    }
    f.open_ms = median(open);
    f.read_ms = median(read);
    f.validate_ms = median(validate);
    f.detector_ms = median(detector);
    return f;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("utf8.txt");
    const QString cp1252 = dir.filePath("cp1252.txt");
    const QString utf16 = dir.filePath("utf16le.txt");
    write(utf8, file_bytes("UTF-8"));
    write(cp1252, file_bytes("windows-1252"));
    write(utf16, file_bytes("UTF-16LE", QByteArray("\xFF\xFE")));

    std::printf("medians of %d runs, files of 20 MB, times in ms\n", RUNS);
    std::printf("%-14s %-14s %8s %8s %11s %9s %9s %9s\n", "file", "opened as", "open", "read",
                "UTF-8 check", "detector", "ratio", "detector");
    std::printf("%-14s %-14s %8s %8s %11s %9s %9s %9s\n", "", "", "", "", "", "", "to UTF-8",
                "of open");
    double utf8_open = 0;
    for (const auto &[name, path] : {std::pair<const char *, QString>{"UTF-8", utf8},
                                     {"Windows-1252", cp1252},
                                     {"UTF-16 LE BOM", utf16}}) {
        const Figures f = measure(path);
        if (utf8_open == 0)
            utf8_open = f.open_ms;
        // The detector runs only for files that are neither marked nor UTF-8;
        // the UTF-8 check is the strict decoder's own, needed to decode.
        const bool detector_runs =
            f.encoding != QLatin1String("UTF-8") && !f.encoding.contains("UTF-16");
        const double detection = detector_runs ? f.detector_ms : 0.0;
        std::printf("%-14s %-14s %8.2f %8.2f %11.2f %9.2f %9.2f %8.1f%%\n", name,
                    qPrintable(f.encoding), f.open_ms, f.read_ms, f.validate_ms, f.detector_ms,
                    f.open_ms / utf8_open, 100.0 * detection / f.open_ms);
    }
    std::vector<double> strict;
    for (int run = 0; run < RUNS; ++run)
        strict.push_back(time_ms([&] { read_text_file(utf8); }));
    std::printf("%-29s %8.2f %39.2f\n", "UTF-8, program's own reader", median(strict),
                median(strict) / utf8_open);
    return 0;
}
