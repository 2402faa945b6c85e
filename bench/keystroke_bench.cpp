// Typing and cursor-move cost in a small and a large document and in one
// 2 MB line, next to a bare QPlainTextEdit of the same size and font, plus
// the time of opening the files and of writing a large snapshot. Runs offscreen in a private home folder
// and prints a table; see bench/README.md. "journal [rounds]": typing with the
// edit journal and without it, in turn, in the same window. "small": typing
// into 20 KB only.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "editor/code_editor.h"
#include "settings/text_io.h"

namespace {

double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Cost {
    double cpu_ms = 0;
    double wall_ms = 0;
};

Cost measure(const std::function<void()> &work)
{
    QElapsedTimer wall;
    const double cpu0 = cpu_ms();
    wall.start();
    work();
    return {cpu_ms() - cpu0, double(wall.nsecsElapsed()) / 1e6};
}

// Prose: lines of ordinary length with a long paragraph now and then (which
// the editor wraps). `paragraphs` false gives uniform short lines only.
QString write_document(const QString &path, qint64 bytes, bool paragraphs)
{
    const QByteArray line(
        "The quick brown fox jumps over the lazy dog while the editor keeps up. 0123\n");
    QByteArray paragraph;
    while (paragraph.size() < 600)
        paragraph += "A paragraph long enough to wrap in the editor, as prose does. ";
    paragraph += "\n";
    QByteArray data;
    data.reserve(int(bytes + paragraph.size()));
    for (int i = 0; data.size() < bytes; ++i)
        data += (paragraphs && i % 100 == 50) ? paragraph : line;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// One line of words, `bytes` long, and a line break.
QString write_long_line(const QString &path, qint64 bytes)
{
    const QByteArray words("the quick brown fox jumps over a lazy dog while our editor keeps up, ");
    QByteArray data;
    data.reserve(int(bytes + words.size() + 1));
    while (data.size() < bytes)
        data += words;
    data += "\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

constexpr int KEYS = 400;
// A keystroke in a 2 MB line lays the whole line out again: fewer of them.
constexpr int LONG_LINE_KEYS = 20;
constexpr int LONG_LINE_MOVES = 40;
constexpr int MOVES = 400;

// New lines of words typed between existing lines: a line break, then 39
// characters, and again.
Qt::Key typed_key(int i)
{
    if (i % 40 == 0)
        return Qt::Key_Return;
    return i % 8 == 7 ? Qt::Key_Space : Qt::Key_A;
}

// Words with a line break every 40 keys, typed into an existing line, which
// grows past every other line on screen.
Qt::Key widening_key(int i)
{
    if (i % 40 == 39)
        return Qt::Key_Return;
    return i % 8 == 7 ? Qt::Key_Space : Qt::Key_A;
}

// At the end (or 10 characters into) an ordinary line in the middle.
void put_cursor_mid_document(QPlainTextEdit *editor, bool line_end)
{
    QTextDocument *doc = editor->document();
    QTextBlock block = doc->findBlockByNumber(doc->blockCount() / 2);
    while (block.isValid() && block.length() > 100)
        block = block.next();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(block.position() + (line_end ? block.length() - 1 : 10));
    editor->setTextCursor(cursor);
    editor->centerCursor();
    QCoreApplication::processEvents();
}

// `settle_ms`: the event loop runs that long after the keys, inside the
// measure, so that timers the keys started (a journal's write) fire in it.
double per_key_us(QPlainTextEdit *editor, int count, const std::function<Qt::Key(int)> &key,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier, int settle_ms = 0)
{
    // Warm-up: the first keystroke pays for the undo stack and layouts.
    QTest::keyClick(editor, key(0), modifiers);
    QCoreApplication::processEvents();
    const Cost cost = measure([&] {
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(editor, key(i), modifiers);
            QCoreApplication::processEvents();
        }
        if (settle_ms > 0)
            QTest::qWait(settle_ms);
    });
    return cost.cpu_ms * 1000 / count;
}

Qt::Key moved_key(int i)
{
    const Qt::Key steps[] = {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left};
    return steps[i % 4];
}

Qt::Key selecting_key(int i) { return i % 2 ? Qt::Key_Right : Qt::Key_Down; }

Qt::Key letter_key(int i) { return i % 8 == 7 ? Qt::Key_Space : Qt::Key_A; }

// The middle of the document's longest line, shown.
void put_cursor_mid_line(QPlainTextEdit *editor)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->firstBlock().length() / 2);
    editor->setTextCursor(cursor);
    editor->centerCursor();
    QCoreApplication::processEvents();
}

