// Status-line figures from the block structure agree with counting the text.
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "documents/status_figures.h"

namespace {

// The plain definitions: line feeds before the cursor, code points after the
// last of them, code points in the text and in the selection.
StatusFigures reference(const QString &text, int position, int anchor)
{
    // toUcs4 merges each surrogate pair into one value, so the size counts code points; a half
    // left alone by a cut still counts as one.
    const auto code_points = [](const QString &s) { return qint64(s.toUcs4().size()); };
    const QString before = text.left(position);
    StatusFigures f;
    // Lines are one more than the line feeds before the cursor: in "abc\ndef\nghi" at 6 the prefix
    // "abc\nde" holds one, so the line is 2.
    f.line = 1 + before.count(QLatin1Char('\n'));
    // lastIndexOf gives -1 on the first line, so mid(0) takes the whole prefix; for "abc\nde" it
    // is mid(4) = "de", so the column is 3.
    f.col = 1 + code_points(before.mid(before.lastIndexOf(QLatin1Char('\n')) + 1));
    f.chars = code_points(text);
    // The span starts at whichever end comes first, so backwards selections count the same:
    // position 4, anchor 1 in "ab\ncd" takes mid(1, 3) = "b\nc", three code points with the line
    // break counted once.
    f.selection = code_points(text.mid(qMin(position, anchor), qAbs(position - anchor)));
    return f;
}

// The raw text separates blocks with U+2029; turning those into '\n' gives a string comparable
// with the inserted text and the cursor's positions, while a U+2028 inside a block is left as it
// is.
QString raw_text(const QTextDocument &doc)
{
    QString text = doc.toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

QString describe(const StatusFigures &f)
{
    return QStringLiteral("line %1 col %2 chars %3 sel %4")
        .arg(f.line)
        .arg(f.col)
        .arg(f.chars)
        .arg(f.selection);
}

// Every cursor position, with an empty selection and with the anchor at a
// few other places.
void compare_everywhere(QTextDocument &doc)
{
    // Positions run from 0 to n inclusive, so the end is checked, and so is every unit boundary,
    // including those between the halves of a pair.
    const QString text = raw_text(doc);
    const int n = text.size();
    for (int pos = 0; pos <= n; ++pos) {
        // The anchor is the position itself (empty selection), the start, the end, the middle, or
        // three units back clamped at 0, so selections run both ways and at several lengths.
        for (int anchor : {pos, 0, n, n / 2, qMax(0, pos - 3)}) {
            const QString got = describe(status_figures(&doc, pos, anchor));
            const QString want = describe(reference(text, pos, anchor));
            if (got != want) {
                // QFAIL leaves only this helper, not the test that called it, so callers that go
                // on afterwards check QTest::currentTestFailed().
                QFAIL(qPrintable(QStringLiteral("pos %1 anchor %2 in %3 units: %4, expected %5")
                                     .arg(pos)
                                     .arg(anchor)
                                     .arg(n)
                                     .arg(got, want)));
            }
        }
    }
}

// Each is one code point stored as two UTF-16 units, so a count in units and a count in code
// points differ by one per occurrence.
const QString SMILE = QString::fromUcs4(U"\U0001F600");
const QString CLEF = QString::fromUcs4(U"\U0001D11E");

}  // namespace

class TestStatusFigures : public QObject {
    Q_OBJECT

private slots:
    // Positions and anchors are UTF-16 unit offsets: in "a" + SMILE + "b", offset 2 lies between
    // the halves of the pair, and offset 4, the end, gives column 1 + 3 = 4.
    void figures_match_text_definitions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("anchor");
        const QString ab_smile = QStringLiteral("a") + SMILE + QStringLiteral("b");
        QTest::newRow("nominal: empty document") << QString() << 0 << 0;
        QTest::newRow("nominal: very start") << QStringLiteral("abc\ndef") << 0 << 0;
        QTest::newRow("nominal: very end") << QStringLiteral("abc\ndef") << 7 << 7;
        QTest::newRow("nominal: middle of second line")
            << QStringLiteral("abc\ndef\nghi") << 6 << 6;
        QTest::newRow("nominal: blank lines") << QStringLiteral("\n\n\n") << 2 << 2;
        QTest::newRow("astral: counted once before cursor") << ab_smile << 4 << 4;
        QTest::newRow("astral: on an earlier line")
            << (SMILE + SMILE + QStringLiteral("\nxy")) << 6 << 6;
        // Six units hold three code points, so position 6 with anchor 0 gives chars 3 and
        // selection 3.
        QTest::newRow("astral: only astral, all selected") << (SMILE + CLEF + SMILE) << 6 << 0;
        QTest::newRow("astral: cursor between the halves") << ab_smile << 2 << 2;
        QTest::newRow("astral: selection from between the halves") << ab_smile << 4 << 2;
        QTest::newRow("astral: selection up to between the halves") << ab_smile << 0 << 2;
        QTest::newRow("selection: line break counted once") << QStringLiteral("ab\ncd") << 4 << 1;
        QTest::newRow("selection: backwards") << QStringLiteral("ab\ncd") << 1 << 4;
        QTest::newRow("selection: whole text with astral")
            << (QStringLiteral("x") + SMILE + QStringLiteral("\n\n") + CLEF) << 0 << 7;
        // The units are: pair 0–1, line feed 2, pair 3–4, "a" 5, line feed 6, "b" 7, clef 8–9.
        // Both position 9 and anchor 1 sit between the halves of a pair.
        QTest::newRow("selection: astral on several lines")
            << (SMILE + QStringLiteral("\n") + SMILE + QStringLiteral("a\nb") + CLEF) << 9 << 1;
        // U+0301 is a code point of its own, so "e" plus the mark counts as two.
        QTest::newRow("combining mark: two code points") << QStringLiteral("e\u0301x") << 2 << 0;
        QTest::newRow("line separator: stays inside its line")
            << QStringLiteral("ab\u2028cd\nef") << 5 << 5;
        QTest::newRow("no-break space: a character like any other")
            << QStringLiteral("a\u00a0b") << 3 << 0;
    }

