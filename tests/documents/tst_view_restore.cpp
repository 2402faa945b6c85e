// Where the user left off, with the window: the tab order and the current
// tab, each tab's cursor, selection and scroll after a close and after a
// crash, files that open again where they were left, the window's place and
// the sidebar, and state files that cannot be trusted.
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeView>
#include <QtTest>

#include "app/simple_editor.h"
#include "app/startup.h"
#include "app/view_keeper.h"
#include "documents/view_state.h"
#include "editor/code_editor.h"
#include "settings/editor_preferences.h"
#include "settings/settings_store.h"
#include "settings/state_paths.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

QByteArray numbered_lines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text;
}

// Where line `line` (from 0) starts in `editor`'s text.
int line_start(const QPlainTextEdit *editor, int line)
{
    return editor->document()->findBlockByNumber(line).position();
}

// The anchor is set first and the cursor is then moved with KeepAnchor, so the two ends may come
// in either order. An anchor past the cursor, as in select(draft, 8, 2), gives a backward
// selection that place_of must keep.
void select(QPlainTextEdit *editor, int anchor, int cursor)
{
    QTextCursor selection(editor->document());
    selection.setPosition(anchor);
    selection.setPosition(cursor, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
}

}  // namespace

// Each test function, and each of its data rows, runs against a fresh TestHome made in init and
// dropped in cleanup, so state files never carry over from one case to the next.
class TestViewRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    // A name starting "T/" keeps its slash and swaps the "T" for TEMP_DIR: "T/shadow_a.txt" gives
    // TEMP_DIR + "/shadow_a.txt". Any other name goes through home->file.
    QString at(const QString &name) const
    {
        return name.startsWith(QLatin1String("T/")) ? TEMP_DIR + name.mid(1) : home->file(name);
    }
    // Fills the @T and @H placeholders in JSON text written in the data rows, so the rows can name
    // temporary and home paths before these are known.
    QString expand(QString text) const
    {
        text.replace(QLatin1String("@T"), TEMP_DIR);
        text.replace(QLatin1String("@H"), home->path());
        return text;
    }
    // Writes the main record. open_files become full paths in the order given, and shadow_files is
    // JSON text parsed after its placeholders are expanded.
    void write_record(bool resume, const QStringList &open_files, const QString &shadow_files,
                      bool new_file = false)
    {
        json config = json::object();
        config["resume_on_launch"] = resume;
        config["start_with_new_file"] = new_file;
        json files = json::array();
        for (const QString &name : open_files)
            files.push_back(sstr(at(name)));
        config["open_files"] = files;
        config["shadow_files"] = json::parse(sstr(expand(shadow_files)));
        QVERIFY(save_config(config));
    }
    // "name" is a file in the home folder, "name|T/snapshot" adds its
    // snapshot, "|T/snapshot" is an untitled buffer's.
    TabView tab(const QString &names, const TextPlace &place = TextPlace()) const
    {
        // "b.txt|T/shadow_b.txt" gives path at("b.txt") and snapshot at("T/shadow_b.txt").
        // "|T/temp_1.txt" leaves the path empty, and a name without "|" leaves the snapshot empty.
        const QStringList parts = names.split(QLatin1Char('|'));
        TabView view;
        view.path = parts.at(0).isEmpty() ? QString() : at(parts.at(0));
        view.snapshot = parts.size() > 1 ? at(parts.at(1)) : QString();
        view.place = place;
        return view;
    }
    // Tests that expect the recorded session back build their window here, with finish_startup.
    // Tests that build SimpleEditor directly get a window that starts with no tabs.
    static std::unique_ptr<SimpleEditor> start()
    {
        auto window = std::make_unique<SimpleEditor>();
        finish_startup(*window);
        return window;
    }
    // Waiting for activation lets the focus checks that follow mean something.
    static void show(SimpleEditor &window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Tab texts in index order. A trailing "*" appears on the tabs whose text differs from the
    // file on disk, or that have no file.
    static QStringList titles(const SimpleEditor &window)
    {
        QStringList result;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            result << probe(window).tabs()->tabText(i);
        return result;
    }
    // Gives an empty string both when the label is missing and when it shows nothing; the tests
    // read either as "no message".
    static QString note(const SimpleEditor &window)
    {
        auto *label = window.findChild<QLabel *>(QStringLiteral("message_label"));
        return label ? label->text() : QString();
    }

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // open_files and shadow_files go into the record, view_tabs and view_current into the view
    // state file, and titles and current are the expected tabs and current index.
    void restore_order_data()
    {
        QTest::addColumn<QStringList>("open_files");
        QTest::addColumn<QString>("shadow_files");
        QTest::addColumn<QStringList>("view_tabs");
        QTest::addColumn<int>("view_current");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("current");
        // Every row has a.txt, b.txt, the unsaved text T/shadow_a.txt of
        // a.txt and the untitled buffer T/temp_1.txt on disk.
        QTest::newRow("nominal: files, unsaved text and untitled buffers as they stood")
            << QStringList{"a.txt", "b.txt"}
            << R"([{"real": "@H/a.txt", "shadow": "@T/shadow_a.txt"}])"
            << QStringList{"|T/temp_1.txt", "b.txt|T/shadow_b.txt", "a.txt|T/shadow_a.txt"} << 1
            << QStringList{"Untitled*", "b.txt", "a.txt*"} << 1;
        // The view names only b.txt. a.txt from the record comes after it, then the untitled
        // buffer, and current index 0 stays on b.txt.
        QTest::newRow("nominal: what the view does not name follows in record order")
            << QStringList{"a.txt", "b.txt"} << "[]" << QStringList{"b.txt"} << 0
            << QStringList{"b.txt", "a.txt", "Untitled*"} << 0;
        // gone.txt is both first and current in the view but is not in the record. It is dropped,
        // and index 1 (b.txt, the last file in record order) becomes current.
        QTest::newRow("edge: the current tab is gone: the last open file is current")
            << QStringList{"a.txt", "b.txt"} << "[]" << QStringList{"gone.txt", "a.txt"} << 0
            << QStringList{"a.txt", "b.txt", "Untitled*"} << 1;
        // A current of -1 falls back to the first tab.
        QTest::newRow("edge: no current tab on record")
            << QStringList{"b.txt", "a.txt"} << "[]" << QStringList{"a.txt", "b.txt"} << -1
            << QStringList{"a.txt", "b.txt", "Untitled*"} << 0;
        // The view's snapshot shadow_old.txt disagrees with the record's shadow_a.txt. The file
        // still gets one tab, holding the unsaved text.
        QTest::newRow("edge: unsaved text known by its file only is not opened twice")
            << QStringList{"b.txt", "a.txt"}
            << R"([{"real": "@H/a.txt", "shadow": "@T/shadow_a.txt"}])"
            << QStringList{"b.txt", "a.txt|T/shadow_old.txt", "|T/temp_1.txt"} << 1
            << QStringList{"b.txt", "a.txt*", "Untitled*"} << 1;
        // b.txt sits at view indexes 0 and 2, and the current index points at the second copy.
        // Only the first copy makes a tab, and it becomes current at index 0.
        QTest::newRow("robustness: one file named twice")
            << QStringList{"a.txt", "b.txt"} << "[]" << QStringList{"b.txt", "a.txt", "b.txt"} << 2
            << QStringList{"b.txt", "a.txt", "Untitled*"} << 0;
    }
    void restore_order()
    {
        QFETCH(QStringList, open_files);
        QFETCH(QString, shadow_files);
        QFETCH(QStringList, view_tabs);
        QFETCH(int, view_current);
        QFETCH(QStringList, titles);
        QFETCH(int, current);
        // T/shadow_b.txt is never written, so the first row's b.txt entry opens the file itself
        // and its title shows no "*".
        write_all(at("a.txt"), "alpha");
        write_all(at("b.txt"), "beta");
        write_all(at("T/shadow_a.txt"), "alpha unsaved");
        write_all(at("T/temp_1.txt"), "draft");
        write_record(true, open_files, shadow_files);
        SessionView view;
        for (const QString &names : view_tabs)
            view.tabs.append(tab(names));
        view.current = view_current;
        QVERIFY(write_session_view(session_view_path(), view));

        auto window = start();
        show(*window);
        // "this->" is needed here because QFETCH declared a local QStringList named titles, which
        // hides the member function.
        QCOMPARE(this->titles(*window), titles);
        QCOMPARE(probe(window).tabs()->currentIndex(), current);
        // Focus arrives only after queued events run, hence QTRY.
        QTRY_VERIFY(window->current_editor()->hasFocus());
        // No row, not even the ones with a missing or duplicated file, may raise a message.
        QCOMPARE(note(*window), QString());
    }

    // Each tab's cursor, selection and scroll and the current tab come back,
    // whether the window was closed or the program was killed.
    void places_come_back_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("window closed") << false;
        QTest::newRow("program killed") << true;
    }
    void places_come_back()
    {
        QFETCH(bool, crash);
        write_all(at("a.txt"), numbered_lines(400));
        write_all(at("b.txt"), "bee\nhive");
        TextPlace a_place;
        TextPlace b_place;
        TextPlace draft_place;
        {
            // A plain SimpleEditor, not start(), so this first run begins with no tabs.
            auto window = std::make_unique<SimpleEditor>();
            show(*window);
            window->open_file(at("a.txt"));
            CodeEditor *a = window->current_editor();
            window->open_file(at("b.txt"));
            CodeEditor *b = window->current_editor();
            window->new_file();
            CodeEditor *draft = window->current_editor();
            // In "draft text", select(8, 2) selects "aft te" backward, with the anchor at 8.
            draft->insertPlainText(QStringLiteral("draft text\nsecond line"));
            select(draft, 8, 2);
            // In "bee\nhive", positions 5 to 7 select "iv", so the selection lies in the second
            // line.
            select(b, 5, 7);
            // a becomes current before the close or kill, so every later check expects current
            // index 0.
            probe(window).tabs()->setCurrentWidget(a);
            select(a, line_start(a, 100), line_start(a, 102) + 3);
            // The scroll bar counts screen lines as laid out so far.
            a->verticalScrollBar()->setValue(
                a->document()->findBlockByNumber(150).firstLineNumber());
            QCOMPARE(a->cursorForPosition(QPoint(1, 1)).blockNumber(), 150);
            // Places are taken before the window goes away. The second start must give back
            // exactly these values.
            a_place = ViewKeeper::place_of(a);
            b_place = ViewKeeper::place_of(b);
            draft_place = ViewKeeper::place_of(draft);
            // top is a character position, the start of the first line shown, not a line number.
            QCOMPARE(a_place.top, line_start(a, 150));
            QCOMPARE(a_place.anchor, line_start(a, 100));
            QCOMPARE(draft_place.anchor, 8);
            if (crash) {
                // What is on disk when the program is killed: written once
                // the cursor and the tabs were left alone for a moment.
                QTRY_VERIFY(!read_all(probe(window).temp_path(draft)).isEmpty());
                // a.txt was opened first, so its entry is index 0. QTRY waits out the delay before
                // the state is written.
                QTRY_COMPARE(read_session_view(session_view_path()).current, 0);
                QTRY_COMPARE(read_session_view(session_view_path()).tabs.value(0).place, a_place);
                // This branch never calls close(), so the second start sees only what was written
                // while the window was running.
                window->setAttribute(Qt::WA_DeleteOnClose, false);
            } else {
                QVERIFY(window->close());
            }
        }

        // The second window, with finish_startup, rebuilds the tabs from what the first one left
        // on disk.
        auto next = start();
        show(*next);
        QCOMPARE(titles(*next), QStringList({"a.txt", "b.txt", "Untitled*"}));
        QCOMPARE(probe(next).tabs()->currentIndex(), 0);
        QTRY_VERIFY(next->current_editor()->hasFocus());
        CodeEditor *a = probe(next).editor_at(0);
        QCOMPARE(a->textCursor().anchor(), a_place.anchor);
        QCOMPARE(a->textCursor().position(), a_place.cursor);
        // The scroll is applied only once layout has run, so this is polled rather than read at
        // once.
        QTRY_COMPARE(a->cursorForPosition(QPoint(1, 1)).blockNumber(), 150);
        // The whole place is compared, selection direction included, for b and for the untitled
        // draft.
        QCOMPARE(ViewKeeper::place_of(probe(next).editor_at(1)), b_place);
        QCOMPARE(ViewKeeper::place_of(probe(next).editor_at(2)), draft_place);
    }

    // Killed just after a save, before the event loop turns again: the save
    // took away the journal that would have told where the typing stopped,
    // so the cursor's place must already be on disk.
    void place_is_recorded_by_the_save_itself()
    {
        write_all(at("notes.txt"), "first line\n");
        int saved_at = 0;
        {
            auto window = std::make_unique<SimpleEditor>();
            show(*window);
            window->open_file(at("notes.txt"));
            CodeEditor *editor = window->current_editor();
            editor->moveCursor(QTextCursor::End);
            // "first line\n" is 11 characters, so after "abc" the cursor is at 14.
            QTest::keyClicks(editor, QStringLiteral("abc"));
            const int typed = editor->textCursor().position();
            // The typing is first allowed to reach disk: the recorded cursor catches up to 14 and
            // a journal is present.
            QTRY_COMPARE(read_session_view(session_view_path()).tabs.value(0).place.cursor, typed);
            QVERIFY(!read_session_view(session_view_path()).tabs.value(0).journal.isEmpty());
            // Ten more characters move the cursor to 24, and nothing waits for them to be
            // recorded.
            QTest::keyClicks(editor, QStringLiteral(" then more"));
            window->save_current_file();
            saved_at = editor->textCursor().position();
            // Read straight after the save with no event-loop turn, so only a write made by the
            // save itself can show cursor 24 and an empty journal.
            const SessionView view = read_session_view(session_view_path());
            QCOMPARE(view.tabs.value(0).place.cursor, saved_at);
            QCOMPARE(view.tabs.value(0).journal, QString());
            window->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        QCOMPARE(read_all(at("notes.txt")), QByteArray("first line\nabc then more"));

        auto next = start();
        show(*next);
        QCOMPARE(next->current_editor()->toPlainText(), QStringLiteral("first line\nabc then more"));
        // The restored cursor is 24, the spot the save recorded.
        QCOMPARE(next->current_editor()->textCursor().position(), saved_at);
    }

    // Unwrapped, the sideways scroll comes back with the rest of the place,
    // after a restart and when the closed tab is reopened.
    void unwrapped_place_comes_back_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("window closed and started again") << true;
        QTest::newRow("closed tab reopened") << false;
    }
    void unwrapped_place_comes_back()
    {
        QFETCH(bool, restart);
        QByteArray text;
        // Each line carries 300 x's, so with wrapping off a line is far wider than the view and
        // needs sideways scrolling.
        for (int i = 0; i < 400; ++i)
            text += "line " + QByteArray::number(i) + " " + QByteArray(300, 'x') + "\n";
        write_all(at("a.txt"), text);
        EditorPreferences unwrapped;
        unwrapped.word_wrap = false;
        // The preferences are written before the window exists, so the editor starts unwrapped.
        QVERIFY(unwrapped.write(EditorPreferences::path()));
        TextPlace place;
        auto window = std::make_unique<SimpleEditor>();
        show(*window);
        window->open_file(at("a.txt"));
        CodeEditor *a = window->current_editor();
        QVERIFY(!a->word_wrap());
        select(a, line_start(a, 150) + 250, line_start(a, 150) + 250);
        a->verticalScrollBar()->setValue(140);
        // Further right than the cursor needs, with the cursor still in view.
        a->ensureCursorVisible();
        QScrollBar *sideways = a->horizontalScrollBar();
        // 150 pixels beyond what ensureCursorVisible chose, so a restore that only brings the
        // cursor into view would give a different value.
        sideways->setValue(sideways->value() + 150);
        // A large sideways offset makes a restore that drops it fail clearly.
        QVERIFY(sideways->value() > 1000);
        // The cursor stays visible, so restoring the place needs no extra scroll to reveal it,
        // which would change the offset.
        QVERIFY(a->viewport()->rect().contains(a->cursorRect().center()));
        place = ViewKeeper::place_of(a);
        QCOMPARE(place.top, line_start(a, 140));
        if (restart) {
            QVERIFY(window->close());
            // The first window is destroyed before start() reads the state it left.
            window.reset();
            window = start();
            show(*window);
        } else {
            window->close_tab(0);
            window->reopen_closed_tab();
        }
        a = window->current_editor();
        QVERIFY(a);
        QVERIFY(!a->word_wrap());
        // Polled, because the place may be applied after the tab appears.
        QTRY_COMPARE(ViewKeeper::place_of(a), place);
    }

    // The new untitled tab that option opens stays current, with the
    // keyboard; the other tabs still get their places.
    void start_with_new_file_wins()
    {
        write_all(at("a.txt"), "alpha beta");
        write_all(at("b.txt"), "beta");
        write_record(true, {"a.txt", "b.txt"}, "[]", true);
        SessionView view;
        // a.txt's place selects its first six characters, "alpha ", while b.txt has the default
        // place.
        view.tabs = {tab("a.txt", {6, 0, 0, 0}), tab("b.txt")};
        view.current = 0;
        QVERIFY(write_session_view(session_view_path(), view));

        auto window = start();
        show(*window);
        QCOMPARE(titles(*window), QStringList({"a.txt", "b.txt", "Untitled*"}));
        // The new untitled tab at index 2 wins over the view's current index 0.
        QCOMPARE(probe(window).tabs()->currentIndex(), 2);
        QTRY_VERIFY(window->current_editor()->hasFocus());
        // Even though it is not current, a.txt still gets its recorded selection.
        QCOMPARE(probe(window).editor_at(0)->textCursor().selectedText(), QStringLiteral("alpha "));
    }

    // A file whose tab closed opens again where it was left, however it is
    // opened; a file never seen starts at the top.
    void file_reopened_later_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closed_with_window");
        QTest::addColumn<QByteArray>("rewritten");  // the file changed meanwhile
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("cursor");
        QTest::newRow("nominal: Open") << "open" << false << QByteArray() << 20 << 25;
        QTest::newRow("nominal: a click in the tree")
            << "preview" << false << QByteArray() << 20 << 25;
        QTest::newRow("nominal: the command line")
            << "command line" << false << QByteArray() << 20 << 25;
        QTest::newRow("nominal: left open when the window closed")
            << "open" << true << QByteArray() << 20 << 25;
        // "short" has 5 characters, so both ends of the selection 20..25 clamp to 5.
        QTest::newRow("robustness: the file is shorter now")
            << "open" << false << QByteArray("short") << 5 << 5;
    }
    void file_reopened_later()
    {
        QFETCH(QString, how);
        QFETCH(bool, closed_with_window);
        QFETCH(QByteArray, rewritten);
        QFETCH(int, anchor);
        QFETCH(int, cursor);
        write_all(at("a.txt"), numbered_lines(10));
        write_all(at("c.txt"), numbered_lines(10));
        // resume_on_launch is off and no files are listed, so nothing else opens by itself and the
        // single tab is the reopened file.
        write_record(false, {}, "[]");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        select(window->current_editor(), 20, 25);
        if (closed_with_window) {
            QVERIFY(window->close());
            // The second window comes from a plain construction, so the place must come from what
            // the closed window wrote.
            window = std::make_unique<SimpleEditor>();
        } else {
            window->close_tab(0);
        }
        // Either way there are no tabs before the reopen.
        QCOMPARE(probe(window).tabs()->count(), 0);
        if (!rewritten.isEmpty())
            write_all(at("a.txt"), rewritten);

        if (how == "open")
            window->open_file(at("a.txt"));
        else if (how == "preview")
            window->open_preview(at("a.txt"));
        else
            window->open_from_command_line({at("a.txt")}, QString());
        QCOMPARE(probe(window).tabs()->count(), 1);
        QCOMPARE(window->current_editor()->textCursor().anchor(), anchor);
        QCOMPARE(window->current_editor()->textCursor().position(), cursor);

        // c.txt was never opened before, so its cursor starts at 0.
        window->open_file(at("c.txt"));
        QCOMPARE(window->current_editor()->textCursor().position(), 0);
    }

    void window_place_is_recorded()
    {
        auto window = std::make_unique<SimpleEditor>();
        show(*window);
        window->setGeometry(40, 50, 720, 480);
        probe(window).splitter()->setSizes({150, 550});
        // The window system may apply the geometry and splitter sizes later, so both are polled
        // before closing.
        QTRY_COMPARE(window->geometry(), QRect(40, 50, 720, 480));
        QTRY_COMPARE(probe(window).splitter()->sizes().first(), 150);
        QVERIFY(window->close());
        // Read right after close(), so the close itself must have written the window place.
        const SessionView view = read_session_view(session_view_path());
        QVERIFY(view.window);
        QCOMPARE(view.window->geometry, QRect(40, 50, 720, 480));
        QCOMPARE(view.window->sidebar_width, 150);
        QVERIFY(!view.window->maximized);
    }

    void window_place_comes_back_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("tree_width");  // 0: collapsed
        QTest::newRow("nominal: on the screen")
            << QRect(40, 50, 720, 480) << 150 << QRect(40, 50, 720, 480) << 150;
        QTest::newRow("nominal: sidebar collapsed")
            << QRect(40, 50, 720, 480) << 0 << QRect(40, 50, 720, 480) << 0;
        // (5000, 5000) fits no screen. The geometry falls back to the first-start default, but the
        // sidebar width of 200 is still applied.
        QTest::newRow("robustness: fits no screen: the first-start place")
            << QRect(5000, 5000, 600, 400) << 200 << QRect(100, 100, 1000, 640) << 200;
    }
    void window_place_comes_back()
    {
        QFETCH(QRect, saved);
        QFETCH(int, sidebar);
        QFETCH(QRect, geometry);
        QFETCH(int, tree_width);
        SessionView view;
        // Written with no tabs and not maximized; only the window part of the view state is tested
        // here.
        view.window = WindowPlace{saved, false, sidebar};
        QVERIFY(write_session_view(session_view_path(), view));
        auto window = start();
        // Checked before show(), so the geometry must already be set by start().
        QCOMPARE(window->geometry(), geometry);
        show(*window);
        if (tree_width == 0) {
            QTRY_VERIFY(probe(window).tree()->isHidden());
        } else {
            QTRY_COMPARE(probe(window).splitter()->sizes().first(), tree_width);
            QVERIFY(probe(window).tree()->isVisible());
        }
        // A window place that fits no screen is not reported as an unreadable file.
        QCOMPARE(note(*window), QString());
    }

    void no_state_file_is_the_first_start()
    {
        auto window = start();
        // With no state file, the window takes the default geometry that the bad-file rows also
        // expect.
        QCOMPARE(window->geometry(), QRect(100, 100, 1000, 640));
        QCOMPARE(note(*window), QString());
    }

    // A state file that cannot be trusted: the session comes back as the
    // record has it, the window where it starts, and the status bar says so.
    void bad_state_file_data()
    {
        QTest::addColumn<bool>("places_file");  // else the view state file
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<int>("cursor");  // in a.txt (6 characters)
        // A view-file prefix whose window and tab entries are valid. It ends inside the a.txt
        // entry, which each row completes. a.txt holds "alpha\n", 6 characters.
        const QByteArray tab = R"({"version": 1, "window": {"x": 50, "y": 60, "width": 600,
            "height": 400, "sidebar_width": 100}, "current": 0, "tabs": [
            {"path": "@H/b.txt", "cursor": 2}, {"path": "@H/a.txt", )";
        QTest::newRow("robustness: not JSON")
            << false << QByteArray("\x01\x02garbage") << true << 0;
        // Dropping the last 30 bytes leaves the JSON unfinished.
        QTest::newRow("robustness: truncated") << false << tab.left(tab.size() - 30) << true << 0;
        QTest::newRow("robustness: wrong shapes") << false << QByteArray(R"({"version": 1,
            "tabs": {"path": "@H/b.txt"}})") << true
                                                  << 0;
        QTest::newRow("robustness: huge numbers")
            << false << tab + R"("cursor": 1e40}]})" << true << 0;
        QTest::newRow("robustness: negative values")
            << false << tab + R"("cursor": -3}]})" << true << 0;
        // The cursor of 99999 is clamped to the text end, 6. The file counts as readable: no
        // message, view order b then a, current 0.
        QTest::newRow("edge: a position past the end of the text is clamped")
            << false << tab + R"("cursor": 99999, "anchor": 1}]})" << false << 6;
        QTest::newRow("robustness: file places not JSON") << true << QByteArray("[{") << true << 0;
        QTest::newRow("robustness: file places of the wrong shape")
            << true << QByteArray(R"({"version": 1, "files": [{"path": 3}]})") << true << 0;
    }
    void bad_state_file()
    {
        QFETCH(bool, places_file);
        QFETCH(QByteArray, content);
        QFETCH(bool, noted);
        QFETCH(int, cursor);
        write_all(at("a.txt"), "alpha\n");
        write_all(at("b.txt"), "beta");
        write_record(true, {"a.txt", "b.txt"}, "[]");
        // Only @H appears in this content, so no other placeholder needs filling.
        content.replace("@H", home->path().toUtf8());
        // The bad content goes either into the file places file or into the view state file, never
        // into both.
        write_all(places_file ? file_places_path() : session_view_path(), content);

        auto window = start();
        show(*window);
        // When the file is rejected, all of it is dropped, window included: tabs follow the
        // record, b.txt (the last in record order) is current, and the geometry is the default
        // even though the text named x 50, y 60.
        if (noted) {
            QVERIFY2(note(*window).contains(QStringLiteral("could not be read")),
                     qPrintable(note(*window)));
            QCOMPARE(titles(*window), QStringList({"a.txt", "b.txt"}));
            QCOMPARE(probe(window).tabs()->currentIndex(), 1);
            QCOMPARE(window->geometry(), QRect(100, 100, 1000, 640));
        } else {
            QCOMPARE(note(*window), QString());
            QCOMPARE(titles(*window), QStringList({"b.txt", "a.txt"}));
            QCOMPARE(probe(window).tabs()->currentIndex(), 0);
        }
        // a.txt is looked up by title because its index depends on whether the view file was used.
        CodeEditor *a = probe(window).editor_at(titles(*window).indexOf("a.txt"));
        QCOMPARE(a->textCursor().position(), cursor);
        // The next record is whole again.
        QVERIFY(window->close());
        // One error string gathers both reads, and it must stay empty, so the close rewrote both
        // files in a readable form.
        QString error;
        read_session_view(session_view_path(), &error);
        read_file_places(file_places_path(), &error);
        QCOMPARE(error, QString());
    }

    // A large file's place waits for its text; a tab the user has started
    // to use meanwhile keeps its view.
    void large_document_data()
    {
        QTest::addColumn<bool>("used");
        QTest::newRow("untouched: its place once the text is in") << false;
        QTest::newRow("used while loading: the view stays") << true;
    }
    void large_document()
    {
        QFETCH(bool, used);
        QByteArray text;
        // The text grows to at least 3·1024·1024/2 = 1572864 bytes, so the positions near 900000
        // exist only once loading ends.
        while (text.size() < 3 * 1024 * 1024 / 2)
            text += "A line of a large file, long enough to look like prose.\n";
        write_all(at("big.txt"), text);
        write_record(true, {"big.txt"}, "[]");
        const TextPlace place{900000, 899990, 880000, 0};
        SessionView view;
        view.tabs = {tab("big.txt", place)};
        view.current = 0;
        QVERIFY(write_session_view(session_view_path(), view));

        auto window = start();
        show(*window);
        CodeEditor *editor = window->current_editor();
        Document *document = probe(window).document(editor);
        QVERIFY(document->is_loading());
        // A crash meanwhile still finds the place on record.
        probe(window).views()->write_now();
        QCOMPARE(read_session_view(session_view_path()).tabs.value(0).place, place);
        if (used)
            QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // Up to 60 seconds for loading to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 60000);
        if (used) {
            // After the click, the cursor stays at the start and the view is not scrolled, even
            // though the recorded place lies far below.
            QCOMPARE(editor->textCursor().position(), 0);
            QCOMPARE(editor->verticalScrollBar()->value(), 0);
        } else {
            QCOMPARE(editor->textCursor().position(), place.cursor);
            QCOMPARE(editor->textCursor().anchor(), place.anchor);
            // place.top is compared through its line start, because 880000 may fall inside a line
            // and top is given as the start of the first line shown.
            QCOMPARE(ViewKeeper::place_of(editor).top,
                     editor->document()->findBlock(place.top).position());
        }
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot,
// with init and cleanup around each one.
QTEST_MAIN(TestViewRestore)
#include "tst_view_restore.moc"
