// The menu bar, its rebuilds, Quick Close's shortcut, the option toggles and
// the window shortcuts, the usual keys of other editors among them.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document_manager.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "settings/editor_preferences.h"
#include "settings/settings_store.h"
#include "settings/state_paths.h"
#include "sidebar/project_search_panel.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// Returns the submenu of the first action whose text matches `title` exactly, mnemonic ampersand
// included, so "&File" matches and "File" does not. Plain entries with the same text are passed
// over because they carry no menu. Returns nullptr when nothing matches.
QMenu *find_menu(const QList<QAction *> &actions, const QString &title)
{
    for (QAction *action : actions) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// A menu by its path of titles, e.g. {"&Options", "Themes"}.
QMenu *menu_at(SimpleEditor &window, const QStringList &path)
{
    // Looks up the first title among the menu bar's top-level actions, then goes one submenu level
    // deeper for each later title. The loop stops as soon as a lookup gives nullptr, so a broken
    // path yields nullptr instead of dereferencing it. `path` must hold at least one title, since
    // `first()` is taken unconditionally.
    QMenu *menu = find_menu(probe(window).menu_bar()->actions(), path.first());
    for (int i = 1; menu && i < path.size(); ++i)
        menu = find_menu(menu->actions(), path.at(i));
    return menu;
}

// "-" for a separator, "[title]" for a submenu.
QStringList entry_texts(const QList<QAction *> &actions)
{
    // Flattening a menu into strings lets one QCOMPARE check order and kind together. For example,
    // a separator between "Close Tab" and "Quick Close" shows up as "-", and the recent-files
    // submenu as "[Open Recent]".
    QStringList texts;
    // The separator test comes first, then the submenu test, so each action is reported in exactly
    // one of the three forms.
    for (QAction *action : actions) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else if (action->menu())
            texts << QLatin1Char('[') + action->text() + QLatin1Char(']');
        else
            texts << action->text();
    }
    return texts;
}

QAction *entry(SimpleEditor &window, const QStringList &menu_path, const QString &text)
{
    // Returns nullptr both when the menu path does not resolve and when no entry text matches.
    QMenu *menu = menu_at(window, menu_path);
    if (!menu)
        return nullptr;
    // Searches only the direct actions of that menu, not nested submenus. The first exact match
    // wins. Texts such as "Zoom In" appear under both View and Options, so the menu path decides
    // which action comes back.
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QAction *quick_close(SimpleEditor &window)
{
    // Looked up fresh on each call rather than kept in a field, because a rebuild replaces the
    // File menu's actions and the old pointer would dangle.
    return entry(window, {QStringLiteral("&File")}, QStringLiteral("Quick Close"));
}

// Texts of the checked entries of the Options menu and its submenus.
QStringList checked_entries(QMenu *menu)
{
    // Walks depth-first in menu order. Submenus are descended into, not reported. Non-checkable
    // entries and unchecked ones are dropped. With the defaults the Options menu gives "Resume
    // Last Session" from the Startup Behavior submenu first, then "Toggle Line Numbers", then
    // "Standard" from Themes, because Startup Behavior comes first in the menu.
    QStringList checked;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            checked << checked_entries(action->menu());
        else if (action->isCheckable() && action->isChecked())
            checked << action->text();
    }
    return checked;
}

void show_active(SimpleEditor &window)
{
    // Simulated key presses reach window-level shortcuts only once the window is active, so tests
    // that press keys call this first.
    window.show();
    QApplication::setActiveWindow(&window);
    // A failing QVERIFY here returns from this helper only. The failure is recorded, but the
    // calling test goes on to its next step.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

CodeEditor *editor_at(SimpleEditor &window, int index)
{
    // Yields nullptr for an index with no page, because QTabWidget::widget returns nullptr out of
    // range, and also for a page that is not a CodeEditor.
    return dynamic_cast<CodeEditor *>(probe(window).tabs()->widget(index));
}

// The space left of the text, where the gutter sits.
int left_margin(CodeEditor *editor)
{
    // The viewport's left edge is measured inside the editor and includes the frame. Subtracting
    // frameWidth leaves just the margin set aside to the left, which the tests compare with
    // GUTTER_WIDTH when numbers show and with 0 when they are hidden.
    return editor->viewport()->geometry().left() - editor->frameWidth();
}

// ">one two" in `editor`, typed in two undo steps after its first text.
void give_two_steps_of_history(CodeEditor *editor)
{
    // setPlainText starts the document's undo history over, so "one" itself is not an undoable
    // step.
    editor->setPlainText(QStringLiteral("one"));
    // The cursor moves between the two insertions, which is what keeps them as separate steps. One
    // Undo turns ">one two" back into "one two", not into "one".
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral(" two"));
    editor->moveCursor(QTextCursor::Start);
    editor->insertPlainText(QStringLiteral(">"));
}

}  // namespace

