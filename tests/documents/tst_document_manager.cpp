// The document manager without a window: opening, line endings, reloads of
// files that change under it, saving, previews, snapshots that two copies
// of the program share.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "documents/document.h"
#include "documents/document_loader.h"
#include "documents/document_manager.h"
#include "documents/file_identity.h"
#include "documents/line_ending.h"
#include "documents/session_record.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"
#include "support/scripted_questions.h"
#include "support/test_home.h"

Q_DECLARE_METATYPE(std::optional<LineEnding>)

namespace {

void type(Document *document, const QString &text)
{
    QTextCursor cursor(document->text_document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

}  // namespace

class TestDocumentManager : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<DocumentManager> manager;
    ScriptedQuestions questions;

    QString at(const QString &name) const { return home->file(name); }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        manager = std::make_unique<DocumentManager>();
        questions = ScriptedQuestions();
        manager->set_questions(&questions);
        manager->set_settle_ms(20);
    }
    void cleanup()
    {
        manager.reset();
        home.reset();
    }

    void first_line_ending_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<std::optional<LineEnding>>("expected");
        QTest::newRow("LF") << QByteArray("a\nb\r\n") << QByteArray("UTF-8") << false
                            << std::optional<LineEnding>(LineEnding::LF);
        QTest::newRow("CR LF first") << QByteArray("a\r\nb\n") << QByteArray("UTF-8") << false
                                     << std::optional<LineEnding>(LineEnding::CRLF);
        QTest::newRow("CR") << QByteArray("a\rb\rc") << QByteArray("UTF-8") << false
                            << std::optional<LineEnding>(LineEnding::CR);
        QTest::newRow("CR at the very end") << QByteArray("abc\r") << QByteArray("UTF-8") << false
                                            << std::optional<LineEnding>(LineEnding::CR);
        QTest::newRow("none") << QByteArray("abc") << QByteArray("UTF-8") << false
                              << std::optional<LineEnding>();
        QTest::newRow("UTF-16 LE, CR LF")
            << QByteArray("\xff\xfe"
                          "a\0\r\0\n\0",
                          8)
            << QByteArray("UTF-16LE") << true << std::optional<LineEnding>(LineEnding::CRLF);
        QTest::newRow("UTF-16 BE, CR")
            << QByteArray("\xfe\xff\0a\0\r\0b", 8) << QByteArray("UTF-16BE") << true
            << std::optional<LineEnding>(LineEnding::CR);
        // U+0D0A is a Malayalam letter, not a line end.
        QTest::newRow("UTF-16 LE, a letter whose bytes look like CR LF")
            << QByteArray("\xff\xfe\x0a\x0d\n\0", 6) << QByteArray("UTF-16LE") << true
            << std::optional<LineEnding>(LineEnding::LF);
    }
    void first_line_ending()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QFETCH(bool, bom);
        QFETCH(std::optional<LineEnding>, expected);
        QCOMPARE(::first_line_ending(bytes, TextEncoding::named(codec, bom)), expected);
        write_all(at("f.txt"), bytes);
        QCOMPARE(file_line_ending(at("f.txt"), TextEncoding::named(codec, bom)), expected);
    }

    // A file keeps the line endings it has: Save writes them back, new lines
    // take them too, and a mixed file takes its first.
    void files_keep_their_line_endings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");  // after a line is typed at the end
        const QByteArray native = native_line_ending_kind() == LineEnding::CRLF ? "\r\n" : "\n";
        QTest::newRow("LF") << QByteArray("one\ntwo") << QByteArray("one\ntwo\nthree");
        QTest::newRow("CR LF") << QByteArray("one\r\ntwo") << QByteArray("one\r\ntwo\r\nthree");
        QTest::newRow("CR") << QByteArray("one\rtwo") << QByteArray("one\rtwo\rthree");
        QTest::newRow("mixed, CR LF first")
            << QByteArray("one\r\ntwo\nend") << QByteArray("one\r\ntwo\r\nend\r\nthree");
        QTest::newRow("no line break: the platform's")
            << QByteArray("one") << QByteArray("one" + native + "three");
        QTest::newRow("binary with CR LF keeps its CR bytes")
            << QByteArray("\0\x01\r\n\x02", 5) << QByteArray("\0\x01\r\n\x02\r\nthree", 12);
    }
    void files_keep_their_line_endings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        write_all(at("a.txt"), bytes);
        Document *document = manager->open(at("a.txt"));
        QVERIFY(document);
        type(document, "\nthree");
        QVERIFY(manager->save(document, document->path(), "Save Failed"));
        QCOMPARE(read_all(at("a.txt")), saved);
    }

    void converting_line_endings_is_a_change_to_save()
    {
        write_all(at("a.txt"), "one\r\ntwo\r\n");
        Document *document = manager->open(at("a.txt"));
        QCOMPARE(document->line_ending(), LineEnding::CRLF);
        QVERIFY(!document->is_modified());
        document->convert_line_endings(LineEnding::LF);
        QVERIFY(document->is_modified());
        QCOMPARE(document->title(), QStringLiteral("a.txt*"));
        QVERIFY(manager->save(document, document->path(), "Save Failed"));
        QCOMPARE(read_all(at("a.txt")), QByteArray("one\ntwo\n"));
        QCOMPARE(manager->new_untitled()->line_ending(), native_line_ending_kind());
    }

    // Another program finishes writing while the tab takes the first part
    // in: the tab must not claim the whole file as its own.
    void reload_during_a_write_never_claims_the_rest()
    {
        write_all(at("big.txt"), "first");
        Document *document = manager->open(at("big.txt"));
        write_all(at("big.txt"), "first half");
        const FileIdentity half = read_file_identity(at("big.txt"));
        bool written = false;
        connect(document, &Document::text_replacing, this, [&] {
            if (!written) {
                written = true;
                write_all(at("big.txt"), "first half, second half");
            }
        });
        QVERIFY(manager->reload(document));
        QCOMPARE(document->text(), QStringLiteral("first half"));
        QCOMPARE(document->disk_identity(), half);
        QCOMPARE(document->check_disk(), FileChange::Changed);
        // The next look takes the rest in, as the tab has nothing of its own.
        manager->check(document);
        QCOMPARE(document->text(), QStringLiteral("first half, second half"));
        QVERIFY(!document->is_modified());
        // Typed into now, a save asks only when the file changes again.
        type(document, "!");
        QVERIFY(manager->save(document, document->path(), "Save Failed"));
        QVERIFY(questions.asked.isEmpty());
    }

    // A large file is read again on a worker: the window goes on meanwhile,
    // and typing meanwhile is never overwritten.
    void large_files_are_read_again_on_a_worker()
    {
        const QByteArray bulk(DocumentLoader::THRESHOLD_BYTES, 'a');
        write_all(at("big.txt"), bulk + "\nfirst");
        Document *document = manager->open(at("big.txt"));
        QSignalSpy loaded(document, &Document::loaded);
        QVERIFY(loaded.wait(30000));
        write_all(at("big.txt"), bulk + "\nsecond");
        QVERIFY(!manager->reload(document));  // not yet
        QVERIFY(document->text().endsWith("first"));
        QTRY_VERIFY_WITH_TIMEOUT(document->text().endsWith("second"), 30000);
        QVERIFY(!document->is_modified());
        QCOMPARE(document->disk_state(), DiskState::Unchanged);
        document->text_document()->undo();
        QVERIFY(document->text().endsWith("first"));
        document->text_document()->redo();

        write_all(at("big.txt"), bulk + "\nthird one");
        manager->reload(document);
        type(document, "!");
        QTRY_COMPARE_WITH_TIMEOUT(document->disk_state(), DiskState::Changed, 30000);
        QVERIFY(document->text().endsWith("second!"));
        QVERIFY(document->is_modified());
    }

    // Taken in, an outside change goes through the same decoding and
    // questions as an open.
    void outside_changes_are_read_like_an_open_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("text");  // what the tab shows after
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("questions");
        // "Привет, мир" in Windows-1251: not UTF-8, the tab's encoding.
        const QByteArray cyrillic("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0 \xef\xf0\xe8\xe2\xe5\xf2 "
                                  "\xe2\xf1\xe5\xec \xe4\xf0\xf3\xe7\xfc\xff\xec");
        QTest::newRow("fault mended: other encoding detected, not U+FFFD")
            << cyrillic << QList<bool>()
            << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440 "
                              "\u043f\u0440\u0438\u0432\u0435\u0442 \u0432\u0441\u0435\u043c "
                              "\u0434\u0440\u0443\u0437\u044c\u044f\u043c")
            << false << 0;
        QTest::newRow(
            "fault mended: binary copied over asks, declined keeps the text as the user's")
            << QByteArray("bin\0ary", 7) << QList<bool>{false} << QStringLiteral("plain text")
            << true << 1;
        QTest::newRow("binary accepted") << QByteArray("bin\0ary", 7) << QList<bool>{true}
                                         << QString::fromLatin1("bin\0ary", 7) << false << 1;
    }
    void outside_changes_are_read_like_an_open()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, text);
        QFETCH(bool, modified);
        QFETCH(int, questions);
        write_all(at("a.txt"), "plain text");
        Document *document = manager->open(at("a.txt"));
        this->questions.answers = answers;
        write_all(at("a.txt"), bytes);
        manager->check(document);
        QCOMPARE(document->text(), text);
        QCOMPARE(document->is_modified(), modified);
        QCOMPARE(this->questions.asked.size(), questions);
        if (questions)
            QCOMPARE(this->questions.asked.first().text,
                     QStringLiteral("a.txt looks like a binary file; open anyway?"));
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        if (!modified) {
            // Saving gives the bytes back.
            type(document, "x");
            document->text_document()->undo();
            QVERIFY(manager->save(document, document->path(), "Save Failed"));
            QCOMPARE(read_all(at("a.txt")), bytes);
        } else {
            QCOMPARE(document->disk_state(), DiskState::Changed);
        }
    }

    // The document follows Save As: the old name's watch goes, the new one's
    // comes, and the path change is said with the old path.
    void save_as_moves_the_watch()
    {
        write_all(at("a.txt"), "text");
        Document *document = manager->open(at("a.txt"));
        QSignalSpy moved(document, &Document::path_changed);
        QVERIFY(manager->save(document, at("b.txt"), "Save As Failed"));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toString(), at("a.txt"));
        QCOMPARE(manager->watcher()->watched(), QStringList{at("b.txt")});
        QVERIFY(QFile::remove(at("b.txt")));
        QTRY_COMPARE(document->disk_state(), DiskState::Gone);
    }

    void save_makes_missing_folders_and_failures_name_the_file()
    {
        const QString deep = at("new/deeper/notes.txt");
        Document *document = manager->new_file_at(deep);
        type(document, "hello");
        QVERIFY(manager->save(document, deep, "Save Failed"));
        QCOMPARE(read_all(deep), QByteArray("hello"));
        QVERIFY(questions.told.isEmpty());

        // A file where a folder of the path should be.
        write_all(at("blocker"), "x");
        const QString impossible = at("blocker/notes.txt");
        Document *other = manager->new_file_at(impossible);
        type(other, "text");
        QVERIFY(!manager->save(other, impossible, "Save Failed"));
        QCOMPARE(questions.told.size(), 1);
        QVERIFY2(
            questions.told.first().startsWith("Save Failed: Could not save file:\n" + impossible),
            qPrintable(questions.told.first()));
        QVERIFY(other->is_modified());
    }

    // A preview stays one while the program puts text in: a large file's
    // pieces, a reload, another encoding. Typing ends it.
    void only_use_ends_a_preview()
    {
        write_all(at("large.txt"),
                  QByteArray(DocumentLoader::THRESHOLD_BYTES + 100, 'x') + "\nend");
        write_all(at("small.txt"), "small");
        Document *large = manager->open(at("large.txt"), true);
        QVERIFY(large->is_preview());
        QSignalSpy loaded(large, &Document::loaded);
        QVERIFY(loaded.wait(30000));
        QVERIFY(large->text().endsWith("end"));
        QVERIFY(large->is_preview());
        QVERIFY(!large->is_modified());
        manager->close(large);

        Document *small = manager->open(at("small.txt"), true);
        write_all(at("small.txt"), "changed");
        manager->check(small);
        QCOMPARE(small->text(), QStringLiteral("changed"));
        QVERIFY(manager->reopen_with_encoding(small, TextEncoding::named("ISO-8859-15")));
        QVERIFY(small->is_preview());
        QVERIFY(!manager->preview_was_used());
        type(small, "!");
        QVERIFY(!small->is_preview());
        QVERIFY(manager->preview_was_used());
    }

    // An untouched preview whose file goes holds nothing of the user's.
    void deleted_file_of_an_untouched_preview_is_no_edit()
    {
        write_all(at("a.txt"), "text");
        write_all(at("b.txt"), "text");
        Document *preview = manager->open(at("a.txt"), true);
        Document *ordinary = manager->open(at("b.txt"));
        QVERIFY(QFile::remove(at("a.txt")));
        QVERIFY(QFile::remove(at("b.txt")));
        manager->check_all();
        QCOMPARE(preview->disk_state(), DiskState::Gone);
        QVERIFY(!preview->is_modified());
        QCOMPARE(ordinary->disk_state(), DiskState::Gone);
        QVERIFY(ordinary->is_modified());
    }

    // The tab closes while the binary question of a large file is open.
    void closing_during_the_binary_question_of_a_large_file()
    {
        write_all(at("blob.bin"), QByteArray(DocumentLoader::THRESHOLD_BYTES + 10, '\0'));
        QPointer<Document> document;
        questions.meanwhile = [&] {
            if (document)
                manager->close(document);
        };
        document = manager->open(at("blob.bin"));
        QVERIFY(document);
        QSignalSpy removing(manager.get(), &DocumentManager::removing);
        QTRY_VERIFY_WITH_TIMEOUT(!questions.asked.isEmpty(), 30000);
        QCOMPARE(removing.count(), 1);
        QTRY_VERIFY(!document);
        QCOMPARE(manager->count(), 0);
    }

    // A large snapshot that cannot be shown stays on disk: it is the user's
    // only copy of that text. The question names the user's file.
    void large_snapshot_declined_stays()
    {
        const QString snapshot = TEMP_DIR + "/shadow_large.txt";
        write_all(snapshot,
                  QByteArray(1, '\0') + QByteArray(DocumentLoader::THRESHOLD_BYTES + 10, 'y'));
        write_all(at("notes.txt"), "on disk");
        questions.otherwise = false;
        RestoreRequest request;
        request.real = at("notes.txt");
        request.snapshot = snapshot;
        Document *document = manager->restore(request);
        QVERIFY(document);
        QSignalSpy removing(manager.get(), &DocumentManager::removing);
        QTRY_COMPARE_WITH_TIMEOUT(removing.count(), 1, 30000);
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first().text,
                 QStringLiteral("notes.txt looks like a binary file; open anyway?"));
        QCOMPARE(questions.asked.first().about, QStringLiteral("notes.txt"));
        QVERIFY(QFileInfo::exists(snapshot));
        QCOMPARE(QFileInfo(snapshot).size(), DocumentLoader::THRESHOLD_BYTES + 11);
        QCOMPARE(manager->snapshots_kept(), QStringList{snapshot});

        // Accepted once, it is not asked again.
        questions.asked.clear();
        request.facts.binary_accepted = true;
        Document *again = manager->restore(request);
        QSignalSpy loaded(again, &Document::loaded);
        QVERIFY(loaded.wait(30000));
        QVERIFY(questions.asked.isEmpty());
        QVERIFY(again->is_modified());
    }

    // Two copies of the program brought back the same snapshot: each keeps
    // its own text, and neither overwrites nor deletes what the other wrote.
    void two_copies_never_overwrite_each_other()
    {
        const QString snapshot = TEMP_DIR + "/temp_shared.txt";
        write_all(snapshot, "shared");
        DocumentManager other;
        RestoreRequest request;
        request.snapshot = snapshot;
        request.kind = SnapshotKind::Temp;
        Document *mine = manager->restore(request);
        Document *theirs = other.restore(request);
        QVERIFY(mine && theirs);

        type(theirs, " and theirs");
        theirs->flush_snapshot();
        QCOMPARE(read_all(snapshot), QByteArray("shared and theirs"));
        type(mine, " and mine");
        mine->flush_snapshot();
        QVERIFY(mine->snapshot_path() != snapshot);
        QVERIFY(mine->snapshot_path().startsWith(TEMP_DIR + "/temp_"));
        QCOMPARE(read_all(mine->snapshot_path()), QByteArray("shared and mine"));
        QCOMPARE(read_all(snapshot), QByteArray("shared and theirs"));

        // "No" in one copy drops only what that copy wrote.
        const QString forked = mine->snapshot_path();
        manager->close(mine);
        QVERIFY(!QFileInfo::exists(forked));
        QCOMPARE(read_all(snapshot), QByteArray("shared and theirs"));
        // A copy that wrote it last may delete it.
        other.close(theirs);
        QVERIFY(!QFileInfo::exists(snapshot));
    }
};

QTEST_MAIN(TestDocumentManager)
#include "tst_document_manager.moc"
