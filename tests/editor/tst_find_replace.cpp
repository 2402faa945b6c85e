// The find/replace bar: matching rules, find next, replace, replace all.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest>

#include "app/simple_editor.h"
#include "editor/code_editor.h"
#include "editor/find_match.h"
#include "editor/find_replace_panel.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// "anchor-position" of the editor's selection, e.g. "6-11", or the bare
// position when nothing is selected.
QString selection_of(const CodeEditor *editor)
{
    const QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection())
        return QString::number(cursor.position());
    return QStringLiteral("%1-%2").arg(cursor.anchor()).arg(cursor.position());
}

void select(CodeEditor *editor, int anchor, int position)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

}  // namespace

class TestFindReplace : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    FindReplacePanel *panel() const { return probe(window).find_panel(); }

    // A fresh untitled tab holding `text`, cursor at the start.
    CodeEditor *editor_with(const QString &text)
    {
        window->new_file();
        CodeEditor *editor = window->current_editor();
        if (editor) {
            editor->setPlainText(text);
            editor->moveCursor(QTextCursor::Start);
        }
        return editor;
    }

    void set_search(const QString &needle, const QString &replacement, bool match_case)
    {
        panel()->find_input->setText(needle);
        panel()->replace_input->setText(replacement);
        panel()->match_case_chk->setChecked(match_case);
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        window = std::make_unique<SimpleEditor>();
    }
    void cleanup()
    {
        window.reset();
        home.reset();
    }

    // ---- matching rules --------------------------------------------------

    void case_blind_search_wraps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("nominal: at the cursor counts") << "Alpha alpha" << "alpha" << 0 << 0;
        QTest::newRow("nominal: after the cursor") << "Alpha alpha" << "ALPHA" << 1 << 6;
        QTest::newRow("nominal: wraps to the start") << "Alpha alpha" << "alpha" << 11 << 0;
        QTest::newRow("nominal: across a line break") << "a\nb alpha" << "ALPHA" << 2 << 4;
        QTest::newRow("robustness: no occurrence") << "Alpha alpha" << "beta" << 0 << -1;
        QTest::newRow("robustness: empty needle") << "Alpha" << "" << 0 << -1;
        QTest::newRow("robustness: cursor past the end") << "Alpha" << "a" << 99 << 0;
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
        QCOMPARE(find_wrapping_case_blind(text, needle, from), expected);
    }

    void replace_all_is_literal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nominal: doubles every a once") << "banana" << "a" << "aa" << true
                                                       << "baanaanaa";
        QTest::newRow("nominal: case blind") << "Alpha alpha ALPHA" << "alpha" << "b" << false
                                             << "b b b";
        QTest::newRow("nominal: case sensitive skips other cases")
            << "Alpha alpha ALPHA" << "alpha" << "b" << true << "Alpha b ALPHA";
        QTest::newRow("nominal: never overlapping") << "aaaaa" << "aa" << "X" << true << "XXa";
        QTest::newRow("robustness: backslashes and dollars as typed")
            << "x and X" << "x" << R"(\1$&$1\\n$$)" << false
            << R"(\1$&$1\\n$$ and \1$&$1\\n$$)";
        QTest::newRow("robustness: replacement holds the needle") << "ab" << "a" << "ba" << true
                                                                  << "bab";
        QTest::newRow("robustness: nothing matches") << "Alpha" << "beta" << "x" << false
                                                     << "Alpha";
    }
    void replace_all_is_literal()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(bool, match_case);
        QFETCH(QString, expected);
        QCOMPARE(replace_all_literal(text, needle, replacement, match_case), expected);
    }

    // ---- the bar ----------------------------------------------------------

    void bar_is_built_hidden_below_the_tabs()
    {
        FindReplacePanel *bar = panel();
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->frameShape(), QFrame::StyledPanel);
        QCOMPARE(bar->height(), 60);
        QCOMPARE(bar->find_input->placeholderText(), QStringLiteral("Find"));
        QCOMPARE(bar->replace_input->placeholderText(), QStringLiteral("Replace"));
        QCOMPARE(bar->match_case_chk->text(), QStringLiteral("Match Case"));
        QVERIFY(!bar->match_case_chk->isChecked());

        auto *layout = qobject_cast<QHBoxLayout *>(bar->layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(8, 6, 8, 6));
        QCOMPARE(layout->spacing(), 6);
        auto *icon = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
        QVERIFY(icon);
        QCOMPARE(icon->text(), QStringLiteral("\U0001F50E"));
        const QList<QWidget *> order = {bar->find_input,   bar->replace_input,
                                        bar->match_case_chk, bar->find_btn,
                                        bar->replace_btn,  bar->replace_all_btn,
                                        bar->close_btn};
        const QList<int> stretch = {1, 1, 0, 0, 0, 0, 0};
        QCOMPARE(layout->count(), order.size() + 1);
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(layout->itemAt(i + 1)->widget(), order[i]);
            QCOMPARE(layout->stretch(i + 1), stretch[i]);
        }
        const QStringList texts = {"Find", "Replace", "Replace All", "Close"};
        const QList<QPushButton *> buttons = {bar->find_btn, bar->replace_btn,
                                              bar->replace_all_btn, bar->close_btn};
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), texts[i]);
            QCOMPARE(buttons[i]->height(), 40);
            QCOMPARE(buttons[i]->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            QCOMPARE(buttons[i]->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }

        auto *column = qobject_cast<QVBoxLayout *>(window->centralWidget()->layout());
        QVERIFY(column);
        QCOMPARE(column->indexOf(bar), column->indexOf(probe(window).splitter()) + 1);

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!bar->isVisible());
    }

    void toggle_shows_focused_and_hides()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        FindReplacePanel *bar = panel();
        bar->find_input->setText(QStringLiteral("old"));
        bar->match_case_chk->setChecked(true);

        window->toggle_find_panel();
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->find_input->hasFocus());
        QCOMPARE(bar->find_input->selectedText(), QStringLiteral("old"));

        window->toggle_find_panel();
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->find_input->text(), QStringLiteral("old"));
        QVERIFY(bar->match_case_chk->isChecked());

        bar->find_input->deselect();
        window->toggle_find_panel();
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->find_input->hasFocus());
        QCOMPARE(bar->find_input->selectedText(), QStringLiteral("old"));

        QTest::mouseClick(bar->close_btn, Qt::LeftButton);
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->find_input->text(), QStringLiteral("old"));
    }

    void find_next_in_alpha_alpha_data()
    {
        QTest::addColumn<bool>("match_case");
        // One entry per press: the selection afterwards, "!" when the press
        // showed the Not Found message.
        QTest::addColumn<QStringList>("presses");
        QTest::newRow("case blind wraps around") << false
                                                 << QStringList{"0-5", "6-11", "0-5"};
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
            const bool not_found = expected.startsWith(QLatin1Char('!'));
            ModalAnswerer answerer;
            answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
            const bool selected = panel()->find_next();
            QCOMPARE(selected, !not_found);
            QCOMPARE(answerer.fired(), not_found);
            if (not_found) {
                QCOMPARE(answerer.seen().title, QStringLiteral("Not Found"));
                QCOMPARE(answerer.seen().text,
                         QStringLiteral("'alpha' not found in document."));
            }
            QCOMPARE(selection_of(editor), expected.mid(not_found ? 1 : 0));
        }
    }

    void not_found_shows_the_needle_as_typed()
    {
        CodeEditor *editor = editor_with(QStringLiteral("Alpha"));
        QVERIFY(editor);
        set_search(QStringLiteral("<b>Gamma</b>"), QString(), false);
        select(editor, 1, 3);

        ModalAnswerer answerer;
        Qt::TextFormat format = Qt::RichText;
        QWidget *box_parent = nullptr;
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
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(box_parent, static_cast<QWidget *>(panel()));
        QCOMPARE(selection_of(editor), QStringLiteral("1-3"));
    }

    void return_finds_only_in_the_find_field()
    {
        CodeEditor *editor = editor_with(QStringLiteral("Alpha alpha"));
        QVERIFY(editor);
        set_search(QStringLiteral("alpha"), QStringLiteral("beta"), true);
        panel()->show_for_editor(false);

        QTest::keyClick(panel()->replace_input, Qt::Key_Return);
        QCOMPARE(selection_of(editor), QStringLiteral("0"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("Alpha alpha"));

        QTest::keyClick(panel()->find_input, Qt::Key_Return);
        QCOMPARE(selection_of(editor), QStringLiteral("6-11"));
    }

    void replace_one_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<int>("sel_anchor");
        QTest::addColumn<int>("sel_position");
        QTest::addColumn<QString>("expected_text");
        QTest::addColumn<QString>("expected_selection");
        QTest::addColumn<bool>("not_found");
        QTest::newRow("case blind replaces the selected Alpha")
            << "alpha" << false << 0 << 5 << "Beta alpha" << "4" << false;
        QTest::newRow("match case finds and replaces the exact alpha")
            << "alpha" << true << 0 << 5 << "Alpha Beta" << "10" << false;
        QTest::newRow("no selection finds first")
            << "ALPHA" << false << 3 << 3 << "Alpha Beta" << "10" << false;
        QTest::newRow("nothing matches leaves the selection")
            << "gamma" << false << 0 << 5 << "Alpha alpha" << "0-5" << true;
        QTest::newRow("empty find text replaces nothing")
            << "" << false << 0 << 5 << "Alpha alpha" << "0-5" << false;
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
        QCOMPARE(answerer.fired(), not_found);
        QCOMPARE(editor->toPlainText(), expected_text);
        QCOMPARE(selection_of(editor), expected_selection);
        if (expected_text != QStringLiteral("Alpha alpha")) {
            // One press, one undoable edit.
            editor->undo();
            QCOMPARE(editor->toPlainText(), QStringLiteral("Alpha alpha"));
        }
    }

    void replace_all_is_one_edit_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("match_case");
        QTest::addColumn<QString>("expected");
        QTest::newRow("case blind with backslashes and dollars")
            << "x" << R"(\0$1$&)" << false << R"(Ta\0$1$& bo\0$1$&)";
        QTest::newRow("match case") << "x" << "y" << true << "TaX boy";
        QTest::newRow("nothing matches") << "zzz" << "y" << false << "TaX box";
    }
    void replace_all_is_one_edit()
    {
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(bool, match_case);
        QFETCH(QString, expected);
        CodeEditor *editor = editor_with(QString());
        QVERIFY(editor);
        editor->insertPlainText(QStringLiteral("TaX box"));
        editor->document()->setModified(false);
        QVERIFY(editor->document()->isUndoAvailable());
        set_search(needle, replacement, match_case);

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        panel()->replace_all();
        QVERIFY(!answerer.fired());
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(selection_of(editor), QStringLiteral("0"));
        QVERIFY(editor->document()->isModified());
        // One Undo brings back the text as it was, and the typing before it
        // is still in the history.
        if (expected != QLatin1String("TaX box")) {
            editor->undo();
            QCOMPARE(editor->toPlainText(), QStringLiteral("TaX box"));
        }
        editor->undo();
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(probe(window).tabs()->tabText(probe(window).tabs()->currentIndex()).contains(QLatin1Char('*')));
    }

    void closing_after_replace_all_asks_to_save()
    {
        CodeEditor *editor = editor_with(QStringLiteral("Alpha"));
        QVERIFY(editor);
        editor->document()->setModified(false);
        set_search(QStringLiteral("nothing"), QString(), false);
        panel()->replace_all();

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Cancel")));
        window->close_tab(probe(window).tabs()->currentIndex());
        QVERIFY(answerer.fired());
        QCOMPARE(probe(window).tabs()->count(), 1);
    }

    void without_a_tab_nothing_happens()
    {
        QVERIFY(!window->current_editor());
        set_search(QStringLiteral("alpha"), QStringLiteral("beta"), false);
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        QVERIFY(!panel()->find_next());
        panel()->replace_one();
        panel()->replace_all();
        QVERIFY(!answerer.fired());
        QCOMPARE(probe(window).tabs()->count(), 0);
    }
};

QTEST_MAIN(TestFindReplace)
#include "tst_find_replace.moc"
