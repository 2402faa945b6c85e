// Several cursors without a widget: edits at every cursor as one undo step,
// merging, column rectangles by screen column, pasting a line per cursor,
// the next occurrence and the cursors kept for undo steps.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "editor/multi_cursor.h"

namespace {

// Texts with the cursors written in: "|" is a cursor; "[" before it is the
// anchor of its selection, "]" after it the anchor of a backward one.
QVector<CursorRange> parse(QString &marked)
{
    QVector<CursorRange> ranges;
    QString text;
    // anchor stays -1 until a "[" is read, so a "|" with no "[" before it gives an empty range
    // whose anchor equals its position.
    int anchor = -1;
    for (const QChar c : qAsConst(marked)) {
        if (c == QLatin1Char('[')) {
            anchor = text.size();
        } else if (c == QLatin1Char('|')) {
            // Offsets are into the text without marks: "[ab|c" gives {0, 2} on "abc", and "a|b"
            // gives {1, 1}.
            ranges.append({anchor < 0 ? int(text.size()) : anchor, int(text.size())});
            anchor = -1;
        } else if (c == QLatin1Char(']')) {
            // Only the range just closed is changed, so a "]" belongs to the "|" read before it;
            // "|abc]" gives {3, 0}, with the anchor after the text and the position before it.
            ranges.last().anchor = text.size();
        } else {
            text.append(c);
        }
    }
    // The caller's string becomes the text with the marks stripped, ready for the document; the
    // ranges come back in the order their "|" marks appear.
    marked = text;
    return ranges;
}

QString mark(QString text, QVector<CursorRange> ranges)
{
    // Sorting by start lets the loop insert from the last range backwards without shifting a range
    // still to be written. ranges is a copy, so the caller's order is untouched.
    std::sort(ranges.begin(), ranges.end(),
              [](const CursorRange &a, const CursorRange &b) { return a.start() < b.start(); });
    // From the end, so that earlier offsets still hold.
    for (int i = ranges.size() - 1; i >= 0; --i) {
        const CursorRange &range = ranges[i];
        if (range.empty()) {
            text.insert(range.position, QLatin1Char('|'));
        } else if (range.anchor < range.position) {
            text.insert(range.position, QLatin1Char('|'));
            text.insert(range.anchor, QLatin1Char('['));
        } else {
            // Backward selection: the anchor is the later offset, so {3, 0} on "abc" becomes
            // "abc]" and then "|abc]".
            text.insert(range.anchor, QLatin1Char(']'));
            text.insert(range.position, QLatin1Char('|'));
        }
    }
    return text;
}

QList<QTextCursor> cursors_at(QTextDocument &document, const QVector<CursorRange> &ranges)
{
    QList<QTextCursor> cursors;
    for (const CursorRange &range : ranges) {
        // Setting the anchor first and then moving with KeepAnchor lets the position lie below the
        // anchor, so backward selections keep their direction.
        QTextCursor cursor(&document);
        cursor.setPosition(range.anchor);
        cursor.setPosition(range.position, QTextCursor::KeepAnchor);
        cursors.append(cursor);
    }
    return cursors;
}

QVector<CursorRange> ranges_of(const QList<QTextCursor> &cursors)
{
    // Anchor and position are read back as they are, so mark can show which way each selection
    // points after the edit.
    QVector<CursorRange> ranges;
    for (const QTextCursor &cursor : cursors)
        ranges.append({cursor.anchor(), cursor.position()});
    return ranges;
}

// Two columns for the ideographs, one for everything else.
int cjk_width(uint code_point)
{
    // The width function gets whole code points, so an emoji's surrogate pair arrives as one value
    // outside this range and counts as one column.
    return (code_point >= 0x4E00 && code_point <= 0x9FFF) ? 2 : 1;
}

// The indentation every edit gets. With it the rows expect a tab to insert spaces up to the next
// multiple of four columns ("b|c" gains three), and backspace or unindent to remove four spaces.
const Indentation SPACES_4{false, 4};

}  // namespace

// Registers CursorRange so that it, and the QVector<CursorRange> column of the next-occurrence
// rows, can be stored in QtTest data tables.
Q_DECLARE_METATYPE(CursorRange)

