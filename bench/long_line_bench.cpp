// Opening one 3 MB line without spaces and one 3 MB line of words in the
// window, next to a bare QPlainTextEdit: the longest stretch in which the
// event loop did not turn, the time until the whole text is in, switching
// back to the tab, and a keystroke in the line's middle. See bench/README.md.
//
//   long_line_bench [runs] [--bare-letters]
//
// A bare QPlainTextEdit takes minutes over the line without spaces; it is
// measured only with --bare-letters.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "editor/code_editor.h"

namespace {

constexpr int LINE_BYTES = 3 * 1024 * 1024;
constexpr int KEYS = 20;

double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The longest gap between turns of the event loop while it runs.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    qint64 longest_ms() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

QString write_line(const QString &path, bool spaces)
{
    QByteArray data(LINE_BYTES, Qt::Uninitialized);
    for (int i = 0; i < LINE_BYTES; ++i)
        data[i] = spaces && i % 7 == 6 ? ' ' : char('a' + i % 26);
    data += '\n';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs the event loop until `quiet_ms` pass with no 20 ms slice busier
// than 5 % (the blinking cursor is idle).
void settle(int quiet_ms = 300)
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quiet_ms) {
        const double before = cpu_ms();
        QTest::qWait(20);
        if (cpu_ms() - before > 1.0)
            quiet.restart();
    }
}

struct Figures {
    double stall_ms = 0;   // longest stretch without a turn of the loop, opening
    double whole_ms = 0;   // from the open until the whole text is in
    double switch_ms = 0;  // longest stall switching back to the tab
    double key_us = 0;     // CPU per keystroke in the middle of the line
};

void put_cursor_mid_line(QPlainTextEdit *editor)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->centerCursor();
    settle(50);
}

double per_key_us(QPlainTextEdit *editor)
{
    QTest::keyClick(editor, Qt::Key_A);
    settle(20);
    const double start = cpu_ms();
    for (int i = 0; i < KEYS; ++i) {
        QTest::keyClick(editor, i % 7 == 6 ? Qt::Key_Space : Qt::Key_A);
        QCoreApplication::processEvents();
    }
    return (cpu_ms() - start) * 1000 / KEYS;
}

Figures run_ours(const QString &path, const QString &other)
{
    Figures f;
    SimpleEditor window;
    window.resize(1000, 640);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("window not exposed");
    settle();
    {
        Heartbeat heartbeat;
        QElapsedTimer whole;
        whole.start();
        window.open_file(path);
        CodeEditor *editor = window.current_editor();
        Document *document = window.document_of(editor);
        while (document->is_loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        f.whole_ms = whole.elapsed();
        settle();
        f.stall_ms = heartbeat.longest_ms();
    }
    CodeEditor *editor = window.current_editor();
    if (editor->document_text().size() != LINE_BYTES + 1)
        qFatal("the line did not come in whole");
    window.document_of(editor)->set_snapshot_timing(3600 * 1000, 3600 * 1000);
    // Away to another tab and back: the line is shown again.
    window.open_file(other);
    settle();
    {
        Heartbeat heartbeat;
        window.findChild<QTabWidget *>()->setCurrentWidget(editor);
        settle();
        f.switch_ms = heartbeat.longest_ms();
    }
    editor->setFocus();
    put_cursor_mid_line(editor);
    f.key_us = per_key_us(editor);
    editor->document()->setModified(false);
    return f;
}

// The toolkit alone, as the floor program does it: font, text, window.
// Without `type`, nothing is typed: in a line without spaces every key
// lays the line out again, for as long as the open took.
Figures run_bare(const QString &path, const QFont &font, bool type)
{
    Figures f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QString text = QString::fromUtf8(file.readAll());
    QTabWidget tabs;
    auto *editor = new QPlainTextEdit;
    auto *other = new QPlainTextEdit(QStringLiteral("another tab"));
    tabs.resize(1000, 640);
    {
        Heartbeat heartbeat;
        QElapsedTimer whole;
        whole.start();
        editor->setFont(font);
        editor->setPlainText(text);
        tabs.addTab(editor, QStringLiteral("line"));
        tabs.show();
        if (!QTest::qWaitForWindowExposed(&tabs))
            qFatal("window not exposed");
        f.whole_ms = whole.elapsed();
        settle();
        f.stall_ms = heartbeat.longest_ms();
    }
    tabs.addTab(other, QStringLiteral("other"));
    tabs.setCurrentWidget(other);
    settle();
    {
        Heartbeat heartbeat;
        tabs.setCurrentWidget(editor);
        settle();
        f.switch_ms = heartbeat.longest_ms();
    }
    if (type) {
        editor->setFocus();
        put_cursor_mid_line(editor);
        f.key_us = per_key_us(editor);
    }
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void print(const char *what, const std::vector<Figures> &ours, const std::vector<Figures> &bare)
{
    const auto col = [](const std::vector<Figures> &runs, double Figures::*field) {
        std::vector<double> v;
        for (const Figures &f : runs)
            v.push_back(f.*field);
        if (v.empty())
            return std::string("         -");
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%10.1f", median(v));
        return std::string(buffer);
    };
    std::printf("%-34s %12s %12s\n", what, "ours", "bare");
    std::printf("%-34s %12s %12s\n", "  longest stall opening (ms)",
                col(ours, &Figures::stall_ms).c_str(), col(bare, &Figures::stall_ms).c_str());
    std::printf("%-34s %12s %12s\n", "  whole text in (ms)", col(ours, &Figures::whole_ms).c_str(),
                col(bare, &Figures::whole_ms).c_str());
    std::printf("%-34s %12s %12s\n", "  longest stall, back to tab (ms)",
                col(ours, &Figures::switch_ms).c_str(), col(bare, &Figures::switch_ms).c_str());
    std::vector<Figures> typed;
    std::copy_if(bare.begin(), bare.end(), std::back_inserter(typed),
                 [](const Figures &f) { return f.key_us > 0; });
    std::printf("%-34s %12s %12s\n", "  CPU per keystroke mid-line (us)",
                col(ours, &Figures::key_us).c_str(), col(typed, &Figures::key_us).c_str());
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    init_paths();
    QApplication app(argc, argv);
    int runs = 3;
    bool bare_letters = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--bare-letters"))
            bare_letters = true;
        else if (arg.toInt() > 0)
            runs = arg.toInt();
    }
    const QString letters = write_line(home.filePath("letters.txt"), false);
    const QString words = write_line(home.filePath("words.txt"), true);
    QFile small(home.filePath("small.txt"));
    if (!small.open(QIODevice::WriteOnly) || small.write("another tab\n") < 0)
        qFatal("cannot write");
    small.close();

    QFont font;
    {
        SimpleEditor window;
        window.new_file();
        font = window.current_editor()->font();
    }
    std::vector<Figures> ours_letters, ours_words, bare_letters_runs, bare_words;
    // Taking turns within every run, as window_bench.sh does.
    for (int i = 0; i < runs; ++i) {
        ours_letters.push_back(run_ours(letters, small.fileName()));
        if (bare_letters)
            bare_letters_runs.push_back(run_bare(letters, font, false));
        ours_words.push_back(run_ours(words, small.fileName()));
        bare_words.push_back(run_bare(words, font, true));
    }
    std::printf("medians of %d runs, 3 MB lines\n", runs);
    print("3 MB without spaces", ours_letters, bare_letters_runs);
    print("3 MB of words", ours_words, bare_words);
    return 0;
}
