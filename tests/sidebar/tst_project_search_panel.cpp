// The find-in-project panel: results grouped by file with the match marked,
// progress and summary, cap and cancel, and opening a result in the window.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

#include "app/simple_editor.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "editor/find_switches.h"
#include "sidebar/project_search_panel.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

using Backend = ProjectSearch::Backend;

// The small tree most tests search.
void build_tree(const QString &root)
{
    write_all(root + "/a.txt", "alpha beta\n\t  foo alpha\nAlpha\n");
    // Of the three "alpha"s here, only the last stands as a whole word: "alphabet" goes on in
    // letters and "alpha_1" in an underscore. Whole-word search therefore keeps one of the three.
    write_all(root + "/sub/b.txt", "x alphabet alpha_1 alpha\n");
    // A 1407-character line with the match in the middle. The expected row shows it clipped: an
    // ellipsis, 99 x's and a space before the mark, and 295 characters after it.
    write_all(root + "/long.txt", QByteArray(700, 'x') + " alpha " + QByteArray(700, 'y') + "\n");
    // A file with no match, which must not get a file row at all.
    write_all(root + "/none.md", "nothing here\n");
    // The match under .git never shows up in any expected result, so that folder is left out of
    // the search.
    write_all(root + "/.git/config", "alpha in git\n");
    // The explicit length of 13 keeps the NUL and everything after it. The NUL is what gets the
    // file treated as binary and skipped.
    write_all(root + "/bin.dat", QByteArray("alpha\0binary\n", 13));
    // The link points back at the root and forms a loop. No expected result lies under sub/loop,
    // so the search must not follow it into a second copy of the tree.
    QFile::link(root, root + "/sub/loop");
}

// A row's text with its mark in brackets: "2: foo [alpha]".
QString marked(const QTreeWidgetItem *row)
{
    // Row text and marks are read from column 0 only. A row with no mark roles reads 0 for both,
    // giving "[]" at the front.
    QString text = row->text(0);
    const int start = row->data(0, ProjectSearchPanel::MarkStartRole).toInt();
    const int length = row->data(0, ProjectSearchPanel::MarkLengthRole).toInt();
    // The closing bracket goes in first, so the start offset still points at the same character.
    // For "1: alpha beta" with start 3 and length 5, ']' lands at 8 and then '[' at 3, giving "1:
    // [alpha] beta".
    text.insert(start + length, QLatin1Char(']'));
    text.insert(start, QLatin1Char('['));
    return text;
}

// Each file row, then its matches, e.g. "a.txt  (2) | 1: [alpha] beta | ...";
// files sorted, since they arrive in any order.
QStringList tree_of(const QTreeWidget *tree)
{
    // One string per file row, of the form "a.txt  (3)", followed by its match rows. A file row
    // with no children is just its own text.
    QStringList files;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *file = tree->topLevelItem(i);
        QStringList parts = {file->text(0)};
        for (int j = 0; j < file->childCount(); ++j)
            parts << marked(file->child(j));
        files << parts.join(QStringLiteral(" | "));
    }
    files.sort();
    return files;
}

// The object names of the widgets that Tab reaches from `start`, in turn.
QStringList tab_walk(QWidget *start, int presses)
{
    // Focus is set with the Tab reason, so the walk starts as if Tab had reached `start`.
    start->setFocus(Qt::TabFocusReason);
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        // Each press goes to whichever widget holds focus now, so the walk follows the real chain
        // rather than a fixed list. A widget with no object name adds an empty string.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names << QApplication::focusWidget()->objectName();
    }
    return names;
}

// The spy is made before start_search so that a finished signal sent during the call is not lost.
// Checking isEmpty first avoids waiting out the timeout for a signal that already came. Returns
// false only when the timeout passes with no finished.
bool run_search(ProjectSearchPanel &panel, int timeout_ms = 20000)
{
    QSignalSpy finished(panel.engine(), &ProjectSearch::finished);
    panel.start_search();
    return !finished.isEmpty() || finished.wait(timeout_ms);
}

}  // namespace

class TestProjectSearchPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    // The project tree lives in a temporary folder under the test home. A fresh one is made before
    // each test function, including each data row.
    std::unique_ptr<QTemporaryDir> dir;
    QString root;

    // Data rows tagged ripgrep are skipped rather than failed when no rg program is found. Every
    // other value selects the built-in backend.
    void prepare(ProjectSearchPanel &panel, const QString &backend)
    {
        if (backend == QLatin1String("ripgrep") && ProjectSearch::ripgrep_program().isEmpty())
            QSKIP("rg is not installed");
        panel.engine()->set_backend(backend == QLatin1String("ripgrep") ? Backend::Ripgrep
                                                                        : Backend::BuiltIn);
        // The getter captures `this` rather than a copy, so it returns whatever root holds when
        // the search asks for it.
        panel.root_getter = [this] { return root; };
    }

    // A window whose project folder is the tree, with its search panel.
    std::unique_ptr<SimpleEditor> window_on_tree()
    {
        auto window = std::make_unique<SimpleEditor>();
        // default_folder() hands back a reference, so assigning to it makes the tree the window's
        // project folder.
        probe(window).default_folder() = root;
        // Window tests use the built-in backend, so they run whether or not rg is installed.
        probe(window).project_search_panel()->engine()->set_backend(Backend::BuiltIn);
        return window;
    }

