// The editing commands on a text and a cursor: indentation and its
// detection, comments, line commands, case, trailing white space, brackets.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "documents/line_segments.h"
#include "editor/text_commands.h"

namespace {

// Texts with the cursor written in: "|" is where it stands, "^" where its
// selection's anchor is (no "^": nothing selected).
void load(QTextDocument &document, QTextCursor &cursor, QString marked)
{
    // The '^' comes out first, so '|' is then searched in a text that no longer holds it, and
    // position_at is already an offset into the plain text.
    const int anchor_at = marked.indexOf(QLatin1Char('^'));
    if (anchor_at >= 0)
        marked.remove(anchor_at, 1);
    const int position_at = marked.indexOf(QLatin1Char('|'));
    QVERIFY2(position_at >= 0, "no cursor in the text");
    marked.remove(position_at, 1);
    // anchor_at was taken while '|' was still in the text, so an anchor after the cursor is one
    // too far. Example: "a|bc^d" gives anchor_at 4 and position_at 1; since 4 > 1 the anchor
    // becomes 3, just before "d" in "abcd". With no '^' the anchor equals the position and nothing
    // is selected.
    int anchor = anchor_at < 0 ? position_at : anchor_at;
    if (anchor_at > position_at)
        --anchor;
    const int position = position_at;
    document.setPlainText(marked);
    LineSegments::attach(&document);
    // The loading itself must not be an undo step: commands() relies on an empty undo stack before
    // the command runs.
    document.clearUndoRedoStacks();
    cursor = QTextCursor(&document);
    // Offsets in the marked text go through document_position before they reach the cursor, and
    // marked() maps back with text_offset. The anchor is set first and the position second with
    // KeepAnchor, so a backward selection stays backward.
    cursor.setPosition(document_position(&document, anchor));
    cursor.setPosition(document_position(&document, position), QTextCursor::KeepAnchor);
}

// Writes the cursor back into the file text in the same notation load reads, so a row's expected
// result is a single string compare.
QString marked(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    QString text = file_text(document);
    const int anchor = text_offset(document, cursor.anchor());
    const int position = text_offset(document, cursor.position());
    // With an empty selection only '|' is written, never '^'.
    if (anchor == position)
        return text.insert(position, QLatin1Char('|'));
    // The later mark first, so the earlier one's offset still holds.
    if (anchor > position)
        return text.insert(anchor, QLatin1Char('^')).insert(position, QLatin1Char('|'));
    return text.insert(position, QLatin1Char('|')).insert(anchor, QLatin1Char('^'));
}

const CommentMarkers CPP{QStringLiteral("//"), QStringLiteral("/*"), QStringLiteral("*/")};
const CommentMarkers PYTHON{QStringLiteral("#"), {}, {}};
const CommentMarkers CSS{{}, QStringLiteral("/*"), QStringLiteral("*/")};
// The fields are the tabs flag and the width, as display_names shows: SPACES_4 indents with four
// spaces, TABS with tab characters at width 4.
const Indentation SPACES_4{false, 4};
const Indentation TABS{true, 4};

// Runs a command by the name a table row gives it.
bool run(const QString &command, QTextCursor &cursor)
{
    // These two commands give no result, so they report true; commands() accepts that only because
    // every row using them changes the text.
    if (command == QLatin1String("enter")) {
        insert_line_break(cursor);
        return true;
    }
    if (command == QLatin1String("tab")) {
        insert_indentation(cursor, SPACES_4);
        return true;
    }
    if (command == QLatin1String("tab with tabs")) {
        insert_indentation(cursor, TABS);
        return true;
    }
    if (command == QLatin1String("unindent"))
        return unindent_lines(cursor, SPACES_4);
    if (command == QLatin1String("unindent tabs"))
        return unindent_lines(cursor, TABS);
    if (command == QLatin1String("backspace"))
        return backspace_indentation(cursor, SPACES_4);
    if (command == QLatin1String("comment c++"))
        return toggle_comment(cursor, CPP);
    if (command == QLatin1String("comment python"))
        return toggle_comment(cursor, PYTHON);
    if (command == QLatin1String("comment css"))
        return toggle_comment(cursor, CSS);
    if (command == QLatin1String("comment plain"))
        return toggle_comment(cursor, CommentMarkers());
    if (command == QLatin1String("duplicate"))
        return duplicate_lines_or_selection(cursor);
    if (command == QLatin1String("up"))
        return move_lines(cursor, true);
    if (command == QLatin1String("down"))
        return move_lines(cursor, false);
    if (command == QLatin1String("delete"))
        return delete_lines(cursor);
    if (command == QLatin1String("join"))
        return join_lines(cursor);
    if (command == QLatin1String("sort"))
        return sort_lines(cursor);
    if (command == QLatin1String("upper"))
        return change_case(cursor, true);
    if (command == QLatin1String("lower"))
        return change_case(cursor, false);
    if (command == QLatin1String("trim"))
        return trim_trailing_white_space(cursor);
    // An unknown name stops the whole run, so a misspelt command in a row cannot pass quietly.
    qFatal("no command %s", qPrintable(command));
    return false;
}

// Cycles through a to z, so 28 gives "abcdefghijklmnopqrstuvwxyzab"; with no spaces or breaks the
// text stays one line however long it is.
QString letters(int n)
{
    QString text(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        text[i] = QChar(u'a' + i % 26);
    return text;
}

}  // namespace

class TestTextCommands : public QObject {
    Q_OBJECT

private slots:
    // Every row uses a fallback of width 8 whose tabs flag is the fallback_tabs column, so an
    // expected width of 8 means the fallback's width was kept.
    void detects_indentation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fallback_tabs");
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<int>("width");

