// The editor with several cursors: the keys that add them and select
// rectangles, editing and moving at all of them, one undo for all, copy and
// paste a line per cursor, drawing, the status bar and Esc in the window.
#include <QClipboard>
#include <QStatusBar>
#include <QStyleHints>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

#include <memory>

#include "app/simple_editor.h"
#include "app/status_text.h"
#include "documents/document.h"
#include "documents/line_segments.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "support/test_home.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// The text with the cursors written in: "|" for each, "[" before it at the
// anchor of a selection, "]" after it at the anchor of a backward one.
QString marked(const CodeEditor &editor)
{
    const QTextDocument *document = editor.document();
    QString text = editor.document_text();
    const QList<QTextCursor> all = editor.cursors();
    // Marks go in from the last cursor back. If cursors() lists them in text order, each insertion
    // then lands after every offset still to be marked. Within one cursor the higher offset is
    // marked first, for the same reason. For "ab" with anchor 0 and position 2, '|' goes in at 2,
    // then '[' at 0, giving "[ab|".
    for (int i = all.size() - 1; i >= 0; --i) {
        // Both ends of the cursor are turned into offsets within document_text() by text_offset,
        // so they can index the copied string.
        const int anchor = text_offset(document, all.at(i).anchor());
        const int position = text_offset(document, all.at(i).position());
        if (anchor == position) {
            text.insert(position, QLatin1Char('|'));
        } else if (anchor < position) {
            text.insert(position, QLatin1Char('|'));
            text.insert(anchor, QLatin1Char('['));
        } else {
            text.insert(anchor, QLatin1Char(']'));
            text.insert(position, QLatin1Char('|'));
        }
    }
    return text;
}

// Loads a text written as above; the first cursor is the main one.
void load(CodeEditor &editor, const QString &marks)
{
    // Builds the plain text and a list of (anchor, position) pairs, one per '|'. An anchor of -1
    // means no '[' is pending, so the cursor is a bare caret.
    QString text;
    QVector<QPair<int, int>> ranges;  // anchor, position
    int anchor = -1;
    for (const QChar c : marks) {
        if (c == QLatin1Char('[')) {
            anchor = text.size();
        } else if (c == QLatin1Char('|')) {
            // A '|' closes a cursor at the current text length. It takes a pending '[' as its
            // anchor, or else its own offset.
            ranges.append({anchor < 0 ? int(text.size()) : anchor, int(text.size())});
            anchor = -1;
        } else if (c == QLatin1Char(']')) {
            // A ']' moves the anchor of the cursor just closed to the current length, which makes
            // the selection backward. "a|b]" loads as text "ab" with anchor 2 and position 1.
            ranges.last().first = text.size();
        } else {
            text.append(c);
        }
    }
    editor.setPlainText(text);
    // Emptying the undo stack means a later Ctrl+Z in a test can only undo the keys pressed, never
    // the loading itself.
    editor.document()->clearUndoRedoStacks();
    QList<QTextCursor> cursors;
    for (const auto &range : ranges) {
        // Each cursor is set to its anchor first and then moved with KeepAnchor, so both forward
        // and backward selections come out as written.
        QTextCursor cursor(editor.document());
        cursor.setPosition(range.first);
        cursor.setPosition(range.second, QTextCursor::KeepAnchor);
        cursors << cursor;
    }
    // Index 0 makes the first cursor written in the text the main one.
    editor.set_cursors(cursors, 0);
}

// Each step a key sequence ("Ctrl+Alt+Down"), text after "type ", or a
// menu's Cut or Paste.
void press(CodeEditor *widget, const QStringList &steps)
{
    for (const QString &step : steps) {
        // The words "cut_selections" and "paste" call the editor's methods directly, as a menu
        // action would, instead of sending their shortcuts. mid(5) strips the five characters of
        // "type ".
        if (step == QLatin1String("cut_selections"))
            widget->cut_selections();
        else if (step == QLatin1String("paste"))
            widget->paste();
        else if (step.startsWith(QLatin1String("type ")))
            QTest::keyClicks(widget, step.mid(5));
        else
            QTest::keySequence(widget, QKeySequence(step));
    }
}

// Wraps a shown, active and focused 500 by 300 editor. Key presses, cursor rectangles and grabbed
// pixels in the tests then act on a visible widget.
class ShownEditor {
public:
    ShownEditor()
    {
        editor.resize(500, 300);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
    }
    CodeEditor editor;
};

}  // namespace

