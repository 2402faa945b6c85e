// The project tree: its context menus and file operations on a real folder.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include <cerrno>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "settings/settings_store.h"
#include "sidebar/file_manager.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// Answers the next popup menu: records its entries, then picks `choice`
// with the keyboard, or closes the menu when `choice` is empty.
class PopupAnswerer {
public:
    // The timer polls every 10 ms but is only started by arm(), so nothing is polled until a menu
    // is expected. The lambda captures this, and the timer is a member, so the connection cannot
    // outlive the answerer.
    PopupAnswerer()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    }
    // Call this before the call that opens the menu, because the menu runs its own nested event
    // loop and the timer fires inside it. Clearing entries means each arm records only the next
    // menu shown.
    void arm(const QString &choice)
    {
        choice_ = choice;
        entries_.clear();
        timer_.start();
    }
    const QStringList &entries() const { return entries_; }

private:
    // Returns quietly until a visible QMenu is the active popup. Stopping the timer first means
    // only that one menu is answered, even if the chosen action opens another popup.
    void poll()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer_.stop();
        QAction *pick = nullptr;
        // Every entry is recorded before anything is chosen, so entries() holds the whole menu. If
        // two actions share a text, the later one is picked.
        for (QAction *action : menu->actions()) {
            entries_ << action->text();
            if (action->text() == choice_)
                pick = action;
        }
        // When no entry matches choice_, closing the menu ends its event loop without triggering
        // any action, so the caller sees only the recorded entries.
        if (!pick) {
            menu->close();
            return;
        }
        // Making the action active and pressing Return triggers it the way a keyboard user would,
        // so the window's menu handler runs its normal path for that entry.
        menu->setActiveAction(pick);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    QTimer timer_;
    QString choice_;
    QStringList entries_;
};

// Fills a QInputDialog after recording the text it was opened with.
ModalAnswerer::Action fill_input(const QString &text, QString *prefilled = nullptr)
{
    // The returned action is handed to a ModalAnswerer. A dialog of another type is rejected
    // before QFAIL so its modal loop ends and the test does not hang. QFAIL then returns from this
    // lambda only, after recording the failure.
    return [text, prefilled](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        if (!input) {
            ModalAnswerer::reject()(dialog);
            QFAIL("expected a text input dialog");
        }
        // The initial text is read before setTextValue overwrites it. The rename test uses this to
        // check that the dialog opens filled with the item's current name.
        if (prefilled)
            *prefilled = input->textValue();
        input->setTextValue(text);
        input->accept();
    };
}

// Runs `action` from a fresh event, so a dialog it opens in turn (the file
// dialog's replace question) can be answered by the same script.
ModalAnswerer::Action deferred(ModalAnswerer::Action action)
{
    return [action](QWidget *dialog) {
        // Using the dialog as the timer's context drops the call if the dialog is destroyed before
        // the zero-delay timer fires.
        QTimer::singleShot(0, dialog, [action, dialog] { action(dialog); });
    };
}

// Writes a fake opener that records its arguments, NUL-separated, in `out`.
QString write_fake_opener(const QString &folder, const QString &out)
{
    // The script prints each argument followed by a NUL, so one path yields the path's bytes plus
    // a single '\0', as open_in_file_manager expects. Writing to a .part file and then moving it
    // means the polling test only ever sees complete output. The out path is placed inside single
    // quotes in the script.
    const QString script = folder + QStringLiteral("/opener.sh");
    write_all(script,
              QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                  .arg(out)
                  .toUtf8());
    // Owner execute permission lets the script be started directly as the file manager program.
    // Owner read and write keep it readable and replaceable.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

}  // namespace

