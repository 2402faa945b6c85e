// The edit journal: its file format against damaged and hostile files,
// the writer's batching, and replay: the text and the undo steps it rebuilds
// are those of the live edits.
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

#include "documents/edit_journal.h"
#include "documents/edit_recorder.h"
#include "documents/line_segments.h"
#include "editor/multi_cursor.h"
#include "support/test_home.h"

namespace {

// A File-kind base with fixed path and owner, so round_trip can compare each field after parsing;
// its checksum is taken over "hello\nworld", the text the sample edits start from.
JournalBase file_base()
{
    JournalBase base;
    base.kind = JournalBase::File;
    base.path = QStringLiteral("/tmp/notes.txt");
    base.checksum = text_checksum(QStringLiteral("hello\nworld"));
    base.owner = QStringLiteral("copy-1");
    return base;
}

QVector<JournalEdit> sample_edits()
{
    // Covers the Edit, Undo and Redo kinds. The third and fourth fields are position and length:
    // ", dear" goes in at 5 and "\n" at 11, right after it (5 + 6). The undo at 5 over 7
    // characters spans ", dear\n", and the redo puts those 7 back. The last record replaces 5
    // characters with non-ASCII text, some of it outside the 16-bit range, so it has to survive
    // encoding intact.
    return {{JournalEdit::Edit, true, 5, 0, QStringLiteral(", dear")},
            {JournalEdit::Edit, false, 11, 0, QStringLiteral("\n")},
            {JournalEdit::Undo, false, 5, 7, QString()},
            {JournalEdit::Redo, false, 5, 0, QStringLiteral(", dear\n")},
            {JournalEdit::Edit, true, 0, 5, QString::fromUtf8("h\xc3\xa9llo \xf0\x9f\x99\x82")}};
}

// A journal file's bytes: start, base, edits, one checkpoint after two.
QByteArray sample_journal()
{
    // The file start and base record come first; a file of edits with no base is rejected whole
    // (see the "edits without a base" row).
    QByteArray bytes = journal_format::file_start() + journal_format::base_record(file_base());
    const QVector<JournalEdit> edits = sample_edits();
    for (int i = 0; i < edits.size(); ++i) {
        bytes += journal_format::edit_record(edits.at(i));
        // The checkpoint goes between the second and third edits; record_ends must add its length
        // at the same place or every offset after it shifts.
        if (i == 1)
            bytes += journal_format::checkpoint_record(
                {2, 18, 0xdeadbeef, QString(), QStringLiteral("\n")});
    }
    return bytes;
}

// Where each record of sample_journal() ends.
QVector<int> record_ends()
{
    QVector<int> ends;
    // The first end is where the base record stops, so ends holds 7 entries: base, edit 1, edit 2,
    // checkpoint, edits 3 to 5.
    int at = journal_format::file_start().size() + journal_format::base_record(file_base()).size();
    ends.append(at);
    const QVector<JournalEdit> edits = sample_edits();
    for (int i = 0; i < edits.size(); ++i) {
        at += journal_format::edit_record(edits.at(i)).size();
        ends.append(at);
        // Mirrors the i == 1 checkpoint in sample_journal.
        if (i == 1) {
            at += journal_format::checkpoint_record(
                      {2, 18, 0xdeadbeef, QString(), QStringLiteral("\n")})
                      .size();
            ends.append(at);
        }
    }
    return ends;
}

QTextDocument *new_text(QObject *parent, const QString &text)
{
    auto *document = new QTextDocument(parent);
    // Changes are announced only to a document with a layout, as every
    // document shown or held by the program has.
    document->documentLayout();
    // Both the live and replayed documents go through new_text, so they start with the same text
    // and the same block layout.
    LineSegments::attach(document);
    document->setPlainText(text);
    document->setModified(false);
    return document;
}

// Every comparison goes through file_text, so a line held in several blocks reads back as one
// line.
QString plain(const QTextDocument *document) { return file_text(document); }

}  // namespace

