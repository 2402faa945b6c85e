// The find bar's match count in the 20 MB document, in the window: the find
// text is typed into the bar's field key by key, as a user does, and a 1 ms
// heartbeat on the GUI thread records the longest stretch during which the
// event loop did not run, from the first key until the bar shows the count.
// Runs offscreen by default (QT_QPA_PLATFORM=xcb for a real window); see
// bench/README.md.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "editor/match_count.h"

namespace {

QString document_text(qint64 chars)
{
    const QString line = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the editor keeps up. 0123\n");
    QString paragraph;
    while (paragraph.size() < 600)
        paragraph +=
            QStringLiteral("A paragraph long enough to wrap in the editor, as prose does. ");
    paragraph += QLatin1Char('\n');
    QString text;
    text.reserve(int(chars + paragraph.size()));
    for (int i = 0; text.size() < chars; ++i)
        text += i % 100 == 50 ? paragraph : line;
    return text;
}

// The longest gap between two heartbeats while it runs, minus the beat.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longest_ms() const { return longest_ / 1e6; }

private:
    void beat()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_ - 1000000);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct Run {
    double stall_ms = 0;
    double to_count_ms = 0;
    QString label;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    init_paths();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    SimpleEditor window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("window not exposed");
    window.new_file();
    CodeEditor *editor = window.current_editor();
    editor->setPlainText(document_text(20 * 1024 * 1024));
    editor->moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
    auto *bar = window.findChild<FindReplacePanel *>();
    window.toggle_find_panel();
    QCoreApplication::processEvents();

    struct Case {
        const char *name;
        const char *needle;
        bool whole_word;
        bool regex;
    } cases[] = {{"plain \"the\"", "the", false, false},
                 {"whole word \"the\"", "the", true, false},
                 {"pattern \"t[h]e\"", "t[h]e", false, true}};

    const auto measure = [&](const char *title) {
        std::printf("%-22s %14s %18s  %s\n", title, "longest stall", "last key to count", "shown");
        for (const Case &c : cases) {
            std::vector<double> stalls, totals;
            QString label;
            for (int run = 0; run < runs; ++run) {
                bar->find_input->clear();
                bar->whole_word_chk->setChecked(c.whole_word);
                bar->regex_chk->setChecked(c.regex);
                QTest::qWait(300);
                Heartbeat heartbeat;
                QElapsedTimer clock;
                heartbeat.start();
                // Typed a key at a time, 80 ms apart, as a quick typist does.
                for (const char *k = c.needle; *k; ++k) {
                    if (k != c.needle)
                        QTest::qWait(80);
                    QTest::keyClick(bar->find_input, *k);
                }
                clock.start();
                while (!bar->count_label->text().contains(QLatin1String(" of "))
                       && clock.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                heartbeat.stop();
                stalls.push_back(heartbeat.longest_ms());
                totals.push_back(double(clock.elapsed()));
                label = bar->count_label->text();
            }
            std::printf("%-22s %11.1f ms %15.0f ms  %s\n", c.name, median(stalls), median(totals),
                        qPrintable(label));
        }
    };
    measure("count in 20 MB");

    std::vector<double> copies;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QString copy = editor->document()->toRawText();
        copies.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("the copy handed to the worker (toRawText): %.1f ms\n", median(copies));
    // Just below the worker's threshold the count runs in GUI slices.
    bar->find_input->clear();
    editor->setPlainText(document_text(MatchCountRunner::WORKER_THRESHOLD - 4096));
    QCoreApplication::processEvents();
    measure("count in 1 MB (slices)");
    std::printf("longest GUI slice of any count: %lld ms\n",
                static_cast<long long>(bar->counter()->longest_slice_ms()));
    return 0;
}