// Each slot builds its own editor or window. No state is carried from one test to the next.
class TestEditorCursors : public QObject {
    Q_OBJECT
private slots:
    void keys_at_several_cursors_data();
    void keys_at_several_cursors();
    void main_cursor_moved_alone_merges_before_an_edit();
    void next_occurrence_follows_the_find_switches();
    void column_copy_pastes_a_line_per_cursor();
    void alt_click_adds_and_removes_and_a_click_leaves();
    void alt_drag_selects_a_rectangle();
    void every_cursor_blinks_together();
    void other_selections_use_the_highlight_colour();
    void undo_and_redo_bring_the_cursors_back();
    void cursors_placed_right_after_an_undo_stay();
    void placing_cursors_changes_no_text();
    void one_cursor_keeps_the_toolkit_cursor();
    void window_status_esc_and_find_bar();
};

// Each row gives the text with cursors marked as load expects, the steps for press, and the
// expected marked text. It also gives the marked text after one undo, or an empty string when the
// keys change no text and undo is skipped.
void TestEditorCursors::keys_at_several_cursors_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("after");
    // After one Ctrl+Z (empty: the keys change no text).
    QTest::addColumn<QString>("undone");

    // The second line "d" is too short for column 2, so that cursor sits at its end. The third
    // cursor goes back to column 2, because the wanted column is kept across the short line.
    QTest::newRow("Ctrl+Alt+Down twice keeps the wanted column")
        << "ab|c\nd\nefgh" << QStringList{"Ctrl+Alt+Down", "Ctrl+Alt+Down", "type x"}
        << "abx|c\ndx|\nefx|gh" << "ab|c\nd|\nef|gh";
    QTest::newRow("Ctrl+Shift+Up adds above")
        << "ab\ncd|" << QStringList{"Ctrl+Shift+Up", "type !"} << "ab!|\ncd!|" << "ab|\ncd|";
    QTest::newRow("no line above adds nothing")
        << "a|b\ncd" << QStringList{"Ctrl+Alt+Up", "type x"} << "ax|b\ncd" << "a|b\ncd";
    // The undone value shows the two deletions at separate cursors come back as a single undo
    // step.
    QTest::newRow("backspace at line starts")
        << "ab\n|cd\n|ef" << QStringList{"Backspace"} << "ab|cd|ef" << "ab\n|cd\n|ef";
    QTest::newRow("delete at line ends")
        << "ab|\ncd|\nef" << QStringList{"Delete"} << "ab|cd|ef" << "ab|\ncd|\nef";
    QTest::newRow("enter indents as the line does")
        << "    a|b\n\tc|d" << QStringList{"Return"} << "    a\n    |b\n\tc\n\t|d"
        << "    a|b\n\tc|d";
    // Two Tabs indent by eight spaces and Shift+Backtab takes four away. The one undo reverts only
    // the Shift+Backtab, leaving eight.
    QTest::newRow("tab and shift+tab")
        << "|a\n|b" << QStringList{"Tab", "Tab", "Shift+Backtab"} << "    |a\n    |b"
        << "        |a\n        |b";
    QTest::newRow("typing replaces each selection")
        << "[one|\n[two|" << QStringList{"type 1"} << "1|\n1|" << "[one|\n[two|";
    // The first Backspace removes 'b' and 'c', which brings both cursors to offset 1, where they
    // become one. The second Backspace then deletes 'a' once. Undo reverts only that second step,
    // giving "a|d".
    QTest::newRow("cursors that meet merge")
        << "ab|c|d" << QStringList{"Backspace", "Backspace"} << "|d" << "a|d";
    QTest::newRow("moves with and without Shift")
        << "a|bc\nd|ef" << QStringList{"Right", "Shift+Right"} << "ab[c|\nde[f|" << "";
    QTest::newRow("Left leaves a selection at its start")
        << "a[bc|\nd[ef|" << QStringList{"Left", "End", "type ;"} << "abc;|\ndef;|"
        << "abc|\ndef|";
    QTest::newRow("word moves")
        << "|one two\n|three four" << QStringList{"Ctrl+Right", "Ctrl+Shift+Right"}
        << "one [two|\nthree [four|" << "";
    QTest::newRow("Esc leaves the main cursor alone")
        << "|a\n|b" << QStringList{"Esc", "type x"} << "x|a\nb" << "|a\nb";
    QTest::newRow("Alt+Shift+arrows select a rectangle")
        << "a|bcd\nx\nabcd"
        << QStringList{"Alt+Shift+Down", "Alt+Shift+Down", "Alt+Shift+Right", "Alt+Shift+Right"}
        << "a[bc|d\nx|\na[bc|d" << "";
    // The tab stop is eight spaces, so the caret after "abcdefgh" moves up to just after the tab,
    // at offset 1. The rectangle then covers one column on each line.
    QTest::newRow("a tab counts by the width it is drawn")
        << "\tab\nabcdefgh|ij" << QStringList{"Alt+Shift+Up", "Alt+Shift+Right"}
        << "\t[a|b\nabcdefgh[i|j" << "";
    QTest::newRow("typing over a rectangle")
        << "a|bcd\nx\nabcd"
        << QStringList{"Alt+Shift+Down", "Alt+Shift+Down", "Alt+Shift+Right", "Alt+Shift+Right",
                       "type Z"}
        << "aZ|d\nxZ|\naZ|d" << "a[bc|d\nx|\na[bc|d";
    // The first Ctrl+D selects the word under the caret, the last "foo". The next two wrap to the
    // start and take "foo", then "Foo", because matching here ignores case.
    QTest::newRow("Ctrl+D selects the word, then the next one, wrapping")
        << "foo bar Foo fo|o" << QStringList{"Ctrl+D", "Ctrl+D", "Ctrl+D", "type x"}
        << "x| bar x| x|" << "[foo| bar [Foo| [foo|";
    QTest::newRow("Ctrl+Shift+L selects every occurrence")
        << "a [foo| b foo foo" << QStringList{"Ctrl+Shift+L", "type z"} << "a z| b z| z|"
        << "a [foo| b [foo| [foo|";
    QTest::newRow("toggle comment at each line once")
        << "a|b|\nc\nd|" << QStringList{"Ctrl+/"} << "// a|b|\nc\n// d|" << "a|b|\nc\nd|";
    QTest::newRow("delete lines at each cursor")
        << "a|\nb\nc|\nd" << QStringList{"Ctrl+Shift+K"} << "b|\nd|" << "a|\nb\nc|\nd";
    // The cut leaves "c" and "f" with a caret at each line start, and End moves them to the line
    // ends. The paste gives one cut line to each cursor, in order. Undo takes back only the paste.
    QTest::newRow("cut and paste back, as the menu does")
        << "[ab|c\n[de|f" << QStringList{"cut_selections", "End", "paste"} << "cab|\nfde|"
        << "c|\nf|";
    QTest::newRow("cut and paste back")
        << "[ab|c\n[de|f" << QStringList{"Ctrl+X", "End", "Ctrl+V"} << "cab|\nfde|"
        << "c|\nf|";
}

