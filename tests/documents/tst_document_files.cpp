// Files in their own encodings, the questions around them, and large files
// that load in the background.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QThreadPool>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/edit_journal.h"
#include "documents/document_loader.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "support/window_probe.h"

// Like the test above, every test gets a fresh home and window from init() and cleanup().
class TestDocumentFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    // Writes the bytes under the home and returns the file's path.
    QString make_file(const QString &name, const QByteArray &bytes)
    {
        const QString path = home->file(name);
        write_all(path, bytes);
        return path;
    }
    Document *current() const { return probe(window).document(window->current_editor()); }
    // Empty when the encoding button is missing or hidden, so a hidden button never matches an
    // encoding name.
    QString shown_encoding() const
    {
        auto *button = window->findChild<QPushButton *>(QStringLiteral("encoding_button"));
        return button && !button->isHidden() ? button->text() : QString();
    }
    // Lines of one ordinary length, `bytes` in all.
    static QByteArray lines_of(qint64 bytes)
    {
        const QByteArray line(
            "A line of a large file, long enough to look like prose. 0123456789\n");
        QByteArray data;
        while (data.size() < bytes)
            data += line;
        return data;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        window = std::make_unique<SimpleEditor>();
        probe(window).default_folder() = home->path();
    }
    void cleanup()
    {
        // The window goes first; then the test waits for the pool to drain, so a background read
        // cannot touch files after home is removed.
        window.reset();
        // A load cancelled by a test may still be finishing its read.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        home.reset();
    }

    // A character the file's encoding cannot hold is never written as "?".
    void unencodable_character_asks_before_saving_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("save as UTF-8 instead") << "Yes";
        QTest::newRow("cancel writes nothing") << "Cancel";
    }
    void unencodable_character_asks_before_saving()
    {
        QFETCH(QString, answer);
        // The detector reads this file as Windows-1252, as the next check shows.
        const QString path = make_file("old.txt", "caf\xe9\n");
        window->open_file(path);
        QCOMPARE(shown_encoding(), QStringLiteral("Windows-1252"));
        CodeEditor *editor = window->current_editor();
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QString::fromUcs4(U"\U0001F600 ok"));

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(answer));
        window->save_current_file();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Save"));
        // The question must name the encoding, the code point, its line, and offer UTF-8.
        QVERIFY2(answerer.seen().text.contains(QStringLiteral("Windows-1252 cannot hold"))
                     && answerer.seen().text.contains(QStringLiteral("U+1F600"))
                     && answerer.seen().text.contains(QStringLiteral("line 2"))
                     && answerer.seen().text.contains(QStringLiteral("as UTF-8 instead?")),
                 qPrintable(answerer.seen().text));
        if (answer == QLatin1String("Yes")) {
            // Yes rewrites the whole file in UTF-8, the first line included, and the tab now shows
            // UTF-8.
            QCOMPARE(read_all(path), QByteArray("caf\xc3\xa9\n\xf0\x9f\x98\x80 ok"));
            QCOMPARE(shown_encoding(), QStringLiteral("UTF-8"));
            QVERIFY(!current()->is_modified());
        } else {
            // Cancel leaves the bytes and the encoding as they were, and the tab stays modified.
            QCOMPARE(read_all(path), QByteArray("caf\xe9\n"));
            QCOMPARE(shown_encoding(), QStringLiteral("Windows-1252"));
            QVERIFY(current()->is_modified());
        }
    }

    void save_with_encoding_writes_it_or_keeps_the_old()
    {
        const QString path = make_file("notes.txt", "caf\xc3\xa9\n");
        window->open_file(path);
        // Judging by the expected bytes and the label, the true argument gives a byte order mark.
        window->save_with_encoding(TextEncoding::named("UTF-16LE", true));
        // The length is passed explicitly because the literal holds zero bytes that would
        // otherwise end it.
        QCOMPARE(read_all(path), QByteArray("\xff\xfe"
                                            "c\0a\0f\0\xe9\0\n\0",
                                            12));
        QCOMPARE(shown_encoding(), QStringLiteral("UTF-16 LE BOM"));

        // An untitled buffer whose Save As is cancelled keeps UTF-8.
        window->new_file();
        window->current_editor()->insertPlainText(QStringLiteral("draft"));
        ModalAnswerer answerer;
        // Rejecting the Save As dialog leaves the untitled buffer in UTF-8.
        answerer.arm(ModalAnswerer::reject());
        window->save_with_encoding(TextEncoding::named("windows-1252"));
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Save As"));
        QCOMPARE(shown_encoding(), QStringLiteral("UTF-8"));
    }

    void reopen_with_encoding_reads_the_bytes_again()
    {
        // KOI8-R "привет" read as Windows-1252 by the detector's fallback, or
        // whatever the detector names: Reopen puts the user's choice in force.
        const QString path = make_file("ru.txt", "\xd0\xd2\xc9\xd7\xc5\xd4\n");
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        editor->moveCursor(QTextCursor::End);
        // The typed text gives the tab unsaved edits, so Reopen must ask first.
        editor->insertPlainText(QStringLiteral("typed"));

        // Unsaved edits: asked first; Cancel keeps them.
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Cancel")));
        window->reopen_with_encoding(TextEncoding::named("KOI8-R"));
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Reopen with Encoding"));
        QVERIFY(editor->document_text().endsWith(QStringLiteral("typed")));

        answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        window->reopen_with_encoding(TextEncoding::named("KOI8-R"));
        QVERIFY(answerer.fired());
        // After Yes the same bytes are decoded as KOI8-R, and the edit flag is cleared.
        QCOMPARE(editor->document_text(), QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442\n"));
        QCOMPARE(shown_encoding(), QStringLiteral("KOI8-R"));
        QVERIFY(!current()->is_modified());
        // One Undo brings back what was shown before.
        editor->undo();
        QVERIFY(editor->document_text().endsWith(QStringLiteral("typed")));

        // Saving unchanged gives the same bytes back.
        editor->redo();
        window->save_current_file();
        QCOMPARE(read_all(path), QByteArray("\xd0\xd2\xc9\xd7\xc5\xd4\n"));
    }

    void binary_file_asks_first_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("tabs");
        // tabs is the number of tabs expected afterwards.
        QTest::newRow("open anyway") << "Yes" << 1;
        QTest::newRow("declined") << "Cancel" << 0;
    }
    void binary_file_asks_first()
    {
        QFETCH(QString, answer);
        QFETCH(int, tabs);
        // The content holds zero bytes, so its length is given explicitly.
        const QString path = make_file("blob.bin", QByteArray("\x7f"
                                                              "ELF\0\0\1\2text",
                                                              12));
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(answer));
        window->open_file(path);
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().text,
                 QStringLiteral("blob.bin looks like a binary file; open anyway?"));
        QCOMPARE(probe(window).tabs()->count(), tabs);
    }

    // A large file: the tab is there at once, read-only, unmodified and
    // without snapshots until the whole text is in; then an ordinary tab with
    // an empty undo history.
    void large_file_loads_in_the_background()
    {
        // Three MiB, large enough for the background load.
        const QByteArray bytes = lines_of(3 * 1024 * 1024);
        const QString path = make_file("big.txt", bytes);
        window->open_file(path);
        QCOMPARE(probe(window).tabs()->count(), 1);
        CodeEditor *editor = window->current_editor();
        Document *document = current();
        // Right after open_file the tab exists but is still loading and cannot be edited.
        QVERIFY(document->is_loading());
        QVERIFY(editor->isReadOnly());
        QVERIFY(!document->is_modified());
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("big.txt"));

        // Saving waits for it, and says so.
        ModalAnswerer answerer;
        // The save while loading only shows an OK message titled "Still Loading".
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        window->save_current_file();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Still Loading"));

        // Up to 60 seconds for the background read to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 60000);
        // characterCount includes one final paragraph separator, hence the minus one; since the
        // text is ASCII, it matches the byte count.
        QCOMPARE(editor->document()->characterCount() - 1, bytes.size());
        QVERIFY(!editor->isReadOnly());
        QVERIFY(!document->is_modified());
        QVERIFY(!document->snapshot_pending());
        // No undo history: the loaded text cannot be undone back to an empty tab.
        QVERIFY(!editor->document()->isUndoAvailable());
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("big.txt"));
        // The cursor is where the view is: at the top.
        QCOMPARE(editor->textCursor().position(), 0);
        QTRY_VERIFY(
            probe(window).status_label()->text().startsWith(QStringLiteral("LN 1  Col 1  ")));
        // The load itself left no snapshot files in TEMP_DIR.
        QDir snapshots(TEMP_DIR);
        QVERIFY(snapshots.entryList(QDir::Files).isEmpty());

        // From here on it is an ordinary document.
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral("more"));
        QVERIFY(document->is_modified());
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("big.txt*"));
        // Its journal keeps the edit; the text is not copied whole.
        document->flush_snapshot();
        QVERIFY(document->text_is_safe());
        QVERIFY(!QFileInfo::exists(document->snapshot_path()));
        const ParsedJournal journal = read_journal(document->journal_path());
        // The journal's base is the file, and it records the one edit, the inserted "more".
        QCOMPARE(journal.base.kind, JournalBase::File);
        QCOMPARE(journal.edits.size(), 1);
        QCOMPARE(journal.edits.first().inserted, QStringLiteral("more"));
    }

    void closing_a_loading_tab_cancels_it()
    {
        const QString path = make_file("big.txt", lines_of(3 * 1024 * 1024));
        window->open_file(path);
        QPointer<CodeEditor> editor = window->current_editor();
        // Armed to reject any modal, so that one opening would be noticed through fired().
        ModalAnswerer guard;
        guard.arm(ModalAnswerer::reject());
        window->close_tab(0);
        QVERIFY2(!guard.fired(), "a tab still loading has nothing to lose");
        QCOMPARE(probe(window).tabs()->count(), 0);
        // Waits for the cancelled read to end; the editor's deletion may be deferred, hence the
        // QPointer checked with QTRY.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QTRY_VERIFY(!editor);
        QCOMPARE(probe(window).tabs()->count(), 0);
        // Cancelling leaves no files behind in TEMP_DIR.
        QVERIFY(QDir(TEMP_DIR).entryList(QDir::Files).isEmpty());
    }

    void closing_the_window_while_loading_keeps_the_file_in_the_record()
    {
        const QString path = make_file("big.txt", lines_of(3 * 1024 * 1024));
        window->open_file(path);
        QVERIFY(current()->is_loading());
        // The window closes without waiting for the load, and the record still lists the file.
        QVERIFY(window->close());
        QCOMPARE(Settings::load().open_files(), QStringList{path});
    }

    // A hot-exit snapshot of a large document loads the same way, comes back
    // modified, and its tab keeps the encoding of its file.
    void large_snapshot_restores_in_the_background()
    {
        const QString path = make_file("old.txt", "caf\xe9\n");
        // Two MiB of unsaved text in the snapshot, enough to restore in the background.
        const QByteArray unsaved = lines_of(2 * 1024 * 1024);
        const QString shadow = TEMP_DIR + QStringLiteral("/shadow_big.txt");
        write_all(shadow, unsaved);
        update_settings([&](Settings &settings) {
            settings.set_session({{path}, {{path, shadow}}});
        });
        window.reset();
        window = std::make_unique<SimpleEditor>();
        window->resume_last_session();
        QCOMPARE(probe(window).tabs()->count(), 1);
        Document *document = current();
        QVERIFY(document->is_loading());
        // The tab is marked modified already while the snapshot is still loading.
        QVERIFY(document->is_modified());
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 60000);
        QCOMPARE(window->current_editor()->document()->characterCount() - 1, unsaved.size());
        QVERIFY(document->is_modified());
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("old.txt*"));
        // The encoding comes from old.txt, not from the snapshot's bytes.
        QCOMPARE(shown_encoding(), QStringLiteral("Windows-1252"));
        // Restoring must leave the snapshot file unchanged.
        QCOMPARE(read_all(shadow), unsaved);
    }

    void small_snapshot_takes_the_encoding_of_its_file()
    {
        const QString path = make_file("old.txt", "caf\xe9\n");
        const QString shadow = TEMP_DIR + QStringLiteral("/shadow_small.txt");
        // The snapshot holds UTF-8 text, while its file is in Windows-1252.
        write_all(shadow, "caf\xc3\xa9 edited\n");
        // No open files are listed, only the file-to-snapshot pair.
        update_settings([&](Settings &settings) { settings.set_session({{}, {{path, shadow}}}); });
        window.reset();
        window = std::make_unique<SimpleEditor>();
        window->resume_last_session();
        QCOMPARE(shown_encoding(), QStringLiteral("Windows-1252"));
        window->save_current_file();
        // The save writes in the file's encoding, Windows-1252, not in the snapshot's.
        QCOMPARE(read_all(path), QByteArray("caf\xe9 edited\n"));
    }
};

QTEST_MAIN(TestDocumentFiles)
#include "tst_document_files.moc"