struct LongLine {
    Cost open;
    Cost bare_open;
    double key_us = 0;
    double move_us = 0;
    double bare_key_us = 0;
    double bare_move_us = 0;
};

// Opens a file and waits until all of it is in: from 1 MB a file comes in
// pieces, and its tab is read-only until the last one.
void open_whole(SimpleEditor *window, const QString &path)
{
    window->open_file(path);
    QCoreApplication::processEvents();
    CodeEditor *editor = window->current_editor();
    Document *document = editor ? window->document_of(editor) : nullptr;
    while (document && document->is_loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A shown window of the usual size that opens `path`, what that cost, and
// the focused editor holding it.
CodeEditor *open_in_window(const QString &path, std::unique_ptr<SimpleEditor> *window, Cost *open)
{
    *window = std::make_unique<SimpleEditor>();
    (*window)->resize(1000, 640);
    (*window)->show();
    if (!QTest::qWaitForWindowExposed(window->get()))
        qFatal("window not exposed");
    *open = measure([&] { open_whole(window->get(), path); });
    CodeEditor *editor = (*window)->current_editor();
    if (!editor)
        qFatal("file did not open");
    editor->setFocus();
    return editor;
}

// The window opening one long line, then typing and moving in its middle;
// the same in a bare QPlainTextEdit of the same font and viewport size, given
// its text before it is shown (the wall time includes waiting for the window).
LongLine run_long_line(const QString &path)
{
    LongLine f;
    std::unique_ptr<SimpleEditor> window;
    CodeEditor *editor = open_in_window(path, &window, &f.open);
    window->document_of(editor)->set_snapshot_timing(3600 * 1000, 3600 * 1000);
    put_cursor_mid_line(editor);
    f.key_us = per_key_us(editor, LONG_LINE_KEYS, letter_key);
    f.move_us = per_key_us(editor, LONG_LINE_MOVES, moved_key);
    const QFont font = editor->font();
    const QSize viewport = editor->viewport()->size();
    editor->document()->setModified(false);
    window.reset();

    // As the floor program does it: font, text, then the window.
    const TextReadResult read = read_text_file(path);
    QWidget frame;
    auto *bare = new QPlainTextEdit(&frame);
    f.bare_open = measure([&] {
        bare->setFont(font);
        bare->setPlainText(read.text);
        bare->resize(viewport + QSize(2 * bare->frameWidth() + 20, 2 * bare->frameWidth()));
        frame.resize(bare->size());
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame))
            qFatal("window not exposed");
        QCoreApplication::processEvents();
    });
    put_cursor_mid_line(bare);
    f.bare_key_us = per_key_us(bare, LONG_LINE_KEYS, letter_key);
    f.bare_move_us = per_key_us(bare, LONG_LINE_MOVES, moved_key);
    return f;
}

struct Figures {
    Cost open;
    double key_us = 0;
    double widening_us = 0;
    double bare_widening_us = 0;
    double move_us = 0;
    double select_us = 0;
    double bare_key_us = 0;
    double bare_move_us = 0;
    double bare_select_us = 0;
    Cost snapshot;
};

// The toolkit alone: a bare QPlainTextEdit with the same text, font and
// viewport size as ours.
void run_bare(const QString &path, const QFont &font, QSize viewport, bool widening, Figures &f)
{
    const TextReadResult read = read_text_file(path);
    QPlainTextEdit editor;
    editor.setFont(font);
    editor.setPlainText(read.text);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        qFatal("window not exposed");
    editor.resize(editor.size() + viewport - editor.viewport()->size());
    QCoreApplication::processEvents();
    if (widening) {
        put_cursor_mid_document(&editor, false);
        f.bare_widening_us = per_key_us(&editor, KEYS, widening_key);
        return;
    }
    put_cursor_mid_document(&editor, true);
    f.bare_key_us = per_key_us(&editor, KEYS, typed_key);
    f.bare_move_us = per_key_us(&editor, MOVES, moved_key);
    f.bare_select_us = per_key_us(&editor, MOVES, selecting_key, Qt::ShiftModifier);
}

