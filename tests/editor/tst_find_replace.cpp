// The find/replace bar: matching rules, find next and previous, replace,
// replace all, the whole-word and pattern switches, counts and highlights.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include "app/simple_editor.h"
#include "documents/line_segments.h"
#include "editor/code_editor.h"
#include "editor/find_match.h"
#include "editor/find_replace_panel.h"
#include "editor/match_count.h"
#include "editor/match_highlighter.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// "anchor-position" of the editor's selection, e.g. "6-11", or the bare
// position when nothing is selected.
QString selection_of(const CodeEditor *editor)
{
    // The cursor is read as a copy, so formatting the selection never moves the editor's own
    // cursor.
    const QTextCursor cursor = editor->textCursor();
    // With no selection the result is one bare number. In the expected lists, "0" therefore means
    // the cursor sits at 0 with nothing selected, and "3" is how an empty match at 3 shows up.
    if (!cursor.hasSelection())
        return QString::number(cursor.position());
    // The anchor is printed first, so a selection made backwards reads with the larger number
    // first, for example "11-4". Tests that expect "4-11" after selecting 11 to 4 are checking
    // that the editor turned the selection forwards.
    return QStringLiteral("%1-%2").arg(cursor.anchor()).arg(cursor.position());
}

// "start+length" of each range.
QStringList spans(const QVector<FindRange> &ranges)
{
    // Used to compare visible_matches results as plain strings, so a failing QCOMPARE prints
    // readable spans rather than structs.
    QStringList out;
    // The order of the input ranges is kept. A comparison with walk_into's list therefore checks
    // order as well as content.
    for (const FindRange &range : ranges)
        out << QStringLiteral("%1+%2").arg(range.start).arg(range.length);
    return out;
}

// The matches of the count's walk over the whole text that reach into
// [from, to) (an empty one: that lies there).
QStringList walk_into(const FindQuery &query, const QString &text, int from, int to,
                      FindStatus *status)
{
    // Holds the hits in the order the walk reports them, which is the order the count would meet
    // them.
    QStringList out;
    *status = query.for_each(text, 0, text.size(), text.size(), [&](const FindHit &hit) {
        // For an empty hit, end equals start.
        const int end = hit.start + hit.length;
        // A non-empty hit is kept when it overlaps [from, to), meaning it starts before `to` and
        // ends after `from`. An empty hit is kept when its position lies in [from, to). With from
        // 10 and to 20: 8+3 ends at 11 and is kept, 8+2 ends at 10 and is dropped, an empty hit at
        // 10 is kept, and one at 20 is dropped.
        if (hit.start < to && (end > from || (hit.length == 0 && hit.start >= from)))
            out << QStringLiteral("%1+%2").arg(hit.start).arg(hit.length);
        // The callback returns false for the first hit that starts at or past `to`. Hits beyond
        // the visible part are never collected, and the walk has no reason to go on past them.
        return hit.start < to;
    });
    return out;
}

// Builds a selection from anchor to position. Equal values give a bare cursor, and an anchor after
// the position gives a backwards selection.
void select(CodeEditor *editor, int anchor, int position)
{
    // The current cursor is copied, changed and handed back with setTextCursor, so the editor
    // takes it as a new selection.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(anchor);
    // KeepAnchor leaves the anchor where the first setPosition put it and extends the selection to
    // `position`.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

}  // namespace

// Qt Test fixture. Each private slot is one test, a slot ending in _data fills the rows for the
// slot of the same name, and init and cleanup run around every test or row, so no state is carried
// between them.
class TestFindReplace : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // Each test gets a newly built main window, so switches, inputs and tabs start at their
    // defaults every time.
    std::unique_ptr<SimpleEditor> window;

    // The bar is looked up through the window probe on each call instead of being cached, so it
    // always belongs to the current window.
    FindReplacePanel *panel() const { return probe(window).find_panel(); }

    // A fresh untitled tab holding `text`, cursor at the start.
    CodeEditor *editor_with(const QString &text)
    {
        // new_file opens an untitled tab. current_editor may still be null, which is why every
        // caller checks the result with QVERIFY.
        window->new_file();
        CodeEditor *editor = window->current_editor();
        if (editor) {
            // setPlainText replaces the whole text. Tests that need undo history type with
            // insertPlainText instead.
            editor->setPlainText(text);
            // Searches start from the cursor, so placing it at 0 makes the first press of Find
            // begin at the start of the text.
            editor->moveCursor(QTextCursor::Start);
        }
        return editor;
    }

    // Only the find text, the replacement and Match Case are set here. Whole word and Regex keep
    // whatever the test last set, which in a new window is unchecked.
    void set_search(const QString &needle, const QString &replacement, bool match_case)
    {
        panel()->find_input->setText(needle);
        panel()->replace_input->setText(replacement);
        panel()->match_case_chk->setChecked(match_case);
    }

