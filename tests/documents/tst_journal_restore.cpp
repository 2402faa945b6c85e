// Restarting from the edit journals, without a window: every edit comes
// back (also those no snapshot holds), with its undo steps, and a journal
// that is damaged, hostile or not for its text never costs the snapshot's
// text.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/edit_journal.h"
#include "documents/session_recorder.h"
#include "settings/settings_store.h"
#include "settings/state_paths.h"
#include "support/program_copy.h"
#include "support/scripted_questions.h"
#include "support/test_home.h"

namespace {

void select_and_delete(Document *document, int from, int to)
{
    QTextCursor cursor(document->text_document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QStringList journals(const QString &folder = journal_folder())
{
    QStringList names;
    for (QDirIterator it(folder, {QStringLiteral("*.journal")}, QDir::Files); it.hasNext();)
        names << QFileInfo(it.next()).fileName();
    return names;
}

}  // namespace

class TestJournalRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    QString at(const QString &name) const { return home->file(name); }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        json config = load_config();
        config["resume_on_launch"] = true;
        QVERIFY(save_config(config));
    }
    void cleanup() { home.reset(); }

    void every_edit_comes_back_data();
    void every_edit_comes_back();
    void undo_steps_survive_a_restart();
    void a_changed_file_resumes_from_the_last_snapshot();
    void bad_journals_cost_nothing_data();
    void bad_journals_cost_nothing();
    void a_journal_without_its_snapshot();
    void saving_and_dropping_end_the_journal();
    void a_large_document_rests_in_its_journal();
    void the_history_kept_is_bounded();
};

void TestJournalRestore::every_edit_comes_back_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("crash");
    for (const bool crash : {true, false}) {
        const char *how = crash ? "crash" : "close";
        for (const char *scenario : {"untitled before its first snapshot", "untitled of white space",
                                     "file emptied", "file of white space",
                                     "file typed after its snapshot", "file typed after a save"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(scenario),
                                                                   QLatin1String(how))))
                << QString::fromLatin1(scenario) << crash;
    }
}

// What the snapshots alone cannot keep: text typed before the first
// snapshot, a document emptied or left as white space (no snapshot is
// written for it), and typing after the last snapshot.
void TestJournalRestore::every_edit_comes_back()
{
    QFETCH(QString, scenario);
    QFETCH(bool, crash);
    write_all(at("a.txt"), "line one\nline two\n");
    QString expected;
    QString base;
    {
        auto copy = std::make_unique<ProgramCopy>();
        Document *document = nullptr;
        if (scenario.startsWith(QLatin1String("untitled"))) {
            document = copy->documents.new_untitled();
            type_into(document, scenario.contains(QLatin1String("white")) ? QStringLiteral("  \n\t \n")
                                                                     : QStringLiteral("hello"));
        } else {
            document = copy->documents.open(at("a.txt"));
            base = document->text();
            if (scenario == QLatin1String("file emptied")) {
                type_into(document, QStringLiteral("more "), 0);
                document->flush_snapshot();
                select_and_delete(document, 0, document->text().size());
            } else if (scenario == QLatin1String("file of white space")) {
                select_and_delete(document, 0, document->text().size());
                type_into(document, QStringLiteral("   \n"));
            } else if (scenario == QLatin1String("file typed after a save")) {
                type_into(document, QStringLiteral("saved "), 0);
                QVERIFY(copy->documents.save(document, document->path(), "Save Failed"));
                base = document->text();
                type_into(document, QStringLiteral("after"));
            } else {
                type_into(document, QStringLiteral("snapshot "), 0);
                document->flush_snapshot();
                type_into(document, QStringLiteral("after"));
            }
        }
        expected = document->text();
        if (!crash)
            QVERIFY(copy->close());
    }
    ProgramCopy next;
    next.session.restore();
    QCOMPARE(next.documents.count(), 1);
    Document *document = next.documents.documents().first();
    QCOMPARE(document->text(), expected);
    QVERIFY(document->is_modified());
    // Down to the text it all started from, unmodified there.
    while (document->text_document()->isUndoAvailable())
        document->text_document()->undo();
    QCOMPARE(document->text(), base);
    QVERIFY(!document->is_modified());
    if (!scenario.contains(QLatin1String("save")))
        QCOMPARE(read_all(at("a.txt")), QByteArray("line one\nline two\n"));
}

