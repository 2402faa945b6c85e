// Documents and their snapshots: the rule that a modified document always has
// a snapshot holding its latest text, over every way a document lives.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_record.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"
#include "support/test_home.h"

namespace {

// Expected on-disk bytes, produced by the same to_native_bytes conversion.
QByteArray native(const QString &text) { return to_native_bytes(text); }

// Inserts at the end through a cursor, so it counts as an edit: it can be undone and it changes
// the modified state.
void type(QTextDocument *text, const QString &typed)
{
    QTextCursor cursor(text);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(typed);
}

// Selecting the whole document and removing it is one edit that leaves the text empty.
void clear(QTextDocument *text)
{
    QTextCursor cursor(text);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

}  // namespace

class TestDocument : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // One table over the lives a document can lead. After every step the rule
    // is checked: a modified document has a snapshot path, and once pending
    // writes are done its snapshot holds its latest text (or nothing, when
    // the text is blank); an unmodified or closed document leaves none.
    void modified_document_always_has_a_snapshot_data()
    {
        // Steps are new, open, restore_file, restore_untitled, type:<text>, clear, undo, flush,
        // save, saveas, close and quick_close; anything else fails the row.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");  // the file on disk at the end, "-" for none

        QTest::newRow("nominal: new buffer typed into")
            << QStringList{"new", "type:hello", "flush"} << "Untitled*"
            << "-";
        QTest::newRow("nominal: opened file edited")
            << QStringList{"open", "type: edited", "flush"} << "a.txt*"
            << "on disk";
        // The file holds the text as it was at Save, "on disk one". The later " two" lives only in
        // the snapshot, and the title regains its asterisk.
        QTest::newRow("fault mended: edits after Save are covered again")
            << QStringList{"open", "type: one", "flush", "save", "type: two", "flush"} << "a.txt*"
            << "on disk one";
        QTest::newRow("fault mended: edits after Save As of a buffer are covered again")
            << QStringList{"new", "type:draft", "flush", "saveas", "type: more", "flush"}
            << "b.txt*"
            << "draft";
        // The last "type:3" is never flushed, so the write is still pending and the snapshot
        // content is not compared; the file holds the second save.
        QTest::newRow("saved twice, edited between")
            << QStringList{"open", "type:1", "save", "type:2", "save", "type:3"} << "a.txt*"
            << "on disk12";
        // Undo after Save makes the text differ from the saved file, so the document is modified
        // again.
        QTest::newRow("save, then undo back past it")
            << QStringList{"open", "type:x", "save", "undo", "flush"} << "a.txt*"
            << "on diskx";
        // Undoing back to the opened text leaves the document unmodified, with a plain title, and
        // no snapshot kept.
        QTest::newRow("undo back to the file: nothing to keep")
            << QStringList{"open", "type:x", "flush", "undo", "flush"} << "a.txt"
            << "on disk";
        QTest::newRow("fault mended: emptying removes the snapshot")
            << QStringList{"new", "type:secret", "flush", "clear", "flush"} << "Untitled*"
            << "-";
        QTest::newRow("emptied, then typed into again")
            << QStringList{"open", "type:!", "flush", "clear", "flush", "type:back", "flush"}
            << "a.txt*"
            << "on disk";
        QTest::newRow("restored file keeps writing to its snapshot")
            << QStringList{"restore_file", "type: more", "flush"} << "a.txt*"
            << "on disk";
        QTest::newRow("restored buffer keeps writing to its snapshot")
            << QStringList{"restore_untitled", "type: more", "flush"} << "Untitled*"
            << "-";
        // Typing into the closed document afterwards must not bring back a pending write or a
        // snapshot file.
        QTest::newRow("close with a write pending")
            << QStringList{"open", "type:x", "close", "type:y"} << "-"
            << "on disk";
        QTest::newRow("quick close after writes")
            << QStringList{"new", "type:x", "flush", "quick_close", "type:y"} << "-"
            << "-";
        // Saving a restored file writes the restored "unsaved" text into a.txt.
        QTest::newRow("restored file saved, then edited")
            << QStringList{"restore_file", "save", "type:!", "flush"} << "a.txt*"
            << "unsaved";
    }

