// Languages, syntax colours and their contrast, and the highlighter that
// colours only what is seen and carries states down in slices.
#include <QtTest>

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <KSyntaxHighlighting/Repository>

#include "documents/language.h"
#include "documents/line_segments.h"
#include "editor/syntax_highlighter.h"
#include "themes/syntax_palette.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

using Style = KSyntaxHighlighting::Theme::TextStyle;

// Ten blocks: 0 the include, 1 a line comment, 2 "int main()", 4 the string, 5 and 6 the block
// comment, and 9 an empty block after the final break.
const char *const CPP = R"cpp(#include <vector>
// a comment with (brackets)
int main()
{
    const char *text = "a string (with brackets)";
    /* a block
       comment */
    return 0;
}
)cpp";

// Waits until the highlighter's pass has nothing left to do.
#define SETTLE(highlighter) QTRY_VERIFY_WITH_TIMEOUT((highlighter)->is_settled(), 10000)

// One string per block: "N:" followed by " start+length=#colour" for each format range. An
// uncoloured block is just "N:", so a failed comparison points at the line that differs.
QStringList formats_of(QTextDocument *document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString line = QString::number(block.blockNumber()) + QLatin1Char(':');
        const auto formats = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : formats)
            line += QStringLiteral(" %1+%2=%3")
                        .arg(range.start)
                        .arg(range.length)
                        .arg(range.format.foreground().color().name());
        out << line;
    }
    return out;
}

// Shows every block, as an editor scrolled over the whole text would.
void show_all(SyntaxHighlighter *highlighter, QTextDocument *document)
{
    highlighter->show_blocks(document->begin(), document->lastBlock());
}

SyntaxHighlighter *cpp_highlighter(QTextDocument *document)
{
    // Uses the highlighter SyntaxHighlighter::of returns for the document, with one fixed palette
    // and the C++ definition.
    SyntaxHighlighter *highlighter = SyntaxHighlighter::of(document);
    highlighter->set_palette(SyntaxPalette(Qt::white, Qt::black, QColor("#5A8CFF"), false));
    highlighter->set_language(language_named(QStringLiteral("C++")));
    return highlighter;
}

QString palette_colour(Style style)
{
    // The same palette as cpp_highlighter, so the expected colours match what it draws.
    return SyntaxPalette(Qt::white, Qt::black, QColor("#5A8CFF"), false)
        .format(style)
        .foreground()
        .color()
        .name();
}

// The colours a fresh highlighter gives `text`, every block shown.
QStringList fresh_formats(const QString &text)
{
    // A separate document with no edit history, used as the reference for an edited one.
    QTextDocument fresh(text);
    show_all(cpp_highlighter(&fresh), &fresh);
    return formats_of(&fresh);
}

}  // namespace

class TestSyntaxHighlighter : public QObject {
    Q_OBJECT

private slots:
    void language_from_name_and_content_data()
    {
        QTest::addColumn<QString>("path");
        // head is the start of the file's content, where a shebang line would be.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("language");  // "" for plain text
        QTest::newRow("C++ source") << "/p/main.cpp" << QByteArray() << "C++";
        QTest::newRow("C++ header") << "/p/widget.h" << QByteArray() << "C++";
        QTest::newRow("Python") << "/p/tool.py" << QByteArray() << "Python";
        QTest::newRow("CSS") << "/p/style.css" << QByteArray() << "CSS";
        QTest::newRow("JSON") << "/p/data.json" << QByteArray() << "JSON";
        QTest::newRow("Markdown") << "/p/README.md" << QByteArray() << "Markdown";
        QTest::newRow("a name without extension") << "/p/Makefile" << QByteArray() << "Makefile";
        // Matched by the whole file name, not by its .txt extension.
        QTest::newRow("CMake by its file name") << "/p/CMakeLists.txt" << QByteArray() << "CMake";
        QTest::newRow("shebang, no extension")
            << "/p/deploy" << QByteArray("#!/usr/bin/env python3\nprint(1)\n") << "Python";
        QTest::newRow("shell shebang") << "/p/run" << QByteArray("#!/bin/sh\necho hi\n") << "Bash";
        // A known extension wins, so .txt stays plain text despite the shebang.
        QTest::newRow("plain text") << "/p/notes.txt" << QByteArray("#!/bin/sh\n") << "";
        QTest::newRow("unknown extension") << "/p/data.qqqzz" << QByteArray("x y z") << "";
        QTest::newRow("no extension, no shebang") << "/p/LICENSE-notes" << QByteArray("words")
                                                  << "";
        // An empty path gives plain text even with a shebang.
        QTest::newRow("untitled") << "" << QByteArray("#!/bin/sh\n") << "";
    }

