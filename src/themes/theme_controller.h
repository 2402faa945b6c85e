// ThemeController: the theme state of the main window, styling it, dark mode,
// and the theme editor's window side.
//
// Its members are defined in three files:
//   - state and lookups ..................... src/themes/theme_state.cpp
//   - applying a theme, family, dark mode ... src/themes/theme_application.cpp
//   - the theme editor, window side ......... src/themes/theme_editor_window.cpp
//
// It styles the widgets it is given and says through its signals what the
// window around them must do in turn.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "settings/json.h"

class QStatusBar;
class QTreeView;
class QWidget;

class ThemeController : public QObject {
    Q_OBJECT

public:
    // `window` takes the window-wide style sheet, parents the theme editor
    // and owns the controller.
    explicit ThemeController(QWidget *window);

    // ---- State and lookups (theme_state.cpp) ----------------------------
    // Takes the choice the settings hold and reads (or creates) the custom
    // theme file; nothing is applied yet.
    void load(const QString &theme_key, bool dark);
    const bool &dark_mode() const { return dark_mode_; }
    const QString &current_theme_key() const { return current_theme_key_; }
    const json &applied_theme() const { return applied_theme_; }
    // Light or dark while the theme editor previews one, else none.
    std::optional<bool> preview_mode() const { return preview_mode_; }
    json resolve_theme(const QString &key) const;
    // The colour map of the record in force, for the window's mode or, when
    // given, the previewed one (true: light).
    json theme_colors(std::optional<bool> preview_mode_light = std::nullopt) const;
    json ensure_theme_complete(const json &record) const;

    // ---- Application and dark mode (theme_application.cpp) --------------
    // The bars with rules of their own, and the tree whose header each
    // application resets; any of them may be null.
    void set_styled_widgets(QWidget *button_bar, QStatusBar *status_bar, QTreeView *tree);
    // family: a theme record (object) or a theme key (string).
    void apply_theme(const json &family, bool dark = false, bool persist_config = false);
    void set_theme_family(const QString &key);
    void toggle_dark_mode();
    // Styles the window again from the record in force in the window's mode,
    // writing nothing.
    void reapply();

    // ---- Theme editor, window side (theme_editor_window.cpp) ------------
    void open_theme_editor();
    // What the editor sends: a record to preview, and with `save` to keep.
    void apply_from_editor(const json &record, bool preview_mode_light = true, bool save = false);
    void set_preview_mode(std::optional<bool> light);

signals:
    // At the end of every application: editors take the colours in force
    // and the shared fonts go back.
    void theme_applied();
    // The editor's preview mode began, changed or ended: editors follow.
    void preview_mode_changed();
    // A family was chosen; once the command that chose it has returned, the
    // menus must show it and the fonts go back.
    void family_chosen();
    // The mode was switched; once the click has returned, the menus and the
    // status line must follow and the fonts go back.
    void dark_mode_toggled();
    // A custom theme saved from the editor is now the window's: the menus
    // must show it at once.
    void custom_theme_saved();
    // The editor closed or saved: a full refresh is due once control returns.
    void refresh_due();

private:
    // Tests look inside through this one named interface (tests/support).
    friend class WindowProbe;

    // The applied record, or the current key's when none is applied.
    json record_in_force() const;

    QWidget *window_;
    QWidget *button_bar_ = nullptr;
    QStatusBar *status_bar_ = nullptr;
    QTreeView *tree_ = nullptr;

    // ---- State, in the order load() sets it -----------------------------
    bool dark_mode_ = false;
    json custom_theme_;
    QString current_theme_key_;
    json applied_theme_;
    std::optional<bool> preview_mode_;
    QString base_button_style_;
};