class TestEditJournal : public QObject {
    Q_OBJECT
private slots:
    void round_trip();
    void damaged_files_keep_what_is_sound_data();
    void damaged_files_keep_what_is_sound();
    void every_cut_keeps_the_records_before_it();
    void writer_batches_and_resumes_after_a_tear();
    void replay_rebuilds_text_and_undo_steps_data();
    void replay_rebuilds_text_and_undo_steps();
    void replay_over_long_lines();
    void replay_stops_at_an_edit_that_does_not_fit();
    void an_edit_at_several_cursors_replays_as_one_step();
};

void TestEditJournal::round_trip()
{
    // With no damage, sound_bytes must equal the whole input: every byte was accepted.
    const ParsedJournal parsed = journal_format::parse(sample_journal());
    QVERIFY2(parsed.damage.isEmpty(), qPrintable(parsed.damage));
    QVERIFY(parsed.has_base);
    QCOMPARE(parsed.base.kind, JournalBase::File);
    QCOMPARE(parsed.base.path, file_base().path);
    QCOMPARE(parsed.base.owner, file_base().owner);
    QCOMPARE(parsed.base.checksum, file_base().checksum);
    QCOMPARE(parsed.edits, sample_edits());
    QCOMPARE(parsed.checkpoints.size(), 1);
    QCOMPARE(parsed.checkpoints[0].edits, 2);
    QCOMPARE(parsed.checkpoints[0].snapshot_crc, 0xdeadbeefu);
    QCOMPARE(parsed.checkpoints[0].trailing, QStringLiteral("\n"));
    QCOMPARE(parsed.sound_bytes, qint64(sample_journal().size()));

    // A base that holds its text is checked against its checksum.
    JournalBase held;
    held.kind = JournalBase::Text;
    held.text = QStringLiteral("  spaces only \n");
    held.checksum = text_checksum(held.text);
    const ParsedJournal text_base =
        journal_format::parse(journal_format::file_start() + journal_format::base_record(held));
    QVERIFY(text_base.damage.isEmpty());
    QCOMPARE(text_base.base.text, held.text);
    // Flipping one bit of the CRC makes the checksum disagree with the held text, and parse then
    // drops the base.
    held.checksum.crc ^= 1;
    QVERIFY(!journal_format::parse(journal_format::file_start() + journal_format::base_record(held))
                 .has_base);
}

void TestEditJournal::damaged_files_keep_what_is_sound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("has_base");
    QTest::addColumn<int>("edits");

    const QByteArray whole = sample_journal();
    const QVector<int> ends = record_ends();
    // This is also where the third edit starts, so each row cut here keeps exactly 2 edits.
    const int third_edit = ends.at(3);  // base, 2 edits, checkpoint

    QTest::newRow("empty file") << QByteArray() << false << 0;
    QTest::newRow("not a journal") << QByteArray("hello world, not a journal") << false << 0;
    QByteArray version = whole;
    // Changing byte 4 of the file start must make the parser refuse the whole file, with no base
    // and no edits.
    version[4] = 9;
    QTest::newRow("another version") << version << false << 0;
    // A clean cut followed by zeros keeps the 2 edits before the zeros.
    QTest::newRow("zero-filled after a power cut")
        << whole.left(third_edit) + QByteArray(4096, '\0') << true << 2;
    QTest::newRow("all zeros") << QByteArray(4096, '\0') << false << 0;
    QByteArray flipped = whole;
    // Flips one bit inside the third edit's record. The expected count is 2 although edits 4 and 5
    // are intact, so parsing stops at the first bad record and nothing after it is kept.
    flipped[third_edit + 12] = char(flipped[third_edit + 12] ^ 0x40);
    QTest::newRow("a flipped byte in a record") << flipped << true << 2;
    QByteArray huge = whole.left(third_edit);
    // Read little-endian, like the frame built below, the length is 0x7fffffff, yet only 64 bytes
    // follow; the record must be rejected without reading past the input.
    huge += QByteArray("\xff\xff\xff\x7f", 4) + QByteArray(64, 'x');
    QTest::newRow("a huge length field") << huge << true << 2;
    QByteArray past = whole.left(third_edit);
    // A length of 64 with only 12 bytes after it.
    past += QByteArray("\x40\x00\x00\x00", 4) + QByteArray(12, 'x');
    QTest::newRow("a length past the end") << past << true << 2;
    // A record with a right CRC whose payload does not parse.
    QByteArray nonsense = whole.left(third_edit);
    {
        // The body is 3 + 20 = 23 bytes.
        QByteArray body("\x02\x07\x01", 3);  // edit, kind 7 (none), flags
        body += QByteArray(20, '\0');
        QByteArray frame;
        // The length field counts the body minus its first byte: 22 here, while the CRC covers all
        // 23 bytes.
        const quint32 length = quint32(body.size() - 1);
        const quint32 crc = crc32_of(body);
        // Frame layout: 4-byte little-endian length, 4-byte little-endian CRC, then the body.
        for (int i = 0; i < 4; ++i)
            frame.append(char((length >> (8 * i)) & 0xff));
        for (int i = 0; i < 4; ++i)
            frame.append(char((crc >> (8 * i)) & 0xff));
        // The sound third to fifth edits follow the nonsense record, but the expected count stays
        // 2, so a record with a correct CRC still ends the parse if its payload is invalid.
        nonsense += frame + body + whole.mid(third_edit);
    }
    QTest::newRow("a sound record that makes no sense") << nonsense << true << 2;
    const QByteArray no_base = journal_format::file_start()
                               + journal_format::edit_record(sample_edits().first());
    QTest::newRow("edits without a base") << no_base << false << 0;
    // A negative position or length.
    JournalEdit negative{JournalEdit::Edit, true, -4, 1, QStringLiteral("x")};
    QTest::newRow("a negative position")
        << whole.left(third_edit) + journal_format::edit_record(negative) << true << 2;
}