class TestMultiCursor : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot fills a table, and QtTest runs the slot of the same name once per row, with
    // QFETCH reading the columns.
    void edits_at_every_cursor_data();
    void edits_at_every_cursor();
    void merging_data();
    void merging();
    void screen_columns_data();
    void screen_columns();
    void column_rectangles_data();
    void column_rectangles();
    void lines_for_cursors_data();
    void lines_for_cursors();
    void next_occurrence_data();
    void next_occurrence();
    void cursor_history();
};

void TestMultiCursor::edits_at_every_cursor_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");

    // The column holds the edit as an int; edits_at_every_cursor turns it back into a CursorEdit.
    const int insert = int(CursorEdit::insert);
    const int back = int(CursorEdit::backspace);
    const int del = int(CursorEdit::delete_next);
    const int enter = int(CursorEdit::line_break);
    const int tab = int(CursorEdit::indent);
    const int untab = int(CursorEdit::unindent);
    const int paste = int(CursorEdit::paste);
    QTest::newRow("type at three lines") << "a|b\nc|d\n|" << insert << "x" << "ax|b\ncx|d\nx|";
    QTest::newRow("type over selections")
        << "[one|, two, |three]" << insert << "4" << "4|, two, 4|";
    QTest::newRow("backspace at line starts joins lines")
        << "ab\n|cd\n|ef" << back << "" << "ab|cd|ef";
    // The cursor at offset 0 has nothing before it and stays put, while the other cursor still
    // deletes its "c".
    QTest::newRow("backspace at the very start does nothing there")
        << "|ab\nc|d" << back << "" << "|ab\n|d";
    // Inside leading blanks, backspace removes one level of four spaces: eight become four, and
    // four become none.
    QTest::newRow("backspace takes an indentation level")
        << "        |a\n    |b" << back << "" << "    |a\n|b";
    QTest::newRow("delete at line ends joins lines") << "ab|\ncd|\nef" << del << "" << "ab|cd|ef";
    QTest::newRow("delete at the very end does nothing there")
        << "a|b\ncd|" << del << "" << "a|\ncd|";
    // Each new line repeats the leading whitespace of the line it split, whether spaces or a tab.
    QTest::newRow("enter keeps each line's indentation")
        << "  a|b\n\tc|d" << enter << "" << "  a\n  |b\n\tc\n\t|d";
    QTest::newRow("tab at each cursor") << "|a\nb|c" << tab << "" << "    |a\nb   |c";
    // Two cursors on one line still unindent it only once: eight spaces become four, not zero.
    QTest::newRow("shift+tab once for a line with two cursors")
        << "        a|b|c\n    d|" << untab << "" << "    a|b|c\nd|";
    // The final break starts no line, so the three lines go one to each cursor, in order.
    QTest::newRow("paste of N lines into N cursors")
        << "|1\n|2\n|3" << paste << "a\nb\nc\n" << "a|1\nb|2\nc|3";
    QTest::newRow("paste of one line into N cursors")
        << "|1\n|2\n|3" << paste << "ab" << "ab|1\nab|2\nab|3";
    // Three lines cannot pair up with two cursors, so each cursor gets the whole text.
    QTest::newRow("paste of other line counts goes whole to each")
        << "|1\n|2" << paste << "a\nb\nc" << "a\nb\nc|1\na\nb\nc|2";
    // Offsets count UTF-16 units, so the emoji takes two, and the cursor before it stays at the
    // line start.
    QTest::newRow("wide characters") << QString::fromUtf8("中|文\n|😀") << insert << "x"
                                     << QString::fromUtf8("中x|文\nx|😀");
}

void TestMultiCursor::edits_at_every_cursor()
{
    QFETCH(QString, before);
    QFETCH(int, edit);
    QFETCH(QString, text);
    QFETCH(QString, after);

    // parse strips the marks in place; the stripped text is kept for the comparison after undo.
    QString plain = before;
    const QVector<CursorRange> ranges = parse(plain);
    QTextDocument document;
    document.setPlainText(plain);
    QList<QTextCursor> cursors = cursors_at(document, ranges);
    edit_at_cursors(cursors, CursorEdit(edit), text, SPACES_4);
    QVector<CursorRange> now = ranges_of(cursors);
    // Cursors the edit left at one place are collapsed before marking. The returned main index is
    // not needed here.
    merge_ranges(now, 0);
    QCOMPARE(mark(document.toPlainText(), now), after);

    // One step back to the text as it was.
    QVERIFY(document.isUndoAvailable());
    document.undo();
    QCOMPARE(document.toPlainText(), plain);
    // No second step remains, so the edits at every cursor formed one undo command, not one per
    // cursor.
    QVERIFY(!document.isUndoAvailable());
}

