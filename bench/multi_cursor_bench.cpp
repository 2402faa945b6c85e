// A character typed at many cursors at once: a 20 KB C++ file of 1,000
// lines in the window, a cursor on every line, letters typed, each key with
// the repaint it causes. Runs offscreen in a private home folder and prints
// the cost per keystroke; see bench/README.md. Arguments: the number of
// cursors (1000), of keys (60), and the file's kind ("cpp", coloured, or
// "txt", plain).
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

// Counts the paints of one widget.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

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
    const QString kind = app.arguments().value(3, QStringLiteral("cpp"));
    if (kind != QLatin1String("cpp") && kind != QLatin1String("txt"))
        qFatal("the file's kind is cpp or txt");

    const QString path = write_source(home.filePath(QStringLiteral("values.") + kind), 1000);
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
    PaintCount painted;
    editor->viewport()->installEventFilter(&painted);
    std::vector<double> cpu, wall, edit_cpu, edit_wall;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer clock;
        const double cpu0 = cpu_ms();
        const int paints = painted.paints;
        clock.start();
        QTest::keyClick(editor, i % 8 == 7 ? Qt::Key_Underscore : Qt::Key_A);
        // The edit, then the repaint it posted.
        QCoreApplication::sendPostedEvents();
        if (painted.paints == paints)
            qFatal("the key was not painted");
        edit_cpu.push_back(cpu_ms() - cpu0);
        edit_wall.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Then what waits for the window to be idle: the colours carried
        // down below the screen, in slices.
        QCoreApplication::processEvents();
        cpu.push_back(cpu_ms() - cpu0);
        wall.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const qint64 expected = 20000 + qint64(editor->cursor_count()) * (keys + 1);
    if (editor->document_text().size() != expected)
        qFatal("typing went wrong: %d characters, %lld expected",
               int(editor->document_text().size()), expected);
    std::printf("%d cursors in 20 KB of %s, %d keys\n", editor->cursor_count(),
                kind == QLatin1String("cpp") ? "C++" : "plain text", keys);
    const auto slowest = [](const std::vector<double> &values) {
        return *std::max_element(values.begin(), values.end());
    };
    std::printf("%-40s %10s %10s\n", "per keystroke (ms)", "CPU", "wall");
    std::printf("%-40s %10.2f %10.2f\n", "edit and repaint: median", median(edit_cpu),
                median(edit_wall));
    std::printf("%-40s %10.2f %10.2f\n", "edit and repaint: slowest", slowest(edit_cpu),
                slowest(edit_wall));
    std::printf("%-40s %10.2f %10.2f\n", "with the idle work after it: median", median(cpu),
                median(wall));
    std::printf("%-40s %10.2f %10.2f\n", "with the idle work after it: slowest", slowest(cpu),
                slowest(wall));
    return 0;
}