    void figures_match_text_definitions()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, anchor);
        QTextDocument doc;
        // insertText turns each '\n' into a block break; the comparison below checks that the text
        // comes back through raw_text before any figure is judged.
        QTextCursor(&doc).insertText(text);
        QCOMPARE(raw_text(doc), text);
        QCOMPARE(describe(status_figures(&doc, position, anchor)),
                 describe(reference(text, position, anchor)));
        compare_everywhere(doc);
    }

    // The pair counts are kept per block as the text changes: edits that
    // split, merge and delete blocks, and undo and redo, must keep them right.
    void figures_follow_edits()
    {
        QTextDocument doc;
        // This is called before the first edit, so whatever the index keeps for this document is
        // in place while the random edits build and change the text.
        CodePointIndex::of(&doc);
        const QStringList pieces = {QStringLiteral("ab"),   SMILE,
                                    QStringLiteral("\n"),   CLEF + SMILE,
                                    QStringLiteral("x\ny"), QStringLiteral("\n\n"),
                                    QStringLiteral("q")};
        // A fixed seed replays the same edits on every run, so a step number in a failure always
        // names the same edit.
        QRandomGenerator random(20240601);
        for (int step = 0; step < 120; ++step) {
            const QString text = raw_text(doc);
            QTextCursor cursor(&doc);
            // Kinds 0–4 insert, 5–7 delete, 8 undoes and 9 redoes. An empty text always inserts,
            // because a deletion picks its start with bounded(text.size()) and needs at least one
            // unit.
            const int kind = random.bounded(10);
            if (kind < 5 || text.isEmpty()) {
                // Insertion points include the end and the middles of pairs, so a piece can split
                // a pair or land next to a lone half.
                cursor.setPosition(random.bounded(text.size() + 1));
                cursor.insertText(pieces.at(random.bounded(pieces.size())));
            } else if (kind < 8) {
                const int from = random.bounded(text.size());
                cursor.setPosition(from);
                // This removes one to six units, clamped at the end; the cut can take one half of
                // a pair and leave the other.
                cursor.setPosition(qMin(text.size(), from + 1 + random.bounded(6)),
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else if (kind == 8) {
                // Undo and redo replay block splits and merges in reverse; with nothing to undo or
                // redo, the text stays as it is.
                doc.undo();
            } else {
                doc.redo();
            }
            compare_everywhere(doc);
            // Because compare_everywhere's QFAIL returns only from itself, this stops the loop at
            // the first bad step and names that step.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
        }
        // setPlainText replaces the whole document at once rather than through cursor edits.
        doc.setPlainText(SMILE + QStringLiteral("\nfresh"));
        compare_everywhere(doc);
    }

    // Insertions that bring no surrogate into a block without pairs take a
    // shortcut (a loading file's pieces); every other kind must still be
    // counted.
    void counted_insertions_keep_the_counts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("inserted");
        QString plain;
        for (int i = 0; i < 20; ++i)
            plain += QStringLiteral("plain line %1\n").arg(i);
        QTest::newRow("plain into plain") << QStringLiteral("abc\ndef") << 5 << plain;
        QTest::newRow("plain at the end") << QStringLiteral("abc\ndef") << 7 << plain;
        // The units are: "a" 0, pair 1–2, "b" 3, clef 4–5, "c" 6. Inserting at 4 leaves a pair on
        // each side of the new text.
        QTest::newRow("plain splitting a block with pairs on both sides")
            << (QStringLiteral("a") + SMILE + QStringLiteral("b") + CLEF + QStringLiteral("c")) << 4
            << plain;
        // The units are: "x" 0, line feed 1, pair 2–3, "y" 4. Offset 2 starts the second block
        // right before its pair, and offset 5 is its end.
        QTest::newRow("plain before a block's only pair")
            << (QStringLiteral("x\n") + SMILE + QStringLiteral("y")) << 2 << plain;
        QTest::newRow("plain after a block's only pair")
            << (QStringLiteral("x\n") + SMILE + QStringLiteral("y")) << 5 << plain;
        QTest::newRow("pair at the end of the inserted text")
            << QStringLiteral("abc") << 1 << (plain + SMILE);
        QTest::newRow("pairs on many inserted lines")
            << QStringLiteral("abc") << 3 << QString(plain).replace(QStringLiteral("line"), SMILE);
        // The text ends in a lone low half, and the insertion at 2, just before it, ends in a lone
        // high half; afterwards the two halves meet and form one pair that neither string held.
        QTest::newRow("completing a pair across the insertion's end")
            << (QStringLiteral("ab") + SMILE.at(1)) << 2 << (plain + SMILE.at(0));
    }

    void counted_insertions_keep_the_counts()
    {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(QString, inserted);
        QTextDocument doc;
        doc.setPlainText(before);
        CodePointIndex::of(&doc);
        QTextCursor cursor(&doc);
        cursor.setPosition(at);
        insert_counted(cursor, inserted);
        compare_everywhere(doc);
    }

    // Edits declared plain (typing at many cursors) skip reading the blocks
    // only while the text has no surrogate at all: taking a character away
    // can join two halves into a pair.
    void plain_edits_keep_the_counts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("earlier");  // inserted at 0 first, undeclared
        QTest::addColumn<int>("from");  // in the text with `earlier`
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("typed");
        const QChar high = SMILE.at(0);
        const QChar low = SMILE.at(1);
        QTest::newRow("plain text stays plain")
            << QStringLiteral("abc\ndef\nghi") << QString() << 1 << 9 << QStringLiteral("x\ny");
        // The units are: "a" 0, high 1, "x" 2, low 3. Removing 2..3 with nothing typed puts the
        // two halves side by side as one pair.
        QTest::newRow("halves joined by taking away what parted them")
            << (QStringLiteral("a") + high + QStringLiteral("x") + low) << QString() << 2 << 3
            << QString();
        // earlier puts a high half at 0, giving high, "x", low, line feed, "line"; removing 1..2
        // joins the halves, and the high half never passed through a plain edit.
        QTest::newRow("halves joined, the first one typed earlier")
            << (QStringLiteral("x") + low + QStringLiteral("\nline")) << QString(high) << 1 << 2
            << QString();
        // The units are: "a" 0, line feed 1, pair 2–3, line feed 4, "b" 5. Replacing 1..5 with "z"
        // removes the pair and joins three lines into "azb".
        QTest::newRow("a pair taken away, lines joined")
            << (QStringLiteral("a\n") + SMILE + QStringLiteral("\nb")) << QString() << 1 << 5
            << QStringLiteral("z");
        // earlier puts a pair at 0, and the line feed then typed at 0 pushes that pair into a new
        // second block.
        QTest::newRow("a pair typed earlier, then a line split before it")
            << QStringLiteral("abc") << SMILE << 0 << 0 << QStringLiteral("\n");
    }

    void plain_edits_keep_the_counts()
    {
        QFETCH(QString, before);
        QFETCH(QString, earlier);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, typed);
        QTextDocument doc;
        doc.setPlainText(before);
        CodePointIndex::of(&doc);
        QTextCursor cursor(&doc);
        // A new cursor starts at 0, so earlier goes in front, before and outside the plain
        // declaration; an empty earlier inserts nothing.
        cursor.insertText(earlier);
        {
            // The declaration lives only within these braces, so only the edit block inside is
            // declared plain, and it ends before the counts are compared.
            const CodePointIndex::PlainEdit plain(&doc);
            cursor.beginEditBlock();
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.insertText(typed);
            cursor.endEditBlock();
        }
        compare_everywhere(doc);
    }

    // A selection in a long document whose ends move a little at a time, then
    // jump, with astral characters spread over many lines.
    void selection_in_long_document()
    {
        QString text;
        // Every seventh line starts with a pair: 429 pairs add 858 units to the 28890 units of the
        // "line N\n" lines, so n is 29748.
        for (int i = 0; i < 3000; ++i)
            text += (i % 7 == 0 ? SMILE : QString()) + QStringLiteral("line %1\n").arg(i);
        QTextDocument doc;
        doc.setPlainText(text);
        QCOMPARE(raw_text(doc), text);
        const int n = text.size();
        // Each pair is (anchor, position). The position steps by one or a few units around 20000,
        // then the anchor steps from 10 down to 5, then both jump. The last entry takes n - 1
        // here, because 200000 is not below n.
        const QList<QPair<int, int>> moves = {{0, n},
                                              {n, 0},
                                              {10, 20000},
                                              {10, 20001},
                                              {10, 20003},
                                              {10, 19990},
                                              {9, 19990},
                                              {5, 19990},
                                              {n / 2, n - 1},
                                              {n / 2, 3},
                                              {n - 5, n},
                                              {n - 5, 100},
                                              {200000 < n ? 200000 : n - 1, 7}};
        for (const auto &m : moves) {
            // m.second is passed as the position and m.first as the anchor.
            QCOMPARE(describe(status_figures(&doc, m.second, m.first)),
                     describe(reference(text, m.second, m.first)));
        }
        // Edits between queries invalidate what was remembered.
        QTextCursor cursor(&doc);
        cursor.setPosition(50);
        // Two pairs at 50 shift everything after them by four units, so the same query as before,
        // (10, 20003), must reflect the edited text and cannot reuse what earlier queries found.
        cursor.insertText(SMILE + SMILE);
        const QString edited = raw_text(doc);
        QCOMPARE(describe(status_figures(&doc, 20003, 10)), describe(reference(edited, 20003, 10)));
    }

    // Fields are separated by two spaces, with a bar before the zoom; with no figures the status
    // shows dashes, and a zero selection gives an empty string rather than "0 chars".
    void status_texts()
    {
        StatusFigures f;
        f.line = 12;
        f.col = 3;
        f.chars = 4567;
        QCOMPARE(status_line_text(f, 125),
                 QStringLiteral("LN 12  Col 3  Chars 4567  |  Zoom 125%"));
        QCOMPARE(empty_status_line_text(100), QStringLiteral("LN - Col - Chars  |  Zoom 100%"));
        QCOMPARE(selection_text(0), QString());
        QCOMPARE(selection_text(3), QStringLiteral("Selection: 3 chars"));
    }
};

QTEST_MAIN(TestStatusFigures)
#include "tst_status_figures.moc"
