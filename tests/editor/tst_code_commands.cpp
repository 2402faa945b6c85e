// The editing keys of the editor widget: indentation keys, the command keys,
// bracket marks and their layer beside the find marks.
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

#include <memory>

#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/line_segments.h"
#include "editor/code_editor.h"
#include "settings/editor_preferences.h"
#include "support/test_home.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// The editor's text with "|" at the cursor and "^" at a selection's anchor.
QString marked(const CodeEditor &editor)
{
    // Both ends are turned into offsets in the text that document_text() returns, so the marks
    // land where a reader of that text sees the cursor.
    const QTextCursor cursor = editor.textCursor();
    QString text = editor.document_text();
    const int anchor = text_offset(editor.document(), cursor.anchor());
    const int position = text_offset(editor.document(), cursor.position());
    if (anchor == position)
        return text.insert(position, QLatin1Char('|'));
    // The later mark goes in first, so the earlier offset still points at the same character: with
    // "ab", anchor 2 and position 0, "ab^" becomes "|ab^".
    if (anchor > position)
        return text.insert(anchor, QLatin1Char('^')).insert(position, QLatin1Char('|'));
    return text.insert(position, QLatin1Char('|')).insert(anchor, QLatin1Char('^'));
}

// The reverse of marked(): the text must hold one "|", and "^" is optional. Without "^" the cursor
// is collapsed at "|".
void load(CodeEditor &editor, QString text)
{
    const int anchor_at = text.indexOf(QLatin1Char('^'));
    if (anchor_at >= 0)
        text.remove(anchor_at, 1);
    const int position = text.indexOf(QLatin1Char('|'));
    text.remove(position, 1);
    int anchor = anchor_at < 0 ? position : anchor_at;
    // When "^" came after "|", taking out "|" moved the anchor left by one: "|ab^" gives anchor_at
    // 3 and position 0, so the anchor becomes 2 in "ab".
    if (anchor_at > position)
        --anchor;
    editor.setPlainText(text);
    // The undo history starts empty, so the keys test can tell that one key left exactly one undo
    // step.
    editor.document()->clearUndoRedoStacks();
    QTextCursor cursor = editor.textCursor();
    // The anchor is set first and the position is then moved with KeepAnchor, so the selection
    // keeps the direction the marks gave it.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

// Keeps the marks whose background equals `colour` in all four channels, alpha included. The tests
// pick colours that no other layer uses, so each layer can be told apart.
QList<QTextEdit::ExtraSelection> marks_of(const QList<QTextEdit::ExtraSelection> &all,
                                          const QColor &colour)
{
    QList<QTextEdit::ExtraSelection> found;
    for (const QTextEdit::ExtraSelection &mark : all) {
        if (mark.format.background().color() == colour)
            found << mark;
    }
    return found;
}

// The start of each mark's selection, in the order the marks are listed.
QList<int> starts(const QList<QTextEdit::ExtraSelection> &marks)
{
    QList<int> positions;
    for (const QTextEdit::ExtraSelection &mark : marks)
        positions << mark.cursor.selectionStart();
    return positions;
}

// Picks `choice` in the next popup menu that shows, noting its entries and
// which were checked ("*" before the text).
class PopupPicker : public QObject {
public:
    // The timer is already running when the menu button is clicked. The poll therefore runs from
    // whatever event loop keeps the popup open.
    explicit PopupPicker(const QString &choice) : choice_(choice)
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    const QStringList &entries() const { return entries_; }

private:
    void poll()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Only the first visible popup is read and closed; later menus are left alone.
        timer_.stop();
        QAction *pick = nullptr;
        for (QAction *action : menu->actions()) {
            // Each entry's text is recorded, with "*" in front when it is checked, in the menu's
            // order.
            entries_ << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
            if (action->text() == choice_)
                pick = action;
        }
        // The menu closes before the chosen action fires, so the popup is gone by the time the
        // action's effect runs.
        menu->close();
        if (pick)
            pick->trigger();
    }
    QTimer timer_;
    QString choice_;
    QStringList entries_;
};

}  // namespace