void TestJournalRestore::undo_steps_survive_a_restart()
{
    write_all(at("notes.txt"), "alpha beta gamma\n");
    QStringList before;  // the text after each undo, before the restart
    QString text;
    QString redone;
    int undo_at = -1;
    {
        ProgramCopy copy;
        Document *document = copy.documents.open(at("notes.txt"));
        QTextDocument *live = document->text_document();
        type_into(document, QStringLiteral("one "), 0);  // typing joins into one step
        type_into(document, QStringLiteral("two "), 4);
        type_into(document, QStringLiteral("\nthree"));
        select_and_delete(document, 10, 15);
        type_into(document, QStringLiteral("x"), 2);
        redone = document->text();
        live->undo();  // an undone step leaves a redo
        text = document->text();
        {
            // Where Undo puts the cursor, before the restart.
            QTextCursor at(live);
            at.movePosition(QTextCursor::End);
            live->undo(&at);
            undo_at = at.position();
            live->redo(&at);
        }
        // Every step back and forward again: the journal has these too.
        while (live->isUndoAvailable()) {
            live->undo();
            before << document->text();
        }
        while (live->isRedoAvailable())
            live->redo();
        live->undo();
        QCOMPARE(document->text(), text);
        QVERIFY(copy.close());
    }
    ProgramCopy next;
    next.session.restore();
    Document *document = next.documents.find_by_path(at("notes.txt"));
    QVERIFY(document);
    QCOMPARE(document->text(), text);
    QTextDocument *restored = document->text_document();
    // Undo puts the cursor where the step it takes back was made.
    {
        QTextCursor at(restored);
        at.movePosition(QTextCursor::End);
        restored->undo(&at);
        QCOMPARE(at.position(), undo_at);
        restored->redo(&at);
    }
    // The redo of the step undone before the close is there too.
    QVERIFY(restored->isRedoAvailable());
    QStringList after;
    while (restored->isUndoAvailable()) {
        restored->undo();
        after << document->text();
    }
    QCOMPARE(after, before);
    QCOMPARE(document->text(), QStringLiteral("alpha beta gamma\n"));
    while (restored->isRedoAvailable())
        restored->redo();
    QCOMPARE(document->text(), redone);
}

void TestJournalRestore::a_changed_file_resumes_from_the_last_snapshot()
{
    write_all(at("a.txt"), "line");
    {
        ProgramCopy copy;
        Document *document = copy.documents.open(at("a.txt"));
        type_into(document, QStringLiteral(" one"));
        document->flush_snapshot();
        type_into(document, QStringLiteral(" two"));
    }  // a crash
    // Another program writes the file before the next start: the journal's
    // start is gone, its last snapshot is not.
    write_all(at("a.txt"), "theirs");
    ProgramCopy next;
    QSignalSpy notes(&next.session, &SessionRecorder::note);
    next.session.restore();
    QCOMPARE(next.documents.count(), 1);
    Document *document = next.documents.documents().first();
    QCOMPARE(document->text(), QStringLiteral("line one two"));
    QVERIFY(document->is_modified());
    QVERIFY(document->changed_on_disk());
    QCOMPARE(notes.count(), 1);
    QVERIFY(notes.first().first().toString().contains(QLatin1String("changed on disk")));
    // Undo reaches the snapshot, no further.
    while (document->text_document()->isUndoAvailable())
        document->text_document()->undo();
    QCOMPARE(document->text(), QStringLiteral("line one"));
}

void TestJournalRestore::bad_journals_cost_nothing_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("text");  // what comes back

    JournalBase file_base;
    file_base.kind = JournalBase::File;
    file_base.checksum = text_checksum(QStringLiteral("file"));
    const QByteArray start = journal_format::file_start() + journal_format::base_record(file_base);
    const QByteArray edit =
        journal_format::edit_record({JournalEdit::Edit, true, 4, 0, QStringLiteral(" edited")});

    QTest::newRow("not a journal") << QByteArray("#!/bin/sh\nrm -rf ~\n") << "kept text";
    QTest::newRow("empty") << QByteArray() << "kept text";
    QTest::newRow("zero-filled") << QByteArray(8192, '\0') << "kept text";
    QTest::newRow("truncated start") << start.left(11) << "kept text";
    QTest::newRow("a huge length field")
        << start + QByteArray("\xff\xff\xff\xff\0\0\0\0\x02", 9) << "kept text";
    QTest::newRow("an edit past the end of the text")
        << start + journal_format::edit_record({JournalEdit::Edit, true, 400, 3, QString()})
        << "kept text";
    // The journal as it was, then one more edit and a record torn by a
    // power cut: everything before the tear comes back.
    const QByteArray kept = QByteArrayLiteral("kept text");
    const QByteArray sound =
        start
        + journal_format::edit_record({JournalEdit::Edit, true, 0, 4, QStringLiteral("kept text")})
        + journal_format::checkpoint_record({1, kept.size(), crc32_of(kept), QString(), QString()})
        + journal_format::edit_record({JournalEdit::Edit, true, 9, 0, QStringLiteral(" more")});
    const QByteArray torn =
        journal_format::edit_record({JournalEdit::Edit, false, 14, 0, QStringLiteral("!")});
    QTest::newRow("torn after a sound edit") << sound + torn.left(torn.size() - 2)
                                             << "kept text more";
    QTest::newRow("zero-filled after a sound edit") << sound + QByteArray(4096, '\0')
                                                    << "kept text more";
    // Sound, but its edits lead somewhere the snapshot never was.
    QTest::newRow("edits that do not lead to the snapshot") << start + edit << "kept text";
    JournalBase other = file_base;
    other.checksum = text_checksum(QStringLiteral("some other text"));
    QTest::newRow("for another text")
        << journal_format::file_start() + journal_format::base_record(other) + edit
        << "kept text";
}