    void language_from_name_and_content()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, head);
        QFETCH(QString, language);
        const auto found = language_for_file(path, head);
        // An invalid definition stands for plain text and compares as an empty name.
        QCOMPARE(found.isValid() ? found.name() : QString(), language);
    }

    void picks_are_remembered_per_file()
    {
        QTemporaryDir dir;
        // The "state" folder does not exist yet, so the write is expected to create it.
        const QString state = dir.filePath(QStringLiteral("state/language_choices.json"));
        LanguageChoices choices;
        QVERIFY(choices.set_choice(QStringLiteral("/p/a.txt"), QStringLiteral("C++")));
        // set_choice returns whether anything changed, so the same pick made twice gives false.
        QVERIFY(!choices.set_choice(QStringLiteral("/p/a.txt"), QStringLiteral("C++")));
        QVERIFY(choices.set_choice(QStringLiteral("/p/b.conf"), QStringLiteral("INI Files")));
        QVERIFY(choices.rename(QStringLiteral("/p/b.conf"), QStringLiteral("/p/c.conf")));
        QString error;
        QVERIFY2(choices.write(state, &error), qPrintable(error));
        const LanguageChoices read = LanguageChoices::read(state, &error);
        QCOMPARE(read.choice_for(QStringLiteral("/p/a.txt")), QStringLiteral("C++"));
        QCOMPARE(read.choice_for(QStringLiteral("/p/c.conf")), QStringLiteral("INI Files"));
        // rename moved the pick, so the old path has none.
        QCOMPARE(read.choice_for(QStringLiteral("/p/b.conf")), QString());

        // Past MAX_FILES entries the oldest picks are dropped: a.txt goes first, and the newest
        // stays.
        for (int i = 0; i < LanguageChoices::MAX_FILES + 5; ++i)
            choices.set_choice(QStringLiteral("/p/f%1").arg(i), QStringLiteral("C++"));
        QCOMPARE(choices.choice_for(QStringLiteral("/p/a.txt")), QString());  // the oldest went
        QCOMPARE(choices.choice_for(QStringLiteral("/p/f504")), QStringLiteral("C++"));

        // Text that is not JSON, an unknown version, and a files entry of the wrong shape each
        // read as no choices, with an error that starts with the file's path.
        for (const QByteArray &bad : {QByteArray("not json"), QByteArray("{\"version\": 9}"),
                                      QByteArray("{\"version\": 1, \"files\": [3]}")}) {
            QFile file(state);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bad);
            file.close();
            QString why;
            QCOMPARE(LanguageChoices::read(state, &why).choice_for(QStringLiteral("/p/a.txt")),
                     QString());
            QVERIFY2(why.startsWith(state), qPrintable(why));
        }
    }

    void readable_on_reaches_the_ratio_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        // Pale on white and dark on black must move away from the wanted colour; black on white
        // already passes.
        QTest::newRow("pale yellow on white") << QColor("#ffff80") << QColor(Qt::white);
        QTest::newRow("navy on black") << QColor("#000080") << QColor(Qt::black);
        QTest::newRow("grey on mid grey") << QColor("#808080") << QColor("#777777");
        QTest::newRow("already readable") << QColor("#000000") << QColor("#ffffff");
    }

    void readable_on_reaches_the_ratio()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        const QColor got = readable_on(wanted, background);
        QVERIFY2(contrast_ratio(got, background) >= 4.5,
                 qPrintable(got.name() + QStringLiteral(" on ") + background.name()));
        // A colour that already reaches 4.5:1 comes back unchanged.
        if (contrast_ratio(wanted, background) >= 4.5)
            QCOMPARE(got.name(), wanted.name());
    }

    // Every colour of every theme variant, and of the custom theme in both
    // modes, is readable on the editor's background.
    void every_theme_variant_is_readable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        // One row per built-in theme and mode, named like "<theme> dark". The keys are
        // std::string, hence qstr.
        for (auto it = BUILTIN_THEMES.begin(); it != BUILTIN_THEMES.end(); ++it) {
            for (const bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    qstr(it.key()), dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << qstr(it.key()) << dark;
        }
        QTest::newRow("custom light") << "custom" << false;
        QTest::newRow("custom dark") << "custom" << true;
    }

    void every_theme_variant_is_readable()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        // The custom theme is not among the built-ins, so its defaults are used.
        const json record = theme == QLatin1String("custom")
                                ? default_custom_theme()
                                : BUILTIN_THEMES.at(sstr(theme));
        const json colours = colours_for_mode(record, dark);
        const SyntaxPalette palette = SyntaxPalette::for_theme(colours);
        const QColor background(qstr(colours.at("text_area_bg").get<std::string>()));
        // The palette's background is the theme's text area background.
        QCOMPARE(palette.background(), background.toRgb());
        int coloured = 0;
        for (int style = 0; style < SyntaxPalette::STYLE_COUNT; ++style) {
            const QTextCharFormat &format = palette.format(Style(style));
            // A style without a foreground of its own draws in the text colour and is not checked
            // here.
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            ++coloured;
            const QColor colour = format.foreground().color();
            QVERIFY2(contrast_ratio(colour, background) >= SyntaxPalette::MIN_CONTRAST,
                     qPrintable(QStringLiteral("style %1: %2 on %3 is %4:1")
                                    .arg(style)
                                    .arg(colour.name(), background.name())
                                    .arg(contrast_ratio(colour, background))));
        }
        // Requiring more than 20 coloured styles keeps the loop from passing by checking almost
        // nothing.
        QVERIFY(coloured > 20);
        // Keywords, strings and comments look different from each other.
        QVERIFY(palette.format(Style::Keyword).foreground() != palette.format(Style::String).foreground());
        QVERIFY(palette.format(Style::String).foreground() != palette.format(Style::Comment).foreground());
    }

    void code_is_coloured_and_comments_and_strings_are_not_code()
    {
        QTextDocument document(QString::fromLatin1(CPP));
        SyntaxHighlighter *highlighter = cpp_highlighter(&document);
        show_all(highlighter, &document);
        const QTextBlock include = document.findBlockByNumber(0);
        const QTextBlock comment = document.findBlockByNumber(1);
        const QTextBlock main_line = document.findBlockByNumber(2);
        const QTextBlock string_line = document.findBlockByNumber(4);
        const QTextBlock block_comment_end = document.findBlockByNumber(6);
        QVERIFY(!include.layout()->formats().isEmpty());
        QVERIFY(!main_line.layout()->formats().isEmpty());  // "int" is a type
        // A bracket in a comment, in a string, in the second line of a block
        // comment, and in code.
        QVERIFY(!highlighter->is_code(comment, comment.text().indexOf(QLatin1Char('('))));
        QVERIFY(!highlighter->is_code(string_line, string_line.text().indexOf(QLatin1Char('('))));
        // Column 3 is blank space on the comment's second line. It counts as comment only because
        // block 5 left the comment open.
        QVERIFY(!highlighter->is_code(block_comment_end, 3));
        QVERIFY(highlighter->is_code(main_line, main_line.text().indexOf(QLatin1Char('('))));
        // Plain text: no colours at all.
        highlighter->set_language(KSyntaxHighlighting::Definition());
        show_all(highlighter, &document);
        // Waits for the pass, so every block has been done again before checking that none has
        // formats.
        SETTLE(highlighter);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            QVERIFY2(block.layout()->formats().isEmpty(), qPrintable(block.text()));
    }

    // Each range is shaped and drawn apart: operators take the text's own
    // look, and words of one look are one range with the blanks between.
    void ranges_are_as_few_as_the_look_allows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ranges");
        const QString type = palette_colour(Style::DataType);
        const QString number = palette_colour(Style::DecVal);
        const QString keyword = palette_colour(Style::Keyword);
        // Operators and names take the text's own look, so the line has no ranges at all, just
        // "0:".
        QTest::newRow("operators") << "a = b + c * d;" << "0:";
        QTest::newRow("types across blanks")
            << "unsigned  long\tlong x;" << QStringLiteral("0: 0+19=%1").arg(type);
        QTest::newRow("a word between")
            << "long x long y;" << QStringLiteral("0: 0+4=%1 7+4=%1").arg(type);
        QTest::newRow("looks differ")
            << "return 0;" << QStringLiteral("0: 0+6=%1 7+1=%2").arg(keyword, number);
    }
    void ranges_are_as_few_as_the_look_allows()
    {
        QFETCH(QString, line);
        QFETCH(QString, ranges);
        QCOMPARE(fresh_formats(line).join(QLatin1Char('|')), ranges);
    }

    // Whatever edits came, the colours are those of a fresh highlighter on
    // the same text, once the pass has caught up.
    void edits_end_as_a_fresh_highlight_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds give each row the same edits on every run.
        for (const quint32 seed : {1u, 7u, 42u, 1234u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void edits_end_as_a_fresh_highlight()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Pieces that open or close comments, strings, raw strings, #if 0 blocks and lines, so the
        // state carried from line to line keeps changing.
        const QStringList pieces = {"/*", "*/", "\"", "\n", "int ", "x", " // c", "\n\n", "{",
                                    "}", "R\"(", ")\"", "#if 0\n", "#endif\n", "'a'"};
        QTextDocument document(QString::fromLatin1(CPP).repeated(20));
        SyntaxHighlighter *highlighter = cpp_highlighter(&document);
        show_all(highlighter, &document);
        for (int i = 0; i < 120; ++i) {
            QTextCursor cursor(&document);
            // characterCount includes the final paragraph separator, so length is the last
            // position a cursor can take.
            const int length = document.characterCount() - 1;
            // bounded excludes its limit, so this picks a position from 0 to length inclusive.
            cursor.setPosition(int(random.bounded(length + 1)));
            // One edit in four removes up to 11 characters, clamped to the end; the others insert
            // a piece.
            if (random.bounded(4) == 0) {
                cursor.setPosition(std::min(length, cursor.position() + int(random.bounded(12))),
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else {
                cursor.insertText(pieces.at(int(random.bounded(pieces.size()))));
            }
            // The whole text is shown again only after every tenth edit, so other edits pile up
            // between showings.
            if (i % 10 == 0)
                show_all(highlighter, &document);
        }
        show_all(highlighter, &document);
        // Once shown and settled, the document must match a fresh highlight of its final text.
        SETTLE(highlighter);

        QCOMPARE(formats_of(&document), fresh_formats(document.toPlainText()));
    }

    // Edits that take lines away or bring them: the lines below follow
    // what now comes before them, even where the edited line ends as it did.
    void lines_below_follow_lines_that_went_or_came_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("removed");   // taken out where it first occurs
        QTest::addColumn<QString>("inserted");  // then put there
        const QString text = QStringLiteral("int a;\n/* open\nint b;\nint c; */\nint d;\n");
        QTest::newRow("the line opening a comment deleted") << text << "/* open\n" << "";
        // "int a;" ends as it did, while the comment opener below it disappears.
        QTest::newRow("it and the line break before it deleted") << text << "\n/* open" << "";
        // With nothing removed, the text goes in before "int b" and opens a comment over the lines
        // after it.
        QTest::newRow("a line opening a comment pasted") << QStringLiteral("int a;\nint b;\nint c;\n")
                                                         << "" << "/* open\n";
        QTest::newRow("a closing line replaced by two lines") << text << "int c; */\n"
                                                              << "int x;\nint y;\n";
    }

    void lines_below_follow_lines_that_went_or_came()
    {
        QFETCH(QString, text);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        QTextDocument document(text);
        SyntaxHighlighter *highlighter = cpp_highlighter(&document);
        show_all(highlighter, &document);
        SETTLE(highlighter);
        QTextCursor cursor(&document);
        // An empty removal inserts at "int b"; otherwise the first occurrence of removed is
        // selected.
        const int at = removed.isEmpty() ? text.indexOf(QLatin1String("int b")) : text.indexOf(removed);
        cursor.setPosition(at);
        cursor.setPosition(at + removed.size(), QTextCursor::KeepAnchor);
        // insertText replaces the selection, so the removal and the insertion are one edit.
        cursor.insertText(inserted);
        show_all(highlighter, &document);
        SETTLE(highlighter);

        QCOMPARE(formats_of(&document), fresh_formats(document.toPlainText()));
    }

    // Opening a comment at the top changes every line below: the lines on
    // screen follow at once, the rest that was seen in slices, and text
    // nobody has seen gets no formats.
    void an_opened_comment_reaches_what_was_seen_and_no_further()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("int value%1 = %1; // line\n").arg(i);
        // The text comes in bulk, as a load brings it.
        QTextDocument document;
        SyntaxHighlighter *highlighter = cpp_highlighter(&document);
        QTextCursor(&document).insertText(text);
        const QTextBlock top = document.begin();
        const QTextBlock screen_end = document.findBlockByNumber(40);
        highlighter->show_blocks(top, screen_end);
        SETTLE(highlighter);
        const QTextBlock unseen = document.findBlockByNumber(15000);
        // A userState below zero marks a block the pass has never reached.
        QVERIFY(unseen.userState() < 0);  // the pass stopped near what was shown

        QTextCursor cursor(&document);
        // Opening a comment at offset 0 turns every line below it into comment.
        cursor.insertText(QStringLiteral("/*"));
        highlighter->show_blocks(document.begin(), document.findBlockByNumber(40));
        const QTextBlock shown = document.findBlockByNumber(30);
        QVERIFY(!highlighter->is_code(shown, 0));
        SETTLE(highlighter);
        // Even settled, the pass stops short of what was never shown, so block 15000 has neither a
        // state nor formats.
        QVERIFY(document.findBlockByNumber(15000).userState() < 0);
        QVERIFY(document.findBlockByNumber(15000).layout()->formats().isEmpty());
        cursor.deletePreviousChar();
        cursor.deletePreviousChar();
        highlighter->show_blocks(document.begin(), document.findBlockByNumber(40));
        QVERIFY(highlighter->is_code(document.findBlockByNumber(30), 0));
    }

    // A change of many lines at once (typing at a cursor on every line)
    // colours what is on screen as it happens, before the editor lays those
    // lines out; the rest waits to be shown.
    void a_large_change_colours_the_screen_at_once_and_no_more()
    {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("int value%1 = %1; // line\n").arg(i);
        QTextDocument document(text);
        SyntaxHighlighter *highlighter = cpp_highlighter(&document);
        highlighter->show_blocks(document.findBlockByNumber(100), document.findBlockByNumber(140));
        SETTLE(highlighter);

        QTextCursor cursor(&document);
        // One edit block, so the document reports a single change across all 2000 lines.
        cursor.beginEditBlock();
        for (int line = 1999; line >= 0; --line) {
            cursor.setPosition(document.findBlockByNumber(line).position() + 3);
            // "int" becomes "integer" on every line, so the first word of each line changes.
            cursor.insertText(QStringLiteral("eger"));
        }
        cursor.endEditBlock();

        // Read at once, without SETTLE, so the shown lines must already be coloured.
        const QStringList now = formats_of(&document);
        const QStringList fresh = fresh_formats(document.toPlainText());
        QCOMPARE(now.mid(100, 41), fresh.mid(100, 41));
        QCOMPARE(now.at(99), QStringLiteral("99:"));
        QCOMPARE(now.at(141), QStringLiteral("141:"));
    }

    void long_lines_stay_plain()
    {
        // 11,000 characters on a single line.
        const QString long_line = QStringLiteral("int x = 1; ").repeated(1000);  // 11,000
        QTextDocument document(QStringLiteral("int a;\n") + long_line + QStringLiteral("\nint b;"));
        LineSegments::attach(&document);
        SyntaxHighlighter *highlighter = cpp_highlighter(&document);
        show_all(highlighter, &document);
        SETTLE(highlighter);
        QVERIFY(!document.findBlockByNumber(0).layout()->formats().isEmpty());
        // The long line gets no formats, while the short lines on either side are coloured.
        QVERIFY(document.findBlockByNumber(1).layout()->formats().isEmpty());
        QVERIFY(!document.lastBlock().layout()->formats().isEmpty());
    }
};

QTEST_MAIN(TestSyntaxHighlighter)
#include "tst_syntax_highlighter.moc"