void TestMultiCursor::merging_data()
{
    QTest::addColumn<QString>("before");
    // main indexes the ranges in the order their marks appear; main_after is its index among the
    // merged, sorted ranges.
    QTest::addColumn<int>("main");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("main_after");

    QTest::newRow("apart stay apart, sorted") << "a|b|c|" << 2 << "a|b|c|" << 2;
    // The two cursors at offset 2 become one, and main index 1 moves to 0.
    QTest::newRow("cursors at one place") << "ab||c" << 1 << "ab|c" << 0;
    QTest::newRow("cursor inside a selection") << "[ab|c" << 0 << "[ab|c" << 0;
    // The marks give only {1, 4}. merging() adds {0, 2} by hand, and the two become {0, 4}.
    QTest::newRow("overlapping selections") << "x[abc|" << 0 << "[xabc|" << 0;
    // {0, 2} and {2, 4} only share an edge, so they stay as two ranges.
    QTest::newRow("touching selections stay apart") << "[ab|[cd|" << 1 << "[ab|[cd|" << 1;
    // The empty cursor at 2 touches the end of {0, 2} and is absorbed into it.
    QTest::newRow("cursor at a selection's edge joins it") << "[ab||cd" << 1 << "[ab|cd" << 0;
    // {3, 0} and {3, 3} merge into the backward {3, 0}, not a forward selection.
    QTest::newRow("a backward selection keeps its direction") << "|abc]|d" << 1 << "|abc]d" << 0;
    // Two of the four cursors sit at offset 1, so three remain, and main 3 becomes 2.
    QTest::newRow("main after merged ones moves up") << "a||b|c|" << 3 << "a|b|c|" << 2;
}

void TestMultiCursor::merging()
{
    QFETCH(QString, before);
    QFETCH(int, main);
    QFETCH(QString, after);
    QFETCH(int, main_after);

    QString text = before;
    QVector<CursorRange> ranges = parse(text);
    // Overlaps that the marks cannot write: added by hand.
    if (QByteArray(QTest::currentDataTag()) == "cursor inside a selection")
        ranges.append({1, 1});
    // {0, 2} goes in front of {1, 4}, so main 0 names the added range.
    if (QByteArray(QTest::currentDataTag()) == "overlapping selections")
        ranges.prepend({0, 2});
    // Out of order, as cursors are added.
    std::reverse(ranges.begin(), ranges.end());
    // Reversing mirrors the indices: with four ranges, main 3 becomes index 0.
    const int main_index = ranges.size() - 1 - main;
    // merge_ranges changes the vector in place and returns where the main cursor ended up.
    const int merged_main = merge_ranges(ranges, main_index);
    QCOMPARE(mark(text, ranges), after);
    QCOMPARE(merged_main, main_after);
}

void TestMultiCursor::screen_columns_data()
{
    // index is a UTF-16 offset into the line; column is the screen column, with tabs four wide and
    // cjk_width for everything else.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("column");

    QTest::newRow("plain") << "abc" << 2 << 2;
    QTest::newRow("after a tab") << "\tx" << 1 << 4;
    // A tab after two columns only reaches the next stop at 4, so "x" starts there.
    QTest::newRow("a tab after two characters") << "ab\tx" << 3 << 4;
    QTest::newRow("two tabs") << "\t\tx" << 2 << 8;
    QTest::newRow("wide characters") << QString::fromUtf8("中文x") << 2 << 4;
    // The emoji is two UTF-16 units but one column wide, so index 2 is column 1.
    QTest::newRow("a surrogate pair is one character")
        << QString::fromUtf8("😀x") << 2 << 1;
    // An index past the end gives the width of the whole line.
    QTest::newRow("past the end") << "ab" << 9 << 2;
}