void TestEditorCursors::keys_at_several_cursors()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(QString, after);
    QFETCH(QString, undone);

    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    // A "//" line comment is needed for the Ctrl+/ row. The two empty entries go with it as given.
    editor.set_comment_markers({QStringLiteral("//"), {}, {}});
    // Tabs drawn eight spaces wide (the indentation's width is four).
    editor.setTabStopDistance(8 * QFontMetricsF(editor.font()).horizontalAdvance(QLatin1Char(' ')));
    load(editor, before);
    press(&editor, keys);
    QCOMPARE(marked(editor), after);
    if (undone.isEmpty())
        return;
    QTest::keySequence(&editor, QKeySequence::Undo);
    // QTRY_COMPARE polls rather than checking once. cursors_placed_right_after_an_undo_stay shows
    // that the cursors of an undo are put back only after further events are handled.
    QTRY_COMPARE(marked(editor), undone);
}

void TestEditorCursors::main_cursor_moved_alone_merges_before_an_edit()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    load(editor, "a|b\nc|d");
    // As the Edit menu's Select All does it.
    editor.selectAll();
    press(&editor, {"type x"});
    QCOMPARE(marked(editor), QStringLiteral("x|"));
    QCOMPARE(editor.cursor_count(), 1);
}

void TestEditorCursors::next_occurrence_follows_the_find_switches()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    FindOptions options;
    options.case_sensitive = true;
    options.whole_word = true;
    editor.set_occurrence_options(options);
    // Case sensitivity skips "Foo" and whole words skip "food". The second Ctrl+D therefore
    // selects the "foo" at offsets 13 to 16, and its end, 16, is checked below.
    load(editor, "|foo Foo food foo");
    press(&editor, {"Ctrl+D", "Ctrl+D"});
    QCOMPARE(marked(editor), QStringLiteral("[foo| Foo food [foo|"));
    // The one added last is the main one.
    QCOMPARE(text_offset(editor.document(), editor.textCursor().position()), 16);
    // None left: nothing more is added.
    press(&editor, {"Ctrl+D"});
    QCOMPARE(editor.cursor_count(), 2);
}