// init and cleanup wrap every test function, and every data row of one, so each case starts with a
// fresh home folder, a fresh project layout and a new window.
class TestProjectTree : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // The window is declared after home, and cleanup resets it first, so it never outlives the
    // folder it shows.
    std::unique_ptr<SimpleEditor> window;
    QString project;

    // Joins the project and a relative path with a slash, without normalising it. An empty
    // relative path gives the project path with a trailing slash.
    QString at(const QString &relative) const { return project + QLatin1Char('/') + relative; }
    // QVERIFY2 returns from the function it sits in, so it is wrapped in an immediately called
    // void lambda to fit this non-void helper. On failure the test is marked failed, but the
    // invalid index is still returned to the caller.
    QModelIndex index_of(const QString &relative) const
    {
        const QModelIndex index = probe(window).model()->index(at(relative));
        [&] { QVERIFY2(index.isValid(), qPrintable(relative)); }();
        return index;
    }
    // Lists names only, sorted by name and with hidden entries included. An empty argument lists
    // the project's top level, for example a.txt, b.txt, empty and sub after init.
    QStringList listing(const QString &relative = QString()) const
    {
        return QDir(relative.isEmpty() ? project : at(relative))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // Moves the tree away from the project folder, so a re-rooting shows.
    void displace_root()
    {
        // Both the model's root path and the view's root index are moved to sub.
        // rooted_at_project() then tells whether an operation re-rooted the tree at the project
        // (true) or left it alone (false).
        probe(window).model()->setRootPath(at(QStringLiteral("sub")));
        probe(window).tree()->setRootIndex(probe(window).model()->index(at(QStringLiteral("sub"))));
    }
    bool rooted_at_project() const
    {
        // Both the model root and the view root must point at the project. Changing only one of
        // them would not count.
        return probe(window).model()->rootPath() == project
               && probe(window).tree()->rootIndex() == probe(window).model()->index(project);
    }

private slots:
    // Builds four top-level entries: two files, a folder with one file and an empty folder. The
    // rowCount checks against 4 further down depend on this exact layout.
    void init()
    {
        home = std::make_unique<TestHome>();
        project = home->file(QStringLiteral("project"));
        write_all(at(QStringLiteral("a.txt")), "alpha");
        write_all(at(QStringLiteral("b.txt")), "beta");
        write_all(at(QStringLiteral("sub/inner.txt")), "inner");
        QDir().mkpath(at(QStringLiteral("empty")));
        window = std::make_unique<SimpleEditor>();
        // The default folder is set before reroot_tree so the tree shows the project, whatever
        // folder the new window started in.
        probe(window).default_folder() = project;
        probe(window).reroot_tree();
    }
    void cleanup()
    {
        // Clearing the file manager program keeps a fake opener from one test out of the next. The
        // window is destroyed before the home folder is removed.
        set_file_manager_program(QString());
        window.reset();
        home.reset();
    }

    // Checks the tree's fixed setup. The model must be writable so that in-place renames and drops
    // work, only the name column shows, and drags move items by default.
    void tree_shows_project_folder_by_name_only()
    {
        QFileSystemModel *model = probe(window).model();
        QTreeView *tree = probe(window).tree();
        QVERIFY(!model->isReadOnly());
        QVERIFY(rooted_at_project());
        QVERIFY(!tree->isColumnHidden(0));
        for (int column = 1; column < model->columnCount(); ++column)
            QVERIFY(tree->isColumnHidden(column));
        QCOMPARE(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(tree->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(tree->dragDropMode(), QAbstractItemView::DragDrop);
        QCOMPARE(tree->defaultDropAction(), Qt::MoveAction);
        QVERIFY(tree->showDropIndicator());
    }

    // Every row that shows has its icon: rows listed from a folder, and rows
    // first made on the way to an earlier root (which need none until the
    // tree is rooted above them).
    void rows_that_show_have_icons_data()
    {
        QTest::addColumn<QString>("first_root");  // within the project; empty: the project
        QTest::newRow("nominal: rooted at the project from the start") << QString();
        QTest::newRow("edge: rooted below first, then at the project") << "sub";
    }
    // The window is rebuilt after last_folder is saved, because the QCOMPARE below shows a new
    // window takes its first root from that setting. In the edge row, the project's own rows were
    // first created as ancestors of sub, and then the tree is rooted at the project.
    void rows_that_show_have_icons()
    {
        QFETCH(QString, first_root);
        window.reset();
        const QString start = first_root.isEmpty() ? project : at(first_root);
        update_settings([&start](Settings &settings) { settings.set_last_folder(start); });
        window = std::make_unique<SimpleEditor>();
        QCOMPARE(probe(window).model()->rootPath(), start);
        probe(window).default_folder() = project;
        probe(window).reroot_tree();
        QVERIFY(rooted_at_project());

        const auto icon_of = [this](const QString &relative) {
            const QModelIndex index = probe(window).model()->index(at(relative));
            return index.data(Qt::DecorationRole).value<QIcon>();
        };
        // QTRY_VERIFY2 retries because QFileSystemModel fills rows and icons asynchronously. The
        // row name is used as the failure message.
        for (const QString &row :
             {QStringLiteral("sub"), QStringLiteral("empty"), QStringLiteral("a.txt")})
            QTRY_VERIFY2(!icon_of(row).isNull(), qPrintable(row));
    }

    void context_menu_data()
    {
        QTest::addColumn<QString>("item");  // empty: the area below the items
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("on an item")
            << "a.txt"
            << QStringList{"Open in Explorer", "New File", "New Folder", "Rename", "Delete"};
        QTest::newRow("below the items")
            << "" << QStringList{"New File", "New Folder", "Open Project Folder in Explorer"};
    }
    // Waits for all four rows before using geometry. The empty-area point is 5 pixels inside the
    // viewport's bottom-left corner, and the QCOMPARE proves it hits no row, so a wrong point
    // fails here instead of opening the other menu.
    void context_menu()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, entries);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTreeView *tree = probe(window).tree();
        QTRY_COMPARE(probe(window).model()->rowCount(tree->rootIndex()), 4);
        const QPoint point = item.isEmpty() ? QPoint(5, tree->viewport()->height() - 5)
                                            : tree->visualRect(index_of(item)).center();
        QCOMPARE(tree->indexAt(point).isValid(), !item.isEmpty());

        PopupAnswerer popup;
        // An empty choice only records the menu and closes it, so no entry is run.
        popup.arm(QString());
        // Emitting the signal directly calls the window's handler with a viewport point, as a
        // right-click would, without needing platform mouse events.
        emit tree->customContextMenuRequested(point);
        QCOMPARE(popup.entries(), entries);
    }

    void menu_entry_acts_on_its_target_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("created");
        QTest::newRow("item menu on a nested file") << "sub/inner.txt"
                                                    << "sub/made";
        QTest::newRow("empty-area menu") << ""
                                         << "made";
    }
    // For the nested file, sub is expanded and the test waits until the row has a visual rect,
    // since a collapsed row has no point to click. A file item creates the new folder beside the
    // file (sub/made), while the empty area creates it at the project level.
    void menu_entry_acts_on_its_target()
    {
        QFETCH(QString, item);
        QFETCH(QString, created);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTreeView *tree = probe(window).tree();
        QTRY_COMPARE(probe(window).model()->rowCount(tree->rootIndex()), 4);
        if (!item.isEmpty()) {
            tree->expand(index_of(QStringLiteral("sub")));
            QTRY_VERIFY(tree->visualRect(index_of(item)).isValid());
        }
        const QPoint point = item.isEmpty() ? QPoint(5, tree->viewport()->height() - 5)
                                            : tree->visualRect(index_of(item)).center();

        PopupAnswerer popup;
        popup.arm(QStringLiteral("New Folder"));
        // Both answerers must be armed before the emit, because the menu and then the input dialog
        // open inside that single call.
        ModalAnswerer input;
        input.arm(fill_input(QStringLiteral("made")));
        emit tree->customContextMenuRequested(point);
        QVERIFY(input.fired());
        QCOMPARE(input.seen().title, QStringLiteral("New Folder"));
        QVERIFY(QFileInfo(at(created)).isDir());
    }

    void new_file_suggestion_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file item: its folder") << "sub/inner.txt"
                                               << "sub";
        QTest::newRow("folder item: inside it") << "empty"
                                                << "empty";
    }
    // The file dialog is rejected after its starting directory and preselected file are read. A
    // file item suggests newfile.txt in the file's own folder, and a folder item suggests it
    // inside that folder.
    void new_file_suggestion()
    {
        QFETCH(QString, item);
        QFETCH(QString, folder);
        displace_root();
        QString directory;
        QStringList selected;
        ModalAnswerer answer;
        answer.arm([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files) {
                ModalAnswerer::reject()(dialog);
                QFAIL("expected a file dialog");
            }
            directory = files->directory().absolutePath();
            selected = files->selectedFiles();
            files->reject();
        });
        // The listing is taken before the call, so the check after cancelling can show that
        // nothing was created.
        const QStringList before = listing(folder);
        window->new_file_from_tree(index_of(item));
        QVERIFY(answer.fired());
        QCOMPARE(answer.seen().title, QStringLiteral("New File"));
        QCOMPARE(directory, at(folder));
        QCOMPARE(selected, QStringList{at(folder + QStringLiteral("/newfile.txt"))});
        // Cancelled: nothing made, tree left where it was.
        QCOMPARE(listing(folder), before);
        QVERIFY(!rooted_at_project());
    }

    void new_file_created_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("no extension") << "readme"
                                      << "readme.txt" << QByteArray();
        QTest::newRow("other extension") << "notes.md"
                                         << "notes.md.txt" << QByteArray();
        QTest::newRow("upper-case txt") << "A.TXT"
                                        << "A.TXT" << QByteArray();
        QTest::newRow("odd characters") << "ñ #%1 it's [x]"
                                        << "ñ #%1 it's [x].txt" << QByteArray();
        QTest::newRow("existing file keeps its text") << "a.txt"
                                                      << "a.txt" << QByteArray("alpha");
        QTest::newRow("existing after the suffix") << "b"
                                                   << "b.txt" << QByteArray("beta");
    }
    // For a new name the expected listing gains the created entry; for an existing one it stays as
    // it is. The rows show that .txt is appended unless the name already ends in it, in any case:
    // notes.md becomes notes.md.txt, but A.TXT is kept. Typing b picks the existing b.txt, whose
    // text beta must survive.
    void new_file_created()
    {
        QFETCH(QString, typed);
        QFETCH(QString, created);
        QFETCH(QByteArray, contents);
        displace_root();
        QStringList expected = listing();
        if (!expected.contains(created))
            expected << created;
        expected.sort();

        ModalScript script;
        // The first step fills in and accepts the file dialog. The second answers Yes when that
        // dialog asks whether to replace an existing name, as in the two existing-file rows.
        script.add(deferred(ModalAnswerer::fill_and_accept(typed)));
        script.add(ModalAnswerer::click(QStringLiteral("Yes")));  // the dialog's replace question
        window->new_file_from_tree(probe(window).model()->index(project));

        QVERIFY(QFileInfo(at(created)).isFile());
        QCOMPARE(read_all(at(created)), contents);
        QCOMPARE(listing(), expected);
        for (const SeenDialog &seen : script.seen())
            QVERIFY(seen.title != QLatin1String("Create Failed"));
        // Creating a file opens no tab, and a successful create re-roots the tree at the project.
        QCOMPARE(probe(window).tabs()->count(), 0);
        QVERIFY(rooted_at_project());
    }

    void new_file_failure_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("read_only");
        QTest::newRow("a folder holds the name") << "dir" << false;
        QTest::newRow("folder not writable") << "new" << true;
    }
    // A folder called dir.txt makes typing dir (which becomes dir.txt) hit a folder. For the
    // read-only row, write permission is removed and then tested by creating a file. If that still
    // succeeds, for example for a privileged user, permissions are restored and the row is
    // skipped.
    void new_file_failure()
    {
        QFETCH(QString, typed);
        QFETCH(bool, read_only);
        QDir().mkpath(at(QStringLiteral("dir.txt")));
        if (read_only) {
            QFile::setPermissions(project, QFile::ReadOwner | QFile::ExeOwner);
            // This QFile named probe is scoped to the if block, so probe(window) below still
            // refers to the helper.
            QFile probe(at(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(project,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("access is not denied for this user");
            }
        }
        displace_root();
        ModalScript script;
        script.add(ModalAnswerer::fill_and_accept(typed));
        script.add(ModalAnswerer::click(QStringLiteral("OK")));
        window->new_file_from_tree(probe(window).model()->index(project));
        // Permissions are restored right after the call and before any check, because a failing
        // QCOMPARE returns at once and would leave the folder unwritable for cleanup.
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Exactly two dialogs appear: the file dialog and then the error box. A failed create
        // leaves the tree displaced.
        QCOMPARE(script.seen().size(), 2);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Create Failed"));
        QVERIFY(!script.seen().at(1).text.isEmpty());
        QVERIFY(QFileInfo(at(QStringLiteral("dir.txt"))).isDir());
        QVERIFY(!rooted_at_project());
    }

    void new_folder_created_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("made");  // relative to the project, or absolute
        QTest::newRow("in the project") << ""
                                        << "x"
                                        << "x";
        QTest::newRow("whole chain") << ""
                                     << "x/y/z"
                                     << "x/y/z";
        QTest::newRow("beside a file item") << "sub/inner.txt"
                                            << "x"
                                            << "sub/x";
        QTest::newRow("inside a folder item") << "empty"
                                              << "x"
                                              << "empty/x";
        QTest::newRow("already there") << ""
                                       << "sub"
                                       << "sub";
        QTest::newRow("odd characters") << ""
                                        << "ñ b #%1 it's"
                                        << "ñ b #%1 it's";
        QTest::newRow("absolute path") << ""
                                       << "@home/elsewhere/deep"
                                       << "@home/elsewhere/deep";
    }
    // The @home token in the data is replaced at run time with the temporary home path, which the
    // data rows cannot know. Other expected paths are resolved inside the project. Reading
    // inner.txt before and after shows that the already-there row does not disturb the existing
    // folder's contents.
    void new_folder_created()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, made);
        typed.replace(QStringLiteral("@home"), home->path());
        if (made.startsWith(QLatin1String("@home")))
            made.replace(QStringLiteral("@home"), home->path());
        else
            made = at(made);
        const QByteArray inner = read_all(at(QStringLiteral("sub/inner.txt")));
        displace_root();
        ModalScript script;
        script.add(fill_input(typed));
        // The input dialog is the only dialog expected. Any second box is rejected and counted, so
        // the size check of 1 fails instead of the test blocking.
        script.add(ModalAnswerer::reject());  // an unexpected box fails instead of blocking
        window->new_folder_from_tree(item.isEmpty() ? probe(window).model()->index(project)
                                                    : index_of(item));

        QCOMPARE(script.seen().size(), 1);
        QCOMPARE(script.seen().first().title, QStringLiteral("New Folder"));
        QCOMPARE(script.seen().first().text, QStringLiteral("Folder Name:"));
        QVERIFY(QFileInfo(made).isDir());
        QCOMPARE(read_all(at(QStringLiteral("sub/inner.txt"))), inner);
        QVERIFY(rooted_at_project());
    }

    void new_folder_failure_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("name of a file") << "a.txt";
        QTest::newRow("chain through a file") << "a.txt/deeper";
    }
    // Both rows need a.txt to be a directory, once as the folder itself and once as a parent in
    // the chain, so creation fails with the system's ENOTDIR message. The file's contents and the
    // displaced root must be left as they were.
    void new_folder_failure()
    {
        QFETCH(QString, typed);
        displace_root();
        ModalScript script;
        script.add(fill_input(typed));
        script.add(ModalAnswerer::click(QStringLiteral("OK")));
        window->new_folder_from_tree(probe(window).model()->index(project));

        QCOMPARE(script.seen().size(), 2);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Create Failed"));
        QCOMPARE(script.seen().at(1).text, qt_error_string(ENOTDIR));
        QCOMPARE(read_all(at(QStringLiteral("a.txt"))), QByteArray("alpha"));
        QVERIFY(!rooted_at_project());
    }

    void ended_without_change_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("cancel");  // else OK with an empty text
        QTest::newRow("new folder cancelled") << "folder" << true;
        QTest::newRow("new folder empty name") << "folder" << false;
        QTest::newRow("rename cancelled") << "rename" << true;
        QTest::newRow("rename cleared") << "rename" << false;
    }
    // Cancelling, or accepting an empty name, must end the operation after the first dialog. The
    // extra reject step would show up as a second seen dialog if any error box appeared.
    void ended_without_change()
    {
        QFETCH(QString, operation);
        QFETCH(bool, cancel);
        const QStringList before = listing();
        displace_root();
        ModalScript script;
        // fill_input with an empty string accepts the dialog with no text, which is the "else OK
        // with an empty text" case.
        script.add(cancel ? ModalAnswerer::reject() : fill_input(QString()));
        script.add(ModalAnswerer::reject());
        if (operation == QLatin1String("folder"))
            window->new_folder_from_tree(probe(window).model()->index(project));
        else
            window->rename_item(index_of(QStringLiteral("a.txt")));
        QCOMPARE(script.seen().size(), 1);
        QCOMPARE(listing(), before);
        QVERIFY(!rooted_at_project());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("renamed");  // empty: nothing should change
        QTest::newRow("file") << "a.txt"
                              << "c.md"
                              << "c.md";
        QTest::newRow("folder") << "sub"
                                << "sub2"
                                << "sub2";
        QTest::newRow("odd characters") << "a.txt"
                                        << "ñ b #%1 it's.txt"
                                        << "ñ b #%1 it's.txt";
        QTest::newRow("case only") << "a.txt"
                                   << "A.txt"
                                   << "A.txt";
        QTest::newRow("name unchanged") << "a.txt"
                                        << "a.txt"
                                        << "";
    }
    // For the folder row, the file inside it is read, which shows its contents move along with the
    // folder. An empty renamed value means a name typed unchanged must leave the listing alone and
    // must not re-root the tree.
    void rename()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, renamed);
        QStringList expected = listing();
        if (!renamed.isEmpty()) {
            expected.removeOne(item);
            expected << renamed;
            expected.sort();
        }
        // This local QString hides the probe(window) helper for the rest of the function.
        const QString probe =
            item == QLatin1String("sub") ? QStringLiteral("/inner.txt") : QString();
        const QByteArray contents = read_all(at(item + probe));
        displace_root();
        QString prefilled;
        ModalScript script;
        script.add(fill_input(typed, &prefilled));
        script.add(ModalAnswerer::reject());
        window->rename_item(index_of(item));

        QCOMPARE(script.seen().size(), 1);
        QCOMPARE(script.seen().first().title, QStringLiteral("Rename"));
        QCOMPARE(script.seen().first().text, QStringLiteral("New Name:"));
        QCOMPARE(prefilled, item);
        QCOMPARE(listing(), expected);
        QCOMPARE(read_all(at((renamed.isEmpty() ? item : renamed) + probe)), contents);
        QCOMPARE(rooted_at_project(), !renamed.isEmpty());
    }

    void rename_never_replaces_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::newRow("file onto a file") << "a.txt"
                                          << "b.txt";
        QTest::newRow("folder onto a file") << "empty"
                                            << "b.txt";
        QTest::newRow("folder onto a folder") << "empty"
                                              << "sub";
    }
    // Each target name already exists, as a file or a folder. The rename must fail with a Rename
    // Failed box, and every listing and file text must stay untouched.
    void rename_never_replaces()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        const QStringList before = listing();
        displace_root();
        ModalScript script;
        script.add(fill_input(typed));
        script.add(ModalAnswerer::click(QStringLiteral("OK")));
        window->rename_item(index_of(item));

        QCOMPARE(script.seen().size(), 2);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Rename Failed"));
        QVERIFY(!script.seen().at(1).text.isEmpty());
        QCOMPARE(listing(), before);
        QCOMPARE(read_all(at(QStringLiteral("a.txt"))), QByteArray("alpha"));
        QCOMPARE(read_all(at(QStringLiteral("b.txt"))), QByteArray("beta"));
        QCOMPARE(read_all(at(QStringLiteral("sub/inner.txt"))), QByteArray("inner"));
        QVERIFY(!rooted_at_project());
    }

    void delete_confirmed_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("file") << "a.txt";
        QTest::newRow("empty folder") << "empty";
    }
    // Button texts are read while the box is open, with mnemonic ampersands removed, and then
    // sorted. So the check needs exactly the visible Cancel and Yes buttons in any order. The
    // question quotes the item's absolute path.
    void delete_confirmed()
    {
        QFETCH(QString, item);
        QStringList expected = listing();
        expected.removeOne(item);
        displace_root();
        QStringList buttons;
        ModalScript script;
        script.add([&buttons](QWidget *dialog) {
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    buttons << button->text().remove(QLatin1Char('&'));
            ModalAnswerer::click(QStringLiteral("Yes"))(dialog);
        });
        script.add(ModalAnswerer::reject());
        window->delete_item(index_of(item));

        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Yes"}));
        QCOMPARE(script.seen().size(), 1);
        QCOMPARE(script.seen().first().title, QStringLiteral("Delete"));
        QCOMPARE(script.seen().first().text,
                 QStringLiteral("Are you sure you want to delete '%1'?").arg(at(item)));
        QCOMPARE(listing(), expected);
        QVERIFY(rooted_at_project());
    }

    void delete_refused_data()
    {
        QTest::addColumn<QString>("button");  // empty: closed by its window button
        QTest::newRow("cancel") << "Cancel";
        QTest::newRow("closed") << "";
    }
    // Both the Cancel button and closing the box, which rejects it, must delete nothing and leave
    // the root where it was.
    void delete_refused()
    {
        QFETCH(QString, button);
        const QStringList before = listing();
        displace_root();
        ModalAnswerer answer;
        answer.arm(button.isEmpty() ? ModalAnswerer::reject() : ModalAnswerer::click(button));
        window->delete_item(index_of(QStringLiteral("a.txt")));
        QVERIFY(answer.fired());
        QCOMPARE(listing(), before);
        QVERIFY(!rooted_at_project());
    }

    // Deleting a folder that holds a file fails with the system's ENOTEMPTY text after
    // confirmation. The contents survive, so the delete is not recursive.
    void delete_folder_with_contents_fails()
    {
        displace_root();
        ModalScript script;
        script.add(ModalAnswerer::click(QStringLiteral("Yes")));
        script.add(ModalAnswerer::click(QStringLiteral("OK")));
        window->delete_item(index_of(QStringLiteral("sub")));

        QCOMPARE(script.seen().size(), 2);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Delete Failed"));
        QCOMPARE(script.seen().at(1).text, qt_error_string(ENOTEMPTY));
        QCOMPARE(read_all(at(QStringLiteral("sub/inner.txt"))), QByteArray("inner"));
        QVERIFY(!rooted_at_project());
    }

    void vanished_item_is_ignored_silently_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("delete") << "delete";
        QTest::newRow("open in file manager") << "explorer";
    }
    // The index is taken while a.txt exists, and then the file is removed. The opener points at a
    // path that cannot start, so if the file manager operation tried to launch it, a failure box
    // would appear and fired() would be true.
    void vanished_item_is_ignored_silently()
    {
        QFETCH(QString, operation);
        const QModelIndex index = index_of(QStringLiteral("a.txt"));
        QVERIFY(QFile::remove(at(QStringLiteral("a.txt"))));
        set_file_manager_program(QStringLiteral("/nonexistent/opener"));
        ModalAnswerer answer;
        answer.arm(ModalAnswerer::reject());
        if (operation == QLatin1String("delete"))
            window->delete_item(index);
        else
            window->open_in_explorer(index);
        QVERIFY(!answer.fired());
    }

    // The open tab follows its renamed file, and keeps its text, modified,
    // when the file is deleted.
    void rename_moves_and_delete_keeps_the_open_tab()
    {
        window->open_file(at(QStringLiteral("a.txt")));
        QCOMPARE(probe(window).tabs()->count(), 1);
        CodeEditor *editor = window->current_editor();
        const QString text = editor->document_text();

        ModalScript script;
        script.add(fill_input(QStringLiteral("moved.txt")));
        window->rename_item(index_of(QStringLiteral("a.txt")));
        QVERIFY(QFile::exists(at(QStringLiteral("moved.txt"))));
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("moved.txt"));
        QCOMPARE(probe(window).document(editor)->path(), at(QStringLiteral("moved.txt")));
        // The Yes step is added only after the rename finishes, so it answers the delete's
        // confirmation and not the rename's dialog.
        script.add(ModalAnswerer::click(QStringLiteral("Yes")));
        window->delete_item(index_of(QStringLiteral("moved.txt")));
        QVERIFY(!QFile::exists(at(QStringLiteral("moved.txt"))));

        QCOMPARE(probe(window).tabs()->count(), 1);
        // After the delete the tab stays open and is marked modified with an asterisk. The
        // document keeps its text and reports that its file is gone from disk.
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("moved.txt*"));
        QCOMPARE(editor->document_text(), text);
        QVERIFY(probe(window).document(editor)->gone_from_disk());
    }

    // What the tree does of itself reaches the tabs: a click opens the file
    // as a preview, and a drop on a folder or a rename in place takes the
    // file's tab along.
    void tree_actions_reach_the_tabs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("tab_path");  // the tab's file afterwards
        QTest::newRow("click: a preview opens") << "click"
                                                << "a.txt";
        QTest::newRow("drop on a folder: the tab follows") << "drop"
                                                           << "sub/a.txt";
        QTest::newRow("rename in place: the tab follows") << "rename"
                                                          << "renamed.txt";
    }
    // The click path needs a shown window and a laid-out row, and it checks that the first tab is
    // the preview. The other paths change the file through the model itself, as the view would,
    // and then check that the tab's path and title follow the file.
    void tree_actions_reach_the_tabs()
    {
        QFETCH(QString, action);
        QFETCH(QString, tab_path);
        QFileSystemModel *model = probe(window).model();
        QTreeView *tree = probe(window).tree();
        if (action == QLatin1String("click")) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_VERIFY(tree->visualRect(index_of(QStringLiteral("a.txt"))).isValid());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree->visualRect(index_of(QStringLiteral("a.txt"))).center());
            QCOMPARE(window->preview_tab(), 0);
        } else {
            window->open_file(at(QStringLiteral("a.txt")));
            if (action == QLatin1String("drop")) {
                // QAbstractItemModel::mimeData returns a new object owned by the caller, so it is
                // held in a unique_ptr.
                std::unique_ptr<QMimeData> dragged(
                    model->mimeData({index_of(QStringLiteral("a.txt"))}));
                // Row and column -1 with sub as the parent drop onto the folder item itself,
                // moving a.txt into sub.
                QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1,
                                            index_of(QStringLiteral("sub"))));
            } else {
                // setData on a writable QFileSystemModel renames the file on disk. This is the
                // path an in-place edit in the tree takes.
                QVERIFY(model->setData(index_of(QStringLiteral("a.txt")),
                                       QStringLiteral("renamed.txt")));
            }
            QVERIFY(!QFile::exists(at(QStringLiteral("a.txt"))));
        }
        QCOMPARE(probe(window).tabs()->count(), 1);
        QCOMPARE(probe(window).document_at(0)->path(), at(tab_path));
        QCOMPARE(probe(window).tabs()->tabText(0), QFileInfo(tab_path).fileName());
    }

    void open_in_file_manager_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file: its folder") << "sub/inner.txt"
                                          << "sub";
        QTest::newRow("folder: itself") << "empty"
                                        << "empty";
        QTest::newRow("shell characters stay one argument") << "a $(touch pwned) 'q\" ;b"
                                                            << "a $(touch pwned) 'q\" ;b";
    }
    // The mkpath call creates the folder for the shell-characters row; the other rows already
    // exist. A file item shows its folder and a folder item shows itself. The captured output must
    // be exactly one argument, the shown path plus '\0'.
    void open_in_file_manager()
    {
        QFETCH(QString, item);
        QFETCH(QString, shown);
        QDir().mkpath(at(item));
        QTemporaryDir scratch;
        const QString out = scratch.filePath(QStringLiteral("args"));
        set_file_manager_program(write_fake_opener(scratch.path(), out));
        ModalAnswerer answer;
        answer.arm(ModalAnswerer::reject());
        window->open_in_explorer(index_of(item));

        // The opener runs as a separate process, so the test polls until its output file appears.
        QTRY_VERIFY(QFile::exists(out));
        QCOMPARE(read_all(out), at(shown).toUtf8() + '\0');
        QVERIFY(!answer.fired());
        // Neither the working directory nor the project may hold the file named in the item's
        // name, showing the name was passed as a plain argument and not run by a shell.
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
        QVERIFY(!QFile::exists(at(QStringLiteral("pwned"))));
    }

    void open_in_file_manager_failure_is_shown()
    {
#ifndef Q_OS_LINUX
        QSKIP("only Linux reports an opener that cannot start");
#endif
        // Unlike the vanished-item test, the item exists here, so the failure to start the opener
        // must be reported, with the system's ENOENT text in the message.
        set_file_manager_program(QStringLiteral("/nonexistent/opener"));
        ModalAnswerer answer;
        answer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        window->open_in_explorer(index_of(QStringLiteral("a.txt")));
        QVERIFY(answer.fired());
        QCOMPARE(answer.seen().title, QStringLiteral("Open Explorer Failed"));
        QVERIFY(answer.seen().text.contains(qt_error_string(ENOENT)));
    }

    void set_project_folder_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("cancelled") << false;
        QTest::newRow("chosen") << true;
    }
    // The folder dialog must open at the current project. Accepting a chosen folder moves the
    // default folder, the model root and the view root to it and saves it as last_folder.
    // Cancelling leaves all of them, and the config file's bytes, unchanged.
    void set_project_folder()
    {
        QFETCH(bool, choose);
        const QString chosen = home->file(QStringLiteral("other"));
        QDir().mkpath(chosen);
        // The config bytes are read before the dialog, so the cancelled row can prove nothing was
        // written.
        const QByteArray config_before = read_all(CONFIG_PATH);
        QString start;
        ModalAnswerer answer;
        answer.arm([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files) {
                ModalAnswerer::reject()(dialog);
                QFAIL("expected a file dialog");
            }
            start = files->directory().absolutePath();
            if (choose)
                ModalAnswerer::fill_and_accept(chosen)(dialog);
            else
                files->reject();
        });
        window->set_project_folder();

        QVERIFY(answer.fired());
        QCOMPARE(answer.seen().title, QStringLiteral("Select Project Folder"));
        QCOMPARE(start, project);
        const QString expected = choose ? chosen : project;
        QCOMPARE(probe(window).default_folder(), expected);
        QCOMPARE(probe(window).model()->rootPath(), expected);
        QCOMPARE(probe(window).tree()->rootIndex(), probe(window).model()->index(expected));
        if (choose)
            QCOMPARE(qstr(load_config()["last_folder"].get<std::string>()), chosen);
        else
            QCOMPARE(read_all(CONFIG_PATH), config_before);
    }
};

// QTEST_MAIN creates the application object the widgets need. The moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestProjectTree)
#include "tst_project_tree.moc"
