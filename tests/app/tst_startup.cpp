// The main window's construction: geometry, widgets and fields from settings.
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "support/test_support.h"
#include "support/window_probe.h"

class TestStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void window_built_from_defaults()
    {
        // The window is never shown, so every check covers only what the constructor sets: the
        // title, the geometry, the flags read from settings, no open tabs, and the fixed sizes of
        // the button bar and the sidebar button.
        SimpleEditor window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Scribolt++"));
        QCOMPARE(window.geometry(), QRect(100, 100, 1000, 640));
        QCOMPARE(probe(window).default_folder(), home->path());
        QVERIFY(probe(window).show_line_numbers());
        QVERIFY(!probe(window).show_line_pattern());
        QVERIFY(probe(window).resume_on_launch());
        QCOMPARE(probe(window).tabs()->count(), 0);
        QCOMPARE(probe(window).save_button()->text(), QStringLiteral("\U0001F4BE Save"));
        QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("centralWidget"));
        QCOMPARE(probe(window).button_bar()->height(), 52);
        QCOMPARE(probe(window).sidebar_btn()->size(), QSize(40, 24));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