// The snapshot of "file" holds "kept text"; its journal is replaced by
// something bad before the start. The text of the snapshot comes back at
// least, a note says what happened, nothing crashes, and a journal that
// cannot be used is moved aside, not deleted.
void TestJournalRestore::bad_journals_cost_nothing()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, text);
    write_all(at("file.txt"), "file");
    QString snapshot;
    {
        ProgramCopy copy;
        Document *document = copy.documents.open(at("file.txt"));
        select_and_delete(document, 0, 4);
        type_into(document, QStringLiteral("kept text"));
        QVERIFY(copy.close());
        snapshot = document->snapshot_path();
    }
    QVERIFY(QFileInfo(snapshot).isFile());
    const QString path = journal_path_for(snapshot);
    QVERIFY(QFileInfo(path).isFile());
    write_all(path, journal);

    ProgramCopy next;
    QSignalSpy notes(&next.session, &SessionRecorder::note);
    next.session.restore();
    QCOMPARE(next.documents.count(), 1);
    Document *document = next.documents.documents().first();
    QCOMPARE(document->text(), text);
    QVERIFY(document->is_modified());
    QCOMPARE(notes.count(), 1);
    QVERIFY(!notes.first().first().toString().isEmpty());
    if (text == QLatin1String("kept text")) {
        // Kept for the user, out of the way.
        QCOMPARE(journals(journal_folder() + QStringLiteral("/set-aside")).size(), 1);
    }
    // The document goes on with a journal that works.
    type_into(document, QStringLiteral("!"));
    document->flush_snapshot();
    const ParsedJournal now = read_journal(journal_path_for(document->snapshot_path()));
    QVERIFY2(now.damage.isEmpty(), qPrintable(now.damage));
    QVERIFY(!now.edits.isEmpty());
}

void TestJournalRestore::a_journal_without_its_snapshot()
{
    // A journal no record, state or snapshot names: typed into an untitled
    // buffer of another session. Its text comes back; one whose file is
    // gone cannot, and is kept aside.
    make_private_dir(journal_folder());
    const QString untitled_name = QStringLiteral("temp_0123456789abcdef0123456789abcdef");
    const QString file_name = QStringLiteral("shadow_fedcba9876543210fedcba9876543210");
    {
        JournalWriter writer;
        QVERIFY(writer.create(journal_folder() + QLatin1Char('/') + untitled_name
                                  + QStringLiteral(".journal"),
                              JournalBase()));
        writer.append(journal_format::edit_record(
            {JournalEdit::Edit, true, 0, 0, QStringLiteral("typed before a crash")}));
        writer.close();
        JournalBase gone;
        gone.kind = JournalBase::File;
        gone.path = at("gone.txt");
        gone.checksum = text_checksum(QStringLiteral("was here"));
        QVERIFY(writer.create(journal_folder() + QLatin1Char('/') + file_name
                                  + QStringLiteral(".journal"),
                              gone));
        writer.append(
            journal_format::edit_record({JournalEdit::Edit, true, 0, 0, QStringLiteral("x")}));
        writer.close();
    }
    write_all(journal_folder() + QStringLiteral("/odd name.journal"), "whatever");

    ProgramCopy next;
    QSignalSpy notes(&next.session, &SessionRecorder::note);
    next.session.restore();
    QCOMPARE(next.documents.count(), 1);
    Document *document = next.documents.documents().first();
    QCOMPARE(document->text(), QStringLiteral("typed before a crash"));
    QVERIFY(document->is_untitled());
    QCOMPARE(notes.count(), 1);
    QVERIFY(notes.first().first().toString().contains(QLatin1String("gone.txt")));
    QCOMPARE(journals(journal_folder() + QStringLiteral("/set-aside")).size(), 1);
    // A file that is no journal of ours is left alone.
    QVERIFY(QFileInfo(journal_folder() + QStringLiteral("/odd name.journal")).isFile());
}

