// A character typed at many cursors at once: a 20 KB C++ file of 1,000
// lines in the window, a cursor on every line, letters typed, each key with
// the repaint it causes. Runs offscreen in a private home folder and prints
// the cost per keystroke; see bench/README.md. Arguments: the number of
// cursors (1000) and of keys (60).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "editor/code_editor.h"

namespace {

double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// 1,000 lines of 19 characters and a line break: 20,000 bytes.
QString write_source(const QString &path, int lines)
{
    QByteArray data;
    for (int i = 0; i < lines; ++i)
        data += QByteArray("int value_") + QByteArray::number(i).rightJustified(4, '0') + " = 1;\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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
    const int cursors = std::max(1, app.arguments().value(1, QStringLiteral("1000")).toInt());
    const int keys = std::max(1, app.arguments().value(2, QStringLiteral("60")).toInt());

    const QString path = write_source(home.filePath("values.cpp"), 1000);
    auto window = std::make_unique<SimpleEditor>();
    window->resize(1000, 640);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not exposed");
    window->open_file(path);
    QCoreApplication::processEvents();
    CodeEditor *editor = window->current_editor();
    if (!editor)
        qFatal("file did not open");
    editor->setFocus();

    // A cursor at the same column of the first `cursors` lines.
    QList<QTextCursor> all;
    for (QTextBlock block = editor->document()->firstBlock();
         block.isValid() && all.size() < cursors; block = block.next()) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + 10);
        all << cursor;
    }
    editor->set_cursors(all, 0);
    // The document keeps every cursor up to date at every change: only the
    // editor's.
    all.clear();
    QCoreApplication::processEvents();
    if (editor->cursor_count() != std::min(cursors, editor->document()->blockCount()))
        qFatal("cursors were not placed");

    // Warm-up: the first key pays for the undo stack and the journal.
    QTest::keyClick(editor, Qt::Key_A);
    QCoreApplication::processEvents();
    std::vector<double> cpu, wall;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer clock;
        const double cpu0 = cpu_ms();
        clock.start();
        QTest::keyClick(editor, i % 8 == 7 ? Qt::Key_Underscore : Qt::Key_A);
        // Everything the key posted, the repaint among it.
        QCoreApplication::processEvents();
        cpu.push_back(cpu_ms() - cpu0);
        wall.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const qint64 expected = 20000 + qint64(editor->cursor_count()) * (keys + 1);
    if (editor->document_text().size() != expected)
        qFatal("typing went wrong: %d characters, %lld expected",
               int(editor->document_text().size()), expected);
    std::printf("%d cursors in 20 KB, %d keys\n", editor->cursor_count(), keys);
    std::printf("%-32s %10s %10s\n", "per keystroke (ms)", "CPU", "wall");
    std::printf("%-32s %10.2f %10.2f\n", "median", median(cpu), median(wall));
    std::printf("%-32s %10.2f %10.2f\n", "slowest", *std::max_element(cpu.begin(), cpu.end()),
                *std::max_element(wall.begin(), wall.end()));
    return 0;
}
