// Collapsing and re-opening the project tree from the status-bar button.
#include <QFileSystemModel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QtTest>

#include "app/simple_editor.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

const QString OPEN_TEXT = QStringLiteral("\u25C0\uFE0F");       // tree shown
const QString COLLAPSED_TEXT = QStringLiteral("\u25B6\uFE0F");  // tree collapsed

}  // namespace

// Each test gets a fresh home folder holding notes.txt and a freshly shown editor from init(), and
// cleanup() destroys both again, so no sidebar state carries over from one test row to the next.
class TestSidebarCollapse : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    // The tree's share is the first splitter size, so it reads 0 once the splitter itself has
    // collapsed the tree, as after setSizes({0, 1000}).
    int tree_share() const { return probe(window).splitter()->sizes().first(); }
    QString button_text() const { return probe(window).sidebar_btn()->text(); }
    // Collapsed means three things together: a hidden tree, a maximum width of 0 and
    // COLLAPSED_TEXT; only the hidden state is polled, so the other two must already hold when it
    // turns true.
    void wait_until_collapsed()
    {
        QTRY_VERIFY(probe(window).tree()->isHidden());
        QCOMPARE(probe(window).tree()->maximumWidth(), 0);
        QCOMPARE(button_text(), COLLAPSED_TEXT);
    }
    // The width and the text are both polled because they change when the opening animation ends,
    // while the tree is already visible from the start of the opening.
    void wait_until_shown()
    {
        QTRY_COMPARE(probe(window).tree()->maximumWidth(), 260);
        QVERIFY(probe(window).tree()->isVisible());
        QTRY_COMPARE(button_text(), OPEN_TEXT);
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        // The file is written before the editor is built, so the folder is not empty by the time
        // the editor exists.
        write_all(home->file(QStringLiteral("notes.txt")), "x");
        window = std::make_unique<SimpleEditor>();
        // Built but not yet shown: the tree is not visible, so it reads collapsed.
        QCOMPARE(button_text(), COLLAPSED_TEXT);
        window->show();
        // Each test then polls for OPEN_TEXT before acting, because the start-up synchronisation
        // is posted and may not have run when the window is first exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // The window goes first, before the home folder it was built over is removed.
        window.reset();
        home.reset();
    }

    void startup_sync_data()
    {
        QTest::addColumn<QList<int>>("sizes");  // empty: as laid out
        QTest::addColumn<bool>("shown");
        QTest::newRow("default layout") << QList<int>() << true;
        // A zero share for the tree must read as collapsed after a sync: hidden, maximum width 0,
        // collapsed text.
        QTest::newRow("tree share collapsed") << QList<int>{0, 1000} << false;
    }
    void startup_sync()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(bool, shown);
        QTRY_COMPARE(button_text(), OPEN_TEXT);  // the posted synchronisation ran
        if (!sizes.isEmpty()) {
            probe(window).splitter()->setSizes(sizes);
            // The sync is called by hand because setSizes alone leaves the button text as it was.
            window->_sync_sidebar_state();
        }
        QCOMPARE(probe(window).tree()->isVisible(), shown);
        QCOMPARE(probe(window).tree()->maximumWidth(), shown ? 260 : 0);
        QCOMPARE(button_text(), shown ? OPEN_TEXT : COLLAPSED_TEXT);
        if (shown) {
            // A shown tree gets between 40 and 260 pixels; even when offered 600 of 1000 it stays
            // at most 260, its maximum width.
            QVERIFY(tree_share() >= 40 && tree_share() <= 260);
            probe(window).splitter()->setSizes({600, 400});
            QVERIFY(tree_share() <= 260);
        }
    }

    void close_then_open_by_clicks()
    {
        QTRY_COMPARE(button_text(), OPEN_TEXT);
        QTreeView *tree = probe(window).tree();
        // The file system model fills in later, hence polling for a row before selecting the first
        // one.
        QTRY_VERIFY(probe(window).model()->rowCount(tree->rootIndex()) > 0);
        const QString folder = probe(window).default_folder();
        const QModelIndex item = probe(window).model()->index(0, 0, tree->rootIndex());
        tree->setCurrentIndex(item);
        // Closing must start from this share, so it is read before the click.
        const int share = tree_share();

        QTest::mouseClick(probe(window).sidebar_btn(), Qt::LeftButton);
        QPointer<QPropertyAnimation> closing = probe(window).last_anim();
        QVERIFY(closing);
        QCOMPARE(closing->startValue().toInt(), share);
        QCOMPARE(closing->endValue().toInt(), 0);
        QCOMPARE(closing->duration(), 220);
        QCOMPARE(closing->easingCurve().type(), QEasingCurve::InCubic);
        // The button text changes only when the animation ends, so right after the click it still
        // reads open.
        QCOMPARE(button_text(), OPEN_TEXT);  // until the animation ends
        wait_until_collapsed();

        QTest::mouseClick(probe(window).sidebar_btn(), Qt::LeftButton);
        QPointer<QPropertyAnimation> opening = probe(window).last_anim();
        QVERIFY(opening);
        QCOMPARE(opening->startValue().toInt(), 0);
        QCOMPARE(opening->endValue().toInt(), 260);
        QCOMPARE(opening->duration(), 260);
        QCOMPARE(opening->easingCurve().type(), QEasingCurve::OutCubic);
        // Opening makes the tree visible at once, while the text still reads collapsed until the
        // animation ends.
        QVERIFY(tree->isVisible());
        QCOMPARE(button_text(), COLLAPSED_TEXT);  // until the animation ends
        wait_until_shown();

        // A full close and reopen keeps both the default folder and the selected item.
        QCOMPARE(probe(window).default_folder(), folder);
        QCOMPARE(tree->currentIndex(), QModelIndex(item));
    }

    void narrowed_tree_opens_on_next_click_data()
    {
        // Both rows reach a zero share; only the synced row also turns the text to COLLAPSED_TEXT
        // before the click.
        QTest::addColumn<bool>("synced");  // the start-up sync saw it collapsed
        QTest::newRow("collapsed by the splitter") << false;
        QTest::newRow("collapsed at start-up") << true;
    }
    void narrowed_tree_opens_on_next_click()
    {
        QFETCH(bool, synced);
        QTRY_COMPARE(button_text(), OPEN_TEXT);
        // The splitter's own collapse: what dragging the handle to the edge does.
        probe(window).splitter()->setSizes({0, 1000});
        QCOMPARE(tree_share(), 0);
        if (synced)
            window->_sync_sidebar_state();
        else
            QCOMPARE(button_text(), OPEN_TEXT);  // dragging alone changes no text

        // Either way the click opens from 0 to 260, even when the text still reads open.
        QTest::mouseClick(probe(window).sidebar_btn(), Qt::LeftButton);
        QVERIFY(probe(window).last_anim());
        QCOMPARE(probe(window).last_anim()->startValue().toInt(), 0);
        QCOMPARE(probe(window).last_anim()->endValue().toInt(), 260);
        wait_until_shown();
        QTRY_VERIFY(tree_share() >= 40);
    }

    void replaced_animation_never_finishes_data()
    {
        QTest::addColumn<QString>("first");   // the animation under way
        QTest::addColumn<QString>("second");  // what replaces it
        QTest::newRow("click while closing") << "close"
                                             << "click";
        QTest::newRow("click while opening") << "open"
                                             << "click";
        QTest::newRow("open replaces close") << "close"
                                             << "open";
        QTest::newRow("close replaces open") << "open"
                                             << "close";
    }
    // The first animation runs 40 ms and its replacement 400 ms; the replaced one must be stopped
    // and deleted, and its finishing step must never be applied.
    void replaced_animation_never_finishes()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QTRY_COMPARE(button_text(), OPEN_TEXT);
        QTreeView *tree = probe(window).tree();
        // Opening rows first close the tree with a 1 ms animation, so there is something to open.
        if (first == QLatin1String("open")) {
            window->animate_sidebar_close(1);
            wait_until_collapsed();
        }

        // The first animation would end long before the second one; if its
        // finishing step survived the replacement it would show at the end.
        if (first == QLatin1String("close"))
            window->animate_sidebar_close(40);
        else
            window->animate_sidebar_open(40);
        // QPointer turns null once the animation is deleted, so the checks below never touch a
        // freed object.
        QPointer<QPropertyAnimation> replaced = probe(window).last_anim();
        QVERIFY(replaced);
        const int share = tree_share();

        bool expect_shown = false;
        if (second == QLatin1String("click")) {
            window->toggle_sidebar_animated();
            // Still wide when closing: closes again from there; opening: from 0.
            expect_shown = first == QLatin1String("open");
            QCOMPARE(probe(window).last_anim()->startValue().toInt(), expect_shown ? 0 : share);
        } else if (second == QLatin1String("open")) {
            window->animate_sidebar_open(400);
            expect_shown = true;
        } else {
            window->animate_sidebar_close(400);
        }
        QVERIFY(probe(window).last_anim() != replaced);
        // The replaced animation may already be deleted; if it still exists it must at least be
        // stopped.
        QVERIFY(!replaced || replaced->state() == QAbstractAnimation::Stopped);
        QTRY_VERIFY(replaced.isNull());

        if (expect_shown) {
            wait_until_shown();
        } else {
            // An old opening that finished would have reset the width to 260.
            QTRY_VERIFY(tree->isHidden());
            QCOMPARE(tree->maximumWidth(), 0);
            QCOMPARE(button_text(), COLLAPSED_TEXT);
        }
        QTRY_VERIFY(!probe(window).last_anim());  // a finished animation is released too
    }
};

QTEST_MAIN(TestSidebarCollapse)
#include "tst_sidebar_collapse.moc"