private slots:
    void init()
    {
        // The home is built before the window, and cleanup destroys them in the reverse order, so
        // the window never outlives the home it was created under.
        home = std::make_unique<TestHome>();
        window = std::make_unique<SimpleEditor>();
    }
    void cleanup()
    {
        // The window goes first so that any teardown it does still has the home in place.
        window.reset();
        home.reset();
    }

    // ---- matching rules --------------------------------------------------

    void case_blind_search_wraps_data()
    {
        // Each row gives a text, a needle, a start position and the expected start of the match,
        // or -1 for none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        // A match that begins exactly at `from` is returned, not skipped.
        QTest::newRow("nominal: at the cursor counts") << "Alpha alpha"
                                                       << "alpha" << 0 << 0;
        QTest::newRow("nominal: after the cursor") << "Alpha alpha"
                                                   << "ALPHA" << 1 << 6;
        // Starting at 11, the end of "Alpha alpha", nothing lies ahead, so the search wraps and
        // returns 0.
        QTest::newRow("nominal: wraps to the start") << "Alpha alpha"
                                                     << "alpha" << 11 << 0;
        // The line break counts as one position: "a\nb alpha" has "alpha" at 4.
        QTest::newRow("nominal: across a line break") << "a\nb alpha"
                                                      << "ALPHA" << 2 << 4;
        QTest::newRow("robustness: no occurrence") << "Alpha alpha"
                                                   << "beta" << 0 << -1;
        QTest::newRow("robustness: empty needle") << "Alpha"
                                                  << "" << 0 << -1;
        // A start of 99 is past the end of the five-character text. The search still wraps and
        // returns the first "a" at 0 instead of failing.
        QTest::newRow("robustness: cursor past the end") << "Alpha"
                                                         << "a" << 99 << 0;
        // Lower-casing U+0130 yields two code units; positions must not shift.
        QTest::newRow("robustness: dotted capital I before the match")
            << QStringLiteral("\u0130x alpha") << "ALPHA" << 0 << 3;
    }
    void case_blind_search_wraps()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, from);
        QFETCH(int, expected);
        // Checked without a window, so these rows test only the matching function.
        QCOMPARE(find_wrapping_case_blind(text, needle, from), expected);
    }

    void replace_all_is_literal_data()
    {
        // Each row gives the text, needle, replacement, Match Case and the whole text expected
        // after replacing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<QString>("expected");
        // Each "a" is replaced once. The inserted "aa" is not searched again, which would double
        // it without end.
        QTest::newRow("nominal: doubles every a once") << "banana"
                                                       << "a"
                                                       << "aa" << true << "baanaanaa";
        // Case blind, so "Alpha", "alpha" and "ALPHA" all match.
        QTest::newRow("nominal: case blind") << "Alpha alpha ALPHA"
                                             << "alpha"
                                             << "b" << false << "b b b";
        QTest::newRow("nominal: case sensitive skips other cases")
            << "Alpha alpha ALPHA"
            << "alpha"
            << "b" << true << "Alpha b ALPHA";
        // In "aaaaa" the matches are taken at 0 and 2 without overlapping, and the fifth "a" is
        // left over: "XXa".
        QTest::newRow("nominal: never overlapping") << "aaaaa"
                                                    << "aa"
                                                    << "X" << true << "XXa";
        // In the literal replacement, backslashes and dollar signs have no special meaning. The
        // raw string is inserted exactly as typed for both the "x" and the "X".
        QTest::newRow("robustness: backslashes and dollars as typed")
            << "x and X"
            << "x"
            << R"(\1$&$1\\n$$)" << false << R"(\1$&$1\\n$$ and \1$&$1\\n$$)";
        // The "a" in the replacement "ba" is not searched again, so "ab" becomes "bab" and not
        // "bbab".
        QTest::newRow("robustness: replacement holds the needle") << "ab"
                                                                  << "a"
                                                                  << "ba" << true << "bab";
        QTest::newRow("robustness: nothing matches") << "Alpha"
                                                     << "beta"
                                                     << "x" << false << "Alpha";
    }
    void replace_all_is_literal()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(bool, match_case);
        QFETCH(QString, expected);
        // A pure function test: no editor or window is involved.
        QCOMPARE(replace_all_literal(text, needle, replacement, match_case), expected);
    }

    // ---- the bar ----------------------------------------------------------

    void bar_is_built_hidden_below_the_tabs()
    {
        // Checks how the bar is built before the window is shown. Most checks need no event loop.
        FindReplacePanel *bar = panel();
        QVERIFY(bar->isHidden());
        // The frame shape, height and placeholders are compared with fixed values, so changing the
        // look of the bar means updating these checks.
        QCOMPARE(bar->frameShape(), QFrame::StyledPanel);
        QCOMPARE(bar->height(), 60);
        QCOMPARE(bar->find_input->placeholderText(), QStringLiteral("Find"));
        QCOMPARE(bar->replace_input->placeholderText(), QStringLiteral("Replace"));
        QCOMPARE(bar->match_case_chk->text(), QStringLiteral("Match Case"));
        QVERIFY(!bar->match_case_chk->isChecked());

        // The bar's layout must be a QHBoxLayout for the position checks that follow.
        auto *layout = qobject_cast<QHBoxLayout *>(bar->layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(8, 6, 8, 6));
        QCOMPARE(layout->spacing(), 6);
        // Item 0 is the magnifier label, which is why every index in the loop below is shifted by
        // one.
        auto *icon = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
        QVERIFY(icon);
        QCOMPARE(icon->text(), QStringLiteral("\U0001F50E"));
        // The count sits by the find field; the two new switches follow
        // Close after a gap (null: the gap), keeping the keyboard's path.
        const QList<QWidget *> order = {bar->find_input,      bar->count_label, bar->replace_input,
                                        bar->match_case_chk,  bar->find_btn,    bar->replace_btn,
                                        bar->replace_all_btn, bar->close_btn,   nullptr,
                                        bar->whole_word_chk,  bar->regex_chk};
        // Only the find and replace fields stretch, so they take the spare width and the rest keep
        // their size.
        const QList<int> stretch = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        // The layout holds the icon plus every entry in `order`, the spacer included.
        QCOMPARE(layout->count(), order.size() + 1);
        // For the spacer, itemAt(i + 1)->widget() is null, so the comparison with the nullptr
        // entry in `order` also passes for that slot.
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(layout->itemAt(i + 1)->widget(), order[i]);
            QCOMPARE(layout->stretch(i + 1), stretch[i]);
        }
        // The null slot must really be a spacer item and not just a missing widget.
        QVERIFY(layout->itemAt(order.indexOf(nullptr) + 1)->spacerItem());
        QCOMPARE(bar->whole_word_chk->text(), QStringLiteral("Whole word"));
        QCOMPARE(bar->regex_chk->text(), QStringLiteral("Regex"));
        QVERIFY(!bar->whole_word_chk->isChecked());
        QVERIFY(!bar->regex_chk->isChecked());
        // The count label starts empty and only gets text once a search is set with the bar in
        // use.
        QVERIFY(bar->count_label->text().isEmpty());
        const QStringList texts = {"Find", "Replace", "Replace All", "Close"};
        const QList<QPushButton *> buttons = {bar->find_btn, bar->replace_btn, bar->replace_all_btn,
                                              bar->close_btn};
        // Each of the four buttons has fixed policies in both directions and a height of 40.
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), texts[i]);
            QCOMPARE(buttons[i]->height(), 40);
            QCOMPARE(buttons[i]->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            QCOMPARE(buttons[i]->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }

        // The central widget's layout must be a column for the order check.
        auto *column = qobject_cast<QVBoxLayout *>(window->centralWidget()->layout());
        QVERIFY(column);
        // The bar sits directly under the splitter that holds the tabs.
        QCOMPARE(column->indexOf(bar), column->indexOf(probe(window).splitter()) + 1);

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Showing the window must not show the bar with it.
        QVERIFY(!bar->isVisible());
    }

    void toggle_shows_focused_and_hides()
    {
        window->show();
        // The window must be active, or the focus checks below could never pass.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        FindReplacePanel *bar = panel();
        // The text and switch set before opening must survive opening and closing.
        bar->find_input->setText(QStringLiteral("old"));
        bar->match_case_chk->setChecked(true);

        // Opening must give the find field focus and select its whole text, so typing replaces the
        // old needle.
        window->toggle_find_panel();
        QVERIFY(bar->isVisible());
        // QTRY_VERIFY because focus may arrive through the event loop.
        QTRY_VERIFY(bar->find_input->hasFocus());
        QCOMPARE(bar->find_input->selectedText(), QStringLiteral("old"));

        // A second toggle hides the bar but keeps the field's text and Match Case.
        window->toggle_find_panel();
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->find_input->text(), QStringLiteral("old"));
        QVERIFY(bar->match_case_chk->isChecked());

        // The text is deselected while hidden. The check after reopening then shows that the
        // selection is made again on every show, not just left over.
        bar->find_input->deselect();
        window->toggle_find_panel();
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->find_input->hasFocus());
        QCOMPARE(bar->find_input->selectedText(), QStringLiteral("old"));

        // Close hides the bar like the toggle does, and the text is still kept.
        QTest::mouseClick(bar->close_btn, Qt::LeftButton);
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->find_input->text(), QStringLiteral("old"));
    }

    // Tab walks the bar as it is laid out: the two fields, Match Case, the
    // four buttons, then the two newer switches, which the keyboard ticks too.
    void tab_walks_the_bar_in_order()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->toggle_find_panel();
        // The walk starts from the find field, which opening the bar focuses.
        QTRY_VERIFY(panel()->find_input->hasFocus());
        // Each of the eight presses goes to whichever widget has focus at that moment, and the
        // name of the next focused widget is recorded. The lists below therefore depend on each
        // widget's objectName equalling its member name.
        auto walk = [](Qt::KeyboardModifiers modifiers) {
            QStringList names;
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                names << QApplication::focusWidget()->objectName();
            }
            return names;
        };
        QCOMPARE(walk(Qt::NoModifier),
                 QStringList({"replace_input", "match_case_chk", "find_btn", "replace_btn",
                              "replace_all_btn", "close_btn", "whole_word_chk", "regex_chk"}));
        // Space on the focused Regex box ticks it, so the keyboard can reach and use that switch.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(panel()->regex_chk->isChecked());
        // Shift+Tab retraces the same path: seven steps back from Regex reach Replace, and the
        // eighth reaches the find field.
        QCOMPARE(walk(Qt::ShiftModifier),
                 QStringList({"whole_word_chk", "close_btn", "replace_all_btn", "replace_btn",
                              "find_btn", "match_case_chk", "replace_input", "find_input"}));
    }

    void find_next_in_alpha_alpha_data()
    {
        // The same text and needle are used in both rows. Only Match Case changes.
        QTest::addColumn<bool>("match_case");
        // One entry per press: the selection afterwards, "!" when the press
        // showed the Not Found message.
        QTest::addColumn<QStringList>("presses");
        // Case blind, from 0: "Alpha" at 0-5, "alpha" at 6-11, then the search wraps back to 0-5.
        QTest::newRow("case blind wraps around") << false << QStringList{"0-5", "6-11", "0-5"};
        // With Match Case on, "Alpha" is skipped. After 6-11 nothing is left ahead and this search
        // does not wrap, so each later press shows Not Found and keeps the selection.
        QTest::newRow("match case skips Alpha and stops at the end")
            << true << QStringList{"6-11", "!6-11", "!6-11"};
    }
    void find_next_in_alpha_alpha()
    {
        QFETCH(bool, match_case);
        QFETCH(QStringList, presses);
        CodeEditor *editor = editor_with(QStringLiteral("Alpha alpha"));
        QVERIFY(editor);
        set_search(QStringLiteral("alpha"), QString(), match_case);

        for (const QString &expected : presses) {
            // A leading "!" marks a press that is expected to show the Not Found message.
            const bool not_found = expected.startsWith(QLatin1Char('!'));
            // A new answerer is armed before each press, so fired() reports only that press.
            ModalAnswerer answerer;
            answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
            // find_next reports whether it selected a match, and the result must agree with
            // whether the message was shown.
            const bool selected = panel()->find_next();
            QCOMPARE(selected, !not_found);
            QCOMPARE(answerer.fired(), not_found);
            if (not_found) {
                QCOMPARE(answerer.seen().title, QStringLiteral("Not Found"));
                QCOMPARE(answerer.seen().text, QStringLiteral("'alpha' not found in document."));
            }
            // The "!" is removed before comparing, because the selection must stay unchanged after
            // a miss.
            QCOMPARE(selection_of(editor), expected.mid(not_found ? 1 : 0));
        }
    }

    void not_found_shows_the_needle_as_typed()
    {
        CodeEditor *editor = editor_with(QStringLiteral("Alpha"));
        QVERIFY(editor);
        // The needle contains markup. The message must show the markup as typed and not render it.
        set_search(QStringLiteral("<b>Gamma</b>"), QString(), false);
        // The selection made here must be unchanged after the miss.
        select(editor, 1, 3);

        ModalAnswerer answerer;
        Qt::TextFormat format = Qt::RichText;
        QWidget *box_parent = nullptr;
        // The handler records the box's text format and parent before clicking OK, because the box
        // is gone once it is answered.
        answerer.arm([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (box) {
                format = box->textFormat();
                box_parent = box->parentWidget();
            }
            ModalAnswerer::click(QStringLiteral("OK"))(dialog);
        });
        QVERIFY(!panel()->find_next());
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().class_name, QStringLiteral("QMessageBox"));
        QCOMPARE(answerer.seen().text, QStringLiteral("'<b>Gamma</b>' not found in document."));
        // Plain text format is what makes "<b>" appear literally in the message.
        QCOMPARE(format, Qt::PlainText);
        // The message box is parented to the bar.
        QCOMPARE(box_parent, static_cast<QWidget *>(panel()));
        QCOMPARE(selection_of(editor), QStringLiteral("1-3"));
    }

    void return_finds_only_in_the_find_field()
    {
        CodeEditor *editor = editor_with(QStringLiteral("Alpha alpha"));
        QVERIFY(editor);
        set_search(QStringLiteral("alpha"), QStringLiteral("beta"), true);
        // The bar is shown for the current editor so its fields take key presses.
        panel()->show_for_editor(false);

        // Return in the Replace field neither searches nor replaces: the cursor stays at 0 and the
        // text is unchanged.
        QTest::keyClick(panel()->replace_input, Qt::Key_Return);
        QCOMPARE(selection_of(editor), QStringLiteral("0"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("Alpha alpha"));

        // Return in the find field acts like Find Next. With Match Case on, "Alpha" is skipped and
        // 6-11 is selected.
        QTest::keyClick(panel()->find_input, Qt::Key_Return);
        QCOMPARE(selection_of(editor), QStringLiteral("6-11"));
    }

    void replace_one_data()
    {
        // The text is always "Alpha alpha" and the replacement is always "Beta". Each row varies
        // the needle, Match Case and the starting selection.
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<int>("sel_anchor");
        QTest::addColumn<int>("sel_position");
        QTest::addColumn<QString>("expected_text");
        QTest::addColumn<QString>("expected_selection");
        QTest::addColumn<bool>("not_found");
        // The selected "Alpha" matches case blind, so it is replaced where it is, and the cursor
        // ends after "Beta" at 4.
        QTest::newRow("case blind replaces the selected Alpha")
            << "alpha" << false << 0 << 5 << "Beta alpha"
            << "4" << false;
        // With Match Case on, the selected "Alpha" is not a match. Replace finds the "alpha" at 6
        // and replaces it, and the cursor ends at 6 + 4 = 10.
        QTest::newRow("match case finds and replaces the exact alpha")
            << "alpha" << true << 0 << 5 << "Alpha Beta"
            << "10" << false;
        // With no selection, Replace first searches from the cursor at 3. It finds "alpha" at 6,
        // replaces it, and the cursor ends at 10.
        QTest::newRow("no selection finds first") << "ALPHA" << false << 3 << 3 << "Alpha Beta"
                                                  << "10" << false;
        // A miss shows the Not Found message and keeps the selection 0-5.
        QTest::newRow("nothing matches leaves the selection")
            << "gamma" << false << 0 << 5 << "Alpha alpha"
            << "0-5" << true;
        // An empty find field changes nothing and shows no message.
        QTest::newRow("empty find text replaces nothing") << "" << false << 0 << 5 << "Alpha alpha"
                                                          << "0-5" << false;
    }
    void replace_one()
    {
        QFETCH(QString, needle);
        QFETCH(bool, match_case);
        QFETCH(int, sel_anchor);
        QFETCH(int, sel_position);
        QFETCH(QString, expected_text);
        QFETCH(QString, expected_selection);
        QFETCH(bool, not_found);
        CodeEditor *editor = editor_with(QStringLiteral("Alpha alpha"));
        QVERIFY(editor);
        set_search(needle, QStringLiteral("Beta"), match_case);
        select(editor, sel_anchor, sel_position);

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        panel()->replace_one();
        // A message appears only in the not-found row.
        QCOMPARE(answerer.fired(), not_found);
        QCOMPARE(editor->toPlainText(), expected_text);
        QCOMPARE(selection_of(editor), expected_selection);
        // Rows that changed the text must be undone by a single Undo, so one press gives one
        // undoable edit.
        if (expected_text != QStringLiteral("Alpha alpha")) {
            // One press, one undoable edit.
            editor->undo();
            QCOMPARE(editor->toPlainText(), QStringLiteral("Alpha alpha"));
        }
    }

    void replace_all_is_one_edit_data()
    {
        // The text is "TaX box". Each row sets the needle, replacement and Match Case.
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<QString>("expected");
        // Case blind, so both "X" and "x" match. The replacement's backslash, dollar and "$&" are
        // inserted literally because Regex is off.
        QTest::newRow("case blind with backslashes and dollars")
            << "x"
            << R"(\0$1$&)" << false << R"(Ta\0$1$& bo\0$1$&)";
        // With Match Case on, only the lowercase x in "box" matches.
        QTest::newRow("match case") << "x"
                                    << "y" << true << "TaX boy";
        // Nothing matches, yet the checks below still expect the document to be marked modified.
        QTest::newRow("nothing matches") << "zzz"
                                         << "y" << false << "TaX box";
    }
    void replace_all_is_one_edit()
    {
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(bool, match_case);
        QFETCH(QString, expected);
        CodeEditor *editor = editor_with(QString());
        QVERIFY(editor);
        // The text is typed in with insertPlainText rather than set with setPlainText, which
        // clears Qt's undo history. That leaves one undo step from before the replace.
        editor->insertPlainText(QStringLiteral("TaX box"));
        // The modified flag is cleared, so the later check shows that Replace All itself sets it.
        editor->document()->setModified(false);
        // Confirms that the typed text is in the undo history.
        QVERIFY(editor->document()->isUndoAvailable());
        set_search(needle, replacement, match_case);

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        // Replace All shows no message, even when nothing matches.
        panel()->replace_all();
        QVERIFY(!answerer.fired());
        QCOMPARE(editor->toPlainText(), expected);
        // After Replace All the cursor is at 0 with no selection.
        QCOMPARE(selection_of(editor), QStringLiteral("0"));
        // Modified in every row, including the one where nothing matched.
        QVERIFY(editor->document()->isModified());
        // One Undo brings back the text as it was, and the typing before it
        // is still in the history.
        if (expected != QLatin1String("TaX box")) {
            editor->undo();
            QCOMPARE(editor->toPlainText(), QStringLiteral("TaX box"));
        }
        // The next Undo removes the typing. Replace All must therefore neither merge with the
        // earlier edit nor clear the history.
        editor->undo();
        QCOMPARE(editor->toPlainText(), QString());
        // The tab's title carries a "*" because the document is modified.
        QVERIFY(probe(window)
                    .tabs()
                    ->tabText(probe(window).tabs()->currentIndex())
                    .contains(QLatin1Char('*')));
    }

    void closing_after_replace_all_asks_to_save()
    {
        CodeEditor *editor = editor_with(QStringLiteral("Alpha"));
        QVERIFY(editor);
        // Cleared so that only the Replace All can leave the document modified.
        editor->document()->setModified(false);
        set_search(QStringLiteral("nothing"), QString(), false);
        // The needle matches nothing, yet Replace All still marks the document modified, so
        // closing the tab asks to save.
        panel()->replace_all();

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Cancel")));
        // Cancel in the save prompt keeps the tab open.
        window->close_tab(probe(window).tabs()->currentIndex());
        QVERIFY(answerer.fired());
        QCOMPARE(probe(window).tabs()->count(), 1);
    }

    void without_a_tab_nothing_happens()
    {
        // A new window has no tab at this point, so there is no editor.
        QVERIFY(!window->current_editor());
        set_search(QStringLiteral("alpha"), QStringLiteral("beta"), false);
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        // With no editor, every operation returns without a message and without opening a tab.
        QVERIFY(!panel()->find_next());
        panel()->replace_one();
        panel()->replace_all();
        QVERIFY(!answerer.fired());
        QCOMPARE(probe(window).tabs()->count(), 0);
    }

    // ---- the switches: whole word and regex -------------------------------

    void find_with_switches_data()
    {
        // Columns for Find Next and Find Previous with the switches set per row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("switches");  // any of "case", "word", "regex"
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("cursor");
        // The selection after each press ("anchor-position", or the cursor's
        // position for an empty match).
        QTest::addColumn<QStringList>("presses");

        // Whole word skips the "cat" inside "concat" and the one in "cat_x", where the underscore
        // counts as part of the word. It takes the one before the full stop at 17, then wraps to
        // 0-3.
        QTest::newRow("nominal: whole word skips parts of words")
            << "cat concat cat_x cat."
            << "cat"
            << "word" << true << 0 << QStringList{"0-3", "17-20", "0-3"};
        // Case blind whole word: "Cat" at 0 and "CAT" at 9. "cats" is skipped.
        QTest::newRow("nominal: whole word, case blind")
            << "Cat cats CAT"
            << "cat"
            << "word" << true << 0 << QStringList{"0-3", "9-12", "0-3"};
        QTest::newRow("nominal: whole word with letters beyond ASCII")
            << QStringLiteral("\u00e9t\u00e9 t\u00e9 t\u00e9s") << QStringLiteral("t\u00e9")
            << "word" << true << 0 << QStringList{"4-6", "4-6"};
        // "\d+" takes whole runs of digits: 1-2, 4-6 and 8-11, then wraps to 1-2.
        QTest::newRow("nominal: pattern with a class")
            << "a1 b22 c333"
            << "\\d+"
            << "regex" << true << 0 << QStringList{"1-2", "4-6", "8-11", "1-2"};
        // With Match Case on, "a.c" skips "Abc", so only 4-7 matches and each press wraps back to
        // it.
        QTest::newRow("nominal: pattern honours Match Case")
            << "Abc abc"
            << "a.c"
            << "regex case" << true << 0 << QStringList{"4-7", "4-7"};
        QTest::newRow("nominal: pattern without Match Case")
            << "Abc abc"
            << "A.C"
            << "regex" << true << 0 << QStringList{"0-3", "4-7", "0-3"};
        // Whole word applies to a pattern too: "c\w+" matches "cat" and "concat" but not the "cat"
        // inside "concat".
        QTest::newRow("nominal: whole-word pattern")
            << "cat concat"
            << "c\\w+"
            << "regex word" << true << 0 << QStringList{"0-3", "4-10", "0-3"};
        // Backwards from the end at 17, each press takes the match before the last one: 12-17,
        // 6-11, 0-5, then wraps to 12-17.
        QTest::newRow("nominal: previous, plain text wraps")
            << "Alpha alpha alpha"
            << "alpha"
            << "" << false << 17 << QStringList{"12-17", "6-11", "0-5", "12-17"};
        // Backwards with a pattern from 6: 4-6, 1-2, then wraps to 4-6.
        QTest::newRow("nominal: previous, pattern")
            << "a1 b22"
            << "\\d+"
            << "regex" << false << 6 << QStringList{"4-6", "1-2", "4-6"};
        // The cursor starts at 0 with nothing selected, yet the first press lands on 3. The empty
        // match at the cursor is passed over so the search moves on. It then goes to 6, wraps to
        // 0, and returns to 3.
        QTest::newRow("robustness: ^ moves on from line to line")
            << "ab\ncd\nef"
            << "^"
            << "regex" << true << 0 << QStringList{"3", "6", "0", "3"};
        // Backwards from 5, the empty "$" match at the cursor is passed over for 2, then the
        // search wraps to 5, then back to 2.
        QTest::newRow("robustness: $ backwards moves on too")
            << "ab\ncd"
            << "$"
            << "regex" << false << 5 << QStringList{"2", "5", "2"};
        // "baab" from 0: the empty match at the bare cursor is passed over for 1-3. From the
        // selection 1-3 the empty match at 3 is taken, then 4 at the end, then a wrap to 0 and 1-3
        // again. No press stays on the same empty match.
        QTest::newRow("robustness: a* never sticks on an empty match")
            << "baab"
            << "a*"
            << "regex" << true << 0 << QStringList{"1-3", "3", "4", "0", "1-3"};
    }
    void find_with_switches()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, switches);
        QFETCH(bool, forward);
        QFETCH(int, cursor);
        QFETCH(QStringList, presses);
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        // The switches column is read as a set of words, so "regex case" turns on both.
        set_search(needle, QString(), switches.contains(QLatin1String("case")));
        panel()->whole_word_chk->setChecked(switches.contains(QLatin1String("word")));
        panel()->regex_chk->setChecked(switches.contains(QLatin1String("regex")));
        // A bare cursor is placed at the row's start position.
        select(editor, cursor, cursor);

        for (const QString &expected : presses) {
            ModalAnswerer answerer;
            answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
            // Every press in these rows is expected to find something and show no message.
            QVERIFY(forward ? panel()->find_next() : panel()->find_previous());
            QVERIFY(!answerer.fired());
            QCOMPARE(selection_of(editor), expected);
        }
        // Valid patterns must leave no error on the find field.
        QVERIFY(panel()->field_error().isEmpty());
    }

    void find_previous_with_match_case_stops_at_the_start()
    {
        // Mirrors Find: a case-sensitive plain search does not wrap.
        CodeEditor *editor = editor_with(QStringLiteral("Alpha alpha"));
        QVERIFY(editor);
        // With Match Case on, searching backwards from the end finds "Alpha" at 0-5. A second
        // press finds nothing before it.
        set_search(QStringLiteral("Alpha"), QString(), true);
        select(editor, 11, 11);
        QVERIFY(panel()->find_previous());
        QCOMPARE(selection_of(editor), QStringLiteral("0-5"));
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        // The plain case-sensitive search does not wrap, so the miss shows Not Found and keeps
        // 0-5.
        QVERIFY(!panel()->find_previous());
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().text, QStringLiteral("'Alpha' not found in document."));
        QCOMPARE(selection_of(editor), QStringLiteral("0-5"));
    }

    void replace_all_with_switches_data()
    {
        // Columns for Replace All with the switches set per row, with the whole text expected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("expected");

        // With Regex on, "\1" and "\2" in the replacement insert the groups, here swapping each
        // pair of words.
        QTest::newRow("nominal: groups with backslashes") << "john smith, ada lovelace"
                                                          << "(\\w+) (\\w+)"
                                                          << "\\2 \\1"
                                                          << "regex"
                                                          << "smith john, lovelace ada";
        // "$1" and "$2" name the groups as well: "2024-05" becomes "05/2024".
        QTest::newRow("nominal: groups with dollars") << "2024-05"
                                                      << "(\\d+)-(\\d+)"
                                                      << "$2/$1"
                                                      << "regex"
                                                      << "05/2024";
        // With Regex on, "\n" and "\t" in the replacement become a line break and a tab.
        QTest::newRow("nominal: \\n and \\t in the replacement") << "a,b;c"
                                                                 << "[,;]"
                                                                 << "\\n\\t"
                                                                 << "regex"
                                                                 << "a\n\tb\n\tc";
        // With Match Case on, "a\w+" skips "Alpha" and replaces only "alpha".
        QTest::newRow("nominal: pattern honours Match Case") << "Alpha alpha"
                                                             << "a\\w+"
                                                             << "X"
                                                             << "regex case"
                                                             << "Alpha X";
        // Without Regex, the replacement is literal even with Whole word on, so "$1\n" is inserted
        // as typed.
        QTest::newRow("nominal: whole word, replacement taken literally") << "cat concat cat"
                                                                          << "cat"
                                                                          << "$1\\n"
                                                                          << "word"
                                                                          << "$1\\n concat $1\\n";
        // "^" matches at each line start, the empty middle line included, and "> " is inserted at
        // all three.
        QTest::newRow("robustness: ^ inserts at every line start") << "a\n\nb"
                                                                   << "^"
                                                                   << "> "
                                                                   << "regex"
                                                                   << "> a\n> \n> b";
        // "a*" on "baac" gives an empty match at 0, "aa" at 1-3, another empty match at 3, and one
        // at the end. The result is "-b--c-".
        QTest::newRow("robustness: a* ends") << "baac"
                                             << "a*"
                                             << "-"
                                             << "regex"
                                             << "-b--c-";
        // A group number past the last group inserts nothing, so "[\1\2]" becomes "[a]".
        QTest::newRow("robustness: group past the last one is empty") << "ab"
                                                                      << "(a)"
                                                                      << "[\\1\\2]"
                                                                      << "regex"
                                                                      << "[a]b";
    }
    void replace_all_with_switches()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(QString, switches);
        QFETCH(QString, expected);
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        set_search(needle, replacement, switches.contains(QLatin1String("case")));
        panel()->whole_word_chk->setChecked(switches.contains(QLatin1String("word")));
        panel()->regex_chk->setChecked(switches.contains(QLatin1String("regex")));

        // No selection is set, so the whole text is replaced.
        panel()->replace_all();
        QCOMPARE(editor->toPlainText(), expected);
        // The cursor ends at 0 with no selection.
        QCOMPARE(selection_of(editor), QStringLiteral("0"));
        // One Undo restores the original text, so all replacements form one edit.
        editor->undo();
        QCOMPARE(editor->toPlainText(), text);
    }

    void replace_all_in_a_selection_of_lines_data()
    {
        // The text is fixed: lines at 0-3, 4-7 and 8-11, with line breaks at 3 and 7.
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("sel_anchor");
        QTest::addColumn<int>("sel_position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selection_after");

        // The text is "a a\na a\na a".
        QTest::newRow("nominal: two lines, switches off") << "" << 4 << 11 << "a a\nb b\nb b"
                                                          << "4-11";
        // A backwards selection gives the same result, and afterwards it reads forwards as 4-11.
        QTest::newRow("nominal: selected backwards") << "" << 11 << 4 << "a a\nb b\nb b"
                                                     << "4-11";
        // With Regex on, the selection 2-5 limits the replacement to the "a" at 2 and the "a" at
        // 4. The "a"s at 0 and 6 on the same lines are left, and 2-5 stays selected.
        QTest::newRow("nominal: part of two lines, pattern") << "regex" << 2 << 5 << "a b\nb a\na a"
                                                             << "2-5";
        // A selection inside a single line does not limit anything: the whole text is replaced,
        // and the cursor ends at 0.
        QTest::newRow("nominal: within one line, the whole text") << "" << 0 << 3 << "b b\nb b\nb b"
                                                                  << "0";
    }
    void replace_all_in_a_selection_of_lines()
    {
        QFETCH(QString, switches);
        QFETCH(int, sel_anchor);
        QFETCH(int, sel_position);
        QFETCH(QString, expected);
        QFETCH(QString, selection_after);
        const QString text = QStringLiteral("a a\na a\na a");
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        // The needle, replacement and Match Case are the same in every row. Only Regex and the
        // selection vary.
        set_search(QStringLiteral("a"), QStringLiteral("b"), false);
        panel()->regex_chk->setChecked(switches.contains(QLatin1String("regex")));
        select(editor, sel_anchor, sel_position);

        panel()->replace_all();
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(selection_of(editor), selection_after);
        editor->undo();
        // One Undo restores the text whatever part was replaced.
        QCOMPARE(editor->toPlainText(), text);
    }

    void replace_one_with_switches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("switches");
        // The text after each press of Replace, the cursor starting at 0.
        QTest::addColumn<QStringList>("after");

        // Each press replaces one match, moving on from the last one: "x1" first, then "x22", with
        // "\1" filling in the digits.
        QTest::newRow("nominal: each press finds and replaces one")
            << "x1 x22"
            << "x(\\d+)"
            << "y\\1"
            << "regex" << QStringList{"y1 x22", "y1 y22"};
        // Whole word skips the "cat" inside "concat" on the second press.
        QTest::newRow("nominal: whole word")
            << "cat concat cat"
            << "cat"
            << "dog"
            << "word" << QStringList{"dog concat cat", "dog concat dog"};
        // Unlike Find, the first Replace takes the empty "^" match at the cursor's own position 0.
        // The second press replaces the next line start.
        QTest::newRow("robustness: ^ replaces at the cursor, then the next line")
            << "a\nb"
            << "^"
            << "> "
            << "regex" << QStringList{"> a\nb", "> a\n> b"};
    }
    void replace_one_with_switches()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(QString, switches);
        QFETCH(QStringList, after);
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        // Match Case stays off in every row.
        set_search(needle, replacement, false);
        panel()->whole_word_chk->setChecked(switches.contains(QLatin1String("word")));
        panel()->regex_chk->setChecked(switches.contains(QLatin1String("regex")));
        // The presses run one after another on the same editor, so each expected text builds on
        // the one before.
        for (const QString &expected : after) {
            ModalAnswerer answerer;
            answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
            panel()->replace_one();
            QVERIFY(!answerer.fired());
            QCOMPARE(editor->toPlainText(), expected);
        }
    }

    void bad_pattern_marks_the_field_and_finds_nothing_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("error_part");
        // Each row gives a broken pattern and a part of the message it must produce, here a
        // position in the pattern.
        QTest::newRow("missing parenthesis") << "(ab"
                                             << "position 3";
        QTest::newRow("nothing to repeat") << "*x"
                                           << "position 0";
        // Only "position" is required here, so the exact position reported is not fixed.
        QTest::newRow("bad group reference") << "(a)\\2"
                                             << "position";
    }
    void bad_pattern_marks_the_field_and_finds_nothing()
    {
        QFETCH(QString, needle);
        QFETCH(QString, error_part);
        // The text contains each broken needle literally, so a plain search would find it. Finding
        // nothing shows that the broken pattern is used as a pattern and not searched as plain
        // text.
        CodeEditor *editor = editor_with(QStringLiteral("(ab *x (a)"));
        QVERIFY(editor);
        panel()->show_for_editor(false);
        set_search(needle, QStringLiteral("z"), false);
        panel()->regex_chk->setChecked(true);

        // The error is set as soon as Regex is ticked, without waiting on the event loop.
        QVERIFY(panel()->field_error().contains(error_part));
        // The tooltip carries the same message, and a style sheet marks the field.
        QCOMPARE(panel()->find_input->toolTip(), panel()->field_error());
        QVERIFY(!panel()->find_input->styleSheet().isEmpty());
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        QVERIFY(!panel()->find_next());
        QVERIFY(!panel()->find_previous());
        panel()->replace_one();
        panel()->replace_all();
        // None of the four operations shows a message for a bad pattern. They just do nothing.
        QVERIFY(!answerer.fired());
        QCOMPARE(editor->toPlainText(), QStringLiteral("(ab *x (a)"));
        // QTRY_COMPARE because the count label may update later than the field error.
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("Bad pattern"));

        // As plain text the same needle is fine again.
        panel()->regex_chk->setChecked(false);
        // Unticking Regex clears the error and the tooltip together.
        QVERIFY(panel()->field_error().isEmpty());
        QVERIFY(panel()->find_input->toolTip().isEmpty());
    }

    // A long line is held in pieces; find and replace see it whole.
    void long_line_is_searched_whole_data()
    {
        // The rows cover plain search with and without Match Case, Whole word, and a pattern.
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<bool>("whole_word");
        QTest::addColumn<bool>("regex");
        QTest::newRow("plain, case") << true << false << false;
        QTest::newRow("plain, no case") << false << false << false;
        QTest::newRow("whole word") << false << true << false;
        QTest::newRow("pattern") << true << false << true;
    }
    void long_line_is_searched_whole()
    {
        QFETCH(bool, match_case);
        QFETCH(bool, whole_word);
        QFETCH(bool, regex);
        // The needle spans where the line is cut (after 8192 characters).
        QString line = QString(40000, QLatin1Char('a'));
        // ".NEEDLE." is placed at 8187, so "NEEDLE" spans 8188-8193. The cut after 8192 characters
        // falls between "NEED" and "LE".
        line.replace(8187, 8, QStringLiteral(".NEEDLE."));
        CodeEditor *editor = editor_with("first\n" + line + "\nlast");
        QVERIFY(editor);
        // The window is shown here, as in the other tests on long lines.
        window->show();
        panel()->show_for_editor(false);
        // "NEE[D]LE" matches the same text as a pattern, so every row expects the same selection.
        set_search(regex ? QStringLiteral("NEE[D]LE") : QStringLiteral("NEEDLE"),
                   QStringLiteral("pin"), match_case);
        panel()->whole_word_chk->setChecked(whole_word);
        panel()->regex_chk->setChecked(regex);
        QVERIFY(panel()->find_next());
        // QTextCursor::selectedText writes U+2029 where one block ends and the next begins. The
        // selection therefore spans the cut between the two pieces, yet the search matched it as
        // one word.
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("NEED\u2029LE"));
        panel()->replace_all();
        // document_text gives the text without the cut, so the replacement shows up as "pin" in
        // one place with nothing lost around it.
        QCOMPARE(editor->document_text(),
                 "first\n" + QString(line).replace("NEEDLE", "pin") + "\nlast");
    }

    void runaway_pattern_gives_up_with_a_mark()
    {
        // Nested repeats on a long line that ends wrongly: without the
        // engine's work limit this takes longer than anyone waits.
        const QString line = QString(30000, QLatin1Char('a')) + QLatin1Char('!');
        CodeEditor *editor = editor_with(line);
        QVERIFY(editor);
        window->show();
        panel()->show_for_editor(false);
        // "(a+)+$" cannot match a line that ends in "!". Nested repeats like these make the engine
        // try a huge number of ways before failing.
        set_search(QStringLiteral("(a+)+$"), QStringLiteral("x"), false);
        panel()->regex_chk->setChecked(true);

        // Timed from before Find so that Replace All and the count are included.
        QElapsedTimer clock;
        clock.start();
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        // Find gives up rather than hanging. It returns false and shows no message.
        QVERIFY(!panel()->find_next());
        // The error names the give-up, and the tooltip repeats it.
        QVERIFY(panel()->field_error().contains(QLatin1String("gave up")));
        QCOMPARE(panel()->find_input->toolTip(), panel()->field_error());
        // Replace All also gives up and leaves the text as it was.
        panel()->replace_all();
        QCOMPARE(editor->document_text(), line);
        QVERIFY(!answerer.fired());
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("Gave up"));
        // Elapsed time must stay under slow_ms(20000). The message prints the measured time when
        // it does not.
        QVERIFY2(clock.elapsed() < slow_ms(20000), qPrintable(QString::number(clock.elapsed())));
    }

    // ---- counts and highlights --------------------------------------------

    void count_shows_rank_and_total_data()
    {
        // Each row sets a selection, a needle and switches, and gives the count label expected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("sel_anchor");
        QTest::addColumn<int>("sel_position");
        QTest::addColumn<QString>("expected");

        // No match is selected, so the rank is "?", with 3 matches in all.
        QTest::newRow("nominal: no match selected") << "a b a b a"
                                                    << "a"
                                                    << "" << 0 << 0 << "? of 3";
        // Case blind "A" with the second "a" selected, 4-5, gives "2 of 3".
        QTest::newRow("nominal: the second match selected") << "a b a b a"
                                                            << "A"
                                                            << "" << 4 << 5 << "2 of 3";
        // The backwards selection 9-8 is still the third match.
        QTest::newRow("nominal: selected backwards") << "a b a b a"
                                                     << "a"
                                                     << "" << 9 << 8 << "3 of 3";
        QTest::newRow("nominal: no results") << "a b a"
                                             << "c"
                                             << "" << 0 << 0 << "No results";
        // With Match Case on, only the two "A"s count. The one at 4-5 is the second.
        QTest::newRow("nominal: Match Case") << "A a A"
                                             << "A"
                                             << "case" << 4 << 5 << "2 of 2";
        // With Whole word on, the "cat" inside "concat" is not counted, so 11-14 is the second of
        // two.
        QTest::newRow("nominal: whole word") << "cat concat cat"
                                             << "cat"
                                             << "word" << 11 << 14 << "2 of 2";
        // 7-10 selects the "cat" inside "concat", which is not a whole-word match, so the rank is
        // "?".
        QTest::newRow("nominal: a selection that is not a match") << "cat concat"
                                                                  << "cat"
                                                                  << "word" << 7 << 10 << "? of 1";
        // "^" gives one empty match per line start, three in all. The bare cursor at 3 sits on the
        // second.
        QTest::newRow("robustness: empty matches count once per place")
            << "ab\ncd\nef"
            << "^"
            << "regex" << 3 << 3 << "2 of 3";
        // An empty field leaves the label empty.
        QTest::newRow("robustness: empty field") << "a b"
                                                 << ""
                                                 << "" << 0 << 0 << "";
        // The count's matches of "aa" in "aaa" are taken without overlap, so there is only 0-2.
        // The selection 1-3 also reads "aa" but is not one of them, so the rank is "?".
        QTest::newRow("robustness: a match out of step with the count's")
            << "aaa"
            << "aa"
            << "" << 1 << 3 << "? of 1";
    }
    void count_shows_rank_and_total()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, switches);
        QFETCH(int, sel_anchor);
        QFETCH(int, sel_position);
        QFETCH(QString, expected);
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        // The selection is set before the bar opens and the needle is typed, so the count has to
        // rank what is already selected.
        select(editor, sel_anchor, sel_position);
        panel()->show_for_editor(false);
        set_search(needle, QString(), switches.contains(QLatin1String("case")));
        panel()->whole_word_chk->setChecked(switches.contains(QLatin1String("word")));
        panel()->regex_chk->setChecked(switches.contains(QLatin1String("regex")));
        // QTRY_COMPARE because the count may finish after the event loop runs.
        QTRY_COMPARE(panel()->count_label->text(), expected);
    }

    void count_follows_finds_edits_and_tabs()
    {
        CodeEditor *first = editor_with(QStringLiteral("one two one two one"));
        QVERIFY(first);
        panel()->show_for_editor(false);
        set_search(QStringLiteral("one"), QStringLiteral("1"), false);
        // No match is selected at first, so the rank is unknown.
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("? of 3"));
        // Each find moves the rank: first, second, then back to first.
        QVERIFY(panel()->find_next());
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("1 of 3"));
        QVERIFY(panel()->find_next());
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("2 of 3"));
        QVERIFY(panel()->find_previous());
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("1 of 3"));

        // The selected "one" at 0-3 becomes "1". The cursor is left after it, not on a match, so
        // the label reads "? of 2".
        panel()->replace_one();  // the selected "one" becomes "1"
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("? of 2"));
        select(first, 0, 0);
        // Typing "one " at the start raises the total to 3, so edits are counted without any
        // press.
        first->insertPlainText(QStringLiteral("one "));
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("? of 3"));

        // Another tab is counted in its own text.
        CodeEditor *second = editor_with(QStringLiteral("none"));
        QVERIFY(second);
        // The new tab's "none" holds "one", and case blind search without Whole word counts it
        // once.
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("? of 1"));
        // Going back to the first tab counts that tab's own text again.
        probe(window).tabs()->setCurrentWidget(first);
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("? of 3"));

        // Hiding the bar clears the label and the first tab's highlights.
        panel()->hide();
        QVERIFY(panel()->count_label->text().isEmpty());
        QVERIFY(first->extraSelections().isEmpty());
    }

    void large_document_is_counted_on_a_worker()
    {
        // Large enough that a pattern count takes a good while on the worker.
        QString text;
        const QString line = QStringLiteral("the quick brown fox jumps over the lazy dog\n");
        // The loop adds whole lines until the text reaches eight times the worker threshold, so
        // the count runs on the worker.
        while (text.size() < 8 * MatchCountRunner::WORKER_THRESHOLD)
            text += line;
        // The size is a whole number of lines, so the division is exact.
        const int lines = text.size() / line.size();
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        panel()->show_for_editor(false);
        panel()->regex_chk->setChecked(true);

        // "th\w" matches the "the" twice in each line and nothing else, so the total is 2 * lines.
        set_search(QStringLiteral("th\\w"), QString(), false);
        // While it runs the label says so; then the full count.
        QTRY_VERIFY(panel()->counter()->is_running());
        QVERIFY(panel()->counter()->on_worker());
        // While it runs, the label shows an ellipsis.
        QCOMPARE(panel()->count_label->text(), QStringLiteral("\u2026"));
        // Generous: a sanitizer's build on a busy machine is many times slower.
        QTRY_COMPARE_WITH_TIMEOUT(panel()->count_label->text(),
                                  QStringLiteral("? of %1").arg(2 * lines), 180000);

        // A count overtaken by an edit never reports its stale total.
        QSignalSpy reports(panel()->counter(), &MatchCountRunner::finished);
        // "f\w+" matches "fox" once per line, so the new total is lines.
        panel()->find_input->setText(QStringLiteral("f\\w+"));
        QTRY_VERIFY(panel()->counter()->is_running());
        select(editor, 0, 0);
        // Typing "fox " while the new count runs makes lines + 1.
        editor->insertPlainText(QStringLiteral("fox "));
        QTRY_COMPARE_WITH_TIMEOUT(panel()->count_label->text(),
                                  QStringLiteral("? of %1").arg(lines + 1), 30000);
        // Only the count for the edited text reports. The one it overtook never emits finished.
        QCOMPARE(reports.count(), 1);
    }

    void highlights_cover_the_visible_matches_only()
    {
        QStringList lines;
        // 3000 lines are far more than the view shows, so the highlights must not cover them all.
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("line %1 has a mark").arg(i);
        CodeEditor *editor = editor_with(lines.join(QLatin1Char('\n')));
        QVERIFY(editor);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        panel()->show_for_editor(false);
        set_search(QStringLiteral("mark"), QString(), false);

        QTRY_VERIFY(!editor->extraSelections().isEmpty());
        // Block numbers of the first and last lines on screen, taken from points at the top and
        // bottom of the viewport.
        const auto visible_lines = [editor] {
            const int top = editor->cursorForPosition(QPoint(0, 0)).blockNumber();
            const int bottom =
                editor->cursorForPosition(QPoint(0, editor->viewport()->height() - 1))
                    .blockNumber();
            return qMakePair(top, bottom);
        };
        // Passes when there is at least one mark per line in view, 400 marks at most, each mark
        // covering "mark" and lying no more than 60 lines above or below the view.
        auto check = [&] {
            const auto shown = visible_lines();
            const auto marks = editor->extraSelections();
            // One mark per line on screen, none far off it.
            if (marks.size() < shown.second - shown.first + 1 || marks.size() > 400)
                return false;
            for (const auto &mark : marks) {
                if (mark.cursor.selectedText() != QLatin1String("mark"))
                    return false;
                const int line = mark.cursor.blockNumber();
                if (line < shown.first - 60 || line > shown.second + 60)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(check());
        // The colour is translucent, so selected text stays readable under it.
        const QColor colour = editor->extraSelections().first().format.background().color();
        QVERIFY(colour.alpha() < 128);

        // Scrolling to the bottom moves the marks: they must follow to the last lines and meet the
        // same rules there.
        editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
        QTRY_VERIFY(editor->extraSelections().first().cursor.blockNumber() > 2500);
        QTRY_VERIFY(check());

        // A tab that is not current keeps no marks.
        CodeEditor *other = editor_with(QStringLiteral("mark"));
        QTRY_VERIFY(!other->extraSelections().isEmpty());
        QVERIFY(editor->extraSelections().isEmpty());
    }

    // Unwrapped, every row on screen gets the marks of its own columns in
    // view, however many matches lie left of them in the rows above.
    void unwrapped_rows_each_get_their_marks()
    {
        // 80 lines of 1500 characters, with a match at every second column.
        CodeEditor *editor =
            editor_with((QStringLiteral("ab").repeated(750) + QLatin1Char('\n')).repeated(80));
        QVERIFY(editor);
        // Without wrapping, each line is one row, and the horizontal scroll bar moves the columns
        // in view.
        editor->set_word_wrap(false);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        panel()->show_for_editor(false);
        set_search(QStringLiteral("a"), QString(), false);
        QScrollBar *bar = editor->horizontalScrollBar();
        // Waits until the scroll range exists, then scrolls fully right, far past the first
        // matches in each row.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());

        const QRect view = editor->viewport()->rect();
        // Rows wholly in view, and those with a mark in view.
        QSet<int> rows;
        // Collects the rows lying wholly in view from top to bottom. With the view scrolled right
        // the row's x is off screen, but its y still places it.
        for (QTextBlock block = editor->cursorForPosition(QPoint(0, 0)).block(); block.isValid();
             block = block.next()) {
            const QRect row = editor->cursorRect(QTextCursor(block));
            // The first row starting at or below the view's bottom ends the loop.
            if (row.top() >= view.bottom())
                break;
            if (row.top() >= 0 && row.bottom() < view.bottom())
                rows.insert(block.blockNumber());
        }
        QVERIFY(rows.size() > 5);
        // The rows that have at least one mark starting on screen.
        const auto marked = [&] {
            QSet<int> found;
            for (const QTextEdit::ExtraSelection &mark : editor->extraSelections()) {
                QTextCursor start(editor->document());
                start.setPosition(mark.cursor.selectionStart());
                if (view.contains(editor->cursorRect(start).center()))
                    found.insert(start.blockNumber());
            }
            // Any extra rows at the view's edges are allowed. When every wholly visible row is
            // marked, the expected set is returned. Otherwise the found set is returned, so a
            // failure shows which rows got marks.
            return found.contains(rows) ? rows : found;
        };
        QTRY_COMPARE(marked(), rows);
        // Far fewer marks than the 60000 matches in the text, and below the highlighter's cap, so
        // only the part in view is marked.
        QVERIFY(editor->extraSelections().size() < MatchHighlighter::MAX_HIGHLIGHTS);
    }

    // The marks are the count's matches: a walk over the whole text, cut to
    // what reaches into the visible part, however little text around that
    // part is read and whatever lies past it.
    void marks_agree_with_the_whole_text_data()
    {
        // Each row compares visible_matches with walk_into for one visible part.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");  // c: case, w: whole word, r: regex
        QTest::addColumn<int>("from");       // the visible part
        QTest::addColumn<int>("to");
        // In step only once the count's resume points are known: the walk
        // over the whole text can only be joined where it picks up afresh.
        QTest::addColumn<bool>("after_count");

        // A run of 30000 letters, so lines and words reach far past the visible parts.
        const QString run(30000, QLatin1Char('a'));
        // Shorter, for patterns that look far at every position.
        const QString short_run(10000, QLatin1Char('a'));
        // "^a+$" fails on this line only because of the "X" at its far end, well past the visible
        // part.
        QTest::newRow("anchors: ^a+$ on a long line that ends otherwise")
            << run + "X"
            << "^a+$"
            << "r" << 0 << 600 << false;
        QTest::newRow("anchors: ^a+$ on a long line that matches whole")
            << run << "^a+$"
            << "r" << 0 << 600 << false;
        QTest::newRow("anchors: \\A and \\z") << run + "\nb"
                                              << "\\Aa+\\z"
                                              << "r" << 0 << 600 << false;
        QTest::newRow("anchors: $ far past the visible part") << run + "X"
                                                              << "a+$"
                                                              << "r" << 0 << 600 << false;
        // The visible part is in the middle of the line, so "^" can match only at 0, which lies
        // outside it.
        QTest::newRow("anchors: ^ with the visible part inside the line")
            << run + "X"
            << "^a"
            << "r" << 15000 << 15600 << false;
        // This row needs the count's resume points to agree: "after_count" is true.
        QTest::newRow("anchors: ^a+$ with the visible part inside a matching line")
            << run << "^a+$"
            << "r" << 15000 << 15600 << true;
        QTest::newRow("lookahead: reaching far past the visible part") << short_run + "X"
                                                                       << "a(?=a*X)"
                                                                       << "r" << 0 << 300 << false;
        QTest::newRow("lookahead: negative, reaching far past the visible part")
            << short_run + "X"
            << "a(?!a*X)"
            << "r" << 0 << 300 << false;
        // The lookbehind needs the "X" 1500 characters back, above the visible part at 1400.
        QTest::newRow("lookbehind: reaching above the visible part")
            << "X" + short_run << "(?<=X.{1500})a"
            << "r" << 1400 << 2000 << false;
        QTest::newRow("lookbehind: negative, reaching above the visible part")
            << "X" + short_run << "(?<!X.{1500})a"
            << "r" << 1400 << 2000 << false;
        QTest::newRow("\\b: no word end anywhere in a long word") << run + "b"
                                                                  << "a+\\b"
                                                                  << "r" << 0 << 600 << false;
        QTest::newRow("\\b: the visible part inside a long word") << "b" + run << "\\ba"
                                                                  << "r" << 20000 << 20600 << false;
        QTest::newRow("whole word: a pattern inside a long word") << run + "b"
                                                                  << "a+"
                                                                  << "rw" << 0 << 600 << false;
        QTest::newRow("overlaps: the visible part starts inside a match")
            << QStringLiteral("aaaaa\n").repeated(2000) << "aa"
            << "" << 6003 << 6600 << false;
        // The long line makes the walk give up, so even the "aa" match on the first line, inside
        // the visible part, is not marked.
        QTest::newRow("gives up: below a match, nothing marked")
            << "aa\n" + QString(50000, QLatin1Char('a')) + "!"
            << "(a+)+$"
            << "r" << 0 << 600 << false;
        // In the run, "aa" matches at even offsets. 20001 is inside the match 20000-20002.
        QTest::newRow("overlaps: a long run, the visible part far into it")
            << run << "aa"
            << "" << 20001 << 20600 << true;
        // "a\na" matches at 0-3, then 4-7 and so on. 20002 is inside the match that starts at
        // 20000.
        QTest::newRow("overlaps: matches over line breaks")
            << QStringLiteral("a\n").repeated(20000) << "a\na"
            << "r" << 20002 << 20600 << true;
        QTest::newRow("nominal: short lines")
            << QStringLiteral("one two\n").repeated(3000) << "t\\w+"
            << "r" << 12000 << 12400 << false;
    }
    void marks_agree_with_the_whole_text()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, after_count);
        // options_of turns the flag letters into search options.
        const FindQuery query(needle, options_of(flags));
        // Every row's pattern must be valid, or the comparison would mean nothing. The error is
        // printed on failure.
        QVERIFY2(query.is_valid(), qPrintable(query.error_text()));
        QTextDocument document(text);
        FindStatus walked = FindStatus::NotFound;
        // The expected marks come from the walk over the whole text.
        const QStringList expected = walk_into(query, text, from, to, &walked);
        MatchCounter counter(query, text);
        // The counter runs to its end here, without a worker.
        counter.run();
        // The counter must give up exactly when the walk does.
        QCOMPARE(counter.status() == FindStatus::GaveUp, walked == FindStatus::GaveUp);

        // Each row is checked with the counter's resume points. Rows where after_count is false
        // are also checked with none at all.
        QList<QVector<int>> resume_points = {counter.resume_points()};
        if (!after_count)
            resume_points.prepend({});
        for (const QVector<int> &points : resume_points) {
            FindStatus shown = FindStatus::NotFound;
            const QStringList marks =
                spans(visible_matches(&document, query, from, to, 2000, points, &shown, -1));
            // When the walk gave up, the visible search must report the give-up and mark nothing,
            // even where matches lie in view.
            if (walked == FindStatus::GaveUp) {
                QCOMPARE(shown, FindStatus::GaveUp);
                QCOMPARE(marks, QStringList());
            } else {
                QCOMPARE(marks, expected);
            }
        }
    }

    // On screen, the marks say what the count says.
    void marks_follow_the_count_data()
    {
        // Each row gives a text, a pattern, the label the count must show, and the marks expected
        // on screen.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("marks");  // "start+length"
        const QString run(30000, QLatin1Char('a'));
        QTest::newRow("no results: ^a+$ on a long line that ends otherwise")
            << run + "X"
            << "^a+$"
            << "No results" << QStringList();
        // The one match is marked whole, 0+30000, although the line is held in several blocks.
        QTest::newRow("one result: ^a+$ on a long line, marked whole")
            << run + "\nb"
            << "^a+$"
            << "? of 1" << QStringList{"0+30000"};
        // "aa" on the first line would match, but because the count gave up nothing is marked.
        QTest::newRow("gave up: not even the match above is marked")
            << "aa\n" + QString(60, QLatin1Char('a')) + "!"
            << "(a+)+$"
            << "Gave up" << QStringList();
    }
    void marks_follow_the_count()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, count);
        QFETCH(QStringList, marks);
        CodeEditor *editor = editor_with(text);
        QVERIFY(editor);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        panel()->show_for_editor(false);
        // Regex is ticked before the needle is typed. The count and the marks then only ever see
        // the pattern.
        panel()->regex_chk->setChecked(true);
        set_search(needle, QString(), false);

        // Waits for the count, then for the highlighter to finish, before reading the marks.
        QTRY_COMPARE(panel()->count_label->text(), count);
        QTRY_VERIFY(!panel()->highlighter()->is_pending());
        // In offsets of the text: a long line is held in several blocks.
        QStringList shown;
        const QTextDocument *document = editor->document();
        for (const QTextEdit::ExtraSelection &mark : editor->extraSelections()) {
            // Both ends are turned into text offsets, so the length spans the cuts between blocks.
            const int start = text_offset(document, mark.cursor.selectionStart());
            shown << QStringLiteral("%1+%2").arg(start).arg(
                text_offset(document, mark.cursor.selectionEnd()) - start);
        }
        QCOMPARE(shown, marks);
    }

    void marks_return_once_the_count_no_longer_gives_up()
    {
        CodeEditor *editor =
            editor_with(QStringLiteral("aa\n") + QString(60, QLatin1Char('a')) + QLatin1Char('!'));
        QVERIFY(editor);
        window->show();
        panel()->show_for_editor(false);
        panel()->regex_chk->setChecked(true);
        set_search(QStringLiteral("(a+)+$"), QString(), false);
        // The ending "!" makes the count give up.
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("Gave up"));

        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        // Deleting the "!" lets "(a+)+$" match both lines.
        cursor.deletePreviousChar();
        // The count and both marks come back by themselves, with the first mark on "aa".
        QTRY_COMPARE(panel()->count_label->text(), QStringLiteral("? of 2"));
        QTRY_COMPARE(editor->extraSelections().size(), 2);
        QCOMPARE(editor->extraSelections().first().cursor.selectedText(), QStringLiteral("aa"));
    }

    void highlights_take_the_theme_accent_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("accent");
        // Each theme name is paired with the highlight colour expected.
        QTest::newRow("standard") << "standard"
                                  << "#5a8cff";
        QTest::newRow("professional") << "professional"
                                      << "#2e8b57";
        QTest::newRow("retro") << "retro"
                               << "#d97a00";
    }
    void highlights_take_the_theme_accent()
    {
        QFETCH(QString, theme);
        QFETCH(QString, accent);
        CodeEditor *editor = editor_with(QStringLiteral("mark and mark"));
        QVERIFY(editor);
        window->show();
        panel()->show_for_editor(false);
        set_search(QStringLiteral("mark"), QString(), false);
        // The theme is applied after the needle is set, so the marks already shown must take the
        // new colour.
        window->apply_theme(json(theme.toStdString()), false, false);
        QTRY_COMPARE(editor->extraSelections().size(), 2);
        const QColor colour = editor->extraSelections().first().format.background().color();
        // QColor::name gives "#rrggbb" without alpha, so the hue is compared and the alpha is
        // checked separately.
        QCOMPARE(colour.name(), accent);
        QVERIFY(colour.alpha() > 0 && colour.alpha() < 128);
    }

    // ---- a tab still loading ----------------------------------------------

    void a_loading_tab_is_not_searched()
    {
        const QString path = home->file(QStringLiteral("big.txt"));
        QByteArray data;
        // 8 MiB of lines, so the file is still loading when the operations run.
        while (data.size() < 8 * 1024 * 1024)
            data += "alpha beta gamma delta\n";
        write_all(path, data);
        // open_file returns while the text is still coming in. The checks below need the tab to be
        // loading.
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        QVERIFY(editor);
        Document *document = probe(window).document(editor);
        QVERIFY(document && document->is_loading());
        panel()->show_for_editor(false);
        set_search(QStringLiteral("alpha"), QStringLiteral("x"), false);

        using Operation = std::function<void()>;
        // All four operations are tried on the loading tab.
        const QList<Operation> operations = {
            [this] { panel()->find_next(); }, [this] { panel()->find_previous(); },
            [this] { panel()->replace_one(); }, [this] { panel()->replace_all(); }};
        for (const Operation &operation : operations) {
            // If loading ends before an operation, that operation cannot be tested, so the test is
            // skipped.
            if (!document->is_loading())
                QSKIP("the file loaded before every operation was tried");
            ModalAnswerer answerer;
            answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
            operation();
            // Each operation shows the Still Loading message instead of acting.
            QVERIFY(answerer.fired());
            QCOMPARE(answerer.seen().title, QStringLiteral("Still Loading"));
        }
        // The text contains no "x", so any "x" would mean a replace ran.
        QVERIFY(!editor->toPlainText().contains(QLatin1Char('x')));
        // Once the text is in, the count comes.
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 30000);
        // Every line holds one "alpha", so the count once loading ends equals the number of lines.
        QTRY_COMPARE_WITH_TIMEOUT(panel()->count_label->text(),
                                  QStringLiteral("? of %1").arg(data.count("alpha")), 30000);
    }
};

// QTEST_MAIN creates the application and runs every test slot in turn.
QTEST_MAIN(TestFindReplace)
#include "tst_find_replace.moc"