// Every row must report damage, keep a prefix of sample_edits of the expected length, and never
// claim more sound bytes than it was given.
void TestEditJournal::damaged_files_keep_what_is_sound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, has_base);
    QFETCH(int, edits);
    const ParsedJournal parsed = journal_format::parse(bytes);
    QCOMPARE(parsed.has_base, has_base);
    QCOMPARE(parsed.edits.size(), edits);
    QVERIFY(!parsed.damage.isEmpty());
    QCOMPARE(parsed.edits, sample_edits().mid(0, edits));
    QVERIFY(parsed.sound_bytes <= bytes.size());
}

void TestEditJournal::every_cut_keeps_the_records_before_it()
{
    // A crash can end the file at any byte: what comes back is every
    // record that ended before the cut, and appending starts right there.
    const QByteArray whole = sample_journal();
    const QVector<int> ends = record_ends();
    // Runs from cut 0 through the whole file, both ends included.
    for (int cut = 0; cut <= whole.size(); ++cut) {
        const ParsedJournal parsed = journal_format::parse(whole.left(cut));
        int complete = 0;  // records, the base counted
        qint64 sound = cut >= 8 ? 8 : 0;
        for (const int end : ends) {
            if (end <= cut) {
                ++complete;
                sound = end;
            }
        }
        // The base is the first record, so any complete record means a base is present.
        QCOMPARE(parsed.has_base, complete > 0);
        // Edits complete before the cut (the checkpoint is the fourth record).
        const int edits = std::max(0, complete - 1 - (complete > 3 ? 1 : 0));
        QCOMPARE(parsed.edits.size(), edits);
        // When at least one record is complete, sound is the end of the last one, the place where
        // appending resumes.
        if (complete > 0)
            QCOMPARE(parsed.sound_bytes, sound);
        // Damage is reported exactly when the cut falls anywhere other than a record end,
        // including cut 0 and cuts inside the file start or base.
        QCOMPARE(parsed.damage.isEmpty(), ends.contains(cut));
    }
}