void TestJournalRestore::saving_and_dropping_end_the_journal()
{
    write_all(at("a.txt"), "text");
    ProgramCopy copy;
    Document *saved = copy.documents.open(at("a.txt"));
    type_into(saved, QStringLiteral(" more"));
    QTRY_VERIFY(!saved->journal_path().isEmpty());
    const QString first = saved->journal_path();
    QVERIFY(copy.documents.save(saved, saved->path(), "Save Failed"));
    QVERIFY(!QFileInfo(first).exists());
    // The next edit starts from the saved text.
    type_into(saved, QStringLiteral("!"));
    const QString second = saved->journal_path();
    QVERIFY(!second.isEmpty());
    saved->flush_snapshot();
    const ParsedJournal parsed = read_journal(second);
    QCOMPARE(parsed.base.kind, JournalBase::File);
    QCOMPARE(parsed.base.checksum, text_checksum(QStringLiteral("text more")));
    // Undone back to the file's text, it keeps the step to redo; closing
    // the document ends it.
    saved->text_document()->undo();
    QVERIFY(!saved->is_modified());
    QVERIFY(QFileInfo(second).isFile());
    QVERIFY(!QFileInfo(saved->snapshot_path()).exists());
    copy.documents.close(saved);
    QVERIFY(!QFileInfo(second).exists());

    Document *untitled = copy.documents.new_untitled();
    type_into(untitled, QStringLiteral("scratch"));
    const QString third = untitled->journal_path();
    QVERIFY(QFileInfo(third).isFile());
    untitled->discard_snapshot();
    QVERIFY(!QFileInfo(third).exists());
}

void TestJournalRestore::a_large_document_rests_in_its_journal()
{
    // Typing into a large file copies nothing whole: the journal alone
    // keeps the edits, through a crash.
    QByteArray bytes;
    while (bytes.size() <= Document::BACKGROUND_SNAPSHOT_CHARS + 1000)
        bytes += "a line of a large file\n";
    write_all(at("big.txt"), bytes);
    {
        ProgramCopy copy;
        Document *document = copy.documents.open(at("big.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 30000);
        type_into(document, QStringLiteral("typed"), 0);
        type_into(document, QStringLiteral("!"));
        // No whole copy is even due.
        QVERIFY(!document->snapshot_pending());
        document->flush_snapshot();
        QVERIFY(document->text_is_safe());
        QVERIFY(!QFileInfo::exists(document->snapshot_path()));
        QCOMPARE(read_journal(document->journal_path()).edits.size(), 2);
    }  // a crash
    ProgramCopy next;
    next.session.restore();
    Document *document = next.documents.find_by_path(at("big.txt"));
    QVERIFY(document);
    QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 30000);
    const QString text = document->text();
    QVERIFY(text.startsWith(QStringLiteral("typeda line")));
    QVERIFY(text.endsWith(QStringLiteral("file\n!")));
    QVERIFY(document->is_modified());
    document->text_document()->undo();
    document->text_document()->undo();
    QVERIFY(!document->is_modified());
    QCOMPARE(document->text().size(), bytes.size());
}

void TestJournalRestore::the_history_kept_is_bounded()
{
    // Past its bound the journal starts again from the text as it stands:
    // the text always comes back, and undo after a restart reaches back to
    // where it started again.
    Document::set_journal_bounds(5, Document::JOURNAL_MAX_BYTES);
    const auto bounds_back = qScopeGuard(
        [] { Document::set_journal_bounds(Document::JOURNAL_MAX_STEPS, Document::JOURNAL_MAX_BYTES); });
    write_all(at("a.txt"), "start");
    QString text;
    {
        ProgramCopy copy;
        Document *document = copy.documents.open(at("a.txt"));
        // Each word a step of its own: typed somewhere else each time.
        for (int i = 0; i < 8; ++i)
            type_into(document, QStringLiteral("%1 ").arg(i), 0);
        text = document->text();
        // Started again at the sixth step, from the text after it.
        const ParsedJournal journal = read_journal(document->journal_path());
        QCOMPARE(journal.base.kind, JournalBase::Text);
        QCOMPARE(journal.base.text, QStringLiteral("5 4 3 2 1 0 start"));
        QTRY_COMPARE(read_journal(document->journal_path()).edits.size(), 2);
    }  // a crash
    QVERIFY(journals(journal_folder()).size() == 1);
    ProgramCopy next;
    next.session.restore();
    Document *document = next.documents.find_by_path(at("a.txt"));
    QVERIFY(document);
    QCOMPARE(document->text(), text);
    QVERIFY(document->is_modified());
    int steps = 0;
    while (document->text_document()->isUndoAvailable()) {
        document->text_document()->undo();
        ++steps;
    }
    QCOMPARE(steps, 2);
    QCOMPARE(document->text(), QStringLiteral("5 4 3 2 1 0 start"));
    QVERIFY(document->is_modified());
}

QTEST_MAIN(TestJournalRestore)
#include "tst_journal_restore.moc"