        // The fallback asks for tabs, yet the four-space indentation in the text wins.
        QTest::newRow("four spaces") << "a {\n    b {\n        c\n    }\n}\n" << true << false << 4;
        QTest::newRow("two spaces") << "a:\n  b:\n    c: 1\n  d: 2\n" << true << false << 2;
        // Tabs say nothing of a width, so the width stays the fallback's 8.
        QTest::newRow("tabs keep the fallback width")
            << "a {\n\tb {\n\t\tc\n\t}\n}\n" << false << true << 8;
        QTest::newRow("nothing indented: the fallback") << "a\nb\n\nc\n" << true << true << 8;
        QTest::newRow("empty: the fallback") << "" << false << false << 8;
        // The step comes out as 4 although lines sit at columns 8 and 12; the blank line and the
        // drop from 12 back to 0 do not lower it.
        QTest::newRow("blank lines and deep closes do not change the step")
            << "a\n    b\n\n        c\n            d\ne\n    f\n" << true << false << 4;
        // The one-space " * " lines would give a step of 1 if counted; the body's four spaces
        // decide instead.
        QTest::newRow("a block comment's stars are not a level")
            << "/**\n * one\n * two\n * three\n */\nf() {\n    x;\n}\n"
            << false << false << 4;
        // Two tab-indented lines against one two-space line: tabs win, with the fallback's width.
        QTest::newRow("more tab lines than space lines")
            << "a\n\tb\n\tc\n  d\n" << false << true << 8;
    }
    void detects_indentation()
    {
        QFETCH(QString, text);
        QFETCH(bool, fallback_tabs);
        QFETCH(bool, tabs);
        QFETCH(int, width);
        QTextDocument document(text);
        const Indentation found = detect_indentation(&document, {fallback_tabs, 8});
        QCOMPARE(found.tabs, tabs);
        QCOMPARE(found.width, width);
    }