    void modified_document_always_has_a_snapshot()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, title);
        QFETCH(QString, file);
        const QString a = home->file("a.txt");
        const QString b = home->file("b.txt");
        write_all(a, "on disk");

        DocumentManager set;
        QPointer<Document> document;
        // Taken from the document after each step, so the first step must create a document before
        // type, clear or undo use it.
        QTextDocument *text = nullptr;
        QStringList snapshots_seen;
        bool closed = false;

        for (const QString &step : steps) {
            if (step == "new") {
                document = set.new_untitled();
            } else if (step == "open") {
                document = set.open(a);
                QCOMPARE(document->text(), QStringLiteral("on disk"));
            } else if (step == "restore_file" || step == "restore_untitled") {
                // The snapshot file is written first, then restored: Shadow kind with a real path
                // for a file, Temp kind with no path for an untitled buffer.
                const bool file = step == "restore_file";
                const QString snapshot = TEMP_DIR + (file ? "/shadow_r.txt" : "/temp_r.txt");
                write_all(snapshot, "unsaved");
                RestoreRequest request;
                request.real = file ? a : QString();
                request.snapshot = snapshot;
                request.kind = file ? SnapshotKind::Shadow : SnapshotKind::Temp;
                document = set.restore(request);
                QVERIFY(document);
                QCOMPARE(document->text(), QStringLiteral("unsaved"));
                QVERIFY(document->is_modified());
            } else if (step.startsWith("type:")) {
                type(text, step.mid(5));
            } else if (step == "clear") {
                clear(text);
            } else if (step == "undo") {
                text->undo();
            } else if (step == "flush") {
                document->flush_snapshot();
            } else if (step == "save" || step == "saveas") {
                QString error;
                // save goes to the document's own path, saveas to b.txt. Either way the file must
                // then hold the native bytes of the current text.
                const QString target = step == "save" ? document->path() : b;
                QVERIFY2(document->save_to(target, &error), qPrintable(error));
                QCOMPARE(read_all(target), native(text->toPlainText()));
            } else if (step == "close") {
                set.close(document);
                closed = true;
            } else if (step == "quick_close") {
                set.close_all();
                closed = true;
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
            // The document object must outlive even close; the QPointer would be null had it been
            // deleted.
            QVERIFY(document);
            text = document->text_document();
            const QString snapshot = document->snapshot_path();
            // Every distinct snapshot path the document has had is kept, so abandoned ones can be
            // checked as gone.
            if (!snapshot.isEmpty() && !snapshots_seen.contains(snapshot))
                snapshots_seen << snapshot;

            // Once closed: nothing is pending and no snapshot from any step remains on disk. The
            // remaining checks are skipped.
            if (closed) {
                QVERIFY2(!document->snapshot_pending(), qPrintable(step));
                for (const QString &seen : snapshots_seen)
                    QVERIFY2(!QFileInfo::exists(seen), qPrintable(step + ": " + seen));
                continue;
            }
            if (document->is_modified()) {
                QVERIFY2(!snapshot.isEmpty(), qPrintable(step));
                // Snapshots live under TEMP_DIR, named temp_ for untitled documents and shadow_
                // for file-backed ones.
                QVERIFY(snapshot.startsWith(TEMP_DIR
                                            + (document->is_untitled() ? "/temp_" : "/shadow_")));
            }
            if (!document->snapshot_pending()) {
                // Blank text keeps no file even when modified. When a file is kept, only the
                // current path may exist and it must hold the exact text; otherwise every path
                // seen must be gone.
                const bool kept = document->is_modified() && !is_blank(document->text());
                if (kept)
                    QCOMPARE(read_all(snapshot), native(document->text()));
                for (const QString &seen : snapshots_seen) {
                    if (!kept || seen != snapshot)
                        QVERIFY2(!QFileInfo::exists(seen), qPrintable(step + ": " + seen));
                }
            }
        }
        if (!closed)
            QCOMPARE(document->title(), title);
        // b exists only after a saveas. A "-" row without one checks that a.txt still holds its
        // original text.
        const QString on_disk = QFileInfo::exists(b) ? b : a;
        if (file == "-" && on_disk == a)
            QCOMPARE(read_all(a), QByteArray("on disk"));
        else if (file != "-")
            QCOMPARE(read_all(on_disk), native(file));
    }

    // Opening puts the file's text in place without counting it as an edit: no pending write, no
    // undo step, unmodified, plain title.
    void text_in_place_before_the_document_is_no_edit()
    {
        write_all(home->file("a.txt"), "text");
        DocumentManager set;
        Document *document = set.open(home->file("a.txt"));
        QCOMPARE(document->text(), QStringLiteral("text"));
        QVERIFY(!document->snapshot_pending());
        QVERIFY(!document->text_document()->isUndoAvailable());
        QVERIFY(!document->is_modified());
        QCOMPARE(document->title(), QStringLiteral("a.txt"));
    }

    // A burst of edits with short pauses writes once, after the first pause
    // longer than the delay, with the text as it then is.
    void burst_writes_once_after_pause()
    {
        DocumentManager set;
        Document *document = set.new_untitled();
        QTextDocument &text = *document->text_document();
        // Judging by this test, 400 ms is the quiet delay and 60000 ms the longest wait. The 200
        // ms pause is shorter than the delay, so the second burst restarts it.
        document->set_snapshot_timing(400, 60000);
        QSignalSpy written(document, &Document::snapshot_changed);
        type(&text, QStringLiteral("abc"));
        QVERIFY(document->snapshot_pending());
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(200);
        // QTRY_VERIFY keeps the event loop running until the 200 ms timer has fired.
        QTRY_VERIFY(!pause.isActive());
        type(&text, QStringLiteral("def"));
        // Only the debounce's own wait after the second burst writes.
        QVERIFY(!QFileInfo::exists(document->snapshot_path()));
        QTRY_VERIFY(QFileInfo::exists(document->snapshot_path()));
        QCOMPARE(written.count(), 1);
        QCOMPARE(read_all(document->snapshot_path()), QByteArray("abcdef"));
        QVERIFY(!document->snapshot_pending());
        // 0x0077 masks Qt's group and other permission bits, so neither may read, write or run the
        // snapshot.
        QCOMPARE(QFileInfo(document->snapshot_path()).permissions() & 0x0077,
                 QFileDevice::Permissions());
    }

    // Typing that never pauses long enough still reaches a snapshot.
    void non_stop_typing_is_written_by_the_maximum_wait()
    {
        DocumentManager set;
        Document *document = set.new_untitled();
        QTextDocument &text = *document->text_document();
        // Keys arrive every 50 ms, never leaving a 1000 ms pause, so only the 1500 ms maximum wait
        // can cause the write.
        document->set_snapshot_timing(1000, 1500);
        QTimer typist;
        typist.setInterval(50);
        connect(&typist, &QTimer::timeout, &text, [&text] { type(&text, QStringLiteral("k")); });
        typist.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(document->snapshot_path()), 10000);
        typist.stop();
        // By 1500 ms some thirty keys have been typed; the check asks only for three.
        QVERIFY(read_all(document->snapshot_path()).startsWith("kkk"));
    }

    void snapshot_content_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        // Text that is only white space, including no-break, ideographic and line-separator
        // characters, writes no file. Any other text is written byte for byte.
        QTest::newRow("indentation and final line ends kept")
            << QStringLiteral("  first\n\tsecond \n\n") << true;
        QTest::newRow("inner white space kept") << QStringLiteral("a  \u00a0 b") << true;
        QTest::newRow("line separator kept") << QStringLiteral("a\u2028b") << true;
        QTest::newRow("spaces and line ends only") << QStringLiteral("  \n\n \t ") << false;
        QTest::newRow("other white space only") << QStringLiteral("\u3000\u00a0\u2028") << false;
    }

    void snapshot_content()
    {
        QFETCH(QString, text);
        QFETCH(bool, written);
        DocumentManager set;
        Document *document = set.new_untitled();
        QTextDocument &document_text = *document->text_document();
        type(&document_text, text);
        QVERIFY(document->snapshot_pending());
        document->flush_snapshot();
        QVERIFY(!document->snapshot_pending());
        QCOMPARE(QFileInfo::exists(document->snapshot_path()), written);
        if (written)
            QCOMPARE(read_all(document->snapshot_path()), native(text));
    }

    // A large text is written on a worker: the document says a write is
    // pending until it is done, the newest text wins, a flush waits for it,
    // and nothing brings back a snapshot that was removed meanwhile.
    void large_text_is_written_in_the_background()
    {
        // Without a journal (one that cannot be written): a large text's
        // edits go to its snapshot, as a small one's do.
        Document::set_journaling(false);
        // Journaling is switched back on when the scope ends, even when a failed check leaves the
        // function early.
        const auto journal_back = qScopeGuard([] { Document::set_journaling(true); });
        DocumentManager set;
        Document *document = set.new_untitled();
        // Ten characters over BACKGROUND_SNAPSHOT_CHARS, so this text's writes go to the worker.
        document->set_initial_text(
            QString(Document::BACKGROUND_SNAPSHOT_CHARS + 10, QLatin1Char('x')));
        QTextDocument &text = *document->text_document();
        // A zero delay starts the write on the next turn of the event loop.
        document->set_snapshot_timing(0, 60000);
        type(&text, QStringLiteral("a"));
        QTRY_VERIFY(QFileInfo::exists(document->snapshot_path()));
        QTRY_VERIFY(!document->snapshot_pending());
        QVERIFY(document->text_is_safe());
        QVERIFY(read_all(document->snapshot_path()).endsWith("xa"));

        type(&text, QStringLiteral("b"));
        // Right after an edit, the text is not safe until the pending write finishes.
        QVERIFY(!document->text_is_safe());
        type(&text, QStringLiteral("c"));
        // The flush waits for the worker, and the newest text, ending "abc", is what reaches the
        // file.
        document->flush_snapshot();
        QVERIFY(!document->snapshot_pending());
        QVERIFY(document->text_is_safe());
        QVERIFY(read_all(document->snapshot_path()).endsWith("xabc"));

        // Written in the background, then the text is saved: the snapshot
        // goes and stays gone.
        type(&text, QStringLiteral("d"));
        QTimer turn;
        turn.setSingleShot(true);
        // One zero-length timer turn lets the debounce fire, so the background write is under way
        // when Save runs.
        turn.start(0);
        QTRY_VERIFY(!turn.isActive());  // the write has started
        QString error;
        QVERIFY2(document->save_to(home->file("big.txt"), &error), qPrintable(error));
        const QString gone = TEMP_DIR;
        QTRY_VERIFY(!document->snapshot_pending());
        // No file is left in TEMP_DIR: Save removed the snapshot and the finishing write did not
        // bring it back.
        QVERIFY(QDir(gone).entryList(QDir::Files).isEmpty());
        // The ASCII text is BACKGROUND_SNAPSHOT_CHARS + 10 x's plus "abcd", so 14 bytes over.
        QCOMPARE(read_all(home->file("big.txt")).size(), Document::BACKGROUND_SNAPSHOT_CHARS + 14);
    }

    void snapshot_folder_made_again_and_failures_silent()
    {
        DocumentManager set;
        Document *document = set.new_untitled();
        QTextDocument &text = *document->text_document();
        // The snapshot folder is removed before the first edit; the flush must create it again.
        QVERIFY(QDir(TEMP_DIR).removeRecursively());
        type(&text, QStringLiteral("one"));
        document->flush_snapshot();
        QCOMPARE(read_all(document->snapshot_path()), QByteArray("one"));

        // A folder where the snapshot should be: the write fails quietly.
        const QString snapshot = document->snapshot_path();
        QVERIFY(QFile::remove(snapshot));
        // A directory at the snapshot path makes the write fail; flush reports nothing and the
        // directory stays.
        QVERIFY(QDir().mkpath(snapshot));
        type(&text, QStringLiteral(" two"));
        document->flush_snapshot();
        QVERIFY(QFileInfo(snapshot).isDir());
        // The next edit tries again.
        QVERIFY(QDir(snapshot).removeRecursively());
        type(&text, QStringLiteral(" three"));
        document->flush_snapshot();
        // Each write carries the full text, so the retry holds all three edits.
        QCOMPARE(read_all(snapshot), QByteArray("one two three"));
    }

    void set_finds_and_orders_documents()
    {
        write_all(home->file("a.txt"), "a");
        write_all(home->file("c.txt"), "c");
        DocumentManager set;
        QSignalSpy added(&set, &DocumentManager::added);
        Document *a = set.open(home->file("a.txt"));
        Document *b = set.new_untitled();
        Document *c = set.open(home->file("c.txt"));
        QCOMPARE(added.count(), 3);
        // The second argument of added is the index: the third document lands at 2.
        QCOMPARE(added.at(2).at(1).toInt(), 2);
        QCOMPARE(Document::of(b->text_document()), b);
        // "./c.txt" resolves to the already open document, so no fourth entry is added.
        QCOMPARE(set.open(home->file("./c.txt")), c);
        QCOMPARE(set.count(), 3);
        QCOMPARE(set.find_by_path(home->file("c.txt")), c);
        // An empty path matches nothing, even though the untitled b has no path.
        QCOMPARE(set.find_by_path(QString()), nullptr);
        // move(2, 0) takes c from the end to the front.
        set.move(2, 0);
        QCOMPARE(set.documents(), QVector<Document *>({c, a, b}));
        QSignalSpy removing(&set, &DocumentManager::removing);
        set.close(a);
        QCOMPARE(removing.count(), 1);
        QCOMPARE(set.documents(), QVector<Document *>({c, b}));
        QCOMPARE(set.find_by_path(home->file("a.txt")), nullptr);
    }
};

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