void TestEditJournal::writer_batches_and_resumes_after_a_tear()
{
    TestHome home;
    const QString path = journal_path_for(QStringLiteral("/x/shadow_0123.txt"));
    // The journal takes the file's base name with a .journal suffix, under a journals folder.
    QVERIFY(path.endsWith(QStringLiteral("/journals/shadow_0123.journal")));
    {
        JournalWriter writer;
        QVERIFY(writer.create(path, file_base()));
        // The base is on disk at once; edits follow within the batch time.
        QVERIFY(read_journal(path).has_base);
        for (const JournalEdit &edit : sample_edits())
            writer.append(journal_format::edit_record(edit));
        // Appends are held back: right after them the file still shows no edits, and they appear
        // within five flush periods.
        QCOMPARE(read_journal(path).edits.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(read_journal(path).edits.size(), sample_edits().size(),
                                  JournalWriter::FLUSH_MS * 5);
        writer.close();
    }
    // The journal must not be readable by group or others.
    QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // A torn record at the end, as a crash in the middle of a write leaves.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // Nine bytes is the 8-byte length and CRC header plus one body byte, so the record is torn
        // inside its body.
        file.write(journal_format::edit_record(sample_edits().first()).left(9));
    }
    ParsedJournal parsed = read_journal(path);
    // The torn tail costs nothing: every complete edit is still read back.
    QCOMPARE(parsed.edits.size(), sample_edits().size());
    QVERIFY(!parsed.damage.isEmpty());
    JournalWriter writer;
    // Resuming at sound_bytes makes the next record start where the torn one did; the parse after
    // it reports no damage, so the torn bytes are gone.
    QVERIFY(writer.resume(path, parsed.sound_bytes));
    writer.append(journal_format::edit_record(sample_edits().first()));
    // flush writes at once, without waiting for the batch time.
    writer.flush();
    parsed = read_journal(path);
    QVERIFY2(parsed.damage.isEmpty(), qPrintable(parsed.damage));
    QCOMPARE(parsed.edits.size(), sample_edits().size() + 1);
    // remove deletes the journal file itself.
    writer.remove();
    QVERIFY(!QFile::exists(path));
}

void TestEditJournal::replay_rebuilds_text_and_undo_steps_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 17u, 99u, 2024u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Random typing (which the toolkit merges into steps), edit blocks, line
// breaks, deletions, undo and redo: the replayed document has the same text
// and, step by step, the same undo and redo history.
void TestEditJournal::replay_rebuilds_text_and_undo_steps()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QObject owner;
    const QString base = QStringLiteral("first line\nsecond line\n\nfourth");
    QTextDocument *live = new_text(&owner, base);
    EditRecorder recorder(live);
    QVector<JournalEdit> edits;
    connect(&recorder, &EditRecorder::recorded, &owner,
            [&edits](const JournalEdit &edit) { edits.append(edit); });

    QTextCursor cursor(live);
    const QStringList pieces{QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("\n"),
                             QStringLiteral(" "), QString::fromUtf8("\xc3\xa9"),
                             QString::fromUtf8("\xf0\x9f\x99\x82"), QStringLiteral("x\ny")};
    for (int step = 0; step < 300; ++step) {
        // characterCount includes the final paragraph separator, so length is the text length and
        // valid positions run from 0 to length.
        const int length = live->characterCount() - 1;
        // Out of 100: 0-7 undo, 8-11 redo, 12-19 move, 20-24 replace, 25-29 delete, 30-35 edit
        // block, 36-41 backspace, the rest typing. A roll of 20-29 on empty text falls through to
        // the edit block.
        const int roll = random.bounded(100);
        if (roll < 8) {
            live->undo();
        } else if (roll < 12) {
            live->redo();
        } else if (roll < 20) {
            // Somewhere else.
            cursor.setPosition(random.bounded(length + 1));
        } else if (roll < 30 && length > 0) {
            // A selection replaced, or a deletion either way.
            const int at = random.bounded(length);
            cursor.setPosition(at);
            // The selection spans 1 to 6 characters, clamped to the end of the text.
            cursor.setPosition(std::min(length, at + 1 + random.bounded(6)),
                               QTextCursor::KeepAnchor);
            if (roll < 25)
                cursor.insertText(pieces.at(random.bounded(pieces.size())));
            else
                cursor.removeSelectedText();
        } else if (roll < 36) {
            // "(" at the cursor and ")" at the end form one undo step, which the replay must
            // rebuild as one step.
            cursor.beginEditBlock();
            cursor.insertText(QStringLiteral("("));
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral(")"));
            cursor.endEditBlock();
        } else if (roll < 42 && cursor.position() > 0) {
            cursor.deletePreviousChar();
        } else {
            // Typing: the toolkit joins adjacent characters into one step.
            cursor.insertText(pieces.at(random.bounded(3)));
        }
    }
    QVERIFY(!edits.isEmpty());

    QTextDocument *replayed = new_text(&owner, base);
    // The recorded edits are applied to a fresh document built from the same base, so it should
    // reach the same text and history.
    const ReplayResult result = replay_edits(replayed, edits);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.applied, edits.size());
    QCOMPARE(plain(replayed), plain(live));

    // The same steps back to the base, and the same steps forward again.
    int undos = 0;
    while (live->isUndoAvailable()) {
        live->undo();
        QVERIFY2(replayed->isUndoAvailable(), qPrintable(QStringLiteral("undo %1").arg(undos)));
        replayed->undo();
        QCOMPARE(plain(replayed), plain(live));
        ++undos;
    }
    QVERIFY(!replayed->isUndoAvailable());
    QCOMPARE(plain(replayed), base);
    while (live->isRedoAvailable()) {
        live->redo();
        QVERIFY(replayed->isRedoAvailable());
        replayed->redo();
        QCOMPARE(plain(replayed), plain(live));
    }
    QVERIFY(!replayed->isRedoAvailable());
}