    // Only the start of the text is read: what comes after the sample says
    // nothing, however much of it there is.
    void detection_reads_a_bounded_sample()
    {
        // The sample alternates "x" and "  x", so its only indentation is two spaces. Three times
        // as many lines with tab indentation follow and would outnumber it if read. With TABS as
        // the fallback, {false, 2} can come only from the sample.
        QString text;
        for (int i = 0; i < INDENT_SAMPLE_LINES; ++i)
            text += (i % 2 ? QStringLiteral("  x\n") : QStringLiteral("x\n"));
        for (int i = 0; i < 3 * INDENT_SAMPLE_LINES; ++i)
            text += (i % 2 ? QStringLiteral("\tx\n") : QStringLiteral("x\n"));
        QTextDocument document(text);
        QCOMPARE(detect_indentation(&document, TABS), (Indentation{false, 2}));

        // Blank lines count towards the blocks walked, not the lines read.
        QTextDocument blank(QString(INDENT_SAMPLE_BLOCKS + 10, QLatin1Char('\n'))
                            + QStringLiteral("a\n  b\n"));
        // The only indented line lies beyond the block limit, so nothing indented is seen and the
        // fallback comes back unchanged.
        QCOMPARE(detect_indentation(&blank, TABS), TABS);
    }

    void display_names()
    {
        // Spaces show their width; tabs show the width as the tab size.
        QCOMPARE((Indentation{false, 4}).display_name(), QStringLiteral("Spaces: 4"));
        QCOMPARE((Indentation{true, 8}).display_name(), QStringLiteral("Tab Size: 8"));
    }

    // Each row: a command on a text with its cursor, and what the text and
    // cursor are after it. A row that changes the text changes it as one
    // undo step; a row that changes nothing adds no step at all.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        // Keys of indentation.
        QTest::newRow("enter keeps the indentation") << "enter" << "    a|b" << "    a\n    |b";
        QTest::newRow("enter keeps tabs as they are") << "enter" << "\t a|" << "\t a\n\t |";
        // Only the two spaces before the cursor are copied; the two after it stay ahead of "a".
        QTest::newRow("enter within the indentation takes only what is before")
            << "enter" << "  |  a" << "  \n  |  a";
        // The selected "bc" goes first, then the break is inserted with the line's indentation.
        QTest::newRow("enter replaces a selection")
            << "enter" << "  a^bc|d" << "  a\n  |d";
        // "ab|c" stands at column 2, so two spaces reach the level at column 4.
        QTest::newRow("tab pads to the next level") << "tab" << "ab|c" << "ab  |c";
        QTest::newRow("tab at a level adds a whole one") << "tab" << "    |x" << "        |x";
        // The tab counts as one level of 4 columns, so the cursor after "a" is at column 5 and
        // three spaces reach column 8.
        QTest::newRow("tab counts a tab before as a level")
            << "tab" << "\ta|" << "\ta   |";
        QTest::newRow("tab with tabs") << "tab with tabs" << "a|b" << "a\t|b";
        // The anchor stays at the line start, before the added spaces, so the indented lines
        // remain wholly selected; the empty line gets no spaces.
        QTest::newRow("tab over lines indents them, empty ones left")
            << "tab" << "^a\n\nb|\nc" << "^    a\n\n    b|\nc";
        QTest::newRow("tab over lines: a selection ending at a line start leaves that line")
            << "tab" << "a^b\nc\n|d" << "    a^b\n    c\n|d";
        // Removing "bc" leaves the cursor at column 1, and three spaces pad it to column 4.
        QTest::newRow("tab within one line replaces the selection")
            << "tab" << "a^bc|d" << "a   |d";
        QTest::newRow("unindent one level") << "unindent" << "      a|b" << "    a|b";
        // Three spaces fall short of a level, so the line goes back to column 0.
        QTest::newRow("unindent to the previous level") << "unindent" << "   a|" << "a|";
        // Each line loses at most one level: four spaces, the two of "b", and the tab before "dd",
        // which counts as a level here.
        QTest::newRow("unindent lines of a selection")
            << "unindent" << "^    a\n  b\nc\n\tdd|" << "^a\nb\nc\ndd|";
        QTest::newRow("unindent a tab") << "unindent tabs" << "\t\ta|" << "\ta|";
        QTest::newRow("unindent with nothing to take") << "unindent" << "a|\nb" << "a|\nb";
        QTest::newRow("backspace to the previous level")
            << "backspace" << "        |x" << "    |x";
        // Six spaces lie between the levels at 4 and 8, so backspace goes back to 4.
        QTest::newRow("backspace to a level from between two")
            << "backspace" << "      |x" << "    |x";
        // In this row and the next three the command returns false and leaves text and cursor as
        // they were; commands() then checks that no undo step was added.
        QTest::newRow("backspace after text is not ours") << "backspace" << "  a |" << "  a |";
        QTest::newRow("backspace after a tab is not ours") << "backspace" << "\t  |" << "\t  |";
        QTest::newRow("backspace with a selection is not ours")
            << "backspace" << "^    |" << "^    |";
        QTest::newRow("backspace at a line start is not ours")
            << "backspace" << "a\n|  b" << "a\n|  b";