// Each data row gets a new TestHome, which is created in init and released in cleanup. Tests that
// need a file ask it for a path through `home->file`.
class TestMenus : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void entries_in_order_data()
    {
        QTest::addColumn<QStringList>("path");  // empty: the menu bar itself
        QTest::addColumn<QStringList>("entries");

        // Each top-level title keeps its mnemonic ampersand. All five are submenus, so each is
        // shown in brackets.
        QTest::newRow("menu bar") << QStringList()
                                  << QStringList{"[&File]", "[&Edit]", "[&Search]", "[&View]",
                                                 "[&Options]"};
        // A bracketed text marks a submenu that entry_texts reports without its contents; its own
        // row checks those contents separately.
        QTest::newRow("file") << QStringList{"&File"}
                              << QStringList{"New",
                                             "Open",
                                             "[Open Recent]",
                                             "Reopen Closed Tab",
                                             "Save",
                                             "Save As",
                                             "Close Tab",
                                             "-",
                                             "Quick Close",
                                             "-",
                                             "Reload from Disk",
                                             "[Reopen with Encoding]",
                                             "[Save with Encoding]",
                                             "-",
                                             "About Scribolt++",
                                             "Exit"};
        QTest::newRow("edit") << QStringList{"&Edit"}
                              << QStringList{"Undo",
                                             "Redo",
                                             "-",
                                             "Cut",
                                             "Copy",
                                             "Paste",
                                             "Paste Plain",
                                             "Select All",
                                             "-",
                                             "Find/Replace",
                                             "-",
                                             "Toggle Comment",
                                             "Duplicate Line or Selection",
                                             "Move Line Up",
                                             "Move Line Down",
                                             "Delete Line",
                                             "Join Lines",
                                             "Sort Lines",
                                             "Upper Case",
                                             "Lower Case",
                                             "Trim Trailing White Space",
                                             "Go to Matching Bracket",
                                             "Trim Trailing White Space on Save"};
        QTest::newRow("search") << QStringList{"&Search"}
                                << QStringList{"Find Next",       "Find Previous",
                                               "Replace",         "-",
                                               "Find in Project", "-",
                                               "Go to Line..."};
        QTest::newRow("view") << QStringList{"&View"}
                              << QStringList{"Word Wrap",   "Show White Space",
                                             "Highlight Current Line", "[Language]",
                                             "-",           "Zoom In",
                                             "Zoom Out",    "Reset Zoom"};
        // The three zoom entries repeat the View menu's texts. entries_show_their_keys expects
        // them here without keys, so that no key text is shown twice.
        QTest::newRow("options") << QStringList{"&Options"}
                                 << QStringList{"[Startup Behavior]",
                                                "Toggle Line Numbers",
                                                "Toggle Line Pattern",
                                                "-",
                                                "Set Default Zoom...",
                                                "Zoom In",
                                                "Zoom Out",
                                                "Reset Zoom",
                                                "[Themes]"};
        QTest::newRow("startup behavior")
            << QStringList{"&Options", "Startup Behavior"}
            << QStringList{"Resume Last Session", "Start with New File"};
        // Customize... sits outside the four theme entries that check_marks_follow_fields requires
        // to form one exclusive group.
        QTest::newRow("themes") << QStringList{"&Options", "Themes"}
                                << QStringList{"Standard", "Professional", "Retro", "-", "Custom",
                                               "-",        "Customize..."};
    }

    void entries_in_order()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, entries);
        SimpleEditor window;
        // The window's constructor already builds the menus, as the tests that never call
        // create_menu show, so this checks what a second build produces.
        window.create_menu();  // a rebuild must give the same menus
        // The menu-bar row returns before the font and shortcut-context checks, which apply only
        // to the submenus.
        if (path.isEmpty()) {
            QCOMPARE(entry_texts(probe(window).menu_bar()->actions()), entries);
            return;
        }
        QMenu *menu = menu_at(window, path);
        QVERIFY(menu);
        QCOMPARE(entry_texts(menu->actions()), entries);
        // Each submenu is built with the same font, Segoe UI at 10 points, including after a
        // rebuild.
        QCOMPARE(menu->font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(menu->font().pointSize(), 10);
        // Quick Close is the only entry that binds its keys; the others only
        // show them (entries_show_their_keys).
        for (QAction *action : menu->actions()) {
            // Entries without keys are skipped. Every other keyed entry must use
            // Qt::WidgetShortcut, under which an action's keys act only while a widget it is added
            // to has the focus. In practice the key text just appears beside the entry.
            if (action->text() != QLatin1String("Quick Close") && !action->shortcut().isEmpty())
                QVERIFY2(action->shortcutContext() == Qt::WidgetShortcut,
                         qPrintable(action->text()));
        }
    }

    void search_entries_show_keys_that_work_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        // The key strings are parsed by QKeySequence in its portable text form, so "Shift+F3" and
        // "Ctrl+Shift+F" compare as sequences, not as strings.
        QTest::newRow("find next") << "Find Next"
                                   << "F3";
        QTest::newRow("find previous") << "Find Previous"
                                       << "Shift+F3";
        QTest::newRow("replace") << "Replace"
                                 << "Ctrl+H";
        QTest::newRow("find in project") << "Find in Project"
                                         << "Ctrl+Shift+F";
        QTest::newRow("go to line") << "Go to Line..."
                                    << "Ctrl+G";
    }
    void search_entries_show_keys_that_work()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        SimpleEditor window;
        QAction *action = entry(window, {"&Search"}, text);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(keys));
        // The window shortcut does the work, from anywhere in the window;
        // the entry only shows it (otherwise the two would cancel out).
        int bound = 0;
        for (QShortcut *shortcut : window.findChildren<QShortcut *>())
            bound += shortcut->key() == QKeySequence(keys);
        // Exactly one: with none the key would do nothing, and with two QShortcuts Qt reports the
        // press as ambiguous and runs neither.
        QCOMPARE(bound, 1);
        QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
    }

    void entries_show_their_keys_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("keys");
        // "window" expects exactly one QShortcut with the same keys. "editor" expects none,
        // because the editor widget handles those keys itself. An empty value goes with an empty
        // key sequence and ends the row after the first comparison.
        QTest::addColumn<QString>("answered_by");  // "window", "editor" or "" for no keys

        const QStringList file{"&File"};
        const QStringList edit{"&Edit"};
        const QStringList options{"&Options"};
        QTest::newRow("new") << file << "New" << QKeySequence("Ctrl+N") << "window";
        QTest::newRow("open") << file << "Open" << QKeySequence("Ctrl+O") << "window";
        QTest::newRow("save") << file << "Save" << QKeySequence("Ctrl+S") << "window";
        QTest::newRow("save as") << file << "Save As" << QKeySequence("Ctrl+Shift+S") << "window";
        QTest::newRow("reopen closed tab")
            << file << "Reopen Closed Tab" << QKeySequence("Ctrl+Shift+T") << "window";
        QTest::newRow("reload") << file << "Reload from Disk" << QKeySequence() << "";
        QTest::newRow("about") << file << "About Scribolt++" << QKeySequence() << "";
        QTest::newRow("exit") << file << "Exit" << QKeySequence() << "";
        // A StandardKey builds the platform's primary binding, so these rows compare whatever
        // Undo, Cut and the like are on the machine running the test.
        QTest::newRow("undo") << edit << "Undo" << QKeySequence(QKeySequence::Undo) << "editor";
        QTest::newRow("redo") << edit << "Redo" << QKeySequence(QKeySequence::Redo) << "editor";
        QTest::newRow("cut") << edit << "Cut" << QKeySequence(QKeySequence::Cut) << "editor";
        QTest::newRow("copy") << edit << "Copy" << QKeySequence(QKeySequence::Copy) << "editor";
        QTest::newRow("paste") << edit << "Paste" << QKeySequence(QKeySequence::Paste) << "editor";
        QTest::newRow("paste plain")
            << edit << "Paste Plain" << QKeySequence("Ctrl+Shift+V") << "window";
        QTest::newRow("find/replace")
            << edit << "Find/Replace" << QKeySequence("Ctrl+F") << "window";
        QTest::newRow("close tab") << file << "Close Tab" << QKeySequence("Ctrl+W") << "window";
        QTest::newRow("select all")
            << edit << "Select All" << QKeySequence(QKeySequence::SelectAll) << "editor";
        const QStringList view{"&View"};
        QTest::newRow("view: zoom in") << view << "Zoom In" << QKeySequence("Ctrl++") << "window";
        QTest::newRow("view: zoom out") << view << "Zoom Out" << QKeySequence("Ctrl+-") << "window";
        QTest::newRow("view: reset zoom")
            << view << "Reset Zoom" << QKeySequence("Ctrl+0") << "window";
        QTest::newRow("word wrap") << view << "Word Wrap" << QKeySequence() << "";
        // The Options menu keeps its zoom entries, without keys.
        QTest::newRow("toggle comment")
            << edit << "Toggle Comment" << QKeySequence("Ctrl+/") << "editor";
        QTest::newRow("duplicate") << edit << "Duplicate Line or Selection"
                                   << QKeySequence("Ctrl+Shift+D") << "editor";
        QTest::newRow("move up") << edit << "Move Line Up" << QKeySequence("Alt+Up") << "editor";
        QTest::newRow("move down")
            << edit << "Move Line Down" << QKeySequence("Alt+Down") << "editor";
        QTest::newRow("delete line")
            << edit << "Delete Line" << QKeySequence("Ctrl+Shift+K") << "editor";
        QTest::newRow("join lines") << edit << "Join Lines" << QKeySequence("Ctrl+J") << "editor";
        QTest::newRow("sort lines") << edit << "Sort Lines" << QKeySequence() << "";
        QTest::newRow("upper case") << edit << "Upper Case" << QKeySequence() << "";
        QTest::newRow("lower case") << edit << "Lower Case" << QKeySequence() << "";
        QTest::newRow("trim") << edit << "Trim Trailing White Space" << QKeySequence() << "";
        QTest::newRow("matching bracket")
            << edit << "Go to Matching Bracket" << QKeySequence("Ctrl+M") << "editor";
        QTest::newRow("trim on save")
            << edit << "Trim Trailing White Space on Save" << QKeySequence() << "";
        // With keys here as well as under View, window_keys_and_entries_agree would find the same
        // keys shown by two entries and fail.
        QTest::newRow("zoom in") << options << "Zoom In" << QKeySequence() << "";
        QTest::newRow("zoom out") << options << "Zoom Out" << QKeySequence() << "";
        QTest::newRow("reset zoom") << options << "Reset Zoom" << QKeySequence() << "";
        QTest::newRow("line numbers") << options << "Toggle Line Numbers" << QKeySequence() << "";
    }
    void entries_show_their_keys()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, text);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, answered_by);

        SimpleEditor window;
        window.create_menu();
        QAction *action = entry(window, path, text);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), keys);
        // For an entry without keys, an empty shortcut is all that matters; there is no context or
        // binding to check.
        if (keys.isEmpty())
            return;
        // The sequence must render as text, which is what the menu displays beside the entry.
        QVERIFY(!keys.toString().isEmpty());
        // Shown only: one binding answers the keys, or the press would be
        // ambiguous or run twice.
        QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
        int bound = 0;
        for (QShortcut *shortcut : window.findChildren<QShortcut *>())
            bound += shortcut->key() == keys;
        // Editor keys must have no window QShortcut at all. Otherwise the window and the editor
        // would both answer, and one press would act twice.
        QCOMPARE(bound, answered_by == QLatin1String("window") ? 1 : 0);
    }

    // Every window key is shown by at most one entry, with the same keys;
    // the tab keys, Esc and Zoom In's second keys have none.
    void window_keys_and_entries_agree()
    {
        SimpleEditor window;
        // Keyed by the portable text of the keys, the same form as `QShortcut::key().toString()`
        // below, so the two lookups agree.
        QHash<QString, QString> shown;  // keys -> entry text
        // A std::function is used because a lambda cannot refer to itself by name; this lets
        // `collect` recurse into submenus of any depth.
        const std::function<void(QMenu *)> collect = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->menu()) {
                    collect(action->menu());
                } else if (!action->shortcut().isEmpty()) {
                    const QString keys = action->shortcut().toString();
                    // A failing QVERIFY inside the lambda returns from the current call only, so
                    // the rest of that menu is skipped. The failure is still recorded.
                    QVERIFY2(!shown.contains(keys), qPrintable(keys));
                    shown.insert(keys, action->text());
                }
            }
        };
        // Every action of the menu bar is a submenu, as the menu-bar row of entries_in_order
        // requires, so `top->menu()` is passed on without a null check.
        for (QAction *top : probe(window).menu_bar()->actions())
            collect(top->menu());
        QStringList unshown;
        // Collects the keys of every window QShortcut that no entry shows. Sorting removes any
        // dependence on the order in which the shortcuts were created.
        for (QShortcut *shortcut : window.findChildren<QShortcut *>()) {
            if (!shown.contains(shortcut->key().toString()))
                unshown << shortcut->key().toString();
        }
        unshown.sort();
        // Four keys are left out on purpose. Ctrl+= is Zoom In's second key, alongside Ctrl++
        // which the entry shows. The two tab keys and Esc have no entry at all.
        QCOMPARE(unshown, QStringList({"Ctrl+=", "Ctrl+Shift+Tab", "Ctrl+Tab", "Esc"}));
    }

    // The editor's own keys still act once, with the entries showing them.
    void editor_keys_act_once_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("expected");

        // The text is "one", then " two" typed at the end and ">" at the start.
        QTest::newRow("undo") << QKeySequence(QKeySequence::Undo) << "one two";
        // The clipboard holds "+" and the cursor is at the start, so one paste gives "+>one two".
        // A double answer would give "++>one two".
        QTest::newRow("paste") << QKeySequence(QKeySequence::Paste) << "+>one two";
        // Cut removes the selected ">" at the start. A second cut would find no selection left, so
        // this row shows the selection going to the right place rather than a count.
        QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << "one two";
    }
    void editor_keys_act_once()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, expected);

        SimpleEditor window;
        window.new_file();
        CodeEditor *editor = window.current_editor();
        give_two_steps_of_history(editor);
        // Only the Cut row needs a selection: one character from the start, which is ">". The
        // other rows paste or undo at position 0.
        if (keys == QKeySequence(QKeySequence::Cut)) {
            editor->moveCursor(QTextCursor::Start);
            editor->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
        } else {
            editor->moveCursor(QTextCursor::Start);
        }
        // Set before the press for the Paste row. Cut overwrites it, and Undo ignores it.
        QApplication::clipboard()->setText(QStringLiteral("+"));
        show_active(window);
        // The keys are sent to the editor itself, so they travel the same route as a real press
        // with the editor focused.
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());

        QTest::keySequence(editor, keys);
        QCOMPARE(editor->toPlainText(), expected);
        // Redo restores the one step Undo took away, so the text returns to ">one two" and nothing
        // more.
        if (keys == QKeySequence(QKeySequence::Undo)) {
            // And Redo's keys bring back exactly that one step.
            QTest::keySequence(editor, QKeySequence(QKeySequence::Redo));
            QCOMPARE(editor->toPlainText(), QStringLiteral(">one two"));
        }
    }

    // After a lone Alt the menu bar holds the keyboard; an entry showing a
    // window key then matches a press as well as the window's shortcut.
    void keys_act_once_while_the_menu_bar_has_the_keyboard()
    {
        SimpleEditor window;
        window.new_file();
        CodeEditor *editor = window.current_editor();
        give_two_steps_of_history(editor);
        show_active(window);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        // A press of Alt alone, sent with the Alt modifier as a real press carries it. The next
        // line requires it to move the focus to the menu bar.
        QTest::keyClick(editor, Qt::Key_Alt, Qt::AltModifier);
        QMenuBar *bar = probe(window).menu_bar();
        QCOMPARE(QApplication::focusWidget(), bar);

        // The editor's keys: only the entry matches.
        QTest::keySequence(bar, QKeySequence(QKeySequence::Undo));
        // Only the Undo entry answers while the bar has the keyboard, so one step goes: "one two",
        // not "one".
        QCOMPARE(editor->toPlainText(), QStringLiteral("one two"));
        // A window key: the shortcut and the entry take turns.
        QApplication::clipboard()->setText(QStringLiteral("+"));
        // Each press must add exactly one "+", whichever of the window's shortcut and the entry
        // answers it. Presses 1, 2 and 3 give counts 1, 2 and 3; a double answer would jump by
        // two.
        for (int press = 1; press <= 3; ++press) {
            QTest::keySequence(bar, QKeySequence(QStringLiteral("Ctrl+Shift+V")));
            QCOMPARE(editor->toPlainText().count(QLatin1Char('+')), press);
        }
        // The pastes leave the keyboard with the bar, so the next window key is also pressed from
        // there.
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keySequence(bar, QKeySequence(QStringLiteral("Ctrl+N")));
        // The window opened one tab with new_file above. Ctrl+N must add exactly one more, giving
        // 2, not 3.
        QCOMPARE(probe(window).tabs()->count(), 2);
    }

    void safe_call_editor_acts_on_the_current_editor()
    {
        SimpleEditor window;
        // With no tab open, both calls must do nothing. No tab appears, and the clipboard text set
        // here stays as it was.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        window.safe_call_editor(&QPlainTextEdit::paste);
        window.safe_call_editor(&QPlainTextEdit::undo);
        QCOMPARE(probe(window).tabs()->count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));

        window.new_file();
        window.new_file();
        // Both editors get "typed" at their cursors, so each holds one undoable insertion.
        for (int i = 0; i < 2; ++i)
            editor_at(window, i)->insertPlainText(QStringLiteral("typed"));
        // Tab 0 is made current so the calls below must pick it over the editor that was made
        // last.
        probe(window).tabs()->setCurrentIndex(0);
        window.safe_call_editor(&QPlainTextEdit::undo);
        // Undo takes back editor 0's only step and leaves it empty, while editor 1 keeps its text
        // untouched.
        QCOMPARE(editor_at(window, 0)->toPlainText(), QString());
        QCOMPARE(editor_at(window, 1)->toPlainText(), QStringLiteral("typed"));
        window.safe_call_editor(&QPlainTextEdit::paste);
        // Editor 0 is empty after the Undo, so the paste leaves exactly the clipboard text.
        QCOMPARE(editor_at(window, 0)->toPlainText(), QStringLiteral("kept"));
    }

    void window_keys_are_distinct_and_spare_quick_close()
    {
        SimpleEditor window;
        // The three keys Quick Close chooses from, in order. No window QShortcut may use any of
        // them, so they stay free for Quick Close.
        const QList<QKeySequence> fallbacks = {QKeySequence(QStringLiteral("F8")),
                                               QKeySequence(QStringLiteral("Ctrl+F4")),
                                               QKeySequence(QStringLiteral("Ctrl+Shift+W"))};
        QStringList seen;
        for (QShortcut *shortcut : window.findChildren<QShortcut *>()) {
            const QString keys = shortcut->key().toString();
            QVERIFY2(!fallbacks.contains(shortcut->key()), qPrintable(keys));
            // Duplicates are found by their text form. Two QShortcuts with the same keys would
            // make every press ambiguous.
            QVERIFY2(!seen.contains(keys), qPrintable(keys));
            seen << keys;
        }
        // Each expected key is passed through QKeySequence and back to text before the lookup, so
        // spellings match the form `toString()` produced above.
        for (const char *keys :
             {"Ctrl+S",         "Ctrl+F", "Esc",      "Ctrl+Shift+V", "Ctrl+Tab",
              "Ctrl+Shift+Tab", "Ctrl+N", "Ctrl+O",   "Ctrl+W",       "Ctrl+Shift+S",
              "Ctrl+H",         "F3",     "Shift+F3", "Ctrl+Shift+F", "Ctrl+G",
              "Ctrl+Shift+T",   "Ctrl++", "Ctrl+=",   "Ctrl+-",       "Ctrl+0"})
            QVERIFY2(seen.contains(QKeySequence(QString::fromLatin1(keys)).toString()), keys);
        // No other top-level window holds F8 in this test, so Quick Close gets the first of its
        // three choices.
        QCOMPARE(quick_close(window)->shortcut(), QKeySequence(QStringLiteral("F8")));
    }

    void check_marks_follow_fields_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("new_file");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("checked");

        // The default state: resume is on, new file is off, numbers are on, the pattern is off,
        // and the theme is "standard". The checked texts come out in menu order.
        QTest::newRow("defaults") << true << false << true << false << "standard"
                                  << QStringList{"Resume Last Session", "Toggle Line Numbers",
                                                 "Standard"};
        QTest::newRow("all flipped, retro")
            << false << true << false << true << "retro"
            << QStringList{"Start with New File", "Toggle Line Pattern", "Retro"};
        QTest::newRow("professional")
            << false << false << false << false << "professional" << QStringList{"Professional"};
        QTest::newRow("custom") << true << true << true << true << "custom"
                                << QStringList{"Resume Last Session", "Start with New File",
                                               "Toggle Line Numbers", "Toggle Line Pattern",
                                               "Custom"};
        // A theme key that matches no entry checks no theme. With all four flags false as well,
        // the list is empty.
        QTest::newRow("key of a renamed custom record marks no theme")
            << false << false << false << false << "mine" << QStringList();
    }

    void check_marks_follow_fields()
    {
        QFETCH(bool, resume);
        QFETCH(bool, new_file);
        QFETCH(bool, numbers);
        QFETCH(bool, pattern);
        QFETCH(QString, theme);
        QFETCH(QStringList, checked);

        SimpleEditor window;
        // The fields are written directly and the menus are rebuilt afterwards, so the marks must
        // come from these fields as create_menu reads them.
        probe(window).resume_on_launch() = resume;
        probe(window).start_with_new_file() = new_file;
        probe(window).show_line_numbers() = numbers;
        probe(window).show_line_pattern() = pattern;
        probe(window).current_theme_key() = theme;
        window.create_menu();

        QCOMPARE(checked_entries(menu_at(window, {"&Options"})), checked);
        // The window's fields point at this build's entries.
        QMenu *startup = menu_at(window, {"&Options", "Startup Behavior"});
        // `value()` returns nullptr for an index past the end instead of asserting, so a missing
        // entry fails the comparison rather than crashing the test.
        QCOMPARE(probe(window).resume_action(), startup->actions().value(0));
        QCOMPARE(probe(window).newfile_action(), startup->actions().value(1));
        QVERIFY(probe(window).resume_action()->isCheckable());
        // The four theme entries form one exclusive group.
        QAction *standard = entry(window, {"&Options", "Themes"}, "Standard");
        QAction *custom = entry(window, {"&Options", "Themes"}, "Custom");
        QVERIFY(standard->actionGroup());
        QVERIFY(standard->actionGroup()->isExclusive());
        // Four members: Standard, Professional, Retro and Custom. The separators and Customize...
        // are outside the group, so checking any theme entry unchecks the other three.
        QCOMPARE(standard->actionGroup()->actions().size(), 4);
        QCOMPARE(custom->actionGroup(), standard->actionGroup());
    }

    // The View menu's marks are the preferences file's, and stay so through
    // the rebuilds that theme changes make.
    void view_marks_follow_the_preferences_file_data()
    {
        // An empty value means nothing is written, so the first row runs with no preferences file
        // at all.
        QTest::addColumn<QByteArray>("file");  // empty: there is none
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<bool>("noted");

        // With no file, only Word Wrap is on among the three View toggles, and no note appears.
        QTest::newRow("nominal: no file, the defaults")
            << QByteArray() << QStringList{"Word Wrap"} << false;
        QTest::newRow("nominal: all three flipped")
            << QByteArray(R"({"word_wrap": false, "show_white_space": true,)"
                          R"( "highlight_current_line": true})")
            << QStringList{"Show White Space", "Highlight Current Line"} << false;
        // A file cut short inside a value cannot be parsed. All three defaults are kept, and the
        // window shows a note about the editor preferences.
        QTest::newRow("robustness: cut short")
            << QByteArray(R"({"word_wrap": fal)") << QStringList{"Word Wrap"} << true;
        // The string "no" is not a boolean, so word_wrap keeps its default of true while
        // show_white_space takes the file's true. The note still appears.
        QTest::newRow("robustness: a value of the wrong kind keeps its default")
            << QByteArray(R"({"word_wrap": "no", "show_white_space": true})")
            << QStringList{"Word Wrap", "Show White Space"} << true;
    }
    void view_marks_follow_the_preferences_file()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, checked);
        QFETCH(bool, noted);

        if (!file.isEmpty())
            write_all(EditorPreferences::path(), file);
        SimpleEditor window;
        // The window is shown before the note is read; rows with a note wait for its text below.
        show_active(window);
        QCOMPARE(checked_entries(menu_at(window, {"&View"})), checked);
        auto *note = window.findChild<QLabel *>(QStringLiteral("message_label"));
        QVERIFY(note);
        // The wait applies to rows that expect a note. The comparison after processEvents checks
        // both ways, so a good file must leave the label without that phrase.
        if (noted)
            QTRY_VERIFY2(note->text().contains(QStringLiteral("editor preferences")),
                         qPrintable(note->text()));
        QCoreApplication::processEvents();
        QCOMPARE(note->text().contains(QStringLiteral("editor preferences")), noted);

        // A new editor takes the same three settings the marks show, so marks and behaviour must
        // agree.
        window.new_file();
        CodeEditor *editor = window.current_editor();
        QCOMPARE(editor->word_wrap(), checked.contains(QStringLiteral("Word Wrap")));
        QCOMPARE(editor->white_space_visible(),
                 checked.contains(QStringLiteral("Show White Space")));
        QCOMPARE(editor->current_line_highlighted(),
                 checked.contains(QStringLiteral("Highlight Current Line")));

        // A QPointer turns null once the action is destroyed. Watching the old Word Wrap action
        // shows that the dark button really rebuilt the menus.
        QPointer<QAction> previous = entry(window, {"&View"}, "Word Wrap");
        probe(window).dark_button()->click();
        // QTRY waits, because the old action may be destroyed later rather than during the click.
        QTRY_VERIFY(previous.isNull());
        QCOMPARE(checked_entries(menu_at(window, {"&View"})), checked);
        previous = entry(window, {"&View"}, "Word Wrap");
        // Choosing a theme entry also rebuilds the menus, and the marks must survive that second
        // rebuild as well.
        entry(window, {"&Options", "Themes"}, "Retro")->trigger();
        QTRY_VERIFY(previous.isNull());
        QCOMPARE(checked_entries(menu_at(window, {"&View"})), checked);
        // Reading is no reason to write: a bad file stays for the user to see.
        QCOMPARE(read_all(EditorPreferences::path()), file);
    }

    // A View toggle reaches every open editor and every later one, and the
    // preferences file; the settings file keeps its ten keys.
    void view_toggles_reach_editors_and_the_file_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word wrap") << "Word Wrap";
        QTest::newRow("white space") << "Show White Space";
        QTest::newRow("current line") << "Highlight Current Line";
    }
    void view_toggles_reach_editors_and_the_file()
    {
        QFETCH(QString, text);
        // Maps the row's entry text to the matching editor getter. Any text other than the first
        // two falls through to the current-line highlight.
        const auto shown = [&text](CodeEditor *editor) {
            return text == QLatin1String("Word Wrap")          ? editor->word_wrap()
                   : text == QLatin1String("Show White Space") ? editor->white_space_visible()
                                                               : editor->current_line_highlighted();
        };
        // The preferences file as flags, in menu order.
        const auto stored = [] {
            QString error;
            const EditorPreferences read =
                EditorPreferences::read(EditorPreferences::path(), &error);
            // The first flag is true when reading reported no error. The other three follow the
            // menu order, matching `order` below.
            return QVector<bool>{error.isEmpty(), read.word_wrap, read.show_white_space,
                                 read.highlight_current_line};
        };
        const QStringList order{"Word Wrap", "Show White Space", "Highlight Current Line"};

        auto window = std::make_unique<SimpleEditor>();
        window->new_file();
        window->new_file();
        QAction *action = entry(*window, {"&View"}, text);
        QVERIFY(action && action->isCheckable());
        // The toggle's state before the trigger, so each row works from whatever the defaults are
        // instead of assuming them.
        const bool before = action->isChecked();
        action->trigger();

        // The index is shifted by one because element 0 holds the read-succeeded flag. For "Show
        // White Space", off before, the file must read {true, true, true, false}.
        QVector<bool> expected{true, true, false, false};
        expected[order.indexOf(text) + 1] = !before;
        QCOMPARE(stored(), expected);
        // The two editors opened before the toggle both follow it.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(shown(editor_at(*window, i)), !before);
        // A third editor opened after the toggle starts with the new value.
        window->new_file();
        QCOMPARE(shown(window->current_editor()), !before);
        // The rebuilt menu reads its mark back rather than keeping the old action's state.
        window->create_menu();
        QCOMPARE(entry(*window, {"&View"}, text)->isChecked(), !before);

        // Toggling again restores all three editors. The file now exists and holds the defaults,
        // {true, true, false, false}.
        entry(*window, {"&View"}, text)->trigger();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shown(editor_at(*window, i)), before);
        QCOMPARE(stored(), (QVector<bool>{true, true, false, false}));

        window->close();
        // Parsing with exceptions turned off gives a discarded value for unreadable text, which
        // `is_object()` then rejects. The settings file must still hold ten keys and no word_wrap,
        // so View toggles stay out of it.
        const json settings = json::parse(read_all(CONFIG_PATH).toStdString(), nullptr, false);
        QVERIFY(settings.is_object());
        QCOMPARE(int(settings.size()), 10);
        QVERIFY(settings.find("word_wrap") == settings.end());
    }

    // Every View key, from the editor; Ctrl+= is Ctrl++ without Shift.
    void view_keys_zoom_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("zoom");
        // Zoom starts at 120 and each zoom key moves it by 10. Ctrl++ and Ctrl+= give 130, Ctrl+-
        // gives 110, and Ctrl+0 goes back to 100. The font size is the zoom divided by 10: 13, 13,
        // 11 and 10.
        QTest::newRow("Ctrl++") << "Ctrl++" << 130;
        QTest::newRow("Ctrl+=") << "Ctrl+=" << 130;
        QTest::newRow("Ctrl+-") << "Ctrl+-" << 110;
        QTest::newRow("Ctrl+0") << "Ctrl+0" << 100;
    }
    void view_keys_zoom()
    {
        QFETCH(QString, keys);
        QFETCH(int, zoom);
        SimpleEditor window;
        window.new_file();
        show_active(window);
        // Set through the window's field after show_active, so the key starts from 120 rather than
        // from any saved default.
        probe(window).zoom_level() = 120;
        window.current_editor()->setFocus();
        QTRY_VERIFY(window.current_editor()->hasFocus());
        QTest::keySequence(window.current_editor(), QKeySequence(keys));
        QCOMPARE(probe(window).zoom_level(), zoom);
        QCOMPARE(window.current_editor()->font().pointSize(), zoom / 10);
    }

    // Select All is the editor's own key: the document in an editor, the
    // field's text in the find bar; the entry takes the current editor's.
    void select_all_follows_the_focus()
    {
        SimpleEditor window;
        window.new_file();
        CodeEditor *editor = window.current_editor();
        editor->setPlainText(QStringLiteral("one\ntwo"));
        show_active(window);
        window.toggle_find_panel();
        QLineEdit *find = probe(window).find_panel()->find_input;
        find->setText(QStringLiteral("needle"));
        find->setFocus();
        QTRY_VERIFY(find->hasFocus());
        // Sent to the field, which handles Select All itself. Only "needle" is selected, and the
        // editor's cursor keeps no selection.
        QTest::keySequence(find, QKeySequence(QKeySequence::SelectAll));
        QCOMPARE(find->selectedText(), QStringLiteral("needle"));
        QVERIFY(!editor->textCursor().hasSelection());

        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QTest::keySequence(editor, QKeySequence(QKeySequence::SelectAll));
        // QTextCursor::selectedText returns a line break as U+2029, the paragraph separator, so
        // "one\ntwo" comes back with that character in place of \n.
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("one\u2029two"));

        // Moving to the end clears the earlier selection, so the entry's result below cannot be
        // left over from the keys.
        editor->moveCursor(QTextCursor::End);
        entry(window, {"&Edit"}, "Select All")->trigger();
        QCOMPARE(editor->textCursor().selectionStart(), 0);
        // "one\ntwo" has 7 characters, so selecting the whole document spans 0 to 7 even though
        // the focus is not on the editor.
        QCOMPARE(editor->textCursor().selectionEnd(), 7);
    }

    void quick_close_keeps_f8_across_rebuilds_data()
    {
        QTest::addColumn<QString>("rebuild");
        QTest::addColumn<int>("times");

        // Each row names a way of rebuilding the menus and how many times to do it. With 0 the
        // loop is skipped, and only the final checks run.
        QTest::newRow("right after start-up") << "none" << 0;
        QTest::newRow("direct rebuilds") << "create_menu" << 4;
        QTest::newRow("themes chosen from the menu") << "theme entry" << 3;
        QTest::newRow("dark mode toggled") << "dark button" << 2;
    }

    void quick_close_keeps_f8_across_rebuilds()
    {
        QFETCH(QString, rebuild);
        QFETCH(int, times);

        SimpleEditor window;
        show_active(window);
        const QStringList themes = {"Retro", "Professional", "Standard"};
        for (int i = 0; i < times; ++i) {
            // Taken before the rebuild so the old Quick Close action can be seen to die.
            QPointer<QAction> previous = quick_close(window);
            if (rebuild == QLatin1String("create_menu"))
                window.create_menu();
            else if (rebuild == QLatin1String("theme entry"))
                entry(window, {"&Options", "Themes"}, themes.at(i % themes.size()))->trigger();
            else
                probe(window).dark_button()->click();
            // Each build destroys the one before it.
            QTRY_VERIFY(previous.isNull());
            // Each new build must put F8 back on Quick Close. The old action, which held F8, is
            // already destroyed by this point.
            QCOMPARE(quick_close(window)->shortcut(), QKeySequence(QStringLiteral("F8")));
        }
        QCOMPARE(quick_close(window)->shortcut(), QKeySequence(QStringLiteral("F8")));

        window.new_file();
        QCOMPARE(probe(window).tabs()->count(), 1);
        // The answerer is armed before the key press, because the confirmation dialog runs its own
        // event loop and blocks until answered.
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        // F8 sent to the window with one tab open. Answering Yes must close that tab, leaving
        // none.
        QTest::keyClick(&window, Qt::Key_F8);
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Quick Close"));
        QCOMPARE(probe(window).tabs()->count(), 0);
    }

    void rebuild_during_a_menu_command_waits_for_it()
    {
        // A modal dialog opened by a menu entry runs a nested event loop; a
        // rebuild there must not destroy the entry that is still running.
        SimpleEditor window;
        // QPointers report whether the running entry and its menu survive the rebuild.
        QPointer<QAction> about = entry(window, {"&File"}, "About Scribolt++");
        QPointer<QMenu> old_file_menu = menu_at(window, {"&File"});
        bool alive_during_command = false;
        ModalAnswerer answerer;
        answerer.arm([&](QWidget *dialog) {
            window.create_menu();
            // Flushes pending deferred deletions right away, so the check after it sees any
            // deletion that could happen during the nested loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Both must still be alive here, while the entry's command is still running.
            alive_during_command = !about.isNull() && !old_file_menu.isNull();
            ModalAnswerer::click(QStringLiteral("OK"))(dialog);
        });
        about->trigger();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("About Scribolt++"));
        QVERIFY(alive_during_command);
        // Once the dialog has closed and the command has returned, the old entry and its menu may
        // go, so QTRY waits for that.
        QTRY_VERIFY(about.isNull());
        QVERIFY(old_file_menu.isNull());
        QCOMPARE(quick_close(window)->shortcut(), QKeySequence(QStringLiteral("F8")));
    }

    void shortcut_conflicts_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("holder");  // where another binding of the keys lives
        QTest::addColumn<bool>("conflict");

        // The window's own Quick Close entry holds F8, so F8 counts as a conflict even with
        // nothing else bound.
        QTest::newRow("Quick Close's own F8") << "F8"
                                              << "none" << true;
        QTest::newRow("free keys") << "Ctrl+F4"
                                   << "none" << false;
        // An action added to another top-level widget counts as a conflict.
        QTest::newRow("action of another window") << "Ctrl+F4"
                                                  << "top-level action" << true;
        // The same keys on an action of a child widget do not count; neither does a QShortcut
        // object in the next row.
        QTest::newRow("action of a child widget") << "Ctrl+F4"
                                                  << "child action" << false;
        QTest::newRow("shortcut object") << "Ctrl+F4"
                                         << "shortcut" << false;
        // Ctrl+Tab belongs to a window QShortcut, and QShortcut objects are not counted, so it is
        // free.
        QTest::newRow("window shortcut Ctrl+Tab") << "Ctrl+Tab"
                                                  << "none" << false;
        // Ctrl+S counts because a menu entry shows it, even though that entry's context only
        // displays the keys.
        QTest::newRow("keys an entry shows") << "Ctrl+S"
                                             << "none" << true;
        // Ctrl+K is only the first step of the chord "Ctrl+K, Ctrl+W", which does not count as
        // holding Ctrl+K.
        QTest::newRow("prefix of a longer binding") << "Ctrl+K"
                                                    << "chord action" << false;
    }

    void shortcut_conflicts()
    {
        QFETCH(QString, keys);
        QFETCH(QString, holder);
        QFETCH(bool, conflict);

        SimpleEditor window;
        // `other` is a separate top-level widget that is never shown. `child` is owned by it and
        // is destroyed with it.
        QWidget other;
        QWidget *child = new QWidget(&other);
        const QKeySequence sequence(keys);
        if (holder == QLatin1String("top-level action")) {
            // `other` has no actions before this, so `first()` is the one just added.
            other.addAction(new QAction(QStringLiteral("x"), &other));
            other.actions().first()->setShortcut(sequence);
        } else if (holder == QLatin1String("child action")) {
            auto *action = new QAction(QStringLiteral("x"), child);
            action->setShortcut(sequence);
            child->addAction(action);
        } else if (holder == QLatin1String("shortcut")) {
            new QShortcut(sequence, &other);
        } else if (holder == QLatin1String("chord action")) {
            auto *action = new QAction(QStringLiteral("x"), &other);
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+W")));
            other.addAction(action);
        }
        // Only the boolean result is checked; the other widget's bindings are left as they are.
        QCOMPARE(window._shortcut_conflicts(sequence), conflict);
    }

    void quick_close_falls_back_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");

        // The choices are tried in the order F8, Ctrl+F4, Ctrl+Shift+W, and the first one no other
        // window holds wins. With all three taken, the entry gets an empty sequence and no keys.
        QTest::newRow("nothing taken") << QStringList() << "F8";
        QTest::newRow("F8 taken") << QStringList{"F8"} << "Ctrl+F4";
        QTest::newRow("F8 and Ctrl+F4 taken") << QStringList{"F8", "Ctrl+F4"} << "Ctrl+Shift+W";
        QTest::newRow("all three taken") << QStringList{"F8", "Ctrl+F4", "Ctrl+Shift+W"} << "";
        // Ctrl+F4 is taken but F8 is not, so the first choice still wins.
        QTest::newRow("only a fallback taken") << QStringList{"Ctrl+F4"} << "F8";
    }

    void quick_close_falls_back()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);

        SimpleEditor window;
        QWidget other;
        for (const QString &keys : taken) {
            // Each taken key sits on an action of another top-level widget, which
            // shortcut_conflicts shows to be a conflict.
            auto *action = new QAction(keys, &other);
            action->setShortcut(QKeySequence(keys));
            other.addAction(action);
        }
        // The choice is made when the menus are built, so the rebuild comes after the other
        // window's actions exist.
        window.create_menu();
        QCOMPARE(quick_close(window)->shortcut(), QKeySequence(expected));
    }

    void option_toggles_data()
    {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("before");

        const QStringList options{"&Options"};
        const QStringList startup{"&Options", "Startup Behavior"};
        // Each field is tested from both starting values. Each pair of rows goes off-to-on and
        // on-to-off.
        QTest::newRow("line numbers off") << options << "Toggle Line Numbers"
                                          << "show_line_numbers" << true;
        QTest::newRow("line numbers on") << options << "Toggle Line Numbers"
                                         << "show_line_numbers" << false;
        QTest::newRow("line pattern on") << options << "Toggle Line Pattern"
                                         << "show_line_pattern" << false;
        QTest::newRow("line pattern off") << options << "Toggle Line Pattern"
                                          << "show_line_pattern" << true;
        QTest::newRow("resume off") << startup << "Resume Last Session"
                                    << "resume_on_launch" << true;
        QTest::newRow("resume on") << startup << "Resume Last Session"
                                   << "resume_on_launch" << false;
        QTest::newRow("new file on") << startup << "Start with New File"
                                     << "start_with_new_file" << false;
        QTest::newRow("new file off") << startup << "Start with New File"
                                      << "start_with_new_file" << true;
    }

    void option_toggles()
    {
        QFETCH(QStringList, menu);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(bool, before);

        SimpleEditor window;
        // Each name points to the probe accessor that returns a reference to that field, so the
        // row picks which field to set and read back.
        const QHash<QString, bool &(WindowProbe::*)() const> fields = {
            {"show_line_numbers", &WindowProbe::show_line_numbers},
            {"show_line_pattern", &WindowProbe::show_line_pattern},
            {"resume_on_launch", &WindowProbe::resume_on_launch},
            {"start_with_new_file", &WindowProbe::start_with_new_file},
        };
        // The probe is const but its accessors return `bool &`, so writing through `field` changes
        // the window's own state. The reading after the trigger sees the same storage.
        const WindowProbe inside(window);
        bool &field = (inside.*fields.value(key))();
        field = before;
        // Rebuilt so the entry's check mark starts from `before`, which the QCOMPARE after the
        // lookup confirms.
        window.create_menu();
        // Three tabs, so the toggle must reach every open editor, not only the current one.
        for (int i = 0; i < 3; ++i)
            window.new_file();
        QCOMPARE(probe(window).tabs()->count(), 3);
        // Other keys in the file must survive the toggle's write.
        json config = load_config();
        // A key the toggle does not own, written just before. It must still be in the file after
        // the toggle writes its own key.
        config["default_zoom"] = 150;
        QVERIFY(save_config(config));

        QAction *action = entry(window, menu, text);
        QVERIFY(action);
        QCOMPARE(action->isChecked(), before);
        action->trigger();
        const bool after = !before;

        QCOMPARE(field, after);
        config = load_config();
        // `value()` with a null default makes a missing key fail the comparison instead of
        // throwing.
        QCOMPARE(config.value(sstr(key), json()), json(after));
        QCOMPARE(config.value("default_zoom", json()), json(150));
        for (int i = 0; i < 3; ++i) {
            CodeEditor *editor = editor_at(window, i);
            QVERIFY(editor);
            if (key == QLatin1String("show_line_numbers")) {
                // Numbers on leaves a gutter exactly GUTTER_WIDTH wide; off leaves no margin and
                // hides the number area.
                QCOMPARE(left_margin(editor), after ? CodeEditor::GUTTER_WIDTH : 0);
                QCOMPARE(editor->line_number_area()->isHidden(), !after);
            } else if (key == QLatin1String("show_line_pattern")) {
                QCOMPARE(editor->row_pattern_visible(), after);
            }
        }
        // Rebuilt again so the mark is read back from the field rather than kept from the old
        // action.
        window.create_menu();
        QCOMPARE(entry(window, menu, text)->isChecked(), after);
    }

    void toggles_without_argument_invert()
    {
        SimpleEditor window;
        window.new_file();
        // Called with no argument, so it inverts: numbers go from the default on to off, and the
        // margin drops to 0.
        window.toggle_line_numbers();
        QVERIFY(!probe(window).show_line_numbers());
        QCOMPARE(left_margin(editor_at(window, 0)), 0);
        window.toggle_line_numbers();
        QVERIFY(probe(window).show_line_numbers());
        QCOMPARE(left_margin(editor_at(window, 0)), CodeEditor::GUTTER_WIDTH);
        // The pattern starts off by default, so one call turns it on for the open editor.
        window._toggle_line_pattern();
        QVERIFY(probe(window).show_line_pattern());
        QVERIFY(editor_at(window, 0)->row_pattern_visible());
        // Both values are written to the settings file, including numbers back at true after the
        // two inversions.
        QCOMPARE(load_config().value("show_line_pattern", json()), json(true));
        QCOMPARE(load_config().value("show_line_numbers", json()), json(true));
    }

    // The editing entries act on the current editor as their keys do; the
    // keys reach the focused editor once, through no window shortcut.
    void editing_commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");  // empty: the entry has none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expected_position");

        // Positions count characters. A "#" marker plus a space moves the cursor from 0 to 2:
        // "a\nb" becomes "# a\nb".
        QTest::newRow("toggle comment") << "Toggle Comment"
                                        << "Ctrl+/"
                                        << "a\nb" << 0 << 0 << "# a\nb" << 2;
        // The line is copied below and the cursor ends at 2, the start of the second line.
        QTest::newRow("duplicate") << "Duplicate Line or Selection"
                                   << "Ctrl+Shift+D"
                                   << "a\nb" << 0 << 0 << "a\na\nb" << 2;
        // The cursor at 2 is on "b". Moving that line up gives "b\na", with the cursor following
        // it to 0.
        QTest::newRow("move up") << "Move Line Up"
                                 << "Alt+Up"
                                 << "a\nb" << 2 << 2 << "b\na" << 0;
        QTest::newRow("move down") << "Move Line Down"
                                   << "Alt+Down"
                                   << "a\nb" << 0 << 0 << "b\na" << 2;
        QTest::newRow("delete line") << "Delete Line"
                                     << "Ctrl+Shift+K"
                                     << "a\nb" << 0 << 0 << "b" << 0;
        // The leading spaces of the next line collapse to one, giving "a b". The cursor ends at 2,
        // in front of "b".
        QTest::newRow("join lines") << "Join Lines"
                                    << "Ctrl+J"
                                    << "a\n  b" << 0 << 0 << "a b" << 2;
        // From "(" at 0, the cursor jumps to 2, in front of the matching ")".
        QTest::newRow("go to matching bracket") << "Go to Matching Bracket"
                                                << "Ctrl+M"
                                                << "(a)" << 0 << 0 << "(a)" << 2;
        // The selection 0 to 3 covers both lines. Sorting gives "a\nb", and the cursor stays at
        // the end, 3.
        QTest::newRow("sort lines") << "Sort Lines"
                                    << ""
                                    << "b\na" << 0 << 3 << "a\nb" << 3;
        // No selection, with the cursor inside "ab", so only that word is changed: "AB cd". The
        // cursor stays at 1.
        QTest::newRow("upper case") << "Upper Case"
                                    << ""
                                    << "ab cd" << 1 << 1 << "AB cd" << 1;
        QTest::newRow("lower case") << "Lower Case"
                                    << ""
                                    << "AB CD" << 0 << 5 << "ab cd" << 5;
        // The cursor at 4 is at the start of "b". Trimming removes two spaces before it, so it
        // ends at 2.
        QTest::newRow("trim") << "Trim Trailing White Space"
                              << ""
                              << "a  \nb" << 4 << 4 << "a\nb" << 2;
    }
    void editing_commands()
    {
        QFETCH(QString, name);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, expected_position);

        SimpleEditor window;
        window.new_file();  // not current: the commands go to the current editor
        // Given the same text and cursor as the current editor, so an edit sent to the wrong tab
        // would show up here.
        CodeEditor *bystander = window.current_editor();
        window.new_file();
        CodeEditor *editor = window.current_editor();
        for (CodeEditor *each : {bystander, editor}) {
            // A "#" line marker with the other two left empty, which gives Toggle Comment its "# "
            // prefix.
            each->set_comment_markers({QStringLiteral("#"), {}, {}});
            each->setPlainText(text);
            QTextCursor cursor = each->textCursor();
            cursor.setPosition(anchor);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            each->setTextCursor(cursor);
        }
        entry(window, {"&Edit"}, name)->trigger();
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(editor->textCursor().position(), expected_position);
        // The bystander must keep its text, proving the entry acted on the current editor only.
        QCOMPARE(bystander->toPlainText(), text);
        if (keys.isEmpty())
            return;

        // The keys, in the window, do the same once more from the start.
        editor->setPlainText(text);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        show_active(window);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QTest::keySequence(editor, QKeySequence(keys));
        // Equal to one application. A double answer would differ, for instance a second Toggle
        // Comment would bring back "a\nb".
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(editor->textCursor().position(), expected_position);
    }

    void editing_commands_without_a_tab_do_nothing()
    {
        SimpleEditor window;
        QCOMPARE(probe(window).tabs()->count(), 0);
        // Every editing entry is triggered with no tab open. None may open a tab, and none may
        // fail for want of an editor.
        for (const char *text : {"Toggle Comment", "Duplicate Line or Selection", "Move Line Up",
                                 "Move Line Down", "Delete Line", "Join Lines", "Sort Lines",
                                 "Upper Case", "Lower Case", "Trim Trailing White Space",
                                 "Go to Matching Bracket"})
            entry(window, {"&Edit"}, QLatin1String(text))->trigger();
        QCOMPARE(probe(window).tabs()->count(), 0);
    }

    // The check mark is kept in the editor preferences; while it is on, Save
    // writes the text trimmed, and one Undo brings the white space back.
    void trim_on_save_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("saved");

        QTest::newRow("off") << false << QByteArray("a  \nb\t\n");
        // With trimming on, the spaces after "a" and the tab after "b" are removed, while the line
        // breaks stay.
        QTest::newRow("on") << true << QByteArray("a\nb\n");
    }
    void trim_on_save()
    {
        QFETCH(bool, on);
        QFETCH(QByteArray, saved);

        const QString path = home->file(QStringLiteral("spaces.txt"));
        // The file must exist with some content so open_file has something to load before its text
        // is replaced.
        write_all(path, "x\n");
        SimpleEditor window;
        QAction *check = entry(window, {"&Edit"}, QStringLiteral("Trim Trailing White Space on Save"));
        QVERIFY(check && check->isCheckable());
        // The mark starts off, since no preferences file has been written for this test.
        QVERIFY(!check->isChecked());
        if (on)
            check->trigger();
        // Read straight from the preferences file, so the trigger must already have saved it.
        QCOMPARE(EditorPreferences::read(EditorPreferences::path()).trim_trailing_white_space_on_save,
                 on);
        // A rebuild must take the mark back from the preferences rather than from the destroyed
        // entry.
        window.create_menu();  // the mark is read back from the preferences
        QCOMPARE(entry(window, {"&Edit"}, QStringLiteral("Trim Trailing White Space on Save"))
                     ->isChecked(),
                 on);

        window.open_file(path);
        CodeEditor *editor = window.current_editor();
        // QTRY waits until the loaded text appears in the editor before it is replaced.
        QTRY_COMPARE(editor->toPlainText(), QStringLiteral("x\n"));
        editor->selectAll();
        // One edit replaces everything, so the Undo below can only be taking back the trim.
        editor->insertPlainText(QStringLiteral("a  \nb\t\n"));
        window.save_current_file();
        // Windows line endings are turned into \n before comparing, so the check does not depend
        // on the line ending the save uses.
        QCOMPARE(read_all(path).replace("\r\n", "\n"), saved);
        if (!on)
            return;
        // The trim also changes the editor's text, not just the saved bytes.
        QCOMPARE(editor->toPlainText(), QStringLiteral("a\nb\n"));
        // One Undo must bring back all the trailing white space, so the trim counts as a single
        // step.
        editor->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("a  \nb\t\n"));
    }

    void edit_entries_data()
    {
        QTest::addColumn<bool>("tab_open");
        QTest::addColumn<QString>("text");   // set without undo history
        QTest::addColumn<QString>("typed");  // then typed at the end
        QTest::addColumn<bool>("select_all");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected_text");
        QTest::addColumn<QString>("expected_clipboard");

        // One row per entry with no tab open. The clipboard starts as "kept" and must stay so, and
        // no tab may appear.
        for (const char *name : {"Undo", "Redo", "Cut", "Copy", "Paste", "Paste Plain"}) {
            QTest::addRow("no tab: %s", name) << false << ""
                                              << "" << false << "kept" << QStringList{name} << ""
                                              << "kept";
        }
        // "one" is set without history and " two" is typed after it, so Undo leaves "one" and the
        // clipboard is untouched.
        QTest::newRow("undo typing") << true << "one"
                                     << " two" << false << "clip" << QStringList{"Undo"} << "one"
                                     << "clip";
        QTest::newRow("redo after undo")
            << true << "one"
            << " two" << false << "clip" << QStringList{"Undo", "Redo"} << "one two"
            << "clip";
        // All of "hello" is selected, so Cut empties the text and puts "hello" on the clipboard.
        QTest::newRow("cut selection") << true << "hello"
                                       << "" << true << "clip" << QStringList{"Cut"} << ""
                                       << "hello";
        QTest::newRow("copy selection") << true << "hello"
                                        << "" << true << "clip" << QStringList{"Copy"} << "hello"
                                        << "hello";
        QTest::newRow("paste at cursor") << true << "ab"
                                         << "" << false << "cd" << QStringList{"Paste"} << "abcd"
                                         << "cd";
        QTest::newRow("paste plain at cursor")
            << true << "ab"
            << "" << false << "cd" << QStringList{"Paste Plain"} << "abcd"
            << "cd";
        // The whole text "old" is selected, so Paste replaces it with the clipboard's "new"
        // instead of adding to it.
        QTest::newRow("paste replaces selection")
            << true << "old"
            << "" << true << "new" << QStringList{"Paste"} << "new"
            << "new";
    }

    void edit_entries()
    {
        QFETCH(bool, tab_open);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(bool, select_all);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, entries);
        QFETCH(QString, expected_text);
        QFETCH(QString, expected_clipboard);

        SimpleEditor window;
        CodeEditor *editor = nullptr;
        if (tab_open) {
            window.new_file();
            editor = window.current_editor();
            QVERIFY(editor);
            editor->setPlainText(text);
            // The cursor goes to the end, so typed text and pastes land after the existing text:
            // "ab" plus "cd" gives "abcd".
            editor->moveCursor(QTextCursor::End);
            if (!typed.isEmpty())
                editor->insertPlainText(typed);
            if (select_all)
                editor->selectAll();
        }
        QApplication::clipboard()->setText(clipboard);
        // Entries run in list order, so "redo after undo" first removes " two" and then brings it
        // back.
        for (const QString &text_of_entry : entries)
            entry(window, {"&Edit"}, text_of_entry)->trigger();

        QCOMPARE(QApplication::clipboard()->text(), expected_clipboard);
        // With no tab there is no editor to read, so only the tab count is checked.
        if (editor)
            QCOMPARE(editor->toPlainText(), expected_text);
        else
            QCOMPARE(probe(window).tabs()->count(), 0);
    }

    void escape_hides_find_bar_from_anywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("editor") << "editor";
        QTest::newRow("find field") << "find field";
        QTest::newRow("project tree") << "tree";
    }

    void escape_hides_find_bar_from_anywhere()
    {
        QFETCH(QString, focus);
        SimpleEditor window;
        window.new_file();
        show_active(window);
        probe(window).find_panel()->show();
        QWidget *target = window.current_editor();
        if (focus == QLatin1String("find field"))
            target = probe(window).find_panel()->find_input;
        else if (focus == QLatin1String("tree"))
            target = probe(window).tree();
        target->setFocus();
        // QTRY because the focus change may arrive only after events have been processed.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // Esc is sent to whichever widget has the focus. The find bar must hide, and the one open
        // tab must stay.
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(probe(window).find_panel()->isHidden());
        QCOMPARE(probe(window).tabs()->count(), 1);
    }

    void window_shortcuts_reach_their_commands_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("expected_tab");  // current tab afterwards, tab 1 at first

        // Three tabs with tab 1 current: Ctrl+Tab goes to 2, Ctrl+Shift+Tab goes to 0, and the
        // other keys stay on 1.
        QTest::newRow("Ctrl+Tab moves right") << "Ctrl+Tab" << 2;
        QTest::newRow("Ctrl+Shift+Tab moves left") << "Ctrl+Shift+Tab" << 0;
        QTest::newRow("Ctrl+Shift+V pastes plain") << "Ctrl+Shift+V" << 1;
        QTest::newRow("Ctrl+F opens the find bar") << "Ctrl+F" << 1;
        QTest::newRow("Ctrl+S saves") << "Ctrl+S" << 1;
    }

    void window_shortcuts_reach_their_commands()
    {
        QFETCH(QString, keys);
        QFETCH(int, expected_tab);

        const QString path = home->file(QStringLiteral("notes.txt"));
        write_all(path, "saved");
        SimpleEditor window;
        window.new_file();
        // Only the middle tab is backed by a file, so Ctrl+S can be checked by reading that file
        // from disk.
        window.open_file(path);
        window.new_file();
        QCOMPARE(probe(window).tabs()->count(), 3);
        probe(window).tabs()->setCurrentIndex(1);
        CodeEditor *middle = editor_at(window, 1);
        show_active(window);
        middle->setFocus();
        middle->moveCursor(QTextCursor::End);
        // Typed at the end, so a save must write "saved edited" and a plain paste must end with
        // "+clip".
        middle->insertPlainText(QStringLiteral(" edited"));
        QApplication::clipboard()->setText(QStringLiteral("+clip"));

        const QKeySequence sequence(keys);
        // Sent to the window rather than the editor, since these shortcuts work from anywhere in
        // it.
        QTest::keySequence(&window, sequence);

        QCOMPARE(probe(window).tabs()->currentIndex(), expected_tab);
        const QString text = middle->toPlainText();
        // Every row checks all four effects, so each key must do its own work and nothing else.
        QCOMPARE(text.endsWith(QStringLiteral("+clip")), keys == QLatin1String("Ctrl+Shift+V"));
        QCOMPARE(probe(window).find_panel()->isVisible(), keys == QLatin1String("Ctrl+F"));
        const bool saved = keys == QLatin1String("Ctrl+S");
        QCOMPARE(read_all(path).startsWith("saved edited"), saved);
    }

    void usual_keys_reach_their_commands_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");   // "editor", "find field" or "tree"
        QTest::addColumn<QString>("dialog");  // the title of the dialog it opens, if any
        // What changed, in words the test below checks.
        QTest::addColumn<QString>("expected");

        // The file holds "alpha beta alpha" and the find field holds "alpha". The expected text
        // lists only what differs from the start: three tabs, tab 1 current, cursor at 0, no
        // panel.
        QTest::newRow("Ctrl+N opens a new tab") << "Ctrl+N"
                                                << "editor"
                                                << ""
                                                << "4 tabs";
        QTest::newRow("Ctrl+N from the tree") << "Ctrl+N"
                                              << "tree"
                                              << ""
                                              << "4 tabs";
        QTest::newRow("Ctrl+W closes the tab") << "Ctrl+W"
                                               << "editor"
                                               << ""
                                               << "2 tabs";
        QTest::newRow("Ctrl+O asks for a file") << "Ctrl+O"
                                                << "editor"
                                                << "Open File"
                                                << "";
        QTest::newRow("Ctrl+Shift+S saves as") << "Ctrl+Shift+S"
                                               << "editor"
                                               << "Save As"
                                               << "";
        QTest::newRow("Ctrl+H focuses the replace field") << "Ctrl+H"
                                                          << "editor"
                                                          << ""
                                                          << "bar shown, replace_input focused";
        QTest::newRow("Ctrl+H from the find field") << "Ctrl+H"
                                                    << "find field"
                                                    << ""
                                                    << "replace_input focused";
        // From position 0 the next "alpha" is the first one, selected 0 to 5.
        QTest::newRow("F3 finds the next") << "F3"
                                           << "editor"
                                           << ""
                                           << "selected 0-5";
        QTest::newRow("F3 from the find field") << "F3"
                                                << "find field"
                                                << ""
                                                << "selected 0-5";
        // Searching back from 0 gives the last "alpha", selected 11 to 16.
        QTest::newRow("Shift+F3 finds the previous") << "Shift+F3"
                                                     << "editor"
                                                     << ""
                                                     << "selected 11-16";
        // The dialog is answered with "1:7", which must leave the cursor at 6 with no selection.
        QTest::newRow("Ctrl+G goes to a line") << "Ctrl+G"
                                               << "editor"
                                               << "Go to Line"
                                               << "selected 6-6";
        QTest::newRow("Ctrl+Shift+F opens the project panel") << "Ctrl+Shift+F"
                                                              << "editor"
                                                              << ""
                                                              << "project panel shown";
    }
    void usual_keys_reach_their_commands()
    {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QString, dialog);
        QFETCH(QString, expected);

        const QString path = home->file(QStringLiteral("notes.txt"));
        write_all(path, "alpha beta alpha");
        SimpleEditor window;
        window.new_file();
        window.open_file(path);
        window.new_file();
        probe(window).tabs()->setCurrentIndex(1);
        CodeEditor *notes = editor_at(window, 1);
        FindReplacePanel *bar = probe(window).find_panel();
        bar->find_input->setText(QStringLiteral("alpha"));
        // The find-field rows show the bar first, so the field is visible and can take the focus.
        if (focus == QLatin1String("find field"))
            bar->show_for_editor(false);
        show_active(window);
        QWidget *target = focus == QLatin1String("tree")         ? probe(window).tree()
                          : focus == QLatin1String("find field") ? bar->find_input
                                                                 : static_cast<QWidget *>(notes);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());

        ModalAnswerer answerer;
        // Only Go to Line is filled in. Other dialogs are rejected, so Open and Save As must leave
        // no visible change, and their expected text is empty.
        answerer.arm(dialog == QLatin1String("Go to Line")
                         ? ModalAnswerer::fill_and_accept(QStringLiteral("1:7"))
                         : ModalAnswerer::reject());
        // Sent to whatever has the focus, as a real key press would be.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(keys));
        // A row naming no dialog must open none; one that names a dialog must open that one.
        QCOMPARE(answerer.fired(), !dialog.isEmpty());
        if (!dialog.isEmpty())
            QCOMPARE(answerer.seen().title, dialog);

        QStringList state;
        const int tab_count = probe(window).tabs()->count();
        if (tab_count != 3)
            state << QStringLiteral("%1 tabs").arg(tab_count);
        // The bar counts as newly shown only for rows that did not start with it open.
        if (bar->isVisible() && focus != QLatin1String("find field"))
            state << QStringLiteral("bar shown");
        // Notes a focused field inside the bar by its object name, leaving out find_input, which
        // is where the find-field rows already start.
        if (bar->isVisible() && QApplication::focusWidget() != bar->find_input
            && bar->isAncestorOf(QApplication::focusWidget()))
            state << QApplication::focusWidget()->objectName() + QStringLiteral(" focused");
        // `notes` is read only while the tab count is unchanged. Ctrl+W closes that tab, and
        // Ctrl+N is told apart by its count alone.
        if (tab_count == 3) {
            const QTextCursor cursor = notes->textCursor();
            if (cursor.hasSelection() || cursor.position() != 0)
                state
                    << QStringLiteral("selected %1-%2").arg(cursor.anchor()).arg(cursor.position());
        }
        if (probe(window).project_search_panel()->isVisible())
            state << QStringLiteral("project panel shown");
        // An empty join means nothing changed, as in the rows where the dialog is rejected.
        QCOMPARE(state.join(QStringLiteral(", ")), expected);
        if (keys == QLatin1String("Ctrl+W"))
            QVERIFY(window.documents().find_by_path(path) == nullptr);
    }

    void f3_with_an_empty_find_field_opens_the_bar()
    {
        SimpleEditor window;
        window.new_file();
        show_active(window);
        window.current_editor()->setFocus();
        QTRY_VERIFY(window.current_editor()->hasFocus());
        // The find field is empty, so F3 has nothing to search for. It opens the bar and moves the
        // focus to the field instead.
        QTest::keyClick(window.current_editor(), Qt::Key_F3);
        FindReplacePanel *bar = probe(window).find_panel();
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->find_input->hasFocus());
    }

    // Ctrl+Shift+V goes where the keyboard is: a focused field of the find
    // bar takes the paste, the document only when an editor has the focus.
    void plain_paste_follows_the_focus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("fault mended: find field") << "find_input";
        QTest::newRow("fault mended: replace field") << "replace_input";
        QTest::newRow("nominal: the editor") << "editor";
    }
    void plain_paste_follows_the_focus()
    {
        QFETCH(QString, focus);
        SimpleEditor window;
        window.new_file();
        CodeEditor *editor = window.current_editor();
        editor->insertPlainText(QStringLiteral("document"));
        show_active(window);
        window.toggle_find_panel();
        auto *find = window.findChild<QLineEdit *>(QStringLiteral("find_input"));
        auto *replace = window.findChild<QLineEdit *>(QStringLiteral("replace_input"));
        QVERIFY(find && replace);
        find->setText(QStringLiteral("abc"));
        replace->setText(QString());
        // The fields are found by object name, the same name the row gives.
        QWidget *target = focus == "editor" ? static_cast<QWidget *>(editor)
                                            : window.findChild<QLineEdit *>(focus);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // Two lines, so the comparisons show how much reached which widget. For the fields only
        // the start of the text is compared.
        QApplication::clipboard()->setText(QStringLiteral("line one\nline two"));

        // Sent to the window, since the window's shortcut must route the paste to the focused
        // widget.
        QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+Shift+V")));

        const bool in_editor = focus == "editor";
        // Exactly one of the three widgets gains the clipboard text. The other two keep what they
        // held before the press.
        QCOMPARE(editor->toPlainText(), in_editor ? QStringLiteral("documentline one\nline two")
                                                  : QStringLiteral("document"));
        QCOMPARE(find->text().startsWith(QStringLiteral("abcline one")), focus == "find_input");
        QCOMPARE(replace->text().startsWith(QStringLiteral("line one")), focus == "replace_input");
    }

    // The menus are built before any tab exists; the encoding submenus must
    // still open once a file is, and close again when none is.
    void encoding_submenus_follow_the_tabs_data()
    {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");      // the editor's text afterwards
        QTest::addColumn<QByteArray>("bytes");  // the file's bytes afterwards

        // The file's bytes are left as they are. Reopening with the named encoding must give the
        // text in this row.
        QTest::newRow("reopen") << "Reopen with Encoding"
                                << "KOI8-R"
                                << QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442")
                                << QByteArray("\xd0\xd2\xc9\xd7\xc5\xd4");
        QTest::newRow("save")
            << "Save with Encoding"
            << "UTF-16 LE BOM" << QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442")
            << QByteArray("\xff\xfe\x3f\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04", 14);
    }
    void encoding_submenus_follow_the_tabs()
    {
        QFETCH(QString, submenu);
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);

        const QString path = home->file(QStringLiteral("ru.txt"));
        // Written before the window exists, so the first open reads it with whatever encoding the
        // editor picks by default.
        write_all(path, "\xd0\xd2\xc9\xd7\xc5\xd4");
        SimpleEditor window;
        window.open_file(path);
        // The save row first reopens the file as KOI8-R, so the editor holds the row's text before
        // it is saved in the new encoding.
        if (submenu.startsWith(QLatin1String("Save")))
            window.reopen_with_encoding(TextEncoding::named("KOI8-R"));
        show_active(window);

        // Through the menus, as the mouse or the keyboard goes.
        QMenu *file_menu = menu_at(window, {"&File"});
        // The menu is opened and walked as a user would, to show the submenu is enabled now that a
        // tab exists, even though the menus were built before any tab.
        file_menu->popup(window.mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(file_menu->isVisible());
        QAction *opener = entry(window, {"&File"}, submenu);
        QVERIFY(opener);
        QVERIFY(opener->isEnabled());
        // Making the opener active opens its submenu, as hovering over it would.
        file_menu->setActiveAction(opener);
        QMenu *encodings = opener->menu();
        QTRY_VERIFY(encodings->isVisible());
        QStringList names;
        QAction *chosen = nullptr;
        for (QAction *action : encodings->actions()) {
            names << action->text();
            if (action->text() == choice)
                chosen = action;
        }
        // The failure message lists the encodings offered, so a missing choice shows what was
        // there instead.
        QVERIFY2(chosen, qPrintable(names.join(", ")));
        encodings->setActiveAction(chosen);
        // Return activates the chosen entry, which also closes the whole menu chain.
        QTest::keyClick(encodings, Qt::Key_Return);
        QTRY_VERIFY(!file_menu->isVisible());

        QCOMPARE(window.current_editor()->document_text(), text);
        QCOMPARE(read_all(path), bytes);
        // The document records the chosen encoding under the same display name the entry shows.
        QCOMPARE(window.documents().find_by_path(path)->encoding().display_name(), choice);

        // With no tab left the submenu is shut again.
        window.close_tab(0);
        QCOMPARE(probe(window).tabs()->count(), 0);
        // The menu is opened again, so the enabled state is read as it stands when the menu shows
        // with no tab open.
        file_menu->popup(window.mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(file_menu->isVisible());
        QVERIFY(!opener->isEnabled());
        // Hidden so the popup does not stay open after the test ends.
        file_menu->hide();
    }

    void exit_closes_like_the_close_button()
    {
        SimpleEditor window;
        show_active(window);
        struct CloseWatch : QObject {
            int closes = 0;
            // Counts Close events and returns false, so the window still handles each one
            // normally.
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Close)
                    ++closes;
                return false;
            }
        } watch;
        window.installEventFilter(&watch);
        entry(window, {"&File"}, "Exit")->trigger();
        // Exit must cause exactly one close event, the same route the close button takes, and
        // leave the window hidden.
        QCOMPARE(watch.closes, 1);
        QVERIFY(!window.isVisible());
    }
};

// QTEST_MAIN creates the application object, a QApplication here since widgets are used, and runs
// every private slot as a test. The .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