class TestCodeCommands : public QObject {
    Q_OBJECT

private slots:
    // Keys through the widget, each an undo step of its own that one Undo
    // takes back whole.
    void keys_data()
    {
        // Each row gives the text before the keys, the key sequence and the text after, in the
        // mark notation of load() and marked().
        QTest::addColumn<QString>("before");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("after");

        QTest::newRow("enter keeps the indentation")
            << "    if (a) {|" << QKeySequence(Qt::Key_Return) << "    if (a) {\n    |";
        QTest::newRow("keypad enter too")
            << "\tx|" << QKeySequence(Qt::Key_Enter | Qt::KeypadModifier) << "\tx\n\t|";
        QTest::newRow("tab indents the selected lines")
            << "^a\nb|" << QKeySequence(Qt::Key_Tab) << "^  a\n  b|";
        // Spaces of width 2 without a selection: "a" ends at column 1, so one space brings the
        // cursor to column 2.
        QTest::newRow("tab without a selection pads to the level")
            << "a|" << QKeySequence(Qt::Key_Tab) << "a |";
        QTest::newRow("shift+tab unindents the selected lines")
            << "^    a\n  b|" << QKeySequence(Qt::SHIFT | Qt::Key_Backtab) << "^  a\nb|";
        // Six leading spaces drop to four, the level of width 2 just below.
        QTest::newRow("backspace in leading spaces goes back a level")
            << "      |x" << QKeySequence(Qt::Key_Backspace) << "    |x";
        QTest::newRow("ctrl+/ comments") << "  a|\n  b" << QKeySequence("Ctrl+/")
                                         << "  // a|\n  b";
        QTest::newRow("ctrl+shift+d duplicates") << "a|\nb" << QKeySequence("Ctrl+Shift+D")
                                                 << "a\na|\nb";
        QTest::newRow("alt+up moves up") << "a\nb|" << QKeySequence("Alt+Up") << "b|\na";
        QTest::newRow("alt+down moves down") << "a|\nb" << QKeySequence("Alt+Down") << "b\na|";
        QTest::newRow("ctrl+shift+k deletes the line")
            << "a|\nb" << QKeySequence("Ctrl+Shift+K") << "b|";
        // The next line's leading spaces are dropped, one space joins the two lines, and the
        // cursor sits at the join.
        QTest::newRow("ctrl+j joins") << "a|\n  b" << QKeySequence("Ctrl+J") << "a |b";
    }
    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, after);
        CodeEditor editor;
        // Spaces, not tabs, at width 2; the tab rows of the table depend on this.
        editor.set_indentation({false, 2});
        editor.set_comment_markers({QStringLiteral("//"), {}, {}});
        load(editor, before);
        const QString original = editor.document_text();

        // One Undo must bring back the text exactly, and must leave nothing more to undo. This
        // proves that each command is a single undo step.
        QTest::keySequence(&editor, keys);
        QCOMPARE(marked(editor), after);
        editor.undo();
        QCOMPARE(editor.document_text(), original);
        QVERIFY(!editor.document()->isUndoAvailable());
    }

    // The keys keep their usual meaning where the commands have none.
    void keys_left_to_the_toolkit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("after");

        QTest::newRow("backspace after text") << "  ab|" << QKeySequence(Qt::Key_Backspace)
                                              << "  a|";
        QTest::newRow("backspace over a selection")
            << "  ^  |x" << QKeySequence(Qt::Key_Backspace) << "  |x";
        QTest::newRow("ctrl+backspace") << "    |x" << QKeySequence("Ctrl+Backspace") << "|x";
        QTest::newRow("shift+enter") << "  a|" << QKeySequence("Shift+Return") << "  a\n|";
        // Alt+Up on the first line has nowhere to move it, so the text and cursor stay as they
        // were.
        QTest::newRow("alt+up at the first line does nothing")
            << "a|\nb" << QKeySequence("Alt+Up") << "a|\nb";
    }
    void keys_left_to_the_toolkit()
    {
        QFETCH(QString, before);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, after);
        CodeEditor editor;
        editor.set_indentation({false, 2});
        load(editor, before);
        QTest::keySequence(&editor, keys);
        // Shift+Enter's line separator is the toolkit's own.
        QCOMPARE(marked(editor).replace(QChar(QChar::LineSeparator), QLatin1Char('\n')), after);
    }

    void read_only_text_takes_no_command()
    {
        CodeEditor editor;
        editor.set_comment_markers({QStringLiteral("#"), {}, {}});
        load(editor, QStringLiteral("    a|\nb"));
        editor.setReadOnly(true);
        // None of these commands, nor Return or Tab, may change a read-only text.
        for (const char *keys : {"Ctrl+/", "Ctrl+Shift+D", "Alt+Down", "Ctrl+Shift+K", "Ctrl+J"})
            QTest::keySequence(&editor, QKeySequence(QLatin1String(keys)));
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClick(&editor, Qt::Key_Tab);
        QCOMPARE(editor.document_text(), QStringLiteral("    a\nb"));
    }

    // A bracket at the cursor and its match are marked in the bracket
    // colour; the find marks stay beside them, and neither layer wipes the
    // other.
    void brackets_are_marked_beside_the_find_marks()
    {
        CodeEditor editor;
        // The two colours differ, so marks_of() can split the bracket layer from the find layer.
        const QColor bracket(10, 200, 10, 90);
        const QColor found(200, 10, 10, 60);
        editor.set_bracket_colour(bracket);
        load(editor, QStringLiteral("|f(a[1]) x"));

        QTextEdit::ExtraSelection find_mark;
        find_mark.cursor = QTextCursor(editor.document());
        // The find mark covers the "x" at offset 8 of "f(a[1]) x".
        find_mark.cursor.setPosition(8);
        find_mark.cursor.setPosition(9, QTextCursor::KeepAnchor);
        find_mark.format.setBackground(found);
        editor.set_extra_selections(ExtraLayer::find_matches, {find_mark});

        editor.moveCursor(QTextCursor::Right);  // at "("
        // QTRY_ is used because the bracket marks may be set after the cursor move returns.
        // Offsets 1 and 6 are "(" and its ")".
        QTRY_COMPARE(starts(marks_of(editor.extraSelections(), bracket)), (QList<int>{1, 6}));
        QCOMPARE(marks_of(editor.extraSelections(), found).size(), 1);

        editor.moveCursor(QTextCursor::Right, QTextCursor::MoveAnchor);
        editor.moveCursor(QTextCursor::Right, QTextCursor::MoveAnchor);  // after "a", at "["
        // At offset 3 the pair is "[" and its "]" at 5; the find mark is still there beside them.
        QTRY_COMPARE(starts(marks_of(editor.extraSelections(), bracket)), (QList<int>{3, 5}));

        // New find marks leave the brackets marked.
        editor.set_extra_selections(ExtraLayer::find_matches, {});
        QCOMPARE(marks_of(editor.extraSelections(), bracket).size(), 2);
        QVERIFY(marks_of(editor.extraSelections(), found).isEmpty());

        // The find layer was cleared above, so once the bracket layer empties, no extra selection
        // is left at all.
        editor.moveCursor(QTextCursor::End);  // after "x": no bracket
        QTRY_VERIFY(editor.extra_selections(ExtraLayer::brackets).isEmpty());
        QVERIFY(editor.extraSelections().isEmpty());
    }

    void bracket_filter_and_ctrl_m()
    {
        CodeEditor editor;
        // Offsets in this text: "(" 0, quotes 1 and 3, ")" 2 and 7.
        load(editor, QStringLiteral("|(\")\", x)"));
        // The quotes' inside is a string.
        editor.set_bracket_filter([](const QTextBlock &block, int offset) {
            // An even count of quotes to the left means outside the string. The ")" at 2 has one
            // quote before it, so it does not count, and "(" at 0 matches ")" at 7.
            return block.text().leftRef(offset).count(QLatin1Char('"')) % 2 == 0;
        });
        QTRY_COMPARE(starts(editor.extra_selections(ExtraLayer::brackets)), (QList<int>{0, 7}));

        // Ctrl+M jumps to the match and, pressed again, jumps back.
        QTest::keySequence(&editor, QKeySequence("Ctrl+M"));
        QCOMPARE(editor.textCursor().position(), 7);
        QTest::keySequence(&editor, QKeySequence("Ctrl+M"));
        QCOMPARE(editor.textCursor().position(), 0);

        // In the string, a bracket is no bracket.
        QTextCursor cursor = editor.textCursor();
        // Here the only bracket beside the cursor is the ")" at 2, which the filter rejects. So
        // there is no jump and no mark.
        cursor.setPosition(3);
        editor.setTextCursor(cursor);
        QVERIFY(!editor.go_to_matching_bracket());
        QCOMPARE(editor.textCursor().position(), 3);
        QTRY_VERIFY(editor.extra_selections(ExtraLayer::brackets).isEmpty());
    }

    // Each document indents as its text does (new ones as the preferences
    // say), its editor with it, and the status bar names the current one's.
    void indentation_follows_each_document()
    {
        TestHome home;
        EditorPreferences preferences;
        // The preferences are written before the window is built, so a new file takes width 3.
        preferences.indent_width = 3;
        QVERIFY(preferences.write(EditorPreferences::path()));
        const QString path = home.file(QStringLiteral("tabs.c"));
        // The tab on the second line makes this file's indentation tabs, while the width of 3
        // still comes from the preferences.
        write_all(path, "f() {\n\tg();\n}\n");

        SimpleEditor window;
        auto *button = probe(window).status_bar()->findChild<QPushButton *>(
            QStringLiteral("indentation_button"));
        QVERIFY(button);
        window.new_file();
        CodeEditor *untitled = window.current_editor();
        QCOMPARE(untitled->indentation(), (Indentation{false, 3}));
        QCOMPARE(button->text(), QStringLiteral("Spaces: 3"));

        window.open_file(path);
        CodeEditor *tabs = window.current_editor();
        QVERIFY(tabs != untitled);
        QTRY_COMPARE(tabs->indentation(), (Indentation{true, 3}));
        QTRY_COMPARE(button->text(), QStringLiteral("Tab Size: 3"));

        Document *document = probe(window).document(tabs);
        // Each pick from the button's popup must reach the document, its editor and the button
        // text.
        for (const auto &[choice, after] :
             {std::pair<const char *, Indentation>{"Spaces", {false, 3}},
              std::pair<const char *, Indentation>{"Width 2", {false, 2}}}) {
            PopupPicker picker{QLatin1String(choice)};
            button->click();
            QCOMPARE(document->indentation(), after);
            QCOMPARE(tabs->indentation(), after);
            QCOMPARE(button->text(), after.display_name());
        }
        // This picker only records the popup's entries, with "*" on those that are checked.
        PopupPicker look{QString()};
        button->click();
        // After the picks above, "Spaces" and "Width 2" are the checked entries.
        QCOMPARE(look.entries(), (QStringList{"*Spaces", "Tabs", "", "*Width 2", "Width 3",
                                              "Width 4", "Width 8"}));

        // A reload looks again.
        document->replace_text(QStringLiteral("a\n    b\n        c\n"));
        QCOMPARE(tabs->indentation(), (Indentation{false, 4}));
        QCOMPARE(button->text(), QStringLiteral("Spaces: 4"));

        // Switching tabs shows the untitled editor's own setting; QTRY_ waits for the button to
        // follow.
        probe(window).tabs()->setCurrentWidget(untitled);
        QTRY_COMPARE(button->text(), QStringLiteral("Spaces: 3"));
    }
};

QTEST_MAIN(TestCodeCommands)
#include "tst_code_commands.moc"
