// Long lines held as several blocks: the text, the edits at a seam, undo,
// copy, and the line figures the rest of the program reads.
#include <QClipboard>
#include <QFile>
#include <QTextBlock>
#include <QtTest>

#include "documents/document.h"
#include "documents/line_segments.h"
#include "documents/status_figures.h"
#include "editor/code_editor.h"
#include "support/test_support.h"

namespace {

// Shorthand for the block limit: a block's text, its length less the closing separator, may hold
// at most this many characters, as blocks_problem checks.
constexpr int LONGEST = LineSegments::LONGEST_BLOCK;

// Cycles through a to z, so letters(28) is "abcdefghijklmnopqrstuvwxyzab"; with no spaces, the
// whole text counts as one word for word moves.
QString letters(int n)
{
    QString text(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        text[i] = QChar(u'a' + i % 26);
    return text;
}

// Starts from letters(n) and turns every seventh character, from index 6 on, into a space, so
// words(14) is "abcdef hijklm ", runs of six letters.
QString words(int n)
{
    QString text = letters(n);
    for (int i = 6; i < n; i += 7)
        text[i] = QLatin1Char(' ');
    return text;
}

// Every block short, no cluster cut in two, and the kept numbers right.
QString blocks_problem(const QTextDocument *document)
{
    // QTextBlock::length() counts the block's separator, hence the minus one before comparing with
    // the limit; the message reports the length with it.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 > LONGEST)
            return QStringLiteral("block %1 is %2 long")
                .arg(block.blockNumber())
                .arg(block.length());
        const QString text = block.text();
        // A continuation that opens with a low surrogate or a mark would mean the cut fell inside
        // a surrogate pair or between a base character and its mark.
        if (is_continuation(block) && !text.isEmpty()
            && (text.at(0).isLowSurrogate() || text.at(0).isMark()))
            return QStringLiteral("block %1 starts inside a cluster").arg(block.blockNumber());
    }
    // The kept continuation index is checked only after every block passes; an empty result means
    // nothing was wrong.
    if (!LineSegments::of(document)->index_matches_document())
        return QStringLiteral("the continuation numbers are stale");
    return QString();
}

// The document position of the first seam, from the head's side.
int first_seam_end(const QTextDocument *document)
{
    // Returns the position just before the separator of the first block whose line goes on, which
    // is the end of that head's text, or -1 when the document has no seam.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (line_goes_on(block))
            return block.position() + block.length() - 1;
    }
    return -1;
}

}  // namespace

// init builds a fresh 600 by 400 CodeEditor for each test and cleanup destroys it, so no text,
// cursor or undo history carries from one test to the next.
class TestLineSegments : public QObject {
    Q_OBJECT
    std::unique_ptr<CodeEditor> editor;

    QTextDocument *document() const { return editor->document(); }
    // The position is a document position, not a text offset. The cursor is a copy, so it must be
    // set back on the editor before the move takes effect.
    void put_cursor(int position)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(position);
        editor->setTextCursor(cursor);
    }
    // Presses keys named by words ("Backspace", "ShiftLeft"...) or types them.
    void press(const QString &keys)
    {
        // Each name maps to a key and its modifiers; any token not in this table, such as "xy" or
        // "q", is typed as text, one character at a time.
        static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named{
            {"Backspace", {Qt::Key_Backspace, Qt::NoModifier}},
            {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
            {"Return", {Qt::Key_Return, Qt::NoModifier}},
            {"Left", {Qt::Key_Left, Qt::NoModifier}},
            {"Right", {Qt::Key_Right, Qt::NoModifier}},
            {"ShiftLeft", {Qt::Key_Left, Qt::ShiftModifier}},
            {"ShiftRight", {Qt::Key_Right, Qt::ShiftModifier}},
            {"CtrlBackspace", {Qt::Key_Backspace, Qt::ControlModifier}},
            {"CtrlRight", {Qt::Key_Right, Qt::ControlModifier}},
            {"CtrlLeft", {Qt::Key_Left, Qt::ControlModifier}},
        };
        // Tokens are split on spaces and sent in order, so "Return Left Delete" is three presses;
        // a space itself cannot be typed through this helper.
        for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (named.contains(key))
                QTest::keyClick(editor.get(), named[key].first, named[key].second);
            else
                QTest::keyClicks(editor.get(), key);
        }
    }