private slots:
    // The home is made first, because the project folder is created inside its path.
    void init()
    {
        home = std::make_unique<TestHome>();
        dir = std::make_unique<QTemporaryDir>(home->path() + "/project-XXXXXX");
        root = dir->path();
        build_tree(root);
    }
    // The project folder is released before the home that contains it.
    void cleanup()
    {
        dir.reset();
        home.reset();
    }

    void results_grouped_by_file_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("summary");

        // The ellipsis and the clip lengths match the row the long.txt line produces. Both
        // backends must give the same text.
        const QString long_row = QStringLiteral("1: \u2026") + QString(99, QLatin1Char('x'))
                                 + QStringLiteral(" [alpha] ") + QString(294, QLatin1Char('y'));
        // Every row is added once per backend, and the tag appended to each name keeps the row
        // names unique.
        for (const QString &backend : {QStringLiteral("built-in"), QStringLiteral("ripgrep")}) {
            const QByteArray tag = QStringLiteral(" [%1]").arg(backend).toUtf8();
            // Case-blind search counts 7 matches: "alpha", "alpha" and "Alpha" in a.txt, one in
            // long.txt, and all three in sub/b.txt, including those inside longer words.
            QTest::newRow("nominal: case blind" + tag)
                << backend << "alpha"
                << ""
                << QStringList{"a.txt  (3) | 1: [alpha] beta | 2: foo [alpha] | 3: [Alpha]",
                               "long.txt  (1) | " + long_row,
                               "sub/b.txt  (3) | 1: x [alpha]bet alpha_1 alpha"
                               " | 1: x alphabet [alpha]_1 alpha | 1: x alphabet alpha_1 [alpha]"}
                << "7 matches in 3 files";
            // Match Case drops "Alpha" from a.txt, and whole word keeps only the last match in
            // sub/b.txt, so 2 + 1 + 1 = 4 matches.
            QTest::newRow("nominal: whole word and Match Case" + tag)
                << backend << "alpha"
                << "word case"
                << QStringList{"a.txt  (2) | 1: [alpha] beta | 2: foo [alpha]",
                               "long.txt  (1) | " + long_row,
                               "sub/b.txt  (1) | 1: x alphabet alpha_1 [alpha]"}
                << "4 matches in 3 files";
            QTest::newRow("nominal: pattern marks the indentation it matched" + tag)
                << backend << "^\\s+foo"
                << "regex" << QStringList{"a.txt  (1) | 2: [   foo] alpha"} << "1 match in 1 file";
            // No match anywhere leaves the tree empty, and the summary reads "No results".
            QTest::newRow("robustness: no results" + tag) << backend << "zebra"
                                                          << "" << QStringList() << "No results";
        }
    }
    void results_grouped_by_file()
    {
        QFETCH(QString, backend);
        QFETCH(QString, needle);
        QFETCH(QString, switches);
        QFETCH(QStringList, expected);
        QFETCH(QString, summary);
        ProjectSearchPanel panel;
        prepare(panel, backend);
        panel.query_input->setText(needle);
        // Each option is ticked when its word appears in the row's switches string; an empty
        // string leaves all three off.
        panel.match_case_chk->setChecked(switches.contains(QLatin1String("case")));
        panel.whole_word_chk->setChecked(switches.contains(QLatin1String("word")));
        panel.regex_chk->setChecked(switches.contains(QLatin1String("regex")));

        QVERIFY(run_search(panel));
        QCOMPARE(tree_of(panel.results), expected);
        const QString status = panel.status_label->text();
        // The status starts with the summary, followed by a count of files searched in brackets.
        // Only the prefix and that count are checked.
        QVERIFY2(status.startsWith(summary), qPrintable(status));
        QVERIFY2(QRegularExpression(QStringLiteral("\\(\\d+ files searched\\)"))
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        // The binary file is skipped, and said to be, when it holds a match.
        if (needle == QLatin1String("alpha") && switches.isEmpty())
            QVERIFY2(status.endsWith(QLatin1String("Skipped: 1 binary file.")), qPrintable(status));
        // Once finished has fired, Stop must be off again.
        QVERIFY(!panel.stop_btn->isEnabled());
    }

    // Also fixes: the match cap, a search stopped midway, and that a new search after a stop still
    // runs in full.
    void progress_cap_and_cancel()
    {
        ProjectSearchPanel panel;
        prepare(panel, QStringLiteral("built-in"));
        panel.query_input->setText(QStringLiteral("alpha"));
        // A cap of 2 stops the 7-match tree early, and the status says so.
        panel.engine()->set_match_cap(2);
        QVERIFY(run_search(panel));
        QCOMPARE(panel.match_count(), 2);
        QVERIFY2(panel.status_label->text().contains(QLatin1String("Stopped at 2 matches")),
                 qPrintable(panel.status_label->text()));
        // The cap is put back before the large run. Otherwise the final count would stop at 2
        // instead of 3007.
        panel.engine()->set_match_cap(ProjectSearch::MATCH_CAP);

        // Enough files that the search is still going when it is stopped.
        for (int i = 0; i < 3000; ++i)
            write_all(QStringLiteral("%1/many/f%2.txt").arg(root).arg(i), "alpha\n");
        // The spies are made before the start, so both runs are recorded. finished.first() below
        // is the stopped run.
        QSignalSpy finished(panel.engine(), &ProjectSearch::finished);
        QSignalSpy progress(panel.engine(), &ProjectSearch::progress);
        panel.start_search();
        // Stop is on straight after start_search returns, so the search is still going when the
        // click comes.
        QVERIFY(panel.stop_btn->isEnabled());
        panel.stop_btn->click();
        QVERIFY(finished.wait(20000));
        // The first argument of finished carries the summary, and its cancelled flag tells a real
        // stop from a run that won the race.
        const auto summary = finished.first().first().value<ProjectSearchSummary>();
        if (!summary.cancelled)
            QSKIP("the search ended before it could be stopped");
        QVERIFY2(panel.status_label->text().contains(QLatin1String("Cancelled")),
                 qPrintable(panel.status_label->text()));

        // A search stopped halfway does not hold up the next one.
        panel.start_search();
        // wait() looks for the next emission; the stopped run's signal is already in the spy.
        QVERIFY(finished.wait(20000));
        // 3007 is the tree's 7 matches plus one in each of the 3000 new files, so nothing from the
        // stopped run is lost or counted twice.
        QCOMPARE(panel.match_count(), 3007);
        QVERIFY(!panel.status_label->text().contains(QLatin1String("Cancelled")));
        // Progress is checked over both runs together.
        QVERIFY(!progress.isEmpty());
    }

    void bad_query_and_no_folder_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("regex");
        // "tree" is the real root, "gone" is a path under it that is never created, and an empty
        // string means no project folder.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("status");
        QTest::newRow("robustness: bad pattern") << "(alpha" << true << "tree"
                                                 << "Bad pattern: missing closing parenthesis";
        QTest::newRow("robustness: no project folder") << "alpha" << false << ""
                                                       << "No project folder is set.";
        QTest::newRow("robustness: folder gone") << "alpha" << false << "gone"
                                                 << "No such folder";
        // An empty query must leave the status blank and start no search.
        QTest::newRow("robustness: empty query") << "" << false << "tree"
                                                 << "";
    }
    void bad_query_and_no_folder()
    {
        QFETCH(QString, needle);
        QFETCH(bool, regex);
        QFETCH(QString, folder);
        QFETCH(QString, status);
        ProjectSearchPanel panel;
        prepare(panel, QStringLiteral("built-in"));
        // Turns the row's folder word into the path the panel will be given.
        const QString chosen = folder == QLatin1String("tree")   ? root
                               : folder == QLatin1String("gone") ? root + "/gone"
                                                                 : QString();
        // Replaces the getter set by prepare, so each row controls the root it sees.
        panel.root_getter = [chosen] { return chosen; };
        panel.query_input->setText(needle);
        panel.regex_chk->setChecked(regex);
        QSignalSpy finished(panel.engine(), &ProjectSearch::finished);
        panel.start_search();
        // Only the missing folder is waited for. The other rows read the status straight after
        // start_search, so it has to be set by then.
        if (folder == QLatin1String("gone"))
            QVERIFY(finished.wait(10000));
        const QString shown = panel.status_label->text();
        QVERIFY2(status.isEmpty() ? shown.isEmpty() : shown.startsWith(status), qPrintable(shown));
        QCOMPARE(panel.results->topLevelItemCount(), 0);
        // Only the bad pattern row ticks Regex, so a field error must appear exactly when Regex is
        // on, and only then.
        QCOMPARE(panel.field_error().isEmpty(), !regex);
        // The query field's tooltip mirrors the field error, and is empty when there is none.
        QCOMPARE(panel.query_input->toolTip(), panel.field_error());
    }

    void unreadable_folder_is_reported()
    {
        // Root can read a folder even with no permissions, so the failure could not happen.
        if (geteuid() == 0)
            QSKIP("root reads every folder; the unprivileged run covers this");
        write_all(root + "/locked/secret.txt", "alpha\n");
        // Clearing every permission bit makes the folder unreadable to the owner.
        QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
        ProjectSearchPanel panel;
        prepare(panel, QStringLiteral("built-in"));
        panel.query_input->setText(QStringLiteral("alpha"));
        QVERIFY(run_search(panel));
        // Owner access is given back before any check can fail, so the temporary folder can still
        // be removed.
        QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner);
        QVERIFY2(panel.status_label->text().contains(QLatin1String("1 unreadable")),
                 qPrintable(panel.status_label->text()));
        // The tooltip names the unreadable folder by its path relative to the root.
        QVERIFY(panel.status_label->toolTip().startsWith(QLatin1String("locked: ")));
        // Still the tree's 7 matches: the locked file's match is not counted.
        QCOMPARE(panel.match_count(), 7);
    }

    // ---- in the window ----------------------------------------------------

    void toggled_seeded_and_closed_with_esc()
    {
        auto window = window_on_tree();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        ProjectSearchPanel *panel = probe(window).project_search_panel();
        QVERIFY(panel->isHidden());
        // The panel sits in the central widget's column below the splitter, so it spans the whole
        // width under the editors.
        auto *column = qobject_cast<QVBoxLayout *>(window->centralWidget()->layout());
        QVERIFY(column->indexOf(panel) > column->indexOf(probe(window).splitter()));

        window->new_file();
        CodeEditor *editor = window->current_editor();
        editor->setPlainText(QStringLiteral("one two\nthree"));
        QTextCursor cursor = editor->textCursor();
        // Characters 4 to 7 of "one two" select "two", which should become the query.
        cursor.setPosition(4);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);

        // Ctrl+Shift+F opens the panel with the selection as its query. The field takes focus with
        // its text selected, so typing replaces it.
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->query_input->text(), QStringLiteral("two"));
        QTRY_VERIFY(panel->query_input->hasFocus());
        QCOMPARE(panel->query_input->selectedText(), QStringLiteral("two"));

        // Esc in the panel closes it (and the find bar, as Esc always does).
        window->toggle_find_panel();
        panel->query_input->setFocus();
        QTRY_VERIFY(panel->query_input->hasFocus());
        QTest::keyClick(panel->query_input, Qt::Key_Escape);
        QVERIFY(panel->isHidden());
        QVERIFY(probe(window).find_panel()->isHidden());

        // Esc elsewhere leaves it open; Ctrl+Shift+F hides it again.
        cursor.setPosition(8);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);  // one line
        editor->setTextCursor(cursor);
        // The panel was hidden by Esc, so this toggle shows it again and takes the new selection.
        window->toggle_project_search();
        QCOMPARE(panel->query_input->text(), QStringLiteral("three"));
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(panel->isVisible());
        // The shortcut also works from the editor, and it hides the panel when it is already
        // shown.
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(panel->isHidden());
    }

    // The find bar and this panel take their switches from one place, which
    // keeps each panel's names and texts and reads the ticks the same way.
    void switches_come_from_one_place_data()
    {
        QTest::addColumn<QString>("panel");
        // The find bar's boxes carry no prefix; the project panel's names start with "project_".
        QTest::addColumn<QString>("prefix");  // of the boxes' object names
        // Only the find bar's Regex box mentions the \1..\9 replacement syntax.
        QTest::addColumn<bool>("regex_tip");  // the replacement syntax on Regex
        QTest::newRow("find bar") << "find"
                                  << "" << true;
        QTest::newRow("find in project") << "project"
                                         << "project_" << false;
    }
    void switches_come_from_one_place()
    {
        QFETCH(QString, panel);
        QFETCH(QString, prefix);
        QFETCH(bool, regex_tip);
        auto window = window_on_tree();
        FindReplacePanel *bar = probe(window).find_panel();
        ProjectSearchPanel *project = probe(window).project_search_panel();
        const bool in_bar = panel == QLatin1String("find");
        QWidget *owner = in_bar ? static_cast<QWidget *>(bar) : project;
        QLineEdit *field = in_bar ? bar->find_input : project->query_input;
        // Reads the options fresh on each call, so every check sees the boxes' current ticks.
        auto options = [&] { return in_bar ? bar->query().options() : project->query().options(); };

        const QList<FindSwitches *> homes = owner->findChildren<FindSwitches *>();
        // Exactly one shared switches widget per panel.
        QCOMPARE(homes.size(), 1);
        FindSwitches *switches = homes.first();
        const QList<QCheckBox *> boxes = {switches->match_case_chk, switches->whole_word_chk,
                                          switches->regex_chk};
        // The panel owns no other check boxes, and these three come in this order.
        QCOMPARE(owner->findChildren<QCheckBox *>(), boxes);
        const QList<QCheckBox *> members =
            in_bar ? QList<QCheckBox *>{bar->match_case_chk, bar->whole_word_chk, bar->regex_chk}
                   : QList<QCheckBox *>{project->match_case_chk, project->whole_word_chk,
                                        project->regex_chk};
        // The panel's own box members point at the same widgets as the shared ones.
        QCOMPARE(members, boxes);
        const QStringList names = {"match_case_chk", "whole_word_chk", "regex_chk"};
        const QStringList texts = {"Match Case", "Whole word", "Regex"};
        for (int i = 0; i < boxes.size(); ++i) {
            QCOMPARE(boxes[i]->objectName(), prefix + names[i]);
            QCOMPARE(boxes[i]->text(), texts[i]);
            QVERIFY(!boxes[i]->isChecked());
        }
        QVERIFY(boxes[0]->toolTip().isEmpty() && boxes[1]->toolTip().isEmpty());
        QCOMPARE(boxes[2]->toolTip().contains(QLatin1String("in the replacement \\1..\\9")),
                 regex_tip);

        // A query is entered so that query() reads the options.
        field->setText(QStringLiteral("alpha"));
        QCOMPARE(options().case_sensitive, false);
        // Each box in turn is ticked alone. It must set its own option and leave the other two
        // off.
        boxes[0]->setChecked(true);
        QVERIFY(options().case_sensitive && !options().whole_word && !options().regex);
        boxes[0]->setChecked(false);
        boxes[1]->setChecked(true);
        QVERIFY(!options().case_sensitive && options().whole_word && !options().regex);
        boxes[1]->setChecked(false);
        boxes[2]->setChecked(true);
        QVERIFY(!options().case_sensitive && !options().whole_word && options().regex);
        boxes[2]->setChecked(false);

        // Only the project panel's row order is walked here.
        if (in_bar)
            return;  // the bar's keyboard order has its own test
        // The project row keeps its keyboard order: left to right, then the
        // results (Stop is off while nothing runs).
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->toggle_project_search();
        // Six presses from the query field pass over the disabled Stop button to the results tree.
        QCOMPARE(
            tab_walk(project->query_input, 6),
            QStringList({"project_match_case_chk", "project_whole_word_chk", "project_regex_chk",
                         "project_search_btn", "project_close_btn", "project_results"}));
    }

    void open_tabs_are_searched_in_their_text()
    {
        auto window = window_on_tree();
        window->open_file(root + "/a.txt");
        CodeEditor *editor = window->current_editor();
        QVERIFY(editor);
        editor->moveCursor(QTextCursor::End);
        // The text exists only in the tab, not on disk, so a match proves the tab's text was
        // searched.
        editor->insertPlainText(QStringLiteral("zebra unsaved\n"));
        ProjectSearchPanel *panel = probe(window).project_search_panel();
        // Shows the panel with "zebra" already in the query.
        panel->show_focused(QStringLiteral("zebra"));
        QVERIFY(run_search(*panel));
        // Only a.txt matches, so the tab's unsaved text was searched in place of the file on disk.
        QCOMPARE(tree_of(panel->results), QStringList{"a.txt  (1) | 4: [zebra] unsaved"});
    }

    void activating_a_result_opens_and_selects_it_data()
    {
        QTest::addColumn<QString>("how");  // the file's state before
        QTest::newRow("nominal: file not open") << "closed";
        QTest::newRow("nominal: file already in a tab") << "open";
        QTest::newRow("nominal: file in the preview tab") << "preview";
        QTest::newRow("nominal: large file, selected once loaded") << "large";
    }
    void activating_a_result_opens_and_selects_it()
    {
        QFETCH(QString, how);
        QByteArray big;
        // The large case replaces sub/b.txt with 60001 lines and one match on the last. The
        // selection then has to wait for the file to load.
        if (how == QLatin1String("large")) {
            for (int i = 0; i < 60000; ++i)
                big += "line of filler text\n";
            big += "the alpha line\n";
            write_all(root + "/sub/b.txt", big);
        }
        auto window = window_on_tree();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Cleaned, so it compares equal to the path each file row keeps.
        const QString path = QDir::cleanPath(root + "/sub/b.txt");
        // A blank tab is opened first, so every case starts with a tab other than sub/b.txt's.
        window->new_file();
        if (how == QLatin1String("open"))
            window->open_file(path);
        else if (how == QLatin1String("preview"))
            window->open_preview(path);
        const int tabs_before = probe(window).tabs()->count();

        ProjectSearchPanel *panel = probe(window).project_search_panel();
        panel->show_focused(QStringLiteral("alpha"));
        // With whole word on, sub/b.txt's last row is the standalone "alpha" in the small file,
        // and the only match in the large one.
        panel->whole_word_chk->setChecked(true);
        QVERIFY(run_search(*panel));
        QTreeWidgetItem *row = nullptr;
        for (int i = 0; i < panel->results->topLevelItemCount(); ++i) {
            QTreeWidgetItem *file = panel->results->topLevelItem(i);
            if (file->data(0, ProjectSearchPanel::PathRole).toString() == path)
                row = file->child(file->childCount() - 1);
        }
        QVERIFY(row);
        // The row keeps its match: line counts from 1 and column from 0 within the line, as the
        // checks below read them.
        const auto match = row->data(0, ProjectSearchPanel::MatchRole).value<ProjectMatch>();

        panel->results->setFocus();
        panel->results->setCurrentItem(row);
        // Return activates the current row as a user would.
        QTest::keyClick(panel->results, Qt::Key_Return);
        CodeEditor *editor = window->current_editor();
        QCOMPARE(probe(window).document(editor)->path(), path);
        // A file in the preview tab must end up as an ordinary tab.
        QVERIFY(!probe(window).document(editor)->is_preview());
        // A new tab is added only when the file was not open before; the bool adds 1 for "closed"
        // and "large" and 0 otherwise.
        QCOMPARE(probe(window).tabs()->count(),
                 tabs_before + (how == QLatin1String("closed") || how == QLatin1String("large")));
        // The long timeout covers loading the large file before the selection is applied.
        QTRY_VERIFY_WITH_TIMEOUT(editor->textCursor().hasSelection(), 30000);
        const QTextCursor cursor = editor->textCursor();
        QCOMPARE(cursor.selectedText(), QStringLiteral("alpha"));
        QCOMPARE(cursor.blockNumber() + 1, match.line);
        QCOMPARE(cursor.selectionStart() - cursor.block().position(), match.column);
        QTRY_VERIFY(editor->hasFocus());
        // The line is brought into view.
        const QRect shown = editor->viewport()->rect();
        // The cursor's centre lies inside the viewport, so the editor scrolled to the line.
        QVERIFY(shown.contains(editor->cursorRect(cursor).center()));

        // Again: the same tab, no new one.
        panel->results->setCurrentItem(row);
        // Activating the same row again must reuse the tab it opened.
        QTest::keyClick(panel->results, Qt::Key_Return);
        QCOMPARE(window->current_editor(), editor);
        QCOMPARE(probe(window).tabs()->count(),
                 tabs_before + (how == QLatin1String("closed") || how == QLatin1String("large")));
    }
};

// Builds the application object that the widget tests need and runs every test slot in turn.
QTEST_MAIN(TestProjectSearchPanel)
#include "tst_project_search_panel.moc"