        // Comments.
        QTest::newRow("comment a line") << "comment c++" << "  int |a;" << "  // int |a;";
        QTest::newRow("uncomment a line") << "comment c++" << "  // int |a;" << "  int |a;";
        QTest::newRow("uncomment without a space") << "comment c++" << "//x|" << "x|";
        // The marker goes at the least indentation, column 2, so the deeper line keeps its extra
        // two spaces after "// "; the blank line gets no marker.
        QTest::newRow("comment lines at their least indentation, blank lines alone")
            << "comment c++" << "^  if (a)\n\n    b();|\n"
            << "^  // if (a)\n\n  //   b();|\n";
        // One uncommented line is enough for every line to get a marker, even those already
        // commented.
        QTest::newRow("mixed lines are all commented")
            << "comment python" << "^# a\nb\n# c|" << "^# # a\n# b\n# # c|";
        // Every line is commented, each at its own depth, so each loses its marker and the space
        // after it.
        QTest::newRow("commented lines at different depths are uncommented")
            << "comment python" << "^# a\n    # b|" << "^a\n    b|";
        QTest::newRow("a selection ending at a line start leaves that line")
            << "comment python" << "^a\n|b" << "^# a\n|b";
        QTest::newRow("a blank line is left alone") << "comment c++" << "  |\nx" << "  |\nx";
        QTest::newRow("css wraps the line") << "comment css" << "  a { b: c; }|"
                                            << "  ^/* a { b: c; } */|";
        QTest::newRow("css unwraps the line") << "comment css" << "  /* a { b: c; } */|"
                                              << "  ^a { b: c; }|";
        QTest::newRow("css wraps a selection")
            << "comment css" << "a { ^b: c;| }" << "a { ^/* b: c; */| }";
        QTest::newRow("css unwraps a selection over lines")
            << "comment css" << "^/* a {\n  b: c;\n} */|" << "^a {\n  b: c;\n}|";
        QTest::newRow("css on an empty line does nothing") << "comment css" << "|" << "|";
        // A default CommentMarkers has nothing to insert, so the command reports false.
        QTest::newRow("plain text has no comments") << "comment plain" << "a|" << "a|";

