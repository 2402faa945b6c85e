// DocumentLoader: large files read on a worker and fed in pieces, long lines
// included, without holding the window.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/document_loader.h"
#include "documents/line_segments.h"
#include "editor/code_editor.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

QByteArray letters(int n)
{
    QByteArray text(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        text[i] = char('a' + i % 26);
    return text;
}

QByteArray words(int n)
{
    QByteArray text = letters(n);
    for (int i = 6; i < n; i += 7)
        text[i] = ' ';
    return text;
}

QByteArray lines(int n)
{
    const QByteArray line("A line of a large file, long enough to look like prose. 0123456789\n");
    QByteArray text;
    while (text.size() < n)
        text += line;
    return text;
}

// The longest time the event loop did not turn while it runs.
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

}  // namespace

class TestDocumentLoader : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    QString make_file(const QByteArray &bytes)
    {
        const QString path = home->file(QStringLiteral("big.txt"));
        write_all(path, bytes);
        return path;
    }

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup()
    {
        // A cancelled read may still be finishing.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        home.reset();
    }

    // However long its lines, a file goes in without holding the window
    // for long, and stays as it was read.
    void long_lines_load_in_short_pieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("3 MB of letters") << letters(3 * 1024 * 1024);
        QTest::newRow("3 MB of words") << words(3 * 1024 * 1024);
        QTest::newRow("a 1 MB line among lines")
            << lines(200000) + letters(1024 * 1024) + "\n" + lines(200000);
    }
    void long_lines_load_in_short_pieces()
    {
        QFETCH(QByteArray, bytes);
        const QString path = make_file(bytes);
        CodeEditor editor;
        editor.resize(800, 600);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        DocumentLoader loader(editor.document(), path);
        QSignalSpy read(&loader, &DocumentLoader::read_finished);
        QSignalSpy fed(&loader, &DocumentLoader::fed);
        loader.start();
        QVERIFY(read.wait(30000));

        Heartbeat heartbeat;
        loader.feed();
        QTRY_VERIFY_WITH_TIMEOUT(fed.count() == 1, 120000);
        // Its end shown, then its start, as a jump there shows them (the
        // loop turns in between, as it would between two keys).
        editor.moveCursor(QTextCursor::End);
        editor.repaint();
        QTest::qWait(5);
        editor.moveCursor(QTextCursor::Start);
        editor.repaint();
        QTest::qWait(5);
        // The window must answer within 50 ms, which the benchmarks hold
        // it to; here a bound that a busy shared machine keeps, and that a
        // long line laid out at once (seconds) would not.
        const QString took = QStringLiteral("window held %1 ms, longest piece %2 ms")
                                 .arg(heartbeat.longest_ms())
                                 .arg(loader.longest_piece_ms());
        qInfo().noquote() << took;
        QVERIFY2(heartbeat.longest_ms() < slow_ms(1000), qPrintable(took));
        QCOMPARE(editor.document_text(), QString::fromUtf8(bytes));
        QCOMPARE(line_count(editor.document()), bytes.count('\n') + 1);
        QVERIFY(!editor.document()->isUndoAvailable());
        QVERIFY(editor.document()->isUndoRedoEnabled());
        // The loader lets go of its copy.
        QVERIFY(loader.file().decoded.text.isNull());
    }

    // The opening lines of a UTF-8 file are in before the whole text is.
    void first_screen_comes_before_the_whole_text()
    {
        const QString path = make_file(lines(3 * 1024 * 1024));
        QTextDocument text;
        DocumentLoader loader(&text, path);
        int held_at_read = -1;
        connect(&loader, &DocumentLoader::read_finished, this,
                [&] { held_at_read = text.characterCount() - 1; });
        QSignalSpy read(&loader, &DocumentLoader::read_finished);
        loader.start();
        QVERIFY(read.wait(30000));
        QVERIFY2(held_at_read > 1000, qPrintable(QString::number(held_at_read)));
        QVERIFY(held_at_read < 200 * 1024);
        QSignalSpy fed(&loader, &DocumentLoader::fed);
        loader.feed();
        QTRY_VERIFY_WITH_TIMEOUT(fed.count() == 1, 60000);
        QCOMPARE(text.toPlainText(), QString::fromUtf8(lines(3 * 1024 * 1024)));
    }

    // Cancelled at any step, a loader says nothing more and leaves the
    // document's undo as it found it.
    void cancel_stops_every_step_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("while reading") << 0;
        QTest::newRow("after reading") << 1;
        QTest::newRow("while feeding") << 2;
    }
    void cancel_stops_every_step()
    {
        QFETCH(int, step);
        const QString path = make_file(words(4 * 1024 * 1024));
        QTextDocument text;
        auto *loader = new DocumentLoader(&text, path);
        QSignalSpy read(loader, &DocumentLoader::read_finished);
        QSignalSpy progress(loader, &DocumentLoader::progress);
        QSignalSpy fed(loader, &DocumentLoader::fed);
        loader->start();
        if (step >= 1)
            QVERIFY(read.wait(30000));
        if (step == 2) {
            loader->feed();
            QVERIFY(progress.wait(30000));
        }
        loader->cancel();
        const int reads = read.count();
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QVERIFY(!fed.wait(300));
        QCOMPARE(read.count(), reads);
        QVERIFY(text.isUndoRedoEnabled());
        QVERIFY(text.characterCount() - 1 < 4 * 1024 * 1024);
        delete loader;
    }

    // Keys pressed while a tab loads are not typed into it when it is in:
    // they reach a read-only editor between the pieces.
    void keys_while_loading_are_not_applied()
    {
        const QByteArray bytes = words(1024 * 1024 + 7);
        const QString path = make_file(bytes);
        SimpleEditor window;
        probe(window).default_folder() = home->path();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.open_file(path);
        CodeEditor *editor = window.current_editor();
        Document *document = probe(window).document(editor);
        QVERIFY(document->is_loading());
        // Once the text starts coming in, keys queue up as they would while
        // the window is busy.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(editor->document(), &QTextDocument::contentsChanged, this, [=] {
            disconnect(*once);
            for (const char c : QByteArray("typed")) {
                QCoreApplication::postEvent(editor,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 'a'),
                                                          Qt::NoModifier, QString(QLatin1Char(c))));
            }
            QCoreApplication::postEvent(
                editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 60000);
        QCoreApplication::processEvents();
        QVERIFY(!editor->isReadOnly());
        QCOMPARE(editor->document_text(), QString::fromUtf8(bytes));
        QVERIFY(!document->is_modified());
        // Typed now, a key is an edit again.
        QTest::keyClick(editor, Qt::Key_X);
        QVERIFY(document->is_modified());
    }
};

QTEST_MAIN(TestDocumentLoader)
#include "tst_document_loader.moc"