void TestEditorCursors::column_copy_pastes_a_line_per_cursor()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    load(editor, "a|bc\nx\ndef");
    // The rectangle spans columns 1 to 3. "x" has no text there, so its line is copied as empty,
    // and the clipboard holds "bc", "" and "ef" joined by newlines.
    press(&editor, {"Alt+Shift+Down", "Alt+Shift+Down", "Alt+Shift+Right", "Alt+Shift+Right",
                    "Ctrl+C"});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bc\n\nef"));
    // Into three cursors: a line each.
    load(editor, "1|\n2|\n3|");
    // Three cursors and three clipboard lines: each cursor receives the line with its own index,
    // and the middle line adds nothing.
    press(&editor, {"Ctrl+V"});
    QCOMPARE(marked(editor), QStringLiteral("1bc|\n2|\n3ef|"));
    // Into two: the whole text at each.
    load(editor, "1|\n2|");
    // Two cursors against three lines do not match, so the whole clipboard text goes in at each.
    // The undo below shows it was a single step.
    editor.paste();
    QCOMPARE(marked(editor), QStringLiteral("1bc\n\nef|\n2bc\n\nef|"));
    QTest::keySequence(&editor, QKeySequence::Undo);
    QTRY_COMPARE(marked(editor), QStringLiteral("1|\n2|"));
}

void TestEditorCursors::alt_click_adds_and_removes_and_a_click_leaves()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    QSignalSpy added(&editor, &CodeEditor::cursors_added);
    load(editor, "abc\ndef|");
    QTextCursor target(editor.document());
    target.setPosition(1);
    // The point is one pixel right of the centre of the caret rectangle at offset 1. A click there
    // lands between 'a' and 'b'.
    const QPoint at = editor.cursorRect(target).center() + QPoint(1, 0);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::AltModifier, at);
    QCOMPARE(marked(editor), QStringLiteral("a|bc\ndef|"));
    QCOMPARE(added.count(), 1);
    // On a cursor again: that one goes.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::AltModifier, at);
    QCOMPARE(marked(editor), QStringLiteral("abc\ndef|"));
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::AltModifier, at);
    QCOMPARE(editor.cursor_count(), 2);
    // A plain click: one cursor, where it was clicked.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(marked(editor), QStringLiteral("a|bc\ndef"));
}

void TestEditorCursors::alt_drag_selects_a_rectangle()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    load(editor, "|abcd\nab\nabcd");
    // Maps a document offset to the centre of its caret rectangle, in viewport coordinates.
    const auto point = [&editor](int position) {
        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        return editor.cursorRect(cursor).center();
    };
    QTest::mousePress(editor.viewport(), Qt::LeftButton, Qt::AltModifier, point(1));
    // The move event is built by hand so that it carries the held left button and Alt. Offset 11
    // is between 'c' and 'd' on the third line.
    QMouseEvent move(QEvent::MouseMove, point(11), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QTest::mouseRelease(editor.viewport(), Qt::LeftButton, Qt::AltModifier, point(11));
    // The drag spans columns 1 to 3. The short middle line "ab" is cut off at its end, column 2.
    QCOMPARE(marked(editor), QStringLiteral("a[bc|d\na[b|\na[bc|d"));
}

void TestEditorCursors::every_cursor_blinks_together()
{
    // A flash time of zero or less means the platform does not blink the caret, so there would be
    // no phases to observe.
    if (QGuiApplication::styleHints()->cursorFlashTime() <= 0)
        QSKIP("cursors do not blink here");
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTRY_VERIFY(editor.hasFocus());
    load(editor, "|abc\n|def");
    const QList<QTextCursor> all = editor.cursors();
    const QRect first = editor.cursorRect(all.at(0));
    const QRect second = editor.cursorRect(all.at(1));
    // Both carets are at column 0, so a single x value is sampled on each line's centre row.
    QCOMPARE(first.x(), second.x());
    const int y1 = first.center().y();
    const int y2 = second.center().y();
    // Grabs the viewport and checks that both caret pixels have the text colour, or that neither
    // does, matching the argument. A frame with one caret shown and the other hidden fails both
    // checks.
    const auto both = [&](bool on) {
        const QImage image = editor.viewport()->grab().toImage();
        const QColor ink = editor.palette().color(QPalette::Text);
        return (image.pixelColor(first.x(), y1) == ink) == on
               && (image.pixelColor(second.x(), y2) == ink) == on;
    };
    // Shown together, hidden together.
    QTRY_VERIFY(both(true));
    QTRY_VERIFY(both(false));
    QTRY_VERIFY(both(true));
}