// `widening`: only the first typing after opening, into an existing line.
Figures run(const QString &path, bool widening = false)
{
    Figures f;
    std::unique_ptr<SimpleEditor> window;
    CodeEditor *editor = open_in_window(path, &window, &f.open);
    // The snapshot write is measured on its own below; keep it out of the loops.
    Document *document = window->document_of(editor);
    document->set_snapshot_timing(3600 * 1000, 3600 * 1000);
    if (widening) {
        put_cursor_mid_document(editor, false);
        f.widening_us = per_key_us(editor, KEYS, widening_key);
    } else {
        put_cursor_mid_document(editor, true);
        f.key_us = per_key_us(editor, KEYS, typed_key);
        f.move_us = per_key_us(editor, MOVES, moved_key);
        f.select_us = per_key_us(editor, MOVES, selecting_key, Qt::ShiftModifier);
        f.snapshot = measure([&] {
            editor->insertPlainText(QStringLiteral("s"));
            document->flush_snapshot();
        });
    }
    run_bare(path, editor->font(), editor->viewport()->size(), widening, f);
    editor->document()->setModified(false);
    return f;
}

// Typing with the edit journal and without it in one window, in turn
// (which goes first alternating), `rounds` times; the same keys the
// keystroke rows type, each batch followed by the journal's write delay
// and a little more, in both, so that its writes fall inside.
struct JournalPair {
    QVector<double> on_us;
    QVector<double> off_us;
    QVector<double> bare_us;
};

JournalPair run_journal(const QString &path, int rounds)
{
    JournalPair pair;
    std::unique_ptr<SimpleEditor> window;
    Cost open;
    CodeEditor *editor = open_in_window(path, &window, &open);
    Document *document = window->document_of(editor);
    // The snapshot is another matter: the window benchmark's steady typing
    // has it.
    document->set_snapshot_timing(3600 * 1000, 3600 * 1000);
    put_cursor_mid_document(editor, true);
    const int settle = JournalWriter::FLUSH_MS + 100;
    for (int round = 0; round < rounds; ++round) {
        for (const bool on : {round % 2 == 0, round % 2 != 0}) {
            Document::set_journaling(on);
            (on ? pair.on_us : pair.off_us)
                .append(per_key_us(editor, KEYS, typed_key, Qt::NoModifier, settle));
        }
    }
    Document::set_journaling(true);
    if (document->journal_path().isEmpty())
        qFatal("no journal was written");
    const QFont font = editor->font();
    const QSize viewport = editor->viewport()->size();
    editor->document()->setModified(false);
    window.reset();
    const TextReadResult read = read_text_file(path);
    QPlainTextEdit bare;
    bare.setFont(font);
    bare.setPlainText(read.text);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        qFatal("window not exposed");
    bare.resize(bare.size() + viewport - bare.viewport()->size());
    QCoreApplication::processEvents();
    put_cursor_mid_document(&bare, true);
    for (int round = 0; round < rounds; ++round)
        pair.bare_us.append(per_key_us(&bare, KEYS, typed_key, Qt::NoModifier, settle));
    return pair;
}

QString spread(QVector<double> values, int decimals = 1)
{
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2
                              ? values.at(values.size() / 2)
                              : (values.at(values.size() / 2 - 1) + values.at(values.size() / 2)) / 2;
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.first(), 0, 'f', decimals)
        .arg(median, 0, 'f', decimals)
        .arg(values.last(), 0, 'f', decimals);
}

// Each round's own ratio: on over off, taken side by side.
QVector<double> ratios(const QVector<double> &a, const QVector<double> &b)
{
    QVector<double> out;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        out.append(a.at(i) / b.at(i));
    return out;
}

void print_journal(const char *size, const JournalPair &pair)
{
    std::printf("%-40s %28s\n", size, "min / median / max (us)");
    std::printf("%-40s %28s\n", "per keystroke, journal on", qPrintable(spread(pair.on_us)));
    std::printf("%-40s %28s\n", "per keystroke, journal off", qPrintable(spread(pair.off_us)));
    std::printf("%-40s %28s\n", "per keystroke, bare QPlainTextEdit", qPrintable(spread(pair.bare_us)));
    std::printf("%-40s %28s\n", "on / off, round by round", qPrintable(spread(ratios(pair.on_us, pair.off_us), 2)));
}

