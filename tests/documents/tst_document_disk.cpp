// Open files and the disk: changes made by other programs, renames and
// deletions in the tree, one tab per file, files from the command line, and
// snapshots that cannot be written.
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "settings/text_io.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// Rewrites a file as another program would: in place, with a later time.
void write_outside(const QString &path, const QByteArray &bytes)
{
    // The modification time is set five seconds past now, so it cannot match the time seen when
    // the file was opened, even when both writes fall within the same clock tick of the file
    // system.
    write_all(path, bytes);
    QFile file(path);
    // setFileTime needs an open file; if the open fails, the bytes are still rewritten but the
    // time is left as the write set it.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                         QFileDevice::FileModificationTime);
}

// Returns an action for a modal: it fills in and accepts the dialog only when it is a
// QInputDialog, and leaves any other dialog unanswered. The text is captured by value because the
// action runs after this call has returned.
ModalAnswerer::Action fill_input(const QString &text)
{
    return [text](QWidget *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            input->setTextValue(text);
            input->accept();
        }
    };
}

}  // namespace

// Each test gets a fresh TestHome and a fresh window from init(), and cleanup() tears them down,
// so no tab, watcher or file carries over between tests.
class TestDocumentDisk : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    // Path of a file inside the test home; names such as "dir/a.txt" give paths in its subfolders.
    QString at(const QString &name) const { return home->file(name); }
    // The Document behind the front tab's editor, found through the window probe.
    Document *current() const { return probe(window).document(window->current_editor()); }
    // Gives an empty string when no label named message_label exists, so a comparison with
    // QString() also passes in that case.
    QString status_message() const
    {
        auto *label = window->findChild<QLabel *>(QStringLiteral("message_label"));
        return label ? label->text() : QString();
    }
    // Tab texts in tab order; the tests expect a trailing "*" on the title of a modified tab.
    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            out << probe(window).tabs()->tabText(i);
        return out;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        window = std::make_unique<SimpleEditor>();
        // Points the window's default folder at the test home.
        probe(window).default_folder() = home->path();
    }
    void cleanup()
    {
        // The window goes first, so its tabs, watches and snapshots are gone before the home
        // directory is removed.
        window.reset();
        home.reset();
    }

    // An unmodified tab takes in what another program wrote, as one edit
    // that Undo takes back, and stays unmodified; the cursor keeps its line.
    void outside_change_comes_into_a_clean_tab()
    {
        const QString path = at("a.txt");
        write_all(path, "one\ntwo\nthree\n");
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        // Block 2 is the third line, "three"; the check below shows the cursor is still on that
        // line after the reload.
        QTextCursor cursor(editor->document()->findBlockByNumber(2));
        editor->setTextCursor(cursor);

        write_outside(path, "one\ntwo\nTHREE and more\nfour\n");
        // QTRY because the file watcher reports the change from the event loop, not at once.
        QTRY_COMPARE(editor->document_text(), QStringLiteral("one\ntwo\nTHREE and more\nfour\n"));
        QVERIFY(!current()->is_modified());
        QCOMPARE(titles(), QStringList{"a.txt"});
        QCOMPARE(editor->textCursor().blockNumber(), 2);
        // A single Undo brings back the whole old text, so the reload was recorded as one edit.
        editor->undo();
        QCOMPARE(editor->document_text(), QStringLiteral("one\ntwo\nthree\n"));
    }

    void our_own_save_is_no_outside_change()
    {
        const QString path = at("a.txt");
        write_all(path, "mine");
        window->open_file(path);
        window->current_editor()->insertPlainText(QStringLiteral("edited "));
        window->save_current_file();
        QVERIFY(!current()->is_modified());
        // Give the watcher its chance, then look: nothing was taken for a change.
        QSignalSpy undo(window->current_editor()->document(), &QTextDocument::undoCommandAdded);
        window->current_editor()->insertPlainText(QStringLiteral("x"));
        QCOMPARE(undo.count(), 1);
        // QTRY spins the event loop so any watcher report about the save has time to arrive.
        QTRY_VERIFY(!current()->changed_on_disk());
        // The cursor was at the start: "edited " went before "mine", and "x" after "edited ",
        // giving "edited xmine".
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("edited xmine"));
    }

    // A modified tab keeps the user's text, says the file changed, and its
    // next Save asks before writing over the other program's version.
    void outside_change_to_a_modified_tab_data()
    {
        QTest::addColumn<QString>("answer");
        // Each answer is the text of the button that ModalAnswerer clicks in the overwrite
        // question.
        QTest::newRow("cancel writes nothing") << "Cancel";
        QTest::newRow("overwrite") << "Yes";
    }
    void outside_change_to_a_modified_tab()
    {
        QFETCH(QString, answer);
        const QString path = at("a.txt");
        write_all(path, "base");
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral(" mine"));
        // The tab is modified when the other program writes, so the text must not be replaced.
        write_outside(path, "theirs");
        QTRY_VERIFY(current()->changed_on_disk());
        QCOMPARE(editor->document_text(), QStringLiteral("base mine"));
        QVERIFY(current()->is_modified());
        QVERIFY(probe(window).tabs()->tabToolTip(0).contains(QStringLiteral("Changed on disk")));
        QVERIFY(status_message().contains(QStringLiteral("changed on disk")));

        // Armed before the save, so it answers the question that save_current_file opens modally.
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(answer));
        window->save_current_file();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("File Changed"));
        QCOMPARE(answerer.seen().text,
                 QStringLiteral(
                     "a.txt changed on disk since it was opened.\nOverwrite it with this text?"));
        // Yes writes "base mine" and clears both flags; Cancel leaves "theirs" on disk and the tab
        // still modified and still marked as changed.
        const bool overwrite = answer == QLatin1String("Yes");
        QCOMPARE(read_all(path), overwrite ? QByteArray("base mine") : QByteArray("theirs"));
        QCOMPARE(current()->is_modified(), !overwrite);
        QCOMPARE(current()->changed_on_disk(), !overwrite);
    }

    void reload_drops_unsaved_text_only_after_asking()
    {
        const QString path = at("a.txt");
        write_all(path, "base");
        window->open_file(path);
        // Inserted at the start of the text, so the buffer reads "mine base".
        window->current_editor()->insertPlainText(QStringLiteral("mine "));
        write_outside(path, "theirs");
        QTRY_VERIFY(current()->changed_on_disk());
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Cancel")));
        // The first Cancel must leave the user's text untouched; only the later Yes replaces it
        // with the disk's "theirs".
        window->reload_from_disk();
        QVERIFY(answerer.fired());
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("mine base"));
        answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        window->reload_from_disk();
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("theirs"));
        QVERIFY(!current()->is_modified());
        QVERIFY(!current()->changed_on_disk());
    }

    // A file deleted or moved away: the tab keeps its text, modified (so
    // hot exit keeps it), and Save writes the file again.
    void deleted_file_keeps_its_tab()
    {
        const QString path = at("a.txt");
        write_all(path, "keep me");
        window->open_file(path);
        // Removed behind the window's back, as another program would.
        QVERIFY(QFile::remove(path));
        QTRY_VERIFY(current()->gone_from_disk());
        // The tab counts as modified once its file is gone, which the "*" in its title also shows.
        QVERIFY(current()->is_modified());
        QCOMPARE(titles(), QStringList{"a.txt*"});
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("keep me"));
        // QTRY because the snapshot is written some time after the change, not at once.
        QTRY_VERIFY(QFileInfo::exists(current()->snapshot_path()));
        // Save writes the file anew at its old path and clears the gone flag.
        window->save_current_file();
        QCOMPARE(read_all(path), QByteArray("keep me"));
        QVERIFY(!current()->gone_from_disk());
    }

    void restored_snapshot_older_than_its_file_asks_at_save()
    {
        const QString path = at("a.txt");
        // The snapshot lives in TEMP_DIR, apart from the file it stands for.
        const QString shadow = TEMP_DIR + QStringLiteral("/shadow_old.txt");
        write_all(shadow, "unsaved");
        // write_outside dates the file five seconds ahead, so the file is newer than its snapshot.
        write_outside(path, "written later");
        update_settings([&](Settings &settings) {
            // The session lists path as an open file and pairs it with shadow as its snapshot.
            settings.set_session({{path}, {{path, shadow}}});
        });
        // A new window reads the session from the settings just written.
        window.reset();
        window = std::make_unique<SimpleEditor>();
        window->resume_last_session();
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("unsaved"));
        QVERIFY(current()->is_modified());
        // The file was written after the snapshot, so the restored tab starts out marked as
        // changed on disk.
        QVERIFY(current()->changed_on_disk());
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Cancel")));
        window->save_current_file();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("File Changed"));
        // Cancel writes nothing: the file keeps the other program's text.
        QCOMPARE(read_all(path), QByteArray("written later"));
    }

    // Tabs follow a rename or a move in the tree: path, title, the record.
    void renames_in_the_tree_move_the_tabs_data()
    {
        QTest::addColumn<QString>("renamed");  // what is renamed, relative to home
        QTest::addColumn<QString>("new_name");
        QTest::addColumn<QString>("new_path");  // where a.txt is afterwards
        // In the first row the file itself is renamed; in the second its folder is, and the file
        // moves with it.
        QTest::newRow("the file") << "dir/a.txt"
                                  << "b.txt"
                                  << "dir/b.txt";
        QTest::newRow("its folder") << "dir"
                                    << "moved"
                                    << "moved/a.txt";
    }
    void renames_in_the_tree_move_the_tabs()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, new_name);
        QFETCH(QString, new_path);
        write_all(at("dir/a.txt"), "text");
        window->open_file(at("dir/a.txt"));
        window->current_editor()->insertPlainText(QStringLiteral("unsaved "));
        // The snapshot is flushed first, so the settings hold a shadow record whose real path the
        // rename must rewrite.
        probe(window).document(window->current_editor())->flush_snapshot();
        // Reroots the tree so its model has indexes for paths inside the home.
        probe(window).reroot_tree();
        const QModelIndex index = probe(window).model()->index(at(renamed));
        QVERIFY(index.isValid());
        ModalAnswerer answerer;
        // Answers the name prompt that rename_item opens.
        answerer.arm(fill_input(new_name));
        window->rename_item(index);
        QVERIFY(answerer.fired());
        QCOMPARE(current()->path(), at(new_path));
        // The title is the new file name plus "*": "b.txt*" in the first row, "a.txt*" in the
        // second.
        QCOMPARE(titles(), QStringList{QFileInfo(new_path).fileName() + "*"});
        // QTRY because the settings record is updated after the rename, not at once.
        QTRY_COMPARE(Settings::load().shadow_files().value(0).real, at(new_path));
        // Saving writes the new file, and nothing thinks it changed.
        window->save_current_file();
        // "unsaved " was typed at the start of "text".
        QCOMPARE(read_all(at(new_path)), QByteArray("unsaved text"));
        // The watch has moved to the new path, so the save raises neither flag.
        QVERIFY(!current()->changed_on_disk() && !current()->gone_from_disk());
    }

    void delete_in_the_tree_keeps_the_tab()
    {
        write_all(at("a.txt"), "text");
        window->open_file(at("a.txt"));
        probe(window).reroot_tree();
        ModalAnswerer answerer;
        // Yes answers the delete confirmation.
        answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        window->delete_item(probe(window).model()->index(at("a.txt")));
        QVERIFY(answerer.fired());
        QVERIFY(!QFileInfo::exists(at("a.txt")));
        // The tab stays open, modified and marked as gone, with its text kept.
        QCOMPARE(probe(window).tabs()->count(), 1);
        QVERIFY(current()->is_modified());
        QVERIFY(current()->gone_from_disk());
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("text"));
    }

    // One file, one tab, however its path is spelt.
    void other_spellings_find_the_open_tab_data()
    {
        QTest::addColumn<QString>("spelling");
        // Every spelling reaches dir/a.txt: through ".", through "..", through a link to the file,
        // or through a link to its folder.
        QTest::newRow("dot") << "dir/./a.txt";
        QTest::newRow("dot dot") << "dir/sub/../a.txt";
        QTest::newRow("symbolic link") << "link.txt";
        QTest::newRow("linked folder") << "linked/a.txt";
    }
    void other_spellings_find_the_open_tab()
    {
        QFETCH(QString, spelling);
        write_all(at("dir/a.txt"), "text");
        QVERIFY(QDir().mkpath(at("dir/sub")));
        QVERIFY(QFile::link(at("dir/a.txt"), at("link.txt")));
        QVERIFY(QFile::link(at("dir"), at("linked")));
        window->open_file(at("dir/a.txt"));
        // An untitled tab goes in front, so moving back to tab 0 shows the open tab was found.
        window->new_file();
        window->open_file(home->path() + QLatin1Char('/') + spelling);
        // No third tab opens: the spelling is matched to the tab already open.
        QCOMPARE(probe(window).tabs()->count(), 2);
        QCOMPARE(probe(window).tabs()->currentIndex(), 0);
        // The lookup itself maps the other spelling to tab 0.
        QCOMPARE(window->_find_tab_index_by_path(home->path() + QLatin1Char('/') + spelling), 0);
    }

    void save_as_onto_an_open_file_leaves_one_tab_data()
    {
        QTest::addColumn<bool>("other_modified");
        // An empty answer means no question is expected, because the other tab has no unsaved
        // text.
        QTest::addColumn<QString>("answer");  // to the other tab's close question
        QTest::addColumn<bool>("saved");
        QTest::newRow("unmodified other tab closes") << false << "" << true;
        QTest::newRow("modified other tab: No drops its text") << true << "No" << true;
        QTest::newRow("modified other tab: Cancel stops the Save As") << true << "Cancel" << false;
    }
    void save_as_onto_an_open_file_leaves_one_tab()
    {
        QFETCH(bool, other_modified);
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        write_all(at("b.txt"), "bee");
        window->open_file(at("b.txt"));
        if (other_modified)
            window->current_editor()->insertPlainText(QStringLiteral("other "));
        window->new_file();
        window->current_editor()->insertPlainText(QStringLiteral("new text"));

        // ModalScript answers the modals in the order they open, one action each.
        ModalScript script;
        // Accepted once this answer has returned: the file dialog's own
        // question ("replace it?") opens inside its accept.
        script.add([this](QWidget *dialog) {
            // Types the target into the file dialog's line edit. The accept is queued with
            // singleShot so it runs after this handler returns.
            dialog->findChild<QLineEdit *>()->setText(at("b.txt"));
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); });
        });
        // Yes to the file dialog's own question about replacing b.txt.
        script.add(ModalAnswerer::click(QStringLiteral("Yes")));
        // The question about the other tab's unsaved text names its file,
        // although the untitled tab is the one in front.
        QString about;
        if (!answer.isEmpty()) {
            script.add([&about, answer](QWidget *dialog) {
                // Takes the text of the confirm_about label if the dialog has one, then clicks the
                // row's answer.
                if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("confirm_about")))
                    about = label->text();
                ModalAnswerer::click(answer)(dialog);
            });
        }
        window->save_as();
        // Two modals when the other tab is unmodified, three when it was asked about.
        QCOMPARE(script.answered(), answer.isEmpty() ? 2 : 3);
        if (!answer.isEmpty())
            QCOMPARE(about, QStringLiteral("b.txt"));
        // A completed Save As closes the other tab and writes "new text" over "bee"; after Cancel
        // both tabs stay and b.txt keeps "bee".
        if (saved) {
            QCOMPARE(probe(window).tabs()->count(), 1);
            QCOMPARE(read_all(at("b.txt")), QByteArray("new text"));
            QCOMPARE(current()->path(), at("b.txt"));
        } else {
            QCOMPARE(probe(window).tabs()->count(), 2);
            QCOMPARE(read_all(at("b.txt")), QByteArray("bee"));
        }
    }

    // Save As takes the tab to its new file: the watch and the tooltip.
    void save_as_moves_the_tab_with_the_file()
    {
        write_all(at("a.txt"), "text");
        window->open_file(at("a.txt"));
        ModalScript script;
        script.add([this](QWidget *dialog) {
            // Same trick as above: type the path, then accept once this handler has returned.
            dialog->findChild<QLineEdit *>()->setText(at("c.txt"));
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); });
        });
        window->save_as();
        QCOMPARE(read_all(at("c.txt")), QByteArray("text"));
        // The tooltip shows the new path, so the tab now stands for c.txt.
        QCOMPARE(probe(window).tabs()->tabToolTip(0), at("c.txt"));
        // Deleting c.txt is reported, so the watch has moved to the new file.
        QVERIFY(QFile::remove(at("c.txt")));
        QTRY_VERIFY(current()->gone_from_disk());
        // The gone note is added to the tooltip as a second line.
        QCOMPARE(probe(window).tabs()->tabToolTip(0),
                 at("c.txt") + "\nDeleted or moved away on disk");
    }

    // A note in the status bar lasts as long as its cause, and speaks for
    // the tab in front.
    void status_notes_follow_their_cause()
    {
        write_all(at("a.txt"), "alpha");
        write_all(at("b.txt"), "beta");
        window->open_file(at("a.txt"));
        window->open_file(at("b.txt"));
        // Tab 0 is a.txt; the insert makes it modified, so the outside write gives a note instead
        // of a reload.
        probe(window).tabs()->setCurrentIndex(0);
        window->current_editor()->insertPlainText(QStringLiteral("mine "));
        const QString changed =
            QStringLiteral("a.txt changed on disk; Save asks before overwriting it.");
        write_outside(at("a.txt"), "theirs");
        QTRY_COMPARE(status_message(), changed);

        // Another tab in front: not its note.
        probe(window).tabs()->setCurrentIndex(1);
        // With b.txt in front the note is hidden, and it comes back with a.txt.
        QTRY_COMPARE(status_message(), QString());
        probe(window).tabs()->setCurrentIndex(0);
        QTRY_COMPARE(status_message(), changed);

        // Reload from Disk ends it.
        ModalAnswerer yes;
        yes.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        window->reload_from_disk();
        QVERIFY(yes.fired());
        // After Yes the text is the disk's "theirs" and the note is cleared.
        QCOMPARE(current()->text(), QStringLiteral("theirs"));
        QCOMPARE(status_message(), QString());

        // So does a Save over the change.
        window->current_editor()->insertPlainText(QStringLiteral("mine "));
        write_outside(at("a.txt"), "theirs again");
        QTRY_COMPARE(status_message(), changed);
        ModalAnswerer overwrite;
        overwrite.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        window->save_current_file();
        QVERIFY(overwrite.fired());
        QCOMPARE(status_message(), QString());

        // A file still opening: its note goes with its tab.
        write_all(at("large.txt"), QByteArray(4 * 1024 * 1024, 'x'));
        window->open_file(at("large.txt"));
        QVERIFY(status_message().startsWith(QStringLiteral("Opening large.txt")));
        // Closing the tab that is still opening clears its note.
        window->close_tab(probe(window).tabs()->currentIndex());
        QCOMPARE(status_message(), QString());
    }

    void command_line_files_open_after_the_restore()
    {
        write_all(at("a.txt"), "alpha");
        write_all(at("b.txt"), "beta");
        QVERIFY(QDir().mkpath(at("project")));
        // An untitled tab is open before the command line is handled, and it keeps its place in
        // front of the new tabs.
        window->new_file();
        // Tabs open in the given order, including one for a file that does not exist; the last one
        // ends up in front, at index 3.
        window->open_from_command_line({at("a.txt"), at("new/notes.txt"), at("b.txt")},
                                       at("project"));
        QCOMPARE(titles(), QStringList({"Untitled*", "a.txt", "notes.txt", "b.txt"}));
        QCOMPARE(probe(window).tabs()->currentIndex(), 3);
        // The folder given with the files becomes the default folder and is saved as the last
        // folder.
        QCOMPARE(probe(window).default_folder(), at("project"));
        QCOMPARE(Settings::load().last_folder(), at("project"));

        // The file that did not exist: empty, unmodified, made by its first Save.
        probe(window).tabs()->setCurrentIndex(2);
        QVERIFY(!current()->is_modified());
        QCOMPARE(window->current_editor()->document_text(), QString());
        // The test makes the missing folder before the first Save.
        QVERIFY(QDir().mkpath(at("new")));
        window->current_editor()->insertPlainText(QStringLiteral("first words"));
        window->save_current_file();
        QCOMPARE(read_all(at("new/notes.txt")), QByteArray("first words"));

        // Sent again: switches to the open tab.
        window->open_from_command_line({at("a.txt")}, QString());
        QCOMPARE(probe(window).tabs()->count(), 4);
        QCOMPARE(probe(window).tabs()->currentIndex(), 1);
    }

    // A snapshot that cannot be written is never silent: the status bar says
    // so once, with the reason, and closing asks about that document only.
    void unwritable_snapshot_is_never_silent_data()
    {
        QTest::addColumn<QString>("answer");
        // Whether close() reports that the window closed.
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel keeps the window") << "Cancel" << false;
        QTest::newRow("no drops that text") << "No" << true;
        QTest::newRow("yes saves it") << "Yes" << true;
    }
    void unwritable_snapshot_is_never_silent()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        write_all(at("safe.txt"), "safe");
        window->open_file(at("safe.txt"));
        window->current_editor()->insertPlainText(QStringLiteral("kept "));
        // Marked modified and flushed, so safe.txt has a snapshot that was written.
        window->current_editor()->document()->setModified(true);
        probe(window).flush_snapshots();

        // A folder where this buffer's snapshot should be: its writes fail.
        window->new_file();
        // A directory at the untitled buffer's snapshot path makes every write of that snapshot
        // fail.
        QVERIFY(QDir().mkpath(current()->snapshot_path()));
        window->current_editor()->insertPlainText(QStringLiteral("lost?"));
        probe(window).flush_snapshots();
        // QVERIFY2 prints the actual message when the check fails.
        QVERIFY2(status_message().contains(QStringLiteral("could not be kept")),
                 qPrintable(status_message()));
        QVERIFY(!current()->text_is_safe());

        ModalScript script;
        // The first modal is the close question; Yes leads on to a Save As dialog, which is given
        // rescued.txt.
        script.add(ModalAnswerer::click(answer));
        if (answer == QLatin1String("Yes"))
            script.add(ModalAnswerer::fill_and_accept(at("rescued.txt")));
        // close() is true when the window closed: after No or Yes, not after Cancel.
        QCOMPARE(window->close(), closes);
        QCOMPARE(script.seen().value(0).title, QStringLiteral("Unsaved"));
        QCOMPARE(script.seen().value(0).text, QStringLiteral("Save changes before closing?"));
        // The tab whose snapshot is safe is never asked about.
        QCOMPARE(script.answered(), answer == QLatin1String("Yes") ? 2 : 1);
        if (answer == QLatin1String("Yes"))
            QCOMPARE(read_all(at("rescued.txt")), QByteArray("lost?"));
    }
};

// QTEST_MAIN provides main(); the .moc include is needed because Q_OBJECT classes are declared in
// this .cpp.
QTEST_MAIN(TestDocumentDisk)
#include "tst_document_disk.moc"