void TestEditorCursors::other_selections_use_the_highlight_colour()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Highlight, QColor(10, 200, 30));
    editor.setPalette(palette);
    // The first cursor, "ab", is the main one and is drawn by the toolkit. The "ghi|" cursor has
    // no selection. That leaves only "de", which starts at offset 4, in the cursors layer.
    load(editor, "[ab|c\n[de|f\nghi|");
    const QList<QTextEdit::ExtraSelection> marks = editor.extra_selections(ExtraLayer::cursors);
    // The main cursor's selection is the toolkit's; the other one with a
    // selection is marked, the empty one not.
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.at(0).cursor.selectionStart(), 4);
    QCOMPARE(marks.at(0).format.background().color(), QColor(10, 200, 30));
    // A new theme's colour reaches them.
    palette.setColor(QPalette::Highlight, QColor(200, 10, 30));
    editor.setPalette(palette);
    QCOMPARE(editor.extra_selections(ExtraLayer::cursors).at(0).format.background().color(),
             QColor(200, 10, 30));
    // Esc removes the other cursors, so the layer is empty afterwards.
    press(&editor, {"Esc"});
    QVERIFY(editor.extra_selections(ExtraLayer::cursors).isEmpty());
}

void TestEditorCursors::undo_and_redo_bring_the_cursors_back()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    load(editor, "a|\nb|\nc|");
    // Typing at all three cursors is one undo step. The Esc and Return below add a second step at
    // the main cursor only.
    press(&editor, {"type 1"});
    // A step at one cursor in between (a character typed would join the
    // step before, as the toolkit joins typing).
    press(&editor, {"Esc", "Return"});
    QCOMPARE(marked(editor), QStringLiteral("a1\n|\nb1\nc1"));
    // The first undo removes the newline and leaves the single cursor that made it. The second
    // undo brings back all three cursors along with the text.
    editor.undo();
    QTRY_COMPARE(marked(editor), QStringLiteral("a1|\nb1\nc1"));
    editor.undo();
    QTRY_COMPARE(marked(editor), QStringLiteral("a|\nb|\nc|"));
    editor.redo();
    QTRY_COMPARE(marked(editor), QStringLiteral("a1|\nb1|\nc1|"));
    // A new edit after an undo: the step undone is gone, and so are its cursors.
    editor.undo();
    QTRY_COMPARE(marked(editor), QStringLiteral("a|\nb|\nc|"));
    // The main one, too, is where it was.
    QTRY_COMPARE(editor.textCursor().position(), 1);
    // Esc leaves only the main cursor at offset 1, so the new "3" and its undo and redo all act at
    // that one cursor.
    press(&editor, {"Esc", "type 3"});
    editor.undo();
    QTRY_COMPARE(marked(editor), QStringLiteral("a|\nb\nc"));
    editor.redo();
    QTRY_COMPARE(marked(editor), QStringLiteral("a3|\nb\nc"));
}

void TestEditorCursors::cursors_placed_right_after_an_undo_stay()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    load(editor, "a|\nb|");
    press(&editor, {"type 1"});
    // Esc before the undo's cursors are shown: they are not shown after it.
    editor.undo();
    // Esc is pressed before the event loop runs. processEvents then lets any deferred restore of
    // the undo's cursors run, and the count must still be one.
    press(&editor, {"Esc"});
    QCoreApplication::processEvents();
    QCOMPARE(editor.cursor_count(), 1);
}