void row(const char *what, double small, double large)
{
    std::printf("%-46s %10.1f %10.1f %7.2f\n", what, small, large, large / small);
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
    // "line": the 2 MB line alone.
    const bool line_only = app.arguments().contains(QStringLiteral("line"));
    if (app.arguments().value(1) == QLatin1String("journal")) {
        const int rounds = std::max(2, app.arguments().value(2, QStringLiteral("8")).toInt());
        print_journal("20 KB", run_journal(write_document(home.filePath("small.txt"), 20 * 1024, true),
                                           rounds));
        std::printf("\n");
        print_journal("20 MB",
                      run_journal(write_document(home.filePath("large.txt"), 20 * 1024 * 1024, true),
                                  rounds));
        return 0;
    }

    // "small": typing into 20 KB alone, short enough to run under callgrind.
    if (app.arguments().value(1) == QLatin1String("small")) {
        std::unique_ptr<SimpleEditor> window;
        Cost open;
        CodeEditor *editor = open_in_window(
            write_document(home.filePath("small.txt"), 20 * 1024, true), &window, &open);
        window->document_of(editor)->set_snapshot_timing(3600 * 1000, 3600 * 1000);
        put_cursor_mid_document(editor, true);
        std::printf("%-46s %10.1f\n", "per keystroke in 20 KB (us)",
                    per_key_us(editor, KEYS, typed_key));
        editor->document()->setModified(false);
        return 0;
    }
    if (!line_only) {
        const Figures s = run(write_document(home.filePath("small.txt"), 20 * 1024, true));
        const Figures l = run(write_document(home.filePath("large.txt"), 20 * 1024 * 1024, true));
        // Every line alike: the line typed into becomes the widest on screen.
        const Figures sw =
            run(write_document(home.filePath("small_uniform.txt"), 20 * 1024, false), true);
        const Figures lw =
            run(write_document(home.filePath("large_uniform.txt"), 20 * 1024 * 1024, false), true);

        std::printf("%-46s %10s %10s %7s\n", "CPU time", "20 KB", "20 MB", "ratio");
        row("per keystroke (us)", s.key_us, l.key_us);
        row("per keystroke, bare QPlainTextEdit (us)", s.bare_key_us, l.bare_key_us);
        row("per cursor move (us)", s.move_us, l.move_us);
        row("per cursor move, bare QPlainTextEdit (us)", s.bare_move_us, l.bare_move_us);
        row("per selecting move (us)", s.select_us, l.select_us);
        row("per selecting move, bare QPlainTextEdit (us)", s.bare_select_us, l.bare_select_us);
        row("widening a line: per keystroke (us)", sw.widening_us, lw.widening_us);
        row("widening a line: bare QPlainTextEdit (us)", sw.bare_widening_us, lw.bare_widening_us);
        std::printf("%-46s %10.1f %10.1f\n", "open the file, CPU (ms)", s.open.cpu_ms,
                    l.open.cpu_ms);
        std::printf("%-46s %10.1f %10.1f\n", "open the file, wall (ms)", s.open.wall_ms,
                    l.open.wall_ms);
        std::printf("%-46s %10.1f %10.1f\n", "one snapshot write, CPU (ms)", s.snapshot.cpu_ms,
                    l.snapshot.cpu_ms);
        std::printf("%-46s %10.1f %10.1f\n", "one snapshot write, wall (ms)", s.snapshot.wall_ms,
                    l.snapshot.wall_ms);
    }

    const LongLine line =
        run_long_line(write_long_line(home.filePath("line.txt"), 2 * 1024 * 1024));
    std::printf("\n%-46s %10s %10s %7s\n", "one 2 MB line", "ours", "bare", "ratio");
    const auto line_row = [](const char *what, double ours, double bare) {
        std::printf("%-46s %10.1f %10.1f %7.2f\n", what, ours, bare, ours / bare);
    };
    line_row("open the file, CPU (ms)", line.open.cpu_ms, line.bare_open.cpu_ms);
    line_row("open the file, wall (ms)", line.open.wall_ms, line.bare_open.wall_ms);
    line_row("per keystroke mid-line (us)", line.key_us, line.bare_key_us);
    line_row("per cursor move mid-line (us)", line.move_us, line.bare_move_us);
    return 0;
}
