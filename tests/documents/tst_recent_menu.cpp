// File > Open Recent and Reopen Closed Tab in the window: what the lists
// take in, the submenu's entries (gone ones disabled), Clear Recent, and
// closed tabs coming back where they were, large files included.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QThreadPool>
#include <QtTest>

#include <memory>

#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/recent_files.h"
#include "editor/code_editor.h"
#include "settings/state_paths.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// Each line reads "Line N of a file worth scrolling through." plus a newline. For example, 25000
// lines come to more than 1 MiB, which the large-file test checks.
QByteArray numbered_lines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "Line " + QByteArray::number(i) + " of a file worth scrolling through.\n";
    return text;
}

}  // namespace

class TestRecentMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;
    // Fails the test if any message box or dialog shows.
    std::unique_ptr<ModalAnswerer> no_dialog;

    QString at(const QString &name) const { return home->file(name); }
    // Writes the bytes into the test home and returns the absolute path.
    QString made(const QString &name, const QByteArray &bytes = "text\n")
    {
        write_all(at(name), bytes);
        return at(name);
    }
    // Every test builds its own window, with the default folder set to the test home. The dialog
    // answerer is armed to reject, so any dialog is closed at once and recorded, and cleanup then
    // fails the test.
    void start_window()
    {
        window = std::make_unique<SimpleEditor>();
        probe(window).default_folder() = home->path();
        no_dialog = std::make_unique<ModalAnswerer>();
        no_dialog->arm(ModalAnswerer::reject());
    }
    QTabWidget *tabs() const { return probe(window).tabs(); }
    // current() is null when no tab is open, and current_path() returns an empty string in that
    // case.
    Document *current() const { return probe(window).document(window->current_editor()); }
    QString current_path() const { return current() ? current()->path() : QString(); }
    // The status label is found by its object name; if it is missing, the result is an empty
    // string.
    QString status_message() const
    {
        auto *label = window->findChild<QLabel *>(QStringLiteral("message_label"));
        return label ? label->text() : QString();
    }
    // Only tests that depend on focus or real scroll-bar ranges show the window and wait until it
    // is active.
    void show_window()
    {
        window->resize(900, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The submenu as it is about to show.
    QMenu *recent_menu() const
    {
        // The File menu is matched by its text including the mnemonic "&". If two actions match,
        // the last one wins.
        QMenu *file = nullptr;
        for (QAction *action : probe(window).menu_bar()->actions()) {
            if (action->text() == QLatin1String("&File"))
                file = action->menu();
        }
        if (!file)
            return nullptr;
        for (QAction *action : file->actions()) {
            if (action->menu() && action->text() == QLatin1String("Open Recent")) {
                // aboutToShow is emitted by hand so the submenu rebuilds its entries, and checks
                // which files exist, without being shown on screen.
                emit action->menu()->aboutToShow();
                return action->menu();
            }
        }
        return nullptr;
    }
    // "-" for a separator, " (off)" after a disabled entry.
    QStringList entries() const
    {
        QMenu *menu = recent_menu();
        if (!menu)
            return {QStringLiteral("no Open Recent menu")};
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                texts << QStringLiteral("-");
            else
                texts << action->text() + (action->isEnabled() ? QString() : " (off)");
        }
        return texts;
    }
    // Each call rebuilds the menu through recent_menu(). The result is nullptr when no entry
    // matches, and callers that trigger it rely on the entry existing.
    QAction *entry(const QString &text) const
    {
        QMenu *menu = recent_menu();
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    void reopen_by_keys()
    {
        // The key click goes to the window, so the shortcut has to work without a particular
        // widget having focus.
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    }

private slots:
    // Folders p and q exist in every test for the folder list to use.
    void init()
    {
        home = std::make_unique<TestHome>();
        QDir().mkpath(at(QStringLiteral("p")));
        QDir().mkpath(at(QStringLiteral("q")));
    }
    // Checks for dialogs first, then closes the window. It then waits for worker threads
    // (large-file loads) to finish before the home folder and its files are removed.
    void cleanup()
    {
        if (no_dialog)
            QVERIFY2(!no_dialog->fired(), qPrintable(no_dialog->seen().title));
        no_dialog.reset();
        window.reset();
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        home.reset();
    }

    // Files opened, newest first; previews once used; untitled buffers
    // never; folders made the project folder.
    void the_menu_lists_files_then_folders()
    {
        // With nothing recorded, both lists show a disabled placeholder and Clear Recent is
        // disabled.
        start_window();
        QCOMPARE(entries(), (QStringList{"No Recent Files (off)", "-", "No Recent Folders (off)",
                                         "-", "Clear Recent (off)"}));
        window->open_file(made("a.txt"));
        window->open_file(made("b.txt"));
        // Opening a file that is already open does not move it ahead, which is why b.txt stays
        // first.
        window->open_file(at("a.txt"));  // already open: only made current
        // The untitled buffer and the preview of c.txt add nothing to the list.
        window->new_file();
        window->open_preview(made("c.txt"));
        // No files, only a folder, so this sets the project folder and records it.
        window->open_from_command_line({}, at("p"));
        window->open_from_command_line({}, at("q"));
        QCOMPARE(entries(), (QStringList{"b.txt \u2014 ~", "a.txt \u2014 ~", "-", "q \u2014 ~",
                                         "p \u2014 ~", "-", "Clear Recent"}));

        // The preview counts once it is used.
        current()->set_preview(false);
        // QTRY is used because the list may change only after the preview state change is handled.
        QTRY_COMPARE(entries().first(), QStringLiteral("c.txt \u2014 ~"));

        // What the menu shows is what the next start reads.
        QString error;
        // The state file on disk must match what the menu shows, in the same order.
        const RecentFiles kept = RecentFiles::read(RecentFiles::state_path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(kept.files(), (QStringList{at("c.txt"), at("b.txt"), at("a.txt")}));
        QCOMPARE(kept.folders(), (QStringList{at("q"), at("p")}));
    }

    // Save As lists the new name first; a rename keeps the entry's place.
    void names_follow_saves_and_moves()
    {
        start_window();
        window->open_file(made("a.txt"));
        window->open_file(made("b.txt"));
        QVERIFY(QFile::rename(at("a.txt"), at("a2.txt")));
        // The file is moved on disk first and the window is then told, so a2.txt keeps the second
        // place a.txt held.
        window->follow_moved_path(at("a.txt"), at("a2.txt"));
        QCOMPARE(entries().mid(0, 2), (QStringList{"b.txt \u2014 ~", "a2.txt \u2014 ~"}));

        window->new_file();
        QTest::keyClicks(window->current_editor(), QStringLiteral("words"));
        // The Save As dialog is answered with the new name, and the answerer is re-armed to reject
        // straight after.
        no_dialog->arm(ModalAnswerer::fill_and_accept(at("saved.txt")));
        window->save_as();
        QVERIFY(no_dialog->fired());
        no_dialog->arm(ModalAnswerer::reject());
        QCOMPARE(entries().mid(0, 3),
                 (QStringList{"saved.txt \u2014 ~", "b.txt \u2014 ~", "a2.txt \u2014 ~"}));
    }

    void entries_of_gone_files_are_disabled()
    {
        made("there.txt");
        made("R&D/notes.txt");
        // The state file is written before the window starts, so the window reads it at startup.
        RecentFiles seeded;
        for (const char *name : {"gone.txt", "there.txt", "R&D/notes.txt"})
            seeded.add_file(at(name));
        for (const char *name : {"gone", "p"})
            seeded.add_folder(at(name));
        QVERIFY(seeded.write(RecentFiles::state_path()));
        start_window();

        // "R&D" shows as "R&&D" because a single "&" in action text marks a mnemonic. p was added
        // after "gone", so it comes first among the folders. The tooltip holds the full path in
        // native separators.
        QCOMPARE(entries(), (QStringList{"notes.txt \u2014 ~/R&&D", "there.txt \u2014 ~",
                                         "gone.txt \u2014 ~ (off)", "-", "p \u2014 ~",
                                         "gone \u2014 ~ (off)", "-", "Clear Recent"}));
        QCOMPARE(entry("there.txt \u2014 ~")->toolTip(), QDir::toNativeSeparators(at("there.txt")));

        // The menu looks again each time it opens.
        QVERIFY(QFile::remove(at("there.txt")));
        made("gone.txt");
        QCOMPARE(entries().mid(0, 3),
                 (QStringList{"notes.txt \u2014 ~/R&&D", "there.txt \u2014 ~ (off)",
                              "gone.txt \u2014 ~"}));
        // Gone between opening the menu and choosing: a note, no message box.
        QAction *late = entry("gone.txt \u2014 ~");
        QVERIFY(QFile::remove(at("gone.txt")));
        late->trigger();
        QCOMPARE(tabs()->count(), 0);
        QVERIFY(status_message().contains(QStringLiteral("gone.txt")));
    }

    void choosing_entries_opens_files_and_folders()
    {
        RecentFiles seeded;
        seeded.add_file(made("a.txt"));
        seeded.add_folder(at("p"));
        seeded.add_folder(at("q"));
        QVERIFY(seeded.write(RecentFiles::state_path()));
        start_window();
        // An untouched preview is open, so choosing a.txt replaces it and the count stays at one.
        window->open_preview(made("b.txt"));

        entry("a.txt \u2014 ~")->trigger();
        QCOMPARE(tabs()->count(), 1);  // the untouched preview made way
        QCOMPARE(current_path(), at("a.txt"));
        QVERIFY(!current()->is_preview());

        entry("p \u2014 ~")->trigger();
        // Choosing a folder entry makes it both the default folder and the root of the file view.
        QCOMPARE(probe(window).default_folder(), at("p"));
        QCOMPARE(probe(window).model()->rootPath(), at("p"));
        // The project folder already, chosen again: still first.
        window->open_from_command_line({}, at("q"));
        entry("q \u2014 ~")->trigger();
        entry("p \u2014 ~")->trigger();
        QCOMPARE(entries().mid(2, 2), (QStringList{"p \u2014 ~", "q \u2014 ~"}));
    }

    void clear_recent_forgets_everything()
    {
        start_window();
        window->open_file(made("a.txt"));
        window->open_from_command_line({}, at("p"));
        // Closing the tab records a closed tab, so Clear Recent must empty that list too.
        window->close_tab(0);
        entry(QStringLiteral("Clear Recent"))->trigger();
        QCOMPARE(entries(), (QStringList{"No Recent Files (off)", "-", "No Recent Folders (off)",
                                         "-", "Clear Recent (off)"}));
        // Checks the three places the lists show up: the menu, the state file and reopening.
        QVERIFY(RecentFiles::read(RecentFiles::state_path()).is_empty());
        window->reopen_closed_tab();
        QCOMPARE(tabs()->count(), 0);
    }

    // Ctrl+Shift+T brings the file back with its selection and scroll
    // position; an untitled tab closed since is not kept.
    void a_closed_tab_comes_back_where_it_was()
    {
        // The window is shown so the scroll bar has a real range for the value 150.
        start_window();
        show_window();
        const QString path = made("long.txt", numbered_lines(400));
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        QTextCursor cursor(editor->document());
        // Anchor 9000 and position 9040 make a selection; both ends must come back as they were.
        cursor.setPosition(9000);
        cursor.setPosition(9040, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        editor->verticalScrollBar()->setValue(150);
        // Checks that the value took hold before closing, so its restoration below means
        // something.
        QVERIFY(editor->verticalScrollBar()->value() == 150);
        window->close_tab(0);
        // The untitled tab closed after long.txt is not kept, so reopening skips straight to
        // long.txt.
        window->new_file();
        window->close_tab(0);
        QCOMPARE(tabs()->count(), 0);

        reopen_by_keys();
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(current_path(), path);
        editor = window->current_editor();
        QCOMPARE(editor->textCursor().anchor(), 9000);
        QCOMPARE(editor->textCursor().position(), 9040);
        QCOMPARE(editor->verticalScrollBar()->value(), 150);
        // The reopened tab's editor must take keyboard focus.
        QVERIFY(editor->hasFocus());

        // Nothing left to reopen: nothing happens.
        reopen_by_keys();
        QCOMPARE(tabs()->count(), 1);
    }

    void reopening_skips_gone_files_and_open_ones_become_current()
    {
        start_window();
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            window->open_file(made(name));
        // Each close takes index 0, so a, b and c close in that order, leaving d open.
        for (int i = 0; i < 3; ++i)
            window->close_tab(0);  // a, b, c closed in that order; d stays
        QVERIFY(QFile::remove(at("c.txt")));

        // c was the latest close but is gone, so b comes back.
        window->reopen_closed_tab();
        QCOMPARE(current_path(), at("b.txt"));
        // a is open again by other means: reopening only shows it.
        window->open_file(at("a.txt"));
        // With tabs d, b and a, index 0 makes d current. Reopening a must only switch to its
        // existing tab, without adding one.
        tabs()->setCurrentIndex(0);
        QCOMPARE(tabs()->count(), 3);
        window->reopen_closed_tab();
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(current_path(), at("a.txt"));
        // Nothing is left to reopen: the tab count stays the same, and the state file on disk
        // shows an empty closed-tab list.
        window->reopen_closed_tab();
        QCOMPARE(tabs()->count(), 3);
        QVERIFY(RecentFiles::read(RecentFiles::state_path()).closed_tabs().isEmpty());
    }

    // A file from 1 M characters loads on a worker; its place is taken
    // once all of its text is in.
    void a_large_file_gets_its_place_once_loaded()
    {
        start_window();
        show_window();
        // 25000 lines pass 1 MiB, which is what sends loading to a worker.
        const QByteArray text = numbered_lines(25000);
        QVERIFY(text.size() > 1024 * 1024);
        const QString path = made("large.txt", text);
        window->open_file(path);
        QTRY_VERIFY_WITH_TIMEOUT(!current()->is_loading(), 30000);
        // 500 characters from the end. The scroll value over 20000 after moving the cursor proves
        // the view really moved far down.
        const int far = text.size() - 500;
        CodeEditor *editor = window->current_editor();
        QTextCursor cursor(editor->document());
        cursor.setPosition(far);
        editor->setTextCursor(cursor);
        const int scroll = editor->verticalScrollBar()->value();
        QVERIFY(scroll > 20000);
        window->close_tab(0);

        window->reopen_closed_tab();
        // Reopening starts a worker load. The cursor and scroll position are checked only once
        // loading has finished.
        QVERIFY(current()->is_loading());
        editor = window->current_editor();
        QTRY_VERIFY_WITH_TIMEOUT(!current()->is_loading(), 30000);
        QCOMPARE(editor->textCursor().position(), far);
        QCOMPARE(editor->verticalScrollBar()->value(), scroll);
    }

    void a_bad_list_file_is_a_clean_start_with_a_note()
    {
        QVERIFY(make_private_dir(APP_DATA_DIR));
        // The JSON stops inside a string, so the read fails.
        write_all(RecentFiles::state_path(), "{\"version\": 1, \"files\": [\"/trunc");
        start_window();
        // QTRY is used because the note about the bad file may show after the window is built.
        QTRY_VERIFY(status_message().contains(QStringLiteral("recent files could not be read")));
        QCOMPARE(entries().first(), QStringLiteral("No Recent Files (off)"));
        // Opening a file replaces the bad file with a valid one that reads back without an error.
        window->open_file(made("a.txt"));
        QString error;
        QCOMPARE(RecentFiles::read(RecentFiles::state_path(), &error).files(),
                 QStringList{at("a.txt")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

QTEST_MAIN(TestRecentMenu)
#include "tst_recent_menu.moc"