        // Line commands.
        QTest::newRow("duplicate a line") << "duplicate" << "ab|c\nd" << "abc\nab|c\nd";
        QTest::newRow("duplicate the last line") << "duplicate" << "a\nb|" << "a\nb\nb|";
        // The copy is inserted right after the selection and becomes the selection itself.
        QTest::newRow("duplicate a selection after itself")
            << "duplicate" << "x^ab|y" << "xab^ab|y";
        QTest::newRow("duplicate a selection over lines")
            << "duplicate" << "^a\nb|c" << "a\nb^a\nb|c";
        QTest::newRow("move up") << "up" << "a\nb|c\nd" << "b|c\na\nd";
        QTest::newRow("move the first line up: nothing") << "up" << "a|\nb" << "a|\nb";
        QTest::newRow("move down") << "down" << "a|b\nc\nd" << "c\na|b\nd";
        QTest::newRow("move the last line down: nothing") << "down" << "a\nb|" << "a\nb|";
        // Both selected lines move past "c", and the selection moves with them.
        QTest::newRow("move a selection down onto the last line")
            << "down" << "^a\nb|\nc" << "c\n^a\nb|";
        // The selection ends at the start of "b", so only "a" moves; the cursor stays at the start
        // of the line after it, now "x".
        QTest::newRow("move lines whose selection ends at a line start")
            << "up" << "x\n^a\n|b" << "^a\n|x\nb";
        // Column 2 is kept on the next line; "de" has only two characters, so the cursor lands at
        // its end.
        QTest::newRow("delete a line, the column kept") << "delete" << "ab|c\nde" << "de|";
        // With no line after it the cursor goes up to the line before.
        QTest::newRow("delete the last line") << "delete" << "a\nb|c" << "a|";
        QTest::newRow("delete selected lines") << "delete" << "x\n^a\nb|\ny" << "x\ny|";
        QTest::newRow("delete the only line") << "delete" << "ab|c" << "|";
        QTest::newRow("delete an empty document: nothing") << "delete" << "|" << "|";
        // The next line's leading spaces become a single space, and the cursor lands just after
        // that space.
        QTest::newRow("join the next line") << "join" << "a|b\n    c\nd" << "ab |c\nd";
        // The line already ends in a space, so no second one is added.
        QTest::newRow("join after a space adds none") << "join" << "a |\n  b" << "a |b";
        // An empty line is joined away with no space at all.
        QTest::newRow("join an empty line") << "join" << "a|\n\nb" << "a|\nb";
        QTest::newRow("join the last line: nothing") << "join" << "a\nb|" << "a\nb|";
        QTest::newRow("join selected lines")
            << "join" << "^a\n  b\n\tc|\nd" << "^a b c|\nd";
        // Only the lines the selection touches are sorted; "x" and "y" stay put, and the selection
        // covers the sorted lines.
        QTest::newRow("sort selected lines")
            << "sort" << "x\n^pear\napple\nfig|\ny" << "x\n^apple\nfig\npear|\ny";
        // Equal lines are both kept, so the line count does not change.
        QTest::newRow("sort keeps equal lines") << "sort" << "^b\na\nb|" << "^a\nb\nb|";
        QTest::newRow("sort one line: nothing") << "sort" << "b^a|" << "b^a|";
        QTest::newRow("upper case of a selection") << "upper" << "a^bc|d" << "a^BC|d";
        // The case change keeps a backward selection backward.
        QTest::newRow("upper case of a backward selection") << "upper" << "a|bc^d" << "a|BC^d";
        // With nothing selected the word around the cursor changes, and the cursor keeps its
        // column.
        QTest::newRow("upper case of the word at the cursor")
            << "upper" << "one tw|o three" << "one TW|O three";
        // "ß" becomes "SS", so the text grows by one and the selection grows to cover the whole
        // result.
        QTest::newRow("upper case that grows") << "upper" << "^straße|" << "^STRASSE|";
        QTest::newRow("lower case of a selection") << "lower" << "^AB\nC|" << "^ab\nc|";
        QTest::newRow("lower case: nothing to change") << "lower" << "^ab|" << "^ab|";
        // With no selection every line is trimmed, the cursor's own line too.
        QTest::newRow("trim every line without a selection")
            << "trim" << "a  \nb|\t\nc\n  \n" << "a\nb|\nc\n\n";
        // Only "b" and "c", the lines the selection touches, lose their trailing spaces.
        QTest::newRow("trim the selected lines only")
            << "trim" << "a \n^b \nc |\nd " << "a \n^b\nc|\nd ";
        QTest::newRow("trim with nothing to trim") << "trim" << "a\n|b" << "a\n|b";
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QTextDocument document;
        QTextCursor cursor;
        load(document, cursor, before);
        // Kept so the test can show that one undo restores exactly the loaded text.
        const QString original = file_text(&document);

