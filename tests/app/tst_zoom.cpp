// Zoom: manual steps, Ctrl+wheel, the default-zoom dialog and DPI adaptation.
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtMath>
#include <QtTest>

#include <cmath>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "app/zoom_math.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

void store_default_zoom(int level)
{
    // The settings are read, changed in one key and saved, so any other stored values are kept.
    json config = load_config();
    config["default_zoom"] = level;
    QVERIFY(save_config(config));
}

// The logical DPI of the primary screen is the same value the window is expected to adapt to at
// startup.
qreal primary_dpi() { return QGuiApplication::primaryScreen()->logicalDotsPerInch(); }

}  // namespace

// The tests change the application-wide font. The font from before the first test is saved in
// initTestCase and restored after every test, so a DPI test cannot leak a point size into the
// next.
class TestZoom : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    QFont app_font;

private slots:
    void initTestCase() { app_font = QApplication::font(); }
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup()
    {
        home.reset();
        QApplication::setFont(app_font);
    }

    // ---- arithmetic -------------------------------------------------------

    void zoom_from_dpi_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("point_size");
        // Up to 120 DPI, the zoom is the DPI as a percentage of 96, truncated; 100 DPI gives
        // 104.17, so 104. Above 125 it grows more slowly, so 144 gives 143 and 192 gives 181. The
        // zoom is bounded to 50..400, zero gives 50, and NaN gives 100.
        QTest::newRow("48") << 48.0 << 50 << 6;
        // The point size is a tenth of the zoom, truncated (143 gives 14, 256 gives 25, 75 gives
        // 7), but the 50 rows expect 6.
        QTest::newRow("72") << 72.0 << 75 << 7;
        QTest::newRow("96") << 96.0 << 100 << 10;
        QTest::newRow("100 truncates") << 100.0 << 104 << 10;
        QTest::newRow("120") << 120.0 << 125 << 12;
        QTest::newRow("121 slows above 125") << 121.0 << 125 << 12;
        QTest::newRow("144 gives 143, not 150") << 144.0 << 143 << 14;
        QTest::newRow("168") << 168.0 << 162 << 16;
        QTest::newRow("192") << 192.0 << 181 << 18;
        QTest::newRow("288") << 288.0 << 256 << 25;
        QTest::newRow("480 clamps to 400") << 480.0 << 400 << 40;
        QTest::newRow("24 clamps to 50") << 24.0 << 50 << 6;
        QTest::newRow("robustness: zero") << 0.0 << 50 << 6;
        QTest::newRow("robustness: not a number") << std::nan("") << 100 << 10;
    }
    void zoom_from_dpi()
    {
        QFETCH(double, dpi);
        QFETCH(int, zoom);
        QFETCH(int, point_size);
        QCOMPARE(::zoom_from_dpi(dpi), zoom);
        QCOMPARE(editor_point_size(zoom), point_size);
    }

    void app_font_for_dpi_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("point_size");
        // The application font is 10 pt up to and including 144 DPI, 9 pt above 144 up to and
        // including 192 DPI, and 8 pt above 192 DPI.
        QTest::newRow("96") << 96.0 << 10;
        QTest::newRow("120") << 120.0 << 10;
        QTest::newRow("144 is not above 144") << 144.0 << 10;
        QTest::newRow("144.5") << 144.5 << 9;
        QTest::newRow("192 is not above 192") << 192.0 << 9;
        QTest::newRow("193") << 193.0 << 8;
    }
    void app_font_for_dpi()
    {
        QFETCH(double, dpi);
        QFETCH(int, point_size);
        QCOMPARE(app_font_point_size_for_dpi(dpi), point_size);

        SimpleEditor window;
        // The DPI is passed in directly, so the check of the application-wide font does not depend
        // on the screen the test runs on.
        window._adjust_global_font_for_dpi(dpi);
        QCOMPARE(QApplication::font().pointSize(), point_size);
        // The family is replaced along with the size.
        QCOMPARE(QApplication::font().family(), QStringLiteral("Segoe UI"));
    }

    // ---- manual zoom ------------------------------------------------------

    void manual_steps_clamp_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        // Manual steps stay within 20..500. 495 + 10 = 505 gives 500, and 25 − 10 = 15 gives 20.
        QTest::newRow("zoom in from 100") << 100 << 10 << 110;
        QTest::newRow("zoom in at 500 stays") << 500 << 10 << 500;
        QTest::newRow("zoom out at 20 stays") << 20 << -10 << 20;
        QTest::newRow("zoom out at 25 gives 20") << 25 << -10 << 20;
        QTest::newRow("zoom in at 495 gives 500") << 495 << 10 << 500;
    }
    void manual_steps_clamp()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        SimpleEditor window;
        // zoom_level() is assigned through, so every row starts from a known level whatever the
        // screen's DPI.
        probe(window).zoom_level() = start;
        window.adjust_zoom(delta);
        QCOMPARE(probe(window).zoom_level(), expected);
        QVERIFY2(
            probe(window).status_label()->text().endsWith(QStringLiteral("Zoom %1%").arg(expected)),
            qPrintable(probe(window).status_label()->text()));
        // Manual steps are not stored.
        QCOMPARE(config_int(load_config(), "default_zoom"), 100);
    }

    // There is one zoom level for the window, but changing it resizes only the current editor.
    void zoom_reaches_the_current_editor_only()
    {
        SimpleEditor window;
        probe(window).zoom_level() = 100;
        window.new_file();
        CodeEditor *first = window.current_editor();
        window.new_file();
        CodeEditor *second = window.current_editor();
        QVERIFY(first && second && first != second);
        QCOMPARE(second->font().pointSize(), 10);

        // From 100, +50 gives 150 and a 15 pt font in the second editor, while the first editor
        // keeps 10 pt.
        window.adjust_zoom(+50);
        QCOMPARE(second->font().pointSize(), 15);
        QCOMPARE(first->font().pointSize(), 10);

        // After the tab switch, the status text shows the window's level of 150 while the first
        // editor stays at 10 pt. QTRY waits for the status to follow the switch.
        probe(window).tabs()->setCurrentWidget(first);
        QTRY_VERIFY(probe(window).status_label()->text().endsWith(QStringLiteral("Zoom 150%")));
        QCOMPARE(first->font().pointSize(), 10);

        probe(window).tabs()->setCurrentWidget(second);
        // The reset returns to 100 and rescales the current editor, but writes nothing to the
        // stored default.
        window.reset_zoom();
        QCOMPARE(probe(window).zoom_level(), 100);
        QCOMPARE(second->font().pointSize(), 10);
        QVERIFY(probe(window).status_label()->text().endsWith(QStringLiteral("Zoom 100%")));
        QCOMPARE(config_int(load_config(), "default_zoom"), 100);
    }

    void wheel_zooms_with_ctrl_alone_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("consumed");
        // Each Ctrl step is one 120 notch and moves the zoom by 10.
        QTest::newRow("ctrl, away from the user")
            << int(Qt::ControlModifier) << QPoint(0, 120) << 110 << true;
        QTest::newRow("ctrl, towards the user")
            << int(Qt::ControlModifier) << QPoint(0, -120) << 90 << true;
        // An angle with no positive vertical part, here purely sideways, zooms out.
        QTest::newRow("ctrl, sideways zooms out")
            << int(Qt::ControlModifier) << QPoint(120, 0) << 90 << true;
        // With Ctrl+Shift or no modifier, the zoom stays at 100 and the event is left unaccepted
        // for others to handle.
        QTest::newRow("ctrl+shift passes on")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << QPoint(0, 120) << 100 << false;
        QTest::newRow("plain wheel passes on")
            << int(Qt::NoModifier) << QPoint(0, 120) << 100 << false;
    }
    void wheel_zooms_with_ctrl_alone()
    {
        QFETCH(int, modifiers);
        QFETCH(QPoint, angle);
        QFETCH(int, expected);
        QFETCH(bool, consumed);
        const auto held = Qt::KeyboardModifiers(modifiers);
        SimpleEditor window;
        probe(window).zoom_level() = 100;

        // A spontaneous key event is what updates the application's idea of
        // the held modifiers.
        QTest::keyPress(&window, Qt::Key_Control, held);
        QCOMPARE(QApplication::keyboardModifiers(), held);
        const QPointF pos(500, 300);
        // The arguments are the local position, the global position, an empty pixel delta, the
        // row's angle delta, no buttons, the held modifiers, no scroll phase and no inversion.
        QWheelEvent wheel(pos, window.mapToGlobal(pos.toPoint()), QPoint(), angle, Qt::NoButton,
                          held, Qt::NoScrollPhase, false);
        // An event starts out accepted, so it is cleared here. Being accepted afterwards then
        // shows the window consumed it.
        wheel.setAccepted(false);
        QApplication::sendEvent(&window, &wheel);
        // Releasing the key keeps the held modifiers from carrying into later tests.
        QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);

        QCOMPARE(probe(window).zoom_level(), expected);
        QCOMPARE(wheel.isAccepted(), consumed);
    }

    void set_default_zoom_dialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("expected_zoom");
        QTest::addColumn<int>("expected_point_size");
        // The dialog starts from 130 (120 + 10). OK sets 145 and 14 pt and stores 145; Cancel
        // keeps 130 and 13 pt and leaves the stored 100.
        QTest::newRow("OK stores and applies") << true << 145 << 14;
        QTest::newRow("cancel changes nothing") << false << 130 << 13;
    }
    void set_default_zoom_dialog()
    {
        QFETCH(bool, accept);
        QFETCH(int, expected_zoom);
        QFETCH(int, expected_point_size);
        SimpleEditor window;
        window.new_file();
        CodeEditor *editor = window.current_editor();
        QVERIFY(editor);
        probe(window).zoom_level() = 120;
        window.adjust_zoom(+10);

        ModalAnswerer answerer;
        int start = 0, minimum = 0, maximum = 0, step = 0;
        QString label;
        // The handler records the dialog's range, step, start value and label before answering,
        // since they are unreadable once it closes.
        answerer.arm([&](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            // Any dialog other than the zoom input is rejected, so an unexpected question cannot
            // block the call.
            if (!input)
                return ModalAnswerer::reject()(dialog);
            start = input->intValue();
            minimum = input->intMinimum();
            maximum = input->intMaximum();
            step = input->intStep();
            label = input->labelText();
            if (!accept)
                return input->reject();
            input->setIntValue(145);
            input->accept();
        });
        // The answerer is armed before the call, because the modal dialog blocks inside
        // set_default_zoom_dialog until answered.
        window.set_default_zoom_dialog();

        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Set Default Zoom"));
        QCOMPARE(label, QStringLiteral("Default zoom percent:"));
        // The dialog starts from the level in force, 130, not from the stored default of 100.
        QCOMPARE(start, 130);
        QCOMPARE(minimum, 20);
        QCOMPARE(maximum, 500);
        QCOMPARE(step, 5);
        QCOMPARE(probe(window).zoom_level(), expected_zoom);
        QCOMPARE(editor->font().pointSize(), expected_point_size);
        QVERIFY(probe(window).status_label()->text().endsWith(
            QStringLiteral("Zoom %1%").arg(expected_zoom)));
        QCOMPARE(config_int(load_config(), "default_zoom"), accept ? 145 : 100);
    }

    // ---- DPI --------------------------------------------------------------

    // The stored default is relative to the screen: storing at exit and
    // starting again gives the same level on the same screen, and a level
    // stored on a dense screen does not stick to an ordinary one.
    void stored_zoom_is_relative_to_the_screen_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("zoom");    // in force at exit
        QTest::addColumn<int>("stored");  // what the settings get
        // At 96 DPI, the screen's level is 100, so the stored value equals the level in force.
        QTest::newRow("nominal: 96 DPI stores the level itself") << 96.0 << 150 << 150;
        QTest::newRow("nominal: 96 DPI, Zoom In from 150") << 96.0 << 160 << 160;
        // At 144 DPI, the screen's level is 143, so 143 stores 100. 179 stores 125 because 179 /
        // 143 = 1.2517, which rounds to 125.
        QTest::newRow("fault mended: the screen's own level at 144 DPI stores 100")
            << 144.0 << 143 << 100;
        QTest::newRow("a choice on top of 144 DPI") << 144.0 << 179 << 125;
        // At 120 DPI, the screen's level is 125, and 150 / 125 gives 120.
        QTest::newRow("120 DPI") << 120.0 << 150 << 120;
        QTest::newRow("dense 288 DPI") << 288.0 << 256 << 100;
        // At 288 DPI, a level of 20 is 7.8% of 256, which is clamped back up to 20. At 48 DPI, 500
        // is 1000% of 50, which is clamped down to 500.
        QTest::newRow("edge: the lowest level on a dense screen stays in range")
            << 288.0 << 20 << 20;
        QTest::newRow("edge: the highest level on a sparse screen stays in range")
            << 48.0 << 500 << 500;
    }
    void stored_zoom_is_relative_to_the_screen()
    {
        QFETCH(double, dpi);
        QFETCH(int, zoom);
        QFETCH(int, stored);
        QCOMPARE(zoom_to_store(zoom, dpi), stored);
        // Starting on an ordinary screen: the stored choice, not the dense
        // screen's level.
        QCOMPARE(startup_zoom(stored, 96.0), stored);
        // Starting again on the same screen gives the level back, within the
        // rounding of a percent, and storing that again is stable.
        const int again = startup_zoom(stored, dpi);
        // The round trip loses at most a percent of rounding; for example, at 144 DPI, 179 stores
        // 125 and 143 × 1.25 = 178.75 gives 179. The clamped rows are exempt because clamping
        // loses the ratio.
        QVERIFY2(qAbs(again - zoom) <= 2 || stored == 20 || stored == 500,
                 qPrintable(QString::number(again)));
        // Storing the level obtained at startup and starting again must give the same level, so
        // repeated exits do not drift.
        QCOMPARE(startup_zoom(zoom_to_store(again, dpi), dpi), again);
    }

    void startup_zoom_from_stored_default_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("follows_screen_only");
        // A stored value within 20..500 other than 100 scales the screen's level. 100, or any
        // value out of range, leaves the screen's level alone.
        QTest::newRow("a chosen default on top of the screen's level") << 150 << false;
        QTest::newRow("the lowest level") << 20 << false;
        QTest::newRow("the untouched default is the screen's level") << 100 << true;
        QTest::newRow("robustness: out of range follows the screen") << 9000 << true;
        QTest::newRow("robustness: negative follows the screen") << -40 << true;
    }
    void startup_zoom_from_stored_default()
    {
        QFETCH(int, stored);
        QFETCH(bool, follows_screen_only);
        store_default_zoom(stored);
        // A foreign font is set beforehand, so the check below shows that startup replaced it with
        // the DPI-based size.
        QApplication::setFont(QFont(QStringLiteral("Other"), 15));

        SimpleEditor window;
        // The expectation is computed from the real primary screen, so the test holds on any DPI.
        // For example, at 96 DPI a stored 150 gives 100 × 150 / 100 = 150.
        const int from_screen = ::zoom_from_dpi(primary_dpi());
        const int expected = follows_screen_only
                                 ? from_screen
                                 : qBound(20, int(std::lround(from_screen * stored / 100.0)), 500);
        QCOMPARE(probe(window).zoom_level(), expected);
        QVERIFY(probe(window).status_label()->text().endsWith(
            QStringLiteral("Zoom %1%").arg(probe(window).zoom_level())));
        // The application font follows the screen either way.
        QCOMPARE(QApplication::font().pointSize(), app_font_point_size_for_dpi(primary_dpi()));
        // Startup reads the stored default but does not rewrite it.
        QCOMPARE(config_int(load_config(), "default_zoom"), stored);
    }

    void dpi_change_replaces_the_zoom()
    {
        SimpleEditor window;
        window.new_file();
        CodeEditor *editor = window.current_editor();
        QVERIFY(editor);
        // The manual step gives a level that the DPI change must discard.
        window.adjust_zoom(+70);
        // The sheet is cleared and an odd window font is set, so the checks below can tell that
        // the window restyled itself and reset its font after the change.
        window.setStyleSheet(QString());
        window.setFont(QFont(QStringLiteral("Other"), 20));
        // Written by hand, so any rewrite by the program shows in the bytes.
        const QByteArray settings_before = "{\"default_zoom\": 100}";
        write_all(CONFIG_PATH, settings_before);

        // The screen's own signal is emitted directly to simulate a DPI change without a real
        // second screen.
        emit QGuiApplication::primaryScreen()->logicalDotsPerInchChanged(192.0);

        // The level becomes the 192 DPI screen level of 181, with 18 pt in the editor, discarding
        // the earlier +70.
        QCOMPARE(probe(window).zoom_level(), 181);
        QCOMPARE(editor->font().pointSize(), 18);
        QVERIFY(probe(window).status_label()->text().endsWith(QStringLiteral("Zoom 181%")));
        // 192 DPI is not above 192, so the application font is 9 pt.
        QCOMPARE(QApplication::font().pointSize(), 9);
        QCOMPARE(window.font().pointSize(), 10);
        QCOMPARE(probe(window).status_label()->font().pointSize(), 9);
        // The theme is styled again, without touching the settings.
        QVERIFY(!window.styleSheet().isEmpty());
        // The settings file's bytes are unchanged, so the DPI change stored no zoom.
        QCOMPARE(read_all(CONFIG_PATH), settings_before);
    }
};

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