void TestEditJournal::replay_over_long_lines()
{
    // A line far longer than a block, typed into at its seams, cut and
    // joined: offsets count text, not blocks, so the replay agrees.
    QObject owner;
    QString base;
    // Letters cycle a to z with no line break, making one line three times the longest block,
    // followed by "\nshort".
    for (int i = 0; i < LineSegments::LONGEST_BLOCK * 3; ++i)
        base.append(QChar(u'a' + i % 26));
    base += QStringLiteral("\nshort");
    QTextDocument *live = new_text(&owner, base);
    EditRecorder recorder(live);
    QVector<JournalEdit> edits;
    connect(&recorder, &EditRecorder::recorded, &owner,
            [&edits](const JournalEdit &edit) { edits.append(edit); });
    QTextCursor cursor(live);
    // Each edit a step of its own with its mending, as the editor makes
    // the keys that meet a seam.
    const auto step = [&cursor](const std::function<void()> &edit) {
        cursor.beginEditBlock();
        edit();
        cursor.endEditBlock();
    };
    // Each offset gets three steps: "XY" is typed, the "Y" is deleted, and a line break goes in.
    for (const int offset : {LineSegments::SEGMENT_CHARS, LineSegments::SEGMENT_CHARS + 1, 5, 40000}) {
        // The offsets are text offsets; document_position maps each one onto the live document,
        // which by now has been changed by the earlier edits.
        cursor.setPosition(document_position(live, offset));
        step([&] { cursor.insertText(QStringLiteral("XY")); });
        step([&] { cursor.deletePreviousChar(); });
        step([&] { cursor.insertText(QStringLiteral("\n")); });
    }
    cursor.movePosition(QTextCursor::End);
    // Text longer than a block is appended and then undone; the undo must be journaled and
    // replayed too.
    step([&] { cursor.insertText(base.left(LineSegments::LONGEST_BLOCK + 100)); });
    live->undo();
    cursor.setPosition(document_position(live, 3000));
    cursor.setPosition(document_position(live, 30000), QTextCursor::KeepAnchor);
    // Removes text offsets 3000 to 30000, a span that crosses several seams of the long line.
    step([&] { cursor.removeSelectedText(); });

    QTextDocument *replayed = new_text(&owner, base);
    const ReplayResult result = replay_edits(replayed, edits);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(plain(replayed), plain(live));
    while (live->isUndoAvailable()) {
        live->undo();
        replayed->undo();
        QCOMPARE(plain(replayed), plain(live));
    }
    QCOMPARE(plain(replayed), base);
}