        const bool acted = run(command, cursor);
        QCOMPARE(marked(cursor), after);
        // A command that changes nothing must report false and leave the undo stack empty.
        if (file_text(&document) == original) {
            QVERIFY(!acted);
            QVERIFY(!document.isUndoAvailable());
            return;
        }
        // One undo must restore everything and leave nothing more to undo, which shows the command
        // was a single step.
        document.undo();
        QCOMPARE(file_text(&document), original);
        QVERIFY(!document.isUndoAvailable());
    }

    // The line commands see a long line held in several blocks as one line.
    void line_commands_on_a_long_line_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        // Three times SEGMENT_CHARS letters with no break: the document holds this one line in
        // several blocks, as the test checks before the command runs.
        const QString line = letters(3 * LineSegments::SEGMENT_CHARS);
        QTest::newRow("duplicate") << "duplicate" << "a\n" + line + "|\nb"
                                   << "a\n" + line + "\n" + line + "|\nb";
        QTest::newRow("move up") << "up" << "a\n|" + line + "\nb" << "|" + line + "\na\nb";
        QTest::newRow("move down") << "down" << "|" + line + "\na" << "a\n|" + line;
        // The deleted line is "x" plus the long line, so the deletion spans all of its blocks.
        QTest::newRow("delete") << "delete" << "a\nx" + line + "|\nb" << "a\nb|";
        QTest::newRow("join") << "join" << "|" + line + "\n  b" << line + " |b";
        QTest::newRow("comment") << "comment c++" << "  " + line + "|" << "  // " + line + "|";
        QTest::newRow("trim") << "trim" << "a" + line + "  |\nb" << "a" + line + "|\nb";
        // "z" plus the long line sorts after "a", so the whole line of several blocks must move as
        // one.
        QTest::newRow("sort") << "sort" << "^z" + line + "\na|" << "^a\nz" + line + "|";
    }
    void line_commands_on_a_long_line()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QTextDocument document;
        QTextCursor cursor;
        load(document, cursor, before);
        QVERIFY(document.blockCount() > line_count(&document));  // it is held in pieces
        const QString original = file_text(&document);

        QVERIFY(run(command, cursor));
        QCOMPARE(marked(cursor), after);
        // After the command no block may hold more than LONGEST_BLOCK characters; length() counts
        // the block's separator, hence the minus one.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= LineSegments::LONGEST_BLOCK);
        // The LineSegments index must also agree with the blocks the command left behind.
        QVERIFY(LineSegments::of(&document)->index_matches_document());
        document.undo();
        QCOMPARE(file_text(&document), original);
        QVERIFY(!document.isUndoAvailable());
    }

    void trims_a_whole_document_as_one_step()
    {
        // Offsets: "a" 0, space 1, break 2, "b" 3, break 4, "c" 5. Removing the space at 1 moves
        // "c" to 4, so a cursor the command was never given must follow its character.
        QTextDocument document(QStringLiteral("a \nb\nc\t\t\n"));
        document.clearUndoRedoStacks();
        QTextCursor elsewhere(&document);
        elsewhere.setPosition(5);  // on "c"
        QVERIFY(trim_trailing_white_space(&document));
        QCOMPARE(document.toPlainText(), QStringLiteral("a\nb\nc\n"));
        QCOMPARE(elsewhere.position(), 4);  // still on it
        // With nothing left to trim the call reports false.
        QVERIFY(!trim_trailing_white_space(&document));
        // One undo restores both the space and the two tabs.
        document.undo();
        QCOMPARE(document.toPlainText(), QStringLiteral("a \nb\nc\t\t\n"));
        QVERIFY(!document.isUndoAvailable());
    }

    // "|" marks the cursor, "@" the match expected (none: no match).
    void matches_brackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skip_strings");

        // After a closing bracket the search runs backward to its opening one at 0.
        QTest::newRow("after a closing bracket") << "@(a)|" << false;
        QTest::newRow("at an opening bracket") << "|(a@)" << false;
        // '[' is at the cursor and '(' before it; the one at the cursor is matched.
        QTest::newRow("at wins over before") << "(|[a@])" << false;
        QTest::newRow("before when nothing is at") << "f(|x@)" << false;
        QTest::newRow("nested of the same kind") << "|(a(b)c@)" << false;
        // Only brackets of the same kind count, so the unpaired '(' and ']' inside the braces are
        // passed over.
        QTest::newRow("other kinds do not count") << "@{ ( ] }|" << false;
        QTest::newRow("across lines") << "f() |{\n  if (x) {\n    y;\n  }\n@}" << false;
        QTest::newRow("backwards across lines") << "@[\n1,\n[2]\n]|" << false;
        // A row without '@' expects -1, the result for no match.
        QTest::newRow("unmatched") << "|(a(b)" << false;
        QTest::newRow("no bracket at the cursor") << "a|b (c)" << false;
        // The filter marks the ')' between the quotes as not code, so the search goes past it to
        // the last ')'.
        QTest::newRow("a bracket in a string is skipped")
            << "f|(\")\"@)" << true;
        // The cursor stands on a ')' inside the string, so there is nothing to match from.
        QTest::newRow("a bracket in a string is not matched itself")
            << "(\"|)\")" << true;
    }
    void matches_brackets()
    {
        QFETCH(QString, text);
        QFETCH(bool, skip_strings);
        // The markers are read as in load: '@' comes out first, and an expected offset after the
        // cursor drops by one once '|' is removed.
        int expected = text.indexOf(QLatin1Char('@'));
        if (expected >= 0)
            text.remove(expected, 1);
        const int position = text.indexOf(QLatin1Char('|'));
        text.remove(position, 1);
        if (expected > position)
            --expected;
        QTextDocument document(text);
        // What a highlighter knows: inside "..." is a string.
        const CodeFilter outside_strings = [](const QTextBlock &block, int offset) {
            return block.text().leftRef(offset).count(QLatin1Char('"')) % 2 == 0
                   && block.text().at(offset) != QLatin1Char('"');
        };
        // Rows without skip_strings pass no filter at all.
        QCOMPARE(matching_bracket(&document, position, skip_strings ? outside_strings : nullptr),
                 expected);
    }

    // A match farther off than the search reaches is no match.
    void bracket_search_is_bounded()
    {
        // near has 100 letters between its brackets, so ')' is at 101; far puts a whole
        // BRACKET_SEARCH_CHARS, plus two breaks, between them, more than the search covers.
        const QString filler(BRACKET_SEARCH_CHARS, QLatin1Char('x'));
        QTextDocument near(QStringLiteral("(") + filler.left(100) + QStringLiteral(")"));
        QCOMPARE(matching_bracket(&near, 0, nullptr), 101);
        QTextDocument far(QStringLiteral("(\n") + filler + QStringLiteral("\n)"));
        QCOMPARE(matching_bracket(&far, 0, nullptr), -1);
        // With no match in reach, find_bracket_pair still names the bracket at the cursor,
        // position 0.
        QCOMPARE(find_bracket_pair(&far, 0, nullptr).bracket, 0);
    }
};

// QTEST_MAIN creates a GUI application object before the tests run, which these QtGui text classes
// use.
QTEST_MAIN(TestTextCommands)
#include "tst_text_commands.moc"
