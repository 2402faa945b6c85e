// Makes a home folder whose session brings back a large file with unsaved
// edits through its journal, for window_bench.sh's restore part: the
// program's own window (offscreen) opens FILE, types EDITS keys at ten
// places through the document, waits out its snapshot, and closes as a quit
// with unsaved text does. Prints the characters the restored editor holds
// and the journal's edits; writes the text itself to TEXT_OUT, for the floor.
//
//   journal_home HOME FILE EDITS TEXT_OUT
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <memory>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/edit_journal.h"
#include "editor/code_editor.h"

namespace {

// Words, a line break every 40 keys and a correction now and then: each key
// one record of the journal, as typing makes them.
Qt::Key key_for(int i)
{
    if (i % 40 == 39)
        return Qt::Key_Return;
    if (i % 50 == 25)
        return Qt::Key_Backspace;
    return i % 8 == 7 ? Qt::Key_Space : Qt::Key(Qt::Key_A + i % 26);
}

void put_cursor_at_line(CodeEditor *editor, int line)
{
    const QTextBlock block = editor->document()->findBlockByNumber(line);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(block.position() + block.length() - 1);
    editor->setTextCursor(cursor);
    editor->centerCursor();
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: journal_home HOME FILE EDITS TEXT_OUT\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", argv[1]);
    // As the program names its application-data folder, where journals go.
    QCoreApplication::setApplicationName(QStringLiteral("scribolt"));
    init_paths();
    QApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int edits = QString::fromLatin1(argv[3]).toInt();

    auto window = std::make_unique<SimpleEditor>();
    window->resize(1000, 640);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not exposed");
    window->open_file(file);
    QCoreApplication::processEvents();
    CodeEditor *editor = window->current_editor();
    Document *document = editor ? SimpleEditor::document_of(editor) : nullptr;
    if (!document)
        qFatal("%s did not open", qPrintable(file));
    while (document->is_loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    editor->setFocus();

    const int lines = editor->document()->blockCount();
    for (int i = 0; i < edits; ++i) {
        // Ten places, the last in the middle of the document, where the
        // restored window then shows its cursor.
        const int place = i / ((edits + 9) / 10);
        if (i % ((edits + 9) / 10) == 0)
            put_cursor_at_line(editor, place == 9 ? lines / 2 : lines * (place + 1) / 11);
        QTest::keyClick(editor, key_for(i));
        QCoreApplication::processEvents();
    }
    document->flush_snapshot();
    const qint64 journal_edits = document->journal_edits();
    const int characters = editor->document()->characterCount();
    QFile out(QString::fromLocal8Bit(argv[4]));
    const QByteArray text = document->text().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        qFatal("cannot write %s", argv[4]);
    out.close();
    // A quit that keeps unsaved text: the snapshot, the journal and the
    // session record stay for the next start.
    window->close();
    window.reset();
    QCoreApplication::processEvents();
    int journals = 0;
    for (QDirIterator it(journal_folder(), {QStringLiteral("*.journal")}, QDir::Files);
         it.hasNext(); it.next())
        ++journals;
    if (journals != 1 || journal_edits < edits)
        qFatal("expected one journal of %d edits, found %d journals and %lld edits", edits,
               journals, journal_edits);
    std::printf("%d %lld\n", characters, journal_edits);
    return 0;
}