void TestEditJournal::replay_stops_at_an_edit_that_does_not_fit()
{
    QObject owner;
    QTextDocument *document = new_text(&owner, QStringLiteral("short"));
    // "!" fits at 5, the end of "short", but 400 lies past the 6 characters then present, so
    // replay stops and "never" is not applied.
    const QVector<JournalEdit> edits{
        {JournalEdit::Edit, true, 5, 0, QStringLiteral("!")},
        {JournalEdit::Edit, true, 400, 2, QStringLiteral("far")},
        {JournalEdit::Edit, true, 0, 0, QStringLiteral("never")}};
    const ReplayResult result = replay_edits(document, edits);
    QCOMPARE(result.applied, 1);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(plain(document), QStringLiteral("short!"));

    // An undo the history cannot take back the way it was recorded.
    QTextDocument *other = new_text(&owner, QStringLiteral("abc"));
    QTextCursor cursor(other);
    // The live text is "zzabc", with one undo step inserting "zz" at 0.
    cursor.insertText(QStringLiteral("zz"));
    // The recorded undo claims position 1 and text "q", which does not match that step, so replay
    // refuses it and leaves the text as it was.
    const QVector<JournalEdit> wrong{{JournalEdit::Undo, false, 1, 0, QStringLiteral("q")}};
    const ReplayResult undone = replay_edits(other, wrong);
    QCOMPARE(undone.applied, 0);
    QVERIFY(!undone.error.isEmpty());
    QCOMPARE(plain(other), QStringLiteral("zzabc"));
}

// Typing at several cursors, one of them in a line held in several blocks,
// is one undo step live and replayed: one undo takes back every cursor's part.
void TestEditJournal::an_edit_at_several_cursors_replays_as_one_step()
{
    QObject owner;
    // The middle line is 5000 characters longer than the longest block, so it is held in several
    // blocks.
    const QString base = QStringLiteral("short\n") + QString(LineSegments::LONGEST_BLOCK + 5000, 'x')
                         + QStringLiteral("\nend");
    QTextDocument *live = new_text(&owner, base);
    // Clearing the stacks keeps setPlainText out of the history, so exactly two undo steps lead
    // back to the base.
    live->clearUndoRedoStacks();
    EditRecorder recorder(live);
    QVector<JournalEdit> edits;
    connect(&recorder, &EditRecorder::recorded, &owner,
            [&edits](const JournalEdit &edit) { edits.append(edit); });

    QList<QTextCursor> cursors;
    // Offset 0 is the start of "short", 6 + SEGMENT_CHARS lies inside the long line (6 is the
    // length of "short\n"), and base.size() is the end of the text.
    for (const int offset : {0, 6 + LineSegments::SEGMENT_CHARS, int(base.size())}) {
        QTextCursor cursor(live);
        cursor.setPosition(document_position(live, offset));
        cursors << cursor;
    }
    QVERIFY(has_seams(live));
    // The base holds no "a" or "b", so after "ab" is typed and one backspace is pressed at each
    // cursor, exactly 3 "a" and no "b" remain.
    QVERIFY(edit_at_cursors(cursors, CursorEdit::insert, QStringLiteral("ab"), Indentation()));
    QVERIFY(edit_at_cursors(cursors, CursorEdit::backspace, QString(), Indentation()));

    QTextDocument *replayed = new_text(&owner, base);
    replayed->clearUndoRedoStacks();
    const ReplayResult result = replay_edits(replayed, edits);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(plain(replayed), plain(live));
    QCOMPARE(plain(replayed).count(QLatin1Char('a')), 3);
    QCOMPARE(plain(replayed).count(QLatin1Char('b')), 0);
    // One undo takes back the backspace at all three cursors, leaving three "ab"; a second undo
    // removes all three inserts.
    replayed->undo();
    live->undo();
    QCOMPARE(plain(replayed), plain(live));
    QCOMPARE(plain(replayed).count(QStringLiteral("ab")), 3);
    replayed->undo();
    live->undo();
    QCOMPARE(plain(replayed), base);
    QCOMPARE(plain(live), base);
    QVERIFY(!replayed->isUndoAvailable());
    QVERIFY(!live->isUndoAvailable());
}

QTEST_MAIN(TestEditJournal)
#include "tst_edit_journal.moc"