private slots:
    void init()
    {
        editor = std::make_unique<CodeEditor>();
        editor->resize(600, 400);
    }
    void cleanup() { editor.reset(); }

    // Any text goes in and comes out as it was, however long its lines.
    void long_lines_keep_their_text_data()
    {
        // Each row gives a text and whether loading it must leave at least one seam.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("seams");
        QTest::newRow("100 K letters") << letters(100000) << true;
        QTest::newRow("100 K of words") << words(100000) << true;
        // Each repeat is a surrogate pair, an e with a combining acute and a zero-width joiner, so
        // a cut made only by counting could split a pair or leave a mark at a block's start.
        QTest::newRow("pairs and marks")
            << QString::fromUcs4(U"\U0001F600e\u0301\u200D").repeated(12000) << true;
        // Exactly LONGEST characters must fit in one block and one more must make a seam, which
        // pins the limit as inclusive.
        QTest::newRow("the longest block") << letters(LONGEST) << false;
        QTest::newRow("one past it") << letters(LONGEST + 1) << true;
        QTest::newRow("short and long lines")
            << "abc\n" + letters(50000) + "\n\n" + words(40000) + "\nxyz\n"
            << true;
        QTest::newRow("no-break spaces and tabs")
            << QString(QChar::Nbsp).repeated(20000) + "\t\n" + QString(20000, QChar::Nbsp) << true;
    }
    void long_lines_keep_their_text()
    {
        QFETCH(QString, text);
        QFETCH(bool, seams);
        // Both ways of reading the text must give back the input. The line count is the newlines
        // plus one, so a seam never adds a line.
        editor->setPlainText(text);
        QCOMPARE(has_seams(document()), seams);
        const QString problem = blocks_problem(document());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(editor->document_text(), text);
        QCOMPARE(file_text(document()), text);
        QCOMPARE(line_count(document()), text.count(QLatin1Char('\n')) + 1);
        // Setting the text is no edit to undo.
        QVERIFY(!document()->isUndoAvailable());
    }

    // A key at a seam does to the text what it does anywhere else.
    void edits_at_a_seam_data()
    {
        QTest::addColumn<bool>("after_seam");  // the cursor at the continuation's start
        QTest::addColumn<int>("nudge");        // characters from the seam
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("edit_at");  // where the text changes, from the seam
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        // Offsets count from the seam's text offset: edit_at -1 with removed 1 is the character
        // just before the seam, which Backspace takes from either side of it.
        QTest::newRow("Backspace after the seam") << true << 0 << "Backspace" << -1 << 1 << "";
        QTest::newRow("Backspace before the seam") << false << 0 << "Backspace" << -1 << 1 << "";
        QTest::newRow("Delete before the seam") << false << 0 << "Delete" << 0 << 1 << "";
        QTest::newRow("Delete after the seam") << true << 0 << "Delete" << 0 << 1 << "";
        QTest::newRow("Return after the seam") << true << 0 << "Return" << 0 << 0 << "\n";
        QTest::newRow("Return before the seam") << false << 0 << "Return" << 0 << 0 << "\n";
        QTest::newRow("Return in a continuation") << true << 10 << "Return" << 10 << 0 << "\n";
        QTest::newRow("Return, then Backspace") << true << 0 << "Return Backspace" << 0 << 0 << "";
        QTest::newRow("Return, Left, Delete") << true << 5 << "Return Left Delete" << 0 << 0 << "";
        QTest::newRow("typing at the seam") << true << 0 << "xy" << 0 << 0 << "xy";
        QTest::newRow("Left across the seam") << true << 0 << "Left x" << -1 << 0 << "x";
        QTest::newRow("Right across the seam") << false << 0 << "Right x" << 1 << 0 << "x";
        QTest::newRow("selecting back across it")
            << true << 2 << "ShiftLeft ShiftLeft ShiftLeft Backspace" << -1 << 3 << "";
        QTest::newRow("selecting forward across it")
            << false << -2 << "ShiftRight ShiftRight ShiftRight Delete" << -2 << 3 << "";
        // Without spaces the line is one word: a word move crosses the seam
        // to the line's end or start.
        QTest::newRow("a word forward over the seam")
            << false << 0 << "CtrlRight x" << 11808 << 0 << "x";
        QTest::newRow("a word back over the seam, moving")
            << true << 0 << "CtrlLeft x" << -8192 << 0 << "x";
        QTest::newRow("a word back over the seam")
            << true << 0 << "CtrlBackspace" << -8192 << 8192 << "";
    }
    void edits_at_a_seam()
    {
        QFETCH(bool, after_seam);
        QFETCH(int, nudge);
        QFETCH(QString, keys);
        QFETCH(int, edit_at);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        // The long line sits between two short ones, so it has line breaks on both sides and seams
        // within.
        const QString text = "first line\n" + letters(20000) + "\nlast line";
        editor->setPlainText(text);
        // seam is the seam's text offset. The positions on both sides of the seam must map to the
        // same offset, because a seam adds no character to the text.
        const int seam_end = first_seam_end(document());
        QVERIFY(seam_end > 0);
        const int seam = text_offset(document(), seam_end);
        QCOMPARE(text_offset(document(), seam_end + 1), seam);
        // With nudge 0, after_seam picks the continuation's first position or the head's end;
        // otherwise the cursor goes nudge characters from the seam in text offsets, so the side
        // does not matter.
        const int start = after_seam ? seam_end + 1 : seam_end;
        put_cursor(nudge == 0 ? start : document_position(document(), seam + nudge));

        press(keys);
        QString expected = text;
        // Example: Backspace after the seam replaces one character at seam - 1 with nothing.
        expected.replace(seam + edit_at, removed, inserted);
        QCOMPARE(editor->document_text(), expected);
        QString problem = blocks_problem(document());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The line count must follow the newlines only, also when Return or a join moved the seam.
        QCOMPARE(line_count(document()), expected.count(QLatin1Char('\n')) + 1);

        // Undo runs until none is left, since a key sequence may leave more than one step. The
        // text must come back exactly, and redoing everything must reach the edited text with
        // valid blocks.
        while (document()->isUndoAvailable())
            editor->undo();
        QCOMPARE(editor->document_text(), text);
        while (document()->isRedoAvailable())
            editor->redo();
        QCOMPARE(editor->document_text(), expected);
        problem = blocks_problem(document());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Deleting a stretch that starts or ends at a block's edge, where the
    // toolkit drops emptied blocks, keeps every other line break and seam.
    void deleting_a_stretch_across_seams_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Lines: "ab" (0-2), 20000 letters (3-20003, seam after 3 + 8192),
        // "" (20004), 17000 words (20005-37005, seam near 20005 + 8192).
        const int seam = 3 + 8192;
        QTest::newRow("line start into its continuation") << 3 << seam + 5;
        QTest::newRow("line start to the seam") << 3 << seam;
        QTest::newRow("the seam to the line end") << seam << 20003;
        QTest::newRow("a whole long line") << 3 << 20003;
        QTest::newRow("a long line and its break") << 3 << 20004;
        // Removing only the break joins "ab" to the start of the long line, so the head grows by
        // two characters.
        QTest::newRow("the break before a long line") << 2 << 3;
        QTest::newRow("from the line before into a continuation") << 1 << seam + 1;
        // Offset 20003 is the break after the letters, so the stretch takes both breaks and the
        // first five characters of the words line.
        QTest::newRow("the empty line and into the next") << 20003 << 20010;
        // Starts one character before the first seam and ends 8200 characters into the words line,
        // taking the empty line with it.
        QTest::newRow("across two long lines") << seam - 1 << 20005 + 8200;
        QTest::newRow("all of it") << 0 << 37005;
    }
    void deleting_a_stretch_across_seams()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const QString text = "ab\n" + letters(20000) + "\n\n" + words(17000);
        editor->setPlainText(text);
        QTextCursor cursor = editor->textCursor();
        // The anchor goes at from and the position at to, both converted from text offsets, so the
        // selection covers exactly text offsets from to to.
        cursor.setPosition(document_position(document(), from));
        cursor.setPosition(document_position(document(), to), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        press(QStringLiteral("Delete"));
        QString expected = text;
        // Text offsets stay plain string indexes, so the expected text is a single remove.
        expected.remove(from, to - from);
        QCOMPARE(editor->document_text(), expected);
        QString problem = blocks_problem(document());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // One undo and one redo must be enough, so the deletion is a single undo step even when
        // blocks are dropped and seams remade.
        editor->undo();
        QCOMPARE(editor->document_text(), text);
        editor->redo();
        QCOMPARE(editor->document_text(), expected);
        // Typed into where the stretch was, the text still reads as one.
        put_cursor(document_position(document(), from));
        // A line break typed at the join tests that the seams and index left by the deletion still
        // hold up under edits.
        press(QStringLiteral("q Return r"));
        expected.insert(from, QStringLiteral("q\nr"));
        QCOMPARE(editor->document_text(), expected);
        problem = blocks_problem(document());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A run of edits that make, join and cut blocks, undone and redone step
    // by step, passes through exactly the texts it went through.
    void undo_and_redo_pass_through_every_text()
    {
        // The clipboard holds a long words line and a short one, so each paste brings in a line
        // break and a line long enough for seams.
        QGuiApplication::clipboard()->setText(words(30000) + "\nend of paste");
        const QString start = letters(40000) + "\n" + words(30000);
        editor->setPlainText(start);
        // texts starts with the loaded text; step appends the text after each edit, so texts[i] is
        // the state after i steps.
        QStringList texts{start};
        const auto step = [&](const std::function<void()> &edit) {
            edit();
            texts.append(editor->document_text());
        };
        step([&] {
            // Return at the continuation's start splits the first long line at its seam.
            put_cursor(first_seam_end(document()) + 1);
            press(QStringLiteral("Return"));
        });
        step([&] {
            put_cursor(document_position(document(), 100));
            editor->paste_plain();
        });
        step([&] {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(document_position(document(), 5000));
            // Text offsets 5000 to 60000 span the paste made at offset 100, including its line
            // break.
            cursor.setPosition(document_position(document(), 60000), QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
            press(QStringLiteral("Delete"));
        });
        step([&] {
            put_cursor(document_position(document(), 20000));
            press(QStringLiteral("Backspace"));
        });
        // The second paste goes wherever the Backspace left the cursor.
        step([&] { editor->paste_plain(); });
        // Each step must change the text, otherwise matching undo steps to recorded texts below
        // would prove nothing.
        for (int i = 1; i < texts.size(); ++i)
            QVERIFY2(texts[i] != texts[i - 1], qPrintable(QString::number(i)));

        // Each undo must step back exactly one recorded text, so every edit, with the cuts and
        // joins it caused, is one undo step; then the history must be empty.
        for (int i = texts.size() - 2; i >= 0; --i) {
            editor->undo();
            QCOMPARE(editor->document_text(), texts[i]);
            const QString problem = blocks_problem(document());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QVERIFY(!document()->isUndoAvailable());
        for (int i = 1; i < texts.size(); ++i) {
            editor->redo();
            QCOMPARE(editor->document_text(), texts[i]);
        }
        QVERIFY(!document()->isRedoAvailable());
    }

    // Typing that makes a block too long cuts it; Undo takes the cut back
    // with the typing.
    void a_block_typed_past_the_limit_is_cut()
    {
        // Two characters short of the limit, so the ten typed characters push the block past it
        // part way through the typing.
        const QString text = letters(LONGEST - 2);
        editor->setPlainText(text);
        QVERIFY(!has_seams(document()));
        editor->moveCursor(QTextCursor::End);
        press(QStringLiteral("0123456789"));
        QVERIFY(has_seams(document()));
        QCOMPARE(editor->document_text(), text + "0123456789");
        const QString problem = blocks_problem(document());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The cursor stays after what was typed.
        QCOMPARE(text_offset(document(), editor->textCursor().position()), text.size() + 10);
        // Undoing everything must take the cut away with the typed characters, leaving no seam.
        while (document()->isUndoAvailable())
            editor->undo();
        QCOMPARE(editor->document_text(), text);
        QVERIFY(!has_seams(document()));
    }

    // Copying a stretch across a seam copies the characters, not a break.
    void copy_across_a_seam_keeps_the_line()
    {
        const QString text = letters(30000);
        editor->setPlainText(text);
        // The seam's text offset, which is also where its continuation's text begins.
        const int seam = text_offset(document(), first_seam_end(document()));
        QTextCursor cursor = editor->textCursor();
        // Three characters before the seam and four after; the clipboard must get those seven
        // letters with no break between them.
        cursor.setPosition(document_position(document(), seam - 3));
        cursor.setPosition(document_position(document(), seam + 4), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        editor->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(seam - 3, 7));
        // Copying everything must give the whole line without breaks.
        editor->selectAll();
        editor->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // The text of a stretch (what the journal records of an edit), short or
    // most of the text, across seams and line ends, in a text edited in
    // many places as typing at many cursors leaves it.
    void text_between_reads_a_stretch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("from");  // as fractions of the text
        QTest::addColumn<double>("to");
        const QString lines = QStringLiteral("int value = 1;\n").repeated(200);
        const QString mixed = "abc\n" + letters(40000) + "\n\n" + words(30000) + "\nxyz";
        QTest::newRow("a few lines") << lines << 0.1 << 0.2;
        QTest::newRow("most lines") << lines << 0.05 << 0.95;
        QTest::newRow("all of it") << lines << 0.0 << 1.0;
        QTest::newRow("within a long line, across a seam") << mixed << 0.1 << 0.3;
        QTest::newRow("most of long lines and short ones") << mixed << 0.02 << 0.99;
        QTest::newRow("no-break spaces")
            << QString(QChar::Nbsp).repeated(300) + "\n" + QString(300, QChar::Nbsp) << 0.1 << 0.9;
    }
    void text_between_reads_a_stretch()
    {
        QFETCH(QString, text);
        QFETCH(double, from);
        QFETCH(double, to);
        editor->setPlainText(text);
        // A letter put in at every 97th place, each its own piece of text.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        // Walks down from the last multiple of 97, so each insert leaves the offsets still to come
        // unchanged and the string and the document stay in step; with 300 characters the inserts
        // go at 291, 194 and 97.
        for (int at = text.size() / 97 * 97; at > 0; at -= 97) {
            // Inserting just after a high surrogate would split a pair, so that place is skipped.
            if (text.at(at - 1).isHighSurrogate())
                continue;
            text.insert(at, QLatin1Char('#'));
            cursor.setPosition(document_position(document(), at));
            cursor.insertText(QStringLiteral("#"));
        }
        cursor.endEditBlock();
        // The document must read the same as the string edited alongside it.
        QCOMPARE(file_text(document()), text);
        // The fractions become offsets in the edited text: with 1000 characters, 0.1 to 0.2 reads
        // offsets 100 up to 200.
        const int start = int(from * text.size());
        const int end = int(to * text.size());
        QCOMPARE(text_between(document(), document_position(document(), start),
                              document_position(document(), end)),
                 text.mid(start, end - start));
    }

    // Line, column, characters and selection count the line as one.
    void status_figures_count_the_line_as_one()
    {
        // After "ab\n" come 40000 letters, one surrogate pair, "z\n" and "last", 40011 code units
        // in all.
        const QString text = "ab\n" + letters(40000) + QString::fromUcs4(U"\U0001F600") + "z\nlast";
        editor->setPlainText(text);
        QVERIFY(has_seams(document()));
        const auto at = [&](int offset) { return document_position(document(), offset); };
        // Line and column count from one, so 30000 characters into the second line is column
        // 30001, whatever seams lie before it.
        StatusFigures f = status_figures(document(), at(3 + 30000), at(3 + 30000));
        QCOMPARE(f.line, 2);
        QCOMPARE(f.col, 30001);
        QCOMPARE(f.chars, text.size() - 1);  // the pair counts once
        // Offset 3 + 40002 lies just past the pair: 40000 letters and the pair as one character
        // put the column at 40002.
        f = status_figures(document(), at(3 + 40002), at(3 + 40002));
        QCOMPARE(f.col, 40002);
        f = status_figures(document(), at(text.size() - 1), at(3));
        QCOMPARE(f.line, 3);
        QCOMPARE(f.col, 4);
        QCOMPARE(f.selection, text.size() - 1 - 3 - 1);
    }

    // Go-to-line's view of the lines: their count, lengths and positions.
    void lines_by_number()
    {
        const QString text = "ab\n" + words(50000) + "\n\n" + letters(17000);
        editor->setPlainText(text);
        QCOMPARE(line_count(document()), 4);
        QCOMPARE(line_length(document(), 0), 2);
        QCOMPARE(line_length(document(), 1), 50000);
        QCOMPARE(line_length(document(), 2), 0);
        QCOMPARE(line_length(document(), 3), 17000);
        // A column past the line's end lands at its end: column 90000 in the 50000-character line
        // gives offset 3 + 50000.
        QCOMPARE(text_offset(document(), position_in_line(document(), 1, 45000)), 3 + 45000);
        QCOMPARE(text_offset(document(), position_in_line(document(), 1, 90000)), 3 + 50000);
        // The last line starts after "ab\n", 50000 characters, their break and the empty line's
        // break, hence 3 + 50000 + 2.
        QCOMPARE(text_offset(document(), position_in_line(document(), 3, 0)), 3 + 50000 + 2);
        QCOMPARE(line_number(line_head(document(), 3)), 3);
        QCOMPARE(line_number(line_tail(line_head(document(), 1))), 1);
        // Every block, head or continuation, must report the zero-based number of its line, which
        // is the count of newlines before its start.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const int offset = text_offset(document(), block.position());
            QCOMPARE(line_number(block), text.left(offset).count(QLatin1Char('\n')));
        }
    }

    // Saving writes the bytes that were read, also after edits at a seam.
    void saving_writes_the_text_byte_for_byte()
    {
        TestHome home;
        const QString text = words(20000) + "\n" + letters(33333) + "\n";
        Document file;
        file.start_new_file(home.file("long.txt"));
        // The editor shows the Document's own text document, so the text set below is what save_to
        // writes.
        editor->show_document(file.text_document());
        // The document goes before the editor does.
        const auto release = qScopeGuard([this] { editor->release_document(); });
        editor->setPlainText(text);
        QString error;
        QVERIFY2(file.save_to(home.file("long.txt"), &error), qPrintable(error));
        // The saved bytes must be the UTF-8 of the text, with no extra break at a seam.
        QCOMPARE(read_all(home.file("long.txt")), text.toUtf8());

        const int seam_end = first_seam_end(document());
        const int seam = text_offset(document(), seam_end);
        put_cursor(seam_end);
        // From the head's end, Delete takes the first character of the continuation, Backspace the
        // last of the head, and Return puts a break there: two characters around the seam become
        // one newline.
        press(QStringLiteral("Delete Backspace Return"));
        QString expected = text;
        expected.replace(seam - 1, 2, QStringLiteral("\n"));
        QCOMPARE(editor->document_text(), expected);
        QVERIFY(file.save_to(home.file("long.txt"), &error));
        QCOMPARE(read_all(home.file("long.txt")), expected.toUtf8());
        file.close();
    }
};

QTEST_MAIN(TestLineSegments)
#include "tst_line_segments.moc"