void TestMultiCursor::screen_columns()
{
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(int, column);
    // The reverse check is skipped for the past-the-end row, because column 2 maps back to index
    // 2, not 9.
    QCOMPARE(screen_column(line, index, 4, cjk_width), column);
    // And back: the character at that column is the one there.
    if (index <= line.size())
        QCOMPARE(index_at_screen_column(line, column, 4, cjk_width), index);
}

void TestMultiCursor::column_rectangles_data()
{
    QTest::addColumn<QString>("text");
    // The rectangle's two corners, each as (screen column, line); main is expected to index the
    // range on the head's line.
    QTest::addColumn<QPoint>("anchor");  // (screen column, line)
    QTest::addColumn<QPoint>("head");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("main");

    // Columns 1 to 4 select "bcd". Line "a" ends at column 1, so it gets only a cursor there, and
    // "ab" gets just "b".
    QTest::newRow("lines of different lengths")
        << "abcdef\na\nab\nabcdef" << QPoint(1, 0) << QPoint(4, 3)
        << "a[bcd|ef\na|\na[b|\na[bcd|ef" << 3;
    // The head is left of the anchor, so every range is backward, with the position at column 2
    // and the anchor at 4.
    QTest::newRow("upwards, the head's line is main")
        << "abcdef\nabcdef" << QPoint(4, 1) << QPoint(2, 0) << "ab|cd]ef\nab|cd]ef" << 0;
    // A zero-width rectangle gives an empty cursor on every line, including the empty middle line.
    QTest::newRow("no width: a cursor on each line")
        << "abc\n\nabc" << QPoint(2, 0) << QPoint(2, 2) << "ab|c\n|\nab|c" << 2;
    QTest::newRow("tabs count by their width")
        << "\tabc\nabcdefgh" << QPoint(4, 0) << QPoint(6, 1) << "\t[ab|c\nabcd[ef|gh" << 1;
    // The tab covers columns 2 to 4 and straddles the left edge at 3, so the selection starts
    // after it, at "c".
    QTest::newRow("a tab across the left edge is left out")
        << "ab\tcd\nabcdef" << QPoint(3, 0) << QPoint(5, 1) << "ab\t[c|d\nabc[de|f" << 1;
    QTest::newRow("wide characters")
        << QString::fromUtf8("中文字\nabcdef") << QPoint(2, 0) << QPoint(4, 1)
        << QString::fromUtf8("中[文|字\nab[cd|ef") << 1;
    QTest::newRow("lines past the end are clamped")
        << "ab\ncd" << QPoint(1, 1) << QPoint(1, 9) << "ab\nc|d" << 0;
}

void TestMultiCursor::column_rectangles()
{
    QFETCH(QString, text);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, head);
    QFETCH(QString, after);
    QFETCH(int, main);

    QTextDocument document;
    document.setPlainText(text);
    // column_ranges takes the anchor's line and column, then the head's line and column, then the
    // tab width and the width function.
    const CursorSet set =
        column_ranges(&document, anchor.y(), anchor.x(), head.y(), head.x(), 4, cjk_width);
    QCOMPARE(mark(text, set.ranges), after);
    QCOMPARE(set.main, main);
}

void TestMultiCursor::lines_for_cursors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursors");
    // An empty expected list means the text is not split per cursor and goes whole to each cursor,
    // as in the paste rows.
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("as many lines") << "a\nb" << 2 << QStringList{"a", "b"};
    QTest::newRow("a last line break starts no line") << "a\nb\n" << 2 << QStringList{"a", "b"};
    QTest::newRow("Windows line breaks") << "a\r\nb\r\n" << 2 << QStringList{"a", "b"};
    QTest::newRow("empty lines count") << "\n\n" << 2 << QStringList{"", ""};
    QTest::newRow("fewer lines") << "a\nb" << 3 << QStringList();
    QTest::newRow("more lines") << "a\nb\nc" << 2 << QStringList();
    QTest::newRow("one cursor takes it whole") << "a" << 1 << QStringList();
}

void TestMultiCursor::lines_for_cursors()
{
    QFETCH(QString, text);
    QFETCH(int, cursors);
    QFETCH(QStringList, lines);
    // The leading :: reaches the free function that this slot's own name hides.
    QCOMPARE(::lines_for_cursors(text, cursors), lines);
}

