// Zoom level: buttons, menu, Ctrl+wheel, the default-zoom dialog and the
// adaptation to the screens' logical DPI.
#include "app/simple_editor.h"
#include "dialogs/fonts.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QWheelEvent>

#include "app/zoom_math.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "themes/theme_controller.h"

// The sum is taken in long long, so a large delta cannot overflow int before clamped_zoom holds it
// within MIN_ZOOM..MAX_ZOOM (20..500); for example, 495 + 10 gives 505, which is held at 500.
void SimpleEditor::adjust_zoom(int delta_pct)
{
    zoom_level = clamped_zoom(static_cast<long long>(zoom_level) + delta_pct);
    if (CodeEditor *editor = current_editor())
        apply_zoom_to_editor(editor);
    update_status_bar();
}

void SimpleEditor::reset_zoom()
{
    zoom_level = 100;
    if (CodeEditor *editor = current_editor())
        apply_zoom_to_editor(editor);  // 10 points at 100 %
    update_status_bar();
}

void SimpleEditor::wheelEvent(QWheelEvent *event)
{
    // Only Ctrl alone zooms: with Ctrl+Shift the equality fails and the event goes to the base
    // class. Each notch steps by 10 whatever its size, and a delta of 0 counts as a step down,
    // since it is not above 0.
    if (QApplication::keyboardModifiers() == Qt::ControlModifier) {
        adjust_zoom(event->angleDelta().y() > 0 ? 10 : -10);
        event->accept();
        return;
    }
    QMainWindow::wheelEvent(event);
}

void SimpleEditor::set_default_zoom_dialog()
{
    bool ok = false;
    // The dialog only offers MIN_ZOOM..MAX_ZOOM in steps of 5, so the chosen value needs no
    // clamping.
    const int chosen =
        QInputDialog::getInt(this, tr("Set Default Zoom"), tr("Default zoom percent:"), zoom_level,
                             MIN_ZOOM, MAX_ZOOM, 5, &ok);
    if (!ok)
        return;
    zoom_level = chosen;
    if (CodeEditor *editor = current_editor())
        apply_zoom_to_editor(editor);
    // The level is copied so that the settings callback captures a plain value rather than this.
    const int zoom = zoom_level;
    update_settings([zoom](Settings &settings) { settings.set_default_zoom(zoom); });
    update_status_bar();
}

void SimpleEditor::_set_zoom_from_dpi(qreal dpi)
{
    // This replaces any manual zoom with the screen's own level; for example, 144 DPI gives 150,
    // and the part above 125 counts three quarters, so the level is 125 + 25 × 0.75 = 143 after
    // truncation.
    zoom_level = zoom_from_dpi(dpi);
    if (CodeEditor *editor = current_editor())
        apply_zoom_to_editor(editor);
    update_status_bar();
}

void SimpleEditor::_adjust_global_font_for_dpi(qreal dpi)
{
    // QApplication::setFont needs an application object; without one, nothing is changed.
    if (!qApp)
        return;
    QApplication::setFont(QFont(interface_font_family(), app_font_point_size_for_dpi(dpi)));
}

void SimpleEditor::_install_dpi_watchers()
{
    if (!qApp)
        return;
    const auto screens = QGuiApplication::screens();
    // Screens that already exist are hooked up here, and the signals below cover screens that come
    // later.
    for (QScreen *screen : screens)
        _on_screen_added(screen);
    connect(qApp, &QGuiApplication::screenAdded, this,
            [this](QScreen *screen) { _on_screen_added(screen); });
    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this](QScreen *screen) { _on_screen_removed(screen); });

    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary) {
        // Without a primary screen there is no DPI to scale by, so the stored level is only held
        // in range.
        zoom_level = clamped_zoom(zoom_level);
        update_status_bar();
        return;
    }
    const qreal dpi = primary->logicalDotsPerInch();
    _adjust_global_font_for_dpi(dpi);
    // The stored default is relative to the screen's own level.
    zoom_level = startup_zoom(zoom_level, dpi);
    if (CodeEditor *editor = current_editor())
        apply_zoom_to_editor(editor);
    update_status_bar();
}

int SimpleEditor::zoom_level_to_store() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    // With no primary screen, 96 DPI gives a screen level of 100, so the level is stored as it
    // stands; at 144 DPI, 143 is stored as 100.
    return zoom_to_store(zoom_level, primary ? primary->logicalDotsPerInch() : 96.0);
}

void SimpleEditor::_on_screen_added(QScreen *screen)
{
    if (!screen)
        return;
    // The connection lives only as long as both the screen and this window.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this,
            [this](qreal dpi) { _on_dpi_changed(dpi); });
}

void SimpleEditor::_on_screen_removed(QScreen *)
{
    // A screen that goes away takes its connection with it.
}

void SimpleEditor::_on_dpi_changed(qreal dpi)
{
    // A DPI change on any screen, not only the primary one, resets the zoom to that screen's
    // level.
    _adjust_global_font_for_dpi(dpi);
    restore_window_fonts();
    _set_zoom_from_dpi(dpi);
    theme_->reapply();
    _normalize_fonts();
}