void TestEditorCursors::placing_cursors_changes_no_text()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    load(editor, "ab|c\nd\nefgh\nab");
    // Whoever follows the text (snapshots, the journal, a preview) hears nothing.
    QSignalSpy changed(editor.document(), &QTextDocument::contentsChanged);
    // Adding, moving, selecting, escaping and rectangle steps must not emit contentsChanged.
    // Typing at every cursor must emit it exactly once.
    press(&editor, {"Ctrl+Alt+Down", "Ctrl+Alt+Down", "Right", "Shift+Left", "Esc", "Ctrl+D",
                    "Ctrl+D", "Ctrl+Shift+L", "Alt+Shift+Down", "Alt+Shift+Right"});
    QCOMPARE(changed.count(), 0);
    press(&editor, {"type x"});
    QCOMPARE(changed.count(), 1);
}

void TestEditorCursors::one_cursor_keeps_the_toolkit_cursor()
{
    ShownEditor shown;
    CodeEditor &editor = shown.editor;
    // A width of 2 lets the test tell the toolkit's caret width apart from the 0 used while
    // several cursors are shown.
    editor.setCursorWidth(2);
    load(editor, "a|\nb");
    QSignalSpy changed(&editor, &CodeEditor::cursors_changed);
    press(&editor, {"Ctrl+Alt+Down"});
    QCOMPARE(editor.cursor_count(), 2);
    // cursors_changed is counted once when the cursor is added and once more on Esc.
    QCOMPARE(changed.count(), 1);
    // All are drawn by the editor, on one clock, while there are several.
    QCOMPARE(editor.cursorWidth(), 0);
    press(&editor, {"Esc"});
    QCOMPARE(editor.cursor_count(), 1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(editor.cursorWidth(), 2);
    // A further Esc is no key of the editor's.
    QKeyEvent esc(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    esc.ignore();
    QApplication::sendEvent(&editor, &esc);
    QVERIFY(!esc.isAccepted());
}

void TestEditorCursors::window_status_esc_and_find_bar()
{
    TestHome home;
    SimpleEditor window;
    // probe reaches inside the window. Setting resume_on_launch to false is done before show().
    probe(window).resume_on_launch() = false;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.new_file();
    auto *editor = qobject_cast<CodeEditor *>(probe(window).tabs()->currentWidget());
    QVERIFY(editor);
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    // Three lines are typed so the caret ends on the third. Two Ctrl+Alt+Up presses can then add
    // cursors on the second and first lines.
    QTest::keyClicks(editor, QStringLiteral("one"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("two"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("three"));
    auto *cursors = window.findChild<StatusText *>(QStringLiteral("cursors_label"));
    QVERIFY(cursors);
    StatusText *position = probe(window).status_label();
    // This is the position text for the main cursor alone. It is compared after cursors are added,
    // since the main cursor has not moved.
    const QString alone = position->text();
    QVERIFY(cursors->isHidden());

    QTest::keySequence(editor, QKeySequence(QStringLiteral("Ctrl+Alt+Up")));
    QTest::keySequence(editor, QKeySequence(QStringLiteral("Ctrl+Alt+Up")));
    QVERIFY(cursors->isVisible());
    QCOMPARE(cursors->text(), QStringLiteral("3 cursors"));
    // The line and column are still the main cursor's.
    QCOMPARE(position->text(), alone);
    // Typing at them never drops the count for a moment: the status bar
    // would lay itself out, and repaint, twice a key.
    int hidden = 0;
    // Counts every cursor move during typing at which the label is hidden or the count is not
    // three. Any such moment would make the status bar lay itself out again.
    const QMetaObject::Connection watch =
        connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [&] {
            hidden += cursors->isHidden() || editor->cursor_count() != 3;
        });
    QTest::keyClicks(editor, QStringLiteral("ab"));
    disconnect(watch);
    QCOMPARE(hidden, 0);
    QCOMPARE(cursors->text(), QStringLiteral("3 cursors"));
    // Ctrl+Shift+Left selects back by a word at each cursor, and the label then counts selections
    // instead of cursors.
    QTest::keySequence(editor, QKeySequence(QStringLiteral("Ctrl+Shift+Left")));
    QCOMPARE(cursors->text(), QStringLiteral("3 selections"));

    // Esc leaves the cursors before it hides the find bar.
    window.toggle_find_panel();
    QVERIFY(probe(window).find_panel()->isVisible());
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    // The first Esc is taken by the editor to drop the extra cursors, and the find panel stays.
    // Only the second Esc reaches the window and hides the panel.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(editor->cursor_count(), 1);
    QVERIFY(cursors->isHidden());
    QVERIFY(probe(window).find_panel()->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(probe(window).find_panel()->isHidden());
}

QTEST_MAIN(TestEditorCursors)
#include "tst_editor_cursors.moc"