void TestMultiCursor::next_occurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    // from is where the search starts; taken holds the ranges already selected; found is the start
    // of the match, or -1.
    QTest::addColumn<int>("from");
    QTest::addColumn<QVector<CursorRange>>("taken");
    QTest::addColumn<int>("found");

    // "foo" is at 0 and 13, "Foo" at 4 and "food" at 8.
    const QString text = QStringLiteral("foo Foo food foo");
    QTest::newRow("the next one") << text << "foo" << false << false << 3
                                  << QVector<CursorRange>{{0, 3}} << 4;
    QTest::newRow("match case passes over Foo")
        << text << "foo" << true << false << 3 << QVector<CursorRange>{{0, 3}} << 8;
    QTest::newRow("whole word passes over food")
        << text << "foo" << true << true << 3 << QVector<CursorRange>{{0, 3}} << 13;
    // Nothing follows offset 16, so the search wraps round and finds "foo" at 0.
    QTest::newRow("wraps round to the start")
        << text << "foo" << true << true << 16 << QVector<CursorRange>{{13, 16}} << 0;
    // Both same-case, whole-word matches are taken, so nothing is left to add.
    QTest::newRow("passes over those taken")
        << text << "foo" << true << true << 3 << QVector<CursorRange>{{0, 3}, {13, 16}} << -1;
    // "fo" at 0 is not the taken range {0, 3}, so it is still found.
    QTest::newRow("taken means the same range, not a part")
        << text << "fo" << true << false << 0 << QVector<CursorRange>{{0, 3}} << 0;
    QTest::newRow("a needle is no pattern")
        << "a.b axb" << "x" << false << false << 0 << QVector<CursorRange>{} << 5;
    QTest::newRow("none at all") << text << "bar" << false << false << 0
                                 << QVector<CursorRange>{} << -1;
    // An empty needle finds nothing rather than matching everywhere.
    QTest::newRow("empty needle") << text << "" << false << false << 0
                                  << QVector<CursorRange>{} << -1;
}

void TestMultiCursor::next_occurrence()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(int, from);
    QFETCH(QVector<CursorRange>, taken);
    QFETCH(int, found);

    FindOptions options;
    options.case_sensitive = match_case;
    options.whole_word = whole_word;
    options.regex = true;  // ignored: what is selected is taken literally
    QCOMPARE(::next_occurrence(text, needle, options, from, taken), found);
}

void TestMultiCursor::cursor_history()
{
    // Each set holds its ranges and the index of its main cursor.
    const CursorSet one{{{1, 1}}, 0};
    const CursorSet two{{{2, 2}, {5, 5}}, 1};
    const CursorSet three{{{3, 3}, {6, 6}}, 0};
    CursorHistory history;
    // Steps of 3 and 2 commands, with a step at one cursor between them.
    history.record(0, 3, one, two);
    history.record(4, 6, two, three);
    // Undoing from 6 to 4 goes back over the second step, so the cursors from before it return.
    QCOMPARE(*history.after_move(6, 4), two);
    QCOMPARE(*history.after_move(3, 0), one);
    QCOMPARE(*history.after_move(0, 3), two);
    QCOMPARE(*history.after_move(4, 6), three);
    // Not a step made here, or not a whole one.
    QVERIFY(!history.after_move(4, 3));
    QVERIFY(!history.after_move(6, 5));
    QVERIFY(!history.after_move(6, 0));
    QVERIFY(!history.after_move(1, 3));
    // New commands after undoing to 4 throw the second step away.
    history.commands_added(4);
    // Both directions over the dropped step now give nothing, while the first step, which lies
    // below 4, is kept.
    QVERIFY(!history.after_move(6, 4));
    QVERIFY(!history.after_move(4, 6));
    QCOMPARE(*history.after_move(3, 0), one);
    // Adding commands at 0 drops every step.
    history.commands_added(0);
    QVERIFY(history.isEmpty());
}

// Creates only a core application, since nothing here shows a widget.
QTEST_GUILESS_MAIN(TestMultiCursor)
#include "tst_multi_cursor.moc"
