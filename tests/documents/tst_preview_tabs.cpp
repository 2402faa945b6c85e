// Preview tabs: single clicks in the tree, promotion, and the preview's fate
// when other tabs open, close, switch or move.
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/user_file_reader.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "support/test_support.h"
#include "support/window_probe.h"

// Each test gets a fresh TestHome with small files and a folder, then a SimpleEditor; cleanup
// destroys the window before the home it shows.
class TestPreviewTabs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    // The path as the tree's model spells it, which is what a click yields.
    QString path(const QString &name) const
    {
        return probe(window).model()->filePath(probe(window).model()->index(home->file(name)));
    }
    // Calls the tree's click handler directly with the file's model index; an empty name sends an
    // invalid index, as a click on no item does.
    void click(const QString &name)
    {
        window->on_tree_clicked(name.isEmpty() ? QModelIndex()
                                               : probe(window).model()->index(home->file(name)));
    }
    QStringList titles() const
    {
        QStringList result;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            result << probe(window).tabs()->tabText(i);
        return result;
    }
    // dynamic_cast gives null when the tab at that index is no CodeEditor.
    CodeEditor *editor(int position) const
    {
        return dynamic_cast<CodeEditor *>(probe(window).tabs()->widget(position));
    }
    // All three must hold together: the tab is the preview tab, nothing has used it yet, and it is
    // the current tab.
    bool untouched_preview_at(int position) const
    {
        return window->preview_tab() == position && !probe(window).preview_interacted()
               && probe(window).tabs()->currentIndex() == position;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        write_all(home->file("a.txt"), "alpha");
        write_all(home->file("b.txt"), "beta");
        write_all(home->file("c.txt"), "gamma");
        // The 0xFF byte makes this file invalid UTF-8.
        write_all(home->file("bad.txt"), "not \xff utf-8");
        QVERIFY(QDir().mkpath(home->file("sub")));
        window = std::make_unique<SimpleEditor>();
        QVERIFY(probe(window).model());
        probe(window).resume_on_launch() = false;  // keep the settings file out of it
    }
    void cleanup()
    {
        window.reset();
        home.reset();
    }

    void clicks_replace_the_untouched_preview()
    {
        // Each click replaces the untouched preview rather than adding a tab, so three clicks
        // leave a single tab and a single document.
        click("a.txt");
        click("b.txt");
        click("c.txt");
        QCOMPARE(titles(), QStringList({"c.txt"}));
        QVERIFY(untouched_preview_at(0));
        QCOMPARE(editor(0)->document_text(), QStringLiteral("gamma"));
        QCOMPARE(window->documents().count(), 1);
        QCOMPARE(probe(window).document(editor(0))->path(), path("c.txt"));
        QVERIFY(!probe(window).document(editor(0))->is_untitled());
        const QString shadow = probe(window).document(editor(0))->shadow_path();
        QVERIFY(shadow.startsWith(TEMP_DIR + "/shadow_"));
        QCOMPARE(window->documents().at(0), probe(window).document(editor(0)));
        // Opening the preview must not mark its text modified.
        QVERIFY(!editor(0)->document()->isModified());
    }

    void use_promotes_the_preview_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("title");
        QTest::newRow("click into the text") << false << "a.txt";
        QTest::newRow("typing") << true << "a.txt*";
    }
    void use_promotes_the_preview()
    {
        QFETCH(bool, typing);
        QFETCH(QString, title);
        // The window is shown and active so that the mouse click can give the editor focus.
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        click("a.txt");
        QVERIFY(untouched_preview_at(0));
        if (typing) {
            editor(0)->insertPlainText(QStringLiteral("x"));
        } else {
            QTest::mouseClick(editor(0)->viewport(), Qt::LeftButton);
            QVERIFY(editor(0)->hasFocus());
            QVERIFY(!editor(0)->document()->isModified());
        }
        // Either kind of use ends the preview: preview_tab drops to -1 and the interacted flag is
        // set.
        QCOMPARE(window->preview_tab(), -1);
        QVERIFY(probe(window).preview_interacted());

        probe(window).tree()->setFocus();  // where a real click in the tree puts it
        click("b.txt");
        // The used tab stays, marked with * when typed in, and the click opens b.txt as a new
        // preview beside it.
        QCOMPARE(titles(), QStringList({title, "b.txt"}));
        QVERIFY(untouched_preview_at(1));
    }

    void adding_a_cursor_promotes_the_preview()
    {
        write_all(home->file("two.txt"), "one\ntwo");
        click("two.txt");
        QVERIFY(untouched_preview_at(0));
        // Without the focus coming to the editor, which promotes it anyway.
        QVERIFY(!editor(0)->hasFocus());
        // A second cursor on the other line counts as use without changing the text.
        editor(0)->add_cursor_vertically(true);
        QCOMPARE(editor(0)->cursor_count(), 2);
        QCOMPARE(window->preview_tab(), -1);
        QVERIFY(!editor(0)->document()->isModified());
    }

    void clicks_that_keep_the_preview_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the preview's own file") << "b.txt";
        QTest::newRow("a folder") << "sub";
        QTest::newRow("no item") << "";
    }
    void clicks_that_keep_the_preview()
    {
        QFETCH(QString, target);
        window->open_file(path("a.txt"));
        click("b.txt");
        // QPointer reads null once its widget is destroyed, so the check below shows that the
        // preview was kept, not reopened.
        const QPointer<CodeEditor> preview = editor(1);
        click(target);
        QCOMPARE(titles(), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(editor(1), preview.data());
        QVERIFY(untouched_preview_at(1));
    }

    void click_on_a_file_open_elsewhere_switches_and_closes_the_preview()
    {
        window->open_file(path("a.txt"));
        window->new_file();
        click("b.txt");
        QVERIFY(untouched_preview_at(2));
        // a.txt is open in tab 0, so the click switches there, and the untouched preview of b.txt
        // closes.
        click("a.txt");
        QCOMPARE(titles(), QStringList({"a.txt", "Untitled*"}));
        QCOMPARE(probe(window).tabs()->currentIndex(), 0);
        QCOMPARE(window->preview_tab(), -1);
    }

    void switching_away_closes_the_preview_for_good()
    {
        window->open_file(path("a.txt"));
        click("b.txt");
        const QString first_shadow = probe(window).document(editor(1))->shadow_path();
        // Making tab 0 current closes the preview and its document.
        probe(window).tabs()->setCurrentIndex(0);
        QCOMPARE(titles(), QStringList({"a.txt"}));
        QCOMPARE(window->preview_tab(), -1);
        QCOMPARE(window->documents().count(), 1);

        click("b.txt");
        QCOMPARE(titles(), QStringList({"a.txt", "b.txt"}));
        QVERIFY(untouched_preview_at(1));
        // A fresh document gets a new shadow path, which shows the first preview was closed, not
        // hidden.
        QVERIFY(probe(window).document(editor(1))->shadow_path() != first_shadow);
    }

    void closing_tabs_data()
    {
        QTest::addColumn<int>("closed");
        QTest::addColumn<QStringList>("titles_after_close");
        QTest::addColumn<int>("preview_after_close");
        QTest::addColumn<QStringList>("titles_after_click");
        // Closing tab 0 moves the preview to index 0, where the next click still replaces it;
        // closing the preview itself leaves none, so the next click adds a tab.
        QTest::newRow("a tab in front: still replaceable")
            << 0 << QStringList{"c.txt"} << 0 << QStringList{"b.txt"};
        QTest::newRow("the preview itself")
            << 1 << QStringList{"a.txt"} << -1 << QStringList{"a.txt", "b.txt"};
    }
    void closing_tabs()
    {
        QFETCH(int, closed);
        QFETCH(QStringList, titles_after_close);
        QFETCH(int, preview_after_close);
        QFETCH(QStringList, titles_after_click);
        window->open_file(path("a.txt"));
        click("c.txt");
        window->close_tab(closed);
        QCOMPARE(titles(), titles_after_close);
        QCOMPARE(window->preview_tab(), preview_after_close);
        QVERIFY(!probe(window).preview_interacted());
        click("b.txt");
        QCOMPARE(titles(), titles_after_click);
        // After the click, the last tab must be the untouched preview.
        QVERIFY(untouched_preview_at(titles_after_click.size() - 1));
    }

    void other_ways_of_opening_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("preview");
        QTest::newRow("Open of the previewed file keeps it a preview")
            << "open b" << QStringList{"a.txt", "b.txt"} << 1;
        QTest::newRow("Open of another file") << "open c" << QStringList{"a.txt", "c.txt"} << -1;
        QTest::newRow("New") << "new" << QStringList{"a.txt", "Untitled*"} << -1;
        QTest::newRow("Quick Close") << "quick close" << QStringList{} << -1;
    }
    void other_ways_of_opening()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, titles);
        QFETCH(int, preview);
        window->open_file(path("a.txt"));
        click("b.txt");
        // The answerer is built for every row but armed only for Quick Close, whose question it
        // answers Yes.
        ModalAnswerer answerer;
        if (operation == "open b") {
            window->open_file(path("b.txt"));
        } else if (operation == "open c") {
            window->open_file(path("c.txt"));
        } else if (operation == "new") {
            window->new_file();
        } else {
            answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
            window->quick_close_all();
            QVERIFY(answerer.fired());
        }
        QCOMPARE(this->titles(), titles);
        QCOMPARE(window->preview_tab(), preview);
        QVERIFY(!probe(window).preview_interacted());
        // The last tab is current in every case; with no tabs left that is -1, as QTabWidget
        // reports when empty.
        QCOMPARE(probe(window).tabs()->currentIndex(), titles.size() - 1);
    }

    void unreadable_click_leaves_no_preview()
    {
        // Larger than this machine opens: refused after the preview has gone.
        QFile huge(home->file("huge.txt"));
        // resize sets the file one byte past file_size_limit.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(file_size_limit() + 1));
        huge.close();
        // a.txt is previewed first, so the failed open has a preview to remove.
        click("a.txt");
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        click("huge.txt");
        // The error dialog may come up only after the click returns, so the test waits for it.
        QTRY_VERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Open Failed"));
        QVERIFY2(answerer.seen().text.startsWith(QStringLiteral("Could not open file:\n")
                                                 + home->file("huge.txt")
                                                 + QStringLiteral(": File too large")),
                 qPrintable(answerer.seen().text));
        // The tab count must reach zero and stay there.
        QTRY_COMPARE(probe(window).tabs()->count(), 0);
        QCOMPARE(probe(window).tabs()->count(), 0);
        QCOMPARE(window->documents().count(), 0);
        QCOMPARE(window->preview_tab(), -1);
    }

    // The program putting text in (a large file's pieces, a reload, another
    // encoding) is no use of a preview, nor of another tab's.
    void only_use_ends_a_preview()
    {
        // More than two megabytes with a last line, so the test can see the whole file arrive once
        // loading ends.
        write_all(home->file("large.txt"), QByteArray(2 * 1024 * 1024, 'x') + "\nend");
        click("large.txt");
        Document *large = probe(window).document_at(0);
        QTRY_VERIFY_WITH_TIMEOUT(!large->is_loading(), 30000);
        QVERIFY(large->text().endsWith("end"));
        QVERIFY(untouched_preview_at(0));
        click("a.txt");
        QCOMPARE(titles(), QStringList{"a.txt"});

        // A tab that was once a preview, used and saved since, takes in an
        // outside change while another preview is current.
        QTest::keyClicks(editor(0), "used ");
        window->save_current_file();
        QCOMPARE(titles(), QStringList{"a.txt"});
        click("b.txt");
        QVERIFY(untouched_preview_at(1));
        write_all(home->file("a.txt"), "changed elsewhere");
        // The outside change must reach tab 0 while tab 1 stays the untouched preview.
        QTRY_COMPARE(probe(window).document_at(0)->text(), QStringLiteral("changed elsewhere"));
        QVERIFY(untouched_preview_at(1));
        // The preview's own file changes, and another encoding is chosen.
        write_all(home->file("b.txt"), "beta, changed");
        QTRY_COMPARE(probe(window).document_at(1)->text(), QStringLiteral("beta, changed"));
        // Reopening with another encoding puts new text in the preview without using it.
        window->reopen_with_encoding(TextEncoding::named("ISO-8859-15"));
        QVERIFY(untouched_preview_at(1));
    }

    // An untouched preview holds no change of the user's: it is never
    // modified, and another tab replaces it without a question.
    void untouched_preview_is_never_modified()
    {
        click("a.txt");
        FindReplacePanel *bar = probe(window).find_panel();
        bar->show_for_editor(false);
        bar->find_input->setText(QStringLiteral("no such text"));
        // Replace All that finds nothing must neither mark the document modified nor end the
        // preview.
        bar->replace_all();
        QVERIFY(!probe(window).document_at(0)->is_modified());
        QVERIFY(untouched_preview_at(0));

        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        // Deleting the previewed file, answered Yes, leaves its document marked Gone but still
        // unmodified.
        window->delete_item(probe(window).model()->index(home->file("a.txt")));
        QVERIFY(answerer.fired());
        QVERIFY(!QFileInfo::exists(home->file("a.txt")));
        QCOMPARE(probe(window).document_at(0)->disk_state(), DiskState::Gone);
        QVERIFY(!probe(window).document_at(0)->is_modified());

        ModalAnswerer none;
        // This answerer rejects any dialog; fired() staying false shows that no question came
        // before the preview was replaced.
        none.arm(ModalAnswerer::reject());
        click("b.txt");
        QCOMPARE(titles(), QStringList{"b.txt"});
        QVERIFY(!none.fired());
    }

    void dragged_tabs_keep_the_preview()
    {
        window->open_file(path("a.txt"));
        window->open_file(path("b.txt"));
        click("c.txt");
        // Moving the preview to the front must keep it the preview, now at index 0.
        probe(window).tabs()->tabBar()->moveTab(2, 0);
        QCOMPARE(titles(), QStringList({"c.txt", "a.txt", "b.txt"}));
        QVERIFY(untouched_preview_at(0));

        probe(window).tabs()->tabBar()->moveTab(1, 2);  // a tab dragged past the preview
        QVERIFY(untouched_preview_at(0));

        // After the last move the tabs read c, b, a; making a.txt current closes the preview
        // c.txt.
        probe(window).tabs()->setCurrentIndex(2);
        QCOMPARE(titles(), QStringList({"b.txt", "a.txt"}));
        QCOMPARE(window->preview_tab(), -1);
    }
};

QTEST_MAIN(TestPreviewTabs)
#include "tst_preview_tabs.moc"
