// The menu bar, the window shortcuts and the four option toggles.
#include "app/simple_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTabWidget>
#include <QTimer>

#include "app/status_line.h"
#include "documents/session_recorder.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "settings/editor_preferences.h"
#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_controller.h"

namespace {

// Menus and actions of earlier builds, waiting until no menu command runs.
QList<QPointer<QObject>> retired_menu_objects;
// How many menu commands are running now, nested ones included; a rebuild while it is above zero
// leaves the retired build queued, and the command that brings it back to zero destroys it.
int running_menu_commands = 0;

// Each queued object that still exists gets deleteLater, so the deletion waits for the event loop.
// A QPointer that has gone null, because its object was destroyed some other way, is skipped. The
// queue is then emptied, so a later call does not schedule the same objects again.
void destroy_retired_menu_objects()
{
    for (const QPointer<QObject> &object : qAsConst(retired_menu_objects)) {
        if (object)
            object->deleteLater();
    }
    retired_menu_objects.clear();
}

// A command may open a modal dialog whose nested event loop rebuilds the
// menus (the theme editor does). The menu that dispatched the command is
// still on the stack then, so the old build is destroyed only once the
// outermost command has returned.
void run_menu_command(const std::function<void()> &command)
{
    // Counts the command in on construction and out on destruction, so the count also drops if the
    // command exits by an exception. Example: the theme editor's command raises the count to 1,
    // and its dialog rebuilds the menus, which sees 1 and only queues the old build; when the
    // command returns, the count falls to 0 and the old build is destroyed here.
    struct Depth {
        Depth() { ++running_menu_commands; }
        ~Depth()
        {
            if (--running_menu_commands == 0)
                destroy_retired_menu_objects();
        }
    } depth;
    // An empty std::function is skipped, but the guard still counts in and out.
    if (command)
        command();
}

// Takes a menu of the previous build out of service: its entries lose their
// shortcuts at once, so they neither fire nor count as conflicts, and the
// objects are queued for destruction.
void retire_menu(QMenu *menu)
{
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        // A submenu is retired by recursing into it, and that queues the submenu itself; the
        // action that carries it in this menu is neither cleared nor queued.
        if (QMenu *submenu = action->menu()) {
            retire_menu(submenu);
            continue;
        }
        action->setShortcut(QKeySequence());
        // An action group is queued once for each of its members that is retired.
        if (QActionGroup *group = action->actionGroup())
            retired_menu_objects.append(group);
        retired_menu_objects.append(action);
    }
    // The menu goes into the queue after its entries.
    retired_menu_objects.append(menu);
}

// The window owns the menu, not the menu bar, so clearing the bar does not destroy it; that is why
// create_menu retires the old menus explicitly.
QMenu *new_menu(const QString &title, QWidget *owner)
{
    auto *menu = new QMenu(title, owner);
    menu->setFont(SimpleEditor::_base_font());
    return menu;
}

// triggered carries the new check state, and it goes to the command through run_menu_command, so a
// toggle counts towards the nesting depth like any other menu command.
QAction *checkable(const QString &text, bool checked, QObject *owner,
                   std::function<void(bool)> command)
{
    auto *action = new QAction(text, owner);
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::triggered, owner,
                     [command](bool state) { run_menu_command([&] { command(state); }); });
    return action;
}

// An entry that shows keys which a window shortcut or the editor answers.
// While the menu bar holds the keyboard (after a lone Alt) a window key
// matches both the shortcut and the entry, and each press goes, marked
// ambiguous, to one of the two in turn: whichever gets it runs the command.
class ShownKeysEntry : public QAction {
public:
    // The keys are shown next to the entry, but with WidgetShortcut they are live only when a
    // widget holding the action has focus, so in normal typing the window shortcut or the editor
    // answers them.
    ShownKeysEntry(const QString &text, const QList<QKeySequence> &keys, QObject *owner,
                   std::function<void()> command)
        : QAction(text, owner)
    {
        setShortcuts(keys);
        setShortcutContext(Qt::WidgetShortcut);
        connect(this, &QAction::triggered, owner,
                [command = std::move(command)] { run_menu_command(command); });
    }

protected:
    // An ambiguous shortcut event that reaches the entry is turned into a trigger here, so
    // whichever of the two gets the press runs the command.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut
            && static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
            activate(QAction::Trigger);
            return true;
        }
        return QAction::event(event);
    }
};

// Uses the family's "display" string when the family is an object and has one, and the key
// otherwise. Example: key "night" with {"display": "Night Blue"} gives "Night Blue"; with
// {"display": 3}, or with a family that is not an object, it gives "night".
QString family_label(const std::string &key, const json &family)
{
    if (family.is_object()) {
        const auto display = family.find("display");
        if (display != family.end() && display->is_string())
            return qstr(display->get<std::string>());
    }
    return qstr(key);
}

}  // namespace

// One row of the command table: a menu entry, a window key, or both.
struct SimpleEditor::Command {
    // The values index the menus array in create_menu, so their order must match it; no_menu is 0,
    // which maps to a null menu.
    enum Menu { no_menu, file, edit, search, view, options };
    struct Keys {
        enum Owner {
            none,
            window,      // a shortcut of the window, made from this row
            editor,      // the focused editor's own editing keys
            first_free,  // the entry itself: the first of them no other action has
        } owner = none;
        QList<QKeySequence> list;  // a menu shows the first
    };

    // A separator.
    explicit Command(Menu in) : menu(in) {}
    // An entry row. `entry` is an untranslated source text, and create_menu passes it through tr.
    Command(Menu in, const char *entry, Keys shortcuts, std::function<void()> command)
        : menu(in), text(entry), keys(std::move(shortcuts)), run(std::move(command))
    {}
    // Entries made by hand at this place: submenus and check marks.
    Command(Menu in, std::function<void(QMenu *)> make) : menu(in), build(std::move(make)) {}

    Menu menu;
    // Rows for the same menu appear in it in table order, and a row with a null text and no build
    // is a separator.
    const char *text = nullptr;  // null: a separator, or a part made by `build`
    Keys keys;
    std::function<void()> run;
    std::function<void(QMenu *)> build;
};

// The table is built anew on each call, and its lambdas capture the window. create_menu turns it
// into menu entries and create_window_shortcuts turns it into QShortcuts, so one row gives both
// the entry and the key it shows.
QList<SimpleEditor::Command> SimpleEditor::command_table()
{
    using C = Command;
    using Keys = Command::Keys;
    // A single sequence parsed from portable text such as "Ctrl+N", owned by the window.
    const auto window_key = [](const char *keys) {
        return Keys{Keys::window, {QKeySequence(QString::fromLatin1(keys))}};
    };
    // Every platform binding of a standard key, which may be more than one; the menu shows the
    // first.
    const auto editor_keys = [](QKeySequence::StandardKey key) {
        return Keys{Keys::editor, QKeySequence::keyBindings(key)};
    };
    const auto editor_key = [](const char *keys) {
        return Keys{Keys::editor, {QKeySequence(QString::fromLatin1(keys))}};
    };
    // Owner none with an empty list: a plain entry with no keys.
    const Keys no_keys;
    // None of these may be a key of another row.
    const Keys quick_close = {Keys::first_free,
                              {QKeySequence(QStringLiteral("F8")),
                               QKeySequence(QStringLiteral("Ctrl+F4")),
                               QKeySequence(QStringLiteral("Ctrl+Shift+W"))}};

    return {
        C(C::file, QT_TR_NOOP("New"), window_key("Ctrl+N"), [this] { new_file(); }),
        C(C::file, QT_TR_NOOP("Open"), window_key("Ctrl+O"), [this] { open_file_dialog(); }),
        C(C::file, [this](QMenu *menu) { menu->addMenu(recent_menu(menu)); }),
        C(C::file, QT_TR_NOOP("Reopen Closed Tab"), window_key("Ctrl+Shift+T"),
          [this] { reopen_closed_tab(); }),
        C(C::file, QT_TR_NOOP("Save"), window_key("Ctrl+S"), [this] { save_current_file(); }),
        C(C::file, QT_TR_NOOP("Save As"), window_key("Ctrl+Shift+S"), [this] { save_as(); }),
        C(C::file, QT_TR_NOOP("Close Tab"), window_key("Ctrl+W"),
          [this] {
              // Nothing happens when there are no tabs or no tab widget.
              if (tabs && tabs->count() > 0)
                  close_tab(tabs->currentIndex());
          }),
        C(C::file),
        C(C::file, QT_TR_NOOP("Quick Close"), quick_close, [this] { quick_close_all(); }),
        C(C::file),
        C(C::file, QT_TR_NOOP("Reload from Disk"), no_keys, [this] { reload_from_disk(); }),
        C(C::file,
          [this](QMenu *menu) {
              menu->addMenu(encoding_menu(tr("Reopen with Encoding"), true, menu));
              menu->addMenu(encoding_menu(tr("Save with Encoding"), false, menu));
          }),
        C(C::file),
        C(C::file, QT_TR_NOOP("About Scribolt++"), no_keys, [this] { show_about_dialog(); }),
        C(C::file, QT_TR_NOOP("Exit"), no_keys, [this] { close(); }),

        C(C::edit, QT_TR_NOOP("Undo"), editor_keys(QKeySequence::Undo),
          [this] { safe_call_editor(&QPlainTextEdit::undo); }),
        C(C::edit, QT_TR_NOOP("Redo"), editor_keys(QKeySequence::Redo),
          [this] { safe_call_editor(&QPlainTextEdit::redo); }),
        C(C::edit),
        C(C::edit, QT_TR_NOOP("Cut"), editor_keys(QKeySequence::Cut),
          [this] { call_editor_command(&CodeEditor::cut_selections); }),
        C(C::edit, QT_TR_NOOP("Copy"), editor_keys(QKeySequence::Copy),
          [this] { safe_call_editor(&QPlainTextEdit::copy); }),
        C(C::edit, QT_TR_NOOP("Paste"), editor_keys(QKeySequence::Paste),
          [this] { safe_call_editor(&QPlainTextEdit::paste); }),
        C(C::edit, QT_TR_NOOP("Paste Plain"), window_key("Ctrl+Shift+V"),
          [this] { paste_plain_current(); }),
        C(C::edit, QT_TR_NOOP("Select All"), editor_keys(QKeySequence::SelectAll),
          [this] { safe_call_editor(&QPlainTextEdit::selectAll); }),
        C(C::edit),
        C(C::edit, QT_TR_NOOP("Find/Replace"), window_key("Ctrl+F"),
          [this] { toggle_find_panel(); }),
        C(C::edit),
        C(C::edit, QT_TR_NOOP("Toggle Comment"), editor_key("Ctrl+/"),
          [this] { call_editor_command(&CodeEditor::toggle_comment); }),
        C(C::edit, QT_TR_NOOP("Duplicate Line or Selection"), editor_key("Ctrl+Shift+D"),
          [this] { call_editor_command(&CodeEditor::duplicate_lines_or_selection); }),
        C(C::edit, QT_TR_NOOP("Move Line Up"), editor_key("Alt+Up"),
          [this] { call_editor_command(&CodeEditor::move_lines_up); }),
        C(C::edit, QT_TR_NOOP("Move Line Down"), editor_key("Alt+Down"),
          [this] { call_editor_command(&CodeEditor::move_lines_down); }),
        C(C::edit, QT_TR_NOOP("Delete Line"), editor_key("Ctrl+Shift+K"),
          [this] { call_editor_command(&CodeEditor::delete_lines); }),
        C(C::edit, QT_TR_NOOP("Join Lines"), editor_key("Ctrl+J"),
          [this] { call_editor_command(&CodeEditor::join_lines); }),
        C(C::edit, QT_TR_NOOP("Sort Lines"), no_keys,
          [this] { call_editor_command(&CodeEditor::sort_lines); }),
        C(C::edit, QT_TR_NOOP("Upper Case"), no_keys,
          [this] { call_editor_command(&CodeEditor::upper_case); }),
        C(C::edit, QT_TR_NOOP("Lower Case"), no_keys,
          [this] { call_editor_command(&CodeEditor::lower_case); }),
        C(C::edit, QT_TR_NOOP("Trim Trailing White Space"), no_keys,
          [this] { call_editor_command(&CodeEditor::trim_trailing_white_space); }),
        C(C::edit, QT_TR_NOOP("Go to Matching Bracket"), editor_key("Ctrl+M"),
          [this] { go_to_matching_bracket(); }),
        C(C::edit,
          [this](QMenu *menu) {
              // The preferences are read at most once, so a rebuild keeps the state held in memory
              // and the mark follows it.
              read_editor_preferences();
              menu->addAction(checkable(tr("Trim Trailing White Space on Save"),
                                        editor_preferences_.trim_trailing_white_space_on_save, this,
                                        [this](bool state) { set_trim_on_save(state); }));
          }),

        C(C::search, QT_TR_NOOP("Find Next"), window_key("F3"), [this] { find_next_match(); }),
        C(C::search, QT_TR_NOOP("Find Previous"), window_key("Shift+F3"),
          [this] { find_previous_match(); }),
        C(C::search, QT_TR_NOOP("Replace"), window_key("Ctrl+H"), [this] { show_replace_field(); }),
        C(C::search),
        C(C::search, QT_TR_NOOP("Find in Project"), window_key("Ctrl+Shift+F"),
          [this] { toggle_project_search(); }),
        C(C::search),
        C(C::search, QT_TR_NOOP("Go to Line..."), window_key("Ctrl+G"), [this] { go_to_line(); }),

        C(C::view, [this](QMenu *menu) { add_view_toggles(menu); }),
        C(C::view, [this](QMenu *menu) { menu->addMenu(language_submenu(menu)); }),
        C(C::view),
        C(C::view, QT_TR_NOOP("Zoom In"),
          Keys{Keys::window,
               {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))}},
          [this] { adjust_zoom(+10); }),
        C(C::view, QT_TR_NOOP("Zoom Out"), window_key("Ctrl+-"), [this] { adjust_zoom(-10); }),
        C(C::view, QT_TR_NOOP("Reset Zoom"), window_key("Ctrl+0"), [this] { reset_zoom(); }),

        C(C::options, [this](QMenu *menu) { add_option_toggles(menu); }),
        C(C::options),
        C(C::options, QT_TR_NOOP("Set Default Zoom..."), no_keys,
          [this] { set_default_zoom_dialog(); }),
        C(C::options, QT_TR_NOOP("Zoom In"), no_keys, [this] { adjust_zoom(+10); }),
        C(C::options, QT_TR_NOOP("Zoom Out"), no_keys, [this] { adjust_zoom(-10); }),
        C(C::options, QT_TR_NOOP("Reset Zoom"), no_keys, [this] { reset_zoom(); }),
        C(C::options, [this](QMenu *menu) { add_themes_menu(menu); }),

        // Keys without an entry; the names are for the reader.
        C(C::no_menu, "Hide Find Bar", window_key("Esc"), [this] { close_find_panels(); }),
        C(C::no_menu, "Next Tab", window_key("Ctrl+Tab"), [this] { next_tab(); }),
        C(C::no_menu, "Previous Tab", window_key("Ctrl+Shift+Tab"), [this] { prev_tab(); }),
    };
}

// A plain entry, owned by the window, whose command runs under the nesting count.
QAction *SimpleEditor::_act(const QString &text, std::function<void()> command)
{
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this,
            [command = std::move(command)] { run_menu_command(command); });
    return action;
}

// Can run again to rebuild the bar; the old menus are retired rather than deleted, because the
// command that asked for the rebuild may have been dispatched by one of them.
void SimpleEditor::create_menu()
{
    connect_recent();
    read_editor_preferences();
    // Without a menu bar, only the recent-files connection and the preferences read take place.
    if (!menu_bar)
        return;

    const auto bar_actions = menu_bar->actions();
    for (QAction *bar_action : bar_actions) {
        if (QMenu *menu = bar_action->menu())
            retire_menu(menu);
    }
    menu_bar->clear();
    // Cleared because the old check entries are retired; add_option_toggles makes new ones, and
    // until it does, the toggle handlers return early.
    resume_action = nullptr;
    newfile_action = nullptr;

    // Slot 0 stays null for no_menu rows; the rest follow the Menu enum's order.
    QMenu *menus[] = {nullptr,
                      new_menu(tr("&File"), this),
                      new_menu(tr("&Edit"), this),
                      new_menu(tr("&Search"), this),
                      new_menu(tr("&View"), this),
                      new_menu(tr("&Options"), this)};
    for (QMenu *menu : menus) {
        if (menu)
            menu_bar->addMenu(menu);
    }

    using Keys = Command::Keys;
    const QList<Command> commands = command_table();
    for (const Command &row : commands) {
        // no_menu rows find a null menu and are skipped here; they only become window shortcuts.
        QMenu *menu = menus[row.menu];
        if (!menu)
            continue;
        if (row.build) {
            // A build row adds its own entries at this point of the menu.
            row.build(menu);
            continue;
        }
        if (!row.text) {
            menu->addSeparator();
            continue;
        }
        const QString text = tr(row.text);
        QAction *action = nullptr;
        switch (row.keys.owner) {
        case Keys::none:
            action = _act(text, row.run);
            break;
        case Keys::window:
        case Keys::editor:
            // Window and editor rows get an entry that displays their keys and still runs the
            // command when an ambiguous press lands on it.
            action = new ShownKeysEntry(text, row.keys.list, this, row.run);
            break;
        case Keys::first_free:
            action = _act(text, row.run);
            // Chosen before the entry joins its menu, so it never conflicts
            // with itself.
            for (const QKeySequence &keys : row.keys.list) {
                // Example: for Quick Close, if F8 already belongs to an action on some top-level
                // widget, Ctrl+F4 is tried next, and Ctrl+Shift+W after that; if all three are
                // taken, the entry gets no key.
                if (!_shortcut_conflicts(keys)) {
                    action->setShortcut(keys);
                    break;
                }
            }
            break;
        }
        menu->addAction(action);
    }

    // Outside any command the old build goes at once; inside one, the Depth guard in
    // run_menu_command destroys it once the outermost command returns.
    if (running_menu_commands == 0)
        destroy_retired_menu_objects();
}

void SimpleEditor::add_option_toggles(QMenu *options_menu)
{
    QMenu *startup_menu = new_menu(tr("Startup Behavior"), this);
    options_menu->addMenu(startup_menu);
    // These two actions are kept in members because the toggle handlers read the check state from
    // them, not from the signal's argument.
    resume_action = checkable(tr("Resume Last Session"), session_->is_keeping(), this,
                              [this](bool) { _toggle_resume_setting(); });
    newfile_action = checkable(tr("Start with New File"), start_with_new_file, this,
                               [this](bool) { _toggle_newfile_setting(); });
    startup_menu->addAction(resume_action);
    startup_menu->addAction(newfile_action);

    options_menu->addAction(checkable(tr("Toggle Line Numbers"), show_line_numbers, this,
                                      [this](bool on) { toggle_line_numbers(on); }));
    options_menu->addAction(checkable(tr("Toggle Line Pattern"), show_line_pattern, this,
                                      [this](bool on) { _toggle_line_pattern(on); }));
}

void SimpleEditor::add_view_toggles(QMenu *view_menu)
{
    // These marks show editor_preferences_, which create_menu has read before the table is built.
    view_menu->addAction(checkable(tr("Word Wrap"), editor_preferences_.word_wrap, this,
                                   [this](bool on) { toggle_word_wrap(on); }));
    view_menu->addAction(checkable(tr("Show White Space"), editor_preferences_.show_white_space,
                                   this, [this](bool on) { toggle_white_space(on); }));
    view_menu->addAction(checkable(tr("Highlight Current Line"),
                                   editor_preferences_.highlight_current_line, this,
                                   [this](bool on) { toggle_current_line(on); }));
}

void SimpleEditor::add_themes_menu(QMenu *options_menu)
{
    QMenu *themes_menu = new_menu(tr("Themes"), this);
    options_menu->addMenu(themes_menu);
    // The group is owned by the window; retire_menu queues it along with its entries when the
    // menus are rebuilt.
    auto *theme_group = new QActionGroup(this);
    theme_group->setExclusive(true);
    const auto add_theme = [&](const QString &key, const QString &label) {
        // The family whose key equals the current theme key is checked; because the group is
        // exclusive, checking another entry unchecks it.
        QAction *entry = checkable(label, theme_->current_theme_key() == key, this,
                                   [this, key](bool) { set_theme_family(key); });
        theme_group->addAction(entry);
        themes_menu->addAction(entry);
    };
    // If the built-in table is not an object, only Custom is listed.
    if (BUILTIN_THEMES.is_object()) {
        for (auto family = BUILTIN_THEMES.begin(); family != BUILTIN_THEMES.end(); ++family)
            add_theme(qstr(family.key()), family_label(family.key(), family.value()));
    }
    themes_menu->addSeparator();
    add_theme(QStringLiteral("custom"), tr("Custom"));
    themes_menu->addSeparator();
    themes_menu->addAction(_act(tr("Customize..."), [this] { open_theme_editor(); }));
}

void SimpleEditor::safe_call_editor(void (QPlainTextEdit::*operation)())
{
    // Does nothing when no editor is current.
    if (CodeEditor *editor = current_editor())
        (editor->*operation)();
}

bool SimpleEditor::_shortcut_conflicts(const QKeySequence &keys) const
{
    // An empty sequence never counts as a conflict.
    if (keys.isEmpty())
        return false;
    // Menus are popup windows, so every menu is a top-level widget here.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const auto actions = window->actions();
        for (QAction *action : actions) {
            // Each action's primary shortcut() is compared with the sequence. Menu entries count,
            // since menus are top-level widgets, while retired entries do not, since their
            // shortcuts were cleared.
            if (action->shortcut() == keys)
                return true;
        }
    }
    return false;
}

void SimpleEditor::toggle_line_numbers(std::optional<bool> checked)
{
    // A value from a check mark sets the state; an empty optional flips it. The result is applied
    // to every editor and then saved in the settings.
    show_line_numbers = checked.value_or(!show_line_numbers);
    const bool on = show_line_numbers;
    for_each_editor([on](CodeEditor *editor) { editor->set_line_numbers_visible(on); });
    update_settings([on](Settings &settings) { settings.set_show_line_numbers(on); });
}

void SimpleEditor::_toggle_line_pattern(std::optional<bool> checked)
{
    show_line_pattern = checked.value_or(!show_line_pattern);
    const bool on = show_line_pattern;
    for_each_editor([on](CodeEditor *editor) { editor->set_row_pattern_visible(on); });
    update_settings([on](Settings &settings) { settings.set_show_line_pattern(on); });
}

void SimpleEditor::read_editor_preferences()
{
    // Reads at most once for the window's lifetime, so the first menu build and later rebuilds
    // share one result.
    if (editor_preferences_read_)
        return;
    editor_preferences_read_ = true;
    QString error;
    editor_preferences_ = EditorPreferences::read(EditorPreferences::path(), &error);
    if (error.isEmpty())
        return;
    const QString note = tr("The editor preferences could not all be read (%1).").arg(error);
    // The first build of the menus comes before the status bar.
    QTimer::singleShot(0, this, [this, note] {
        if (status_line_)
            status_line_->set_window_note(note);
    });
}

// The member pointer selects which flag of the preferences to set. The three view toggles share
// this path: set or flip the flag, apply it to every editor, then write the file, reporting a
// failed write only when the status line exists.
void SimpleEditor::set_editor_preference(bool EditorPreferences::*flag, std::optional<bool> on)
{
    editor_preferences_.*flag = on.value_or(!(editor_preferences_.*flag));
    for_each_editor([this](CodeEditor *editor) { apply_editor_preferences(editor); });
    QString error;
    if (!editor_preferences_.write(EditorPreferences::path(), &error) && status_line_)
        status_line_->set_window_note(
            tr("The editor preferences could not be saved (%1).").arg(error));
}

void SimpleEditor::toggle_word_wrap(std::optional<bool> on)
{
    set_editor_preference(&EditorPreferences::word_wrap, on);
}

void SimpleEditor::toggle_white_space(std::optional<bool> on)
{
    set_editor_preference(&EditorPreferences::show_white_space, on);
}

void SimpleEditor::toggle_current_line(std::optional<bool> on)
{
    set_editor_preference(&EditorPreferences::highlight_current_line, on);
}

void SimpleEditor::_toggle_resume_setting()
{
    if (!resume_action)
        return;
    // The check state comes from the action, and it goes both to the settings file and to the
    // session recorder.
    const bool on = resume_action->isChecked();
    update_settings([on](Settings &settings) { settings.set_resume_on_launch(on); });
    session_->set_keeping(on);
}

void SimpleEditor::_toggle_newfile_setting()
{
    if (!newfile_action)
        return;
    start_with_new_file = newfile_action->isChecked();
    const bool on = start_with_new_file;
    update_settings([on](Settings &settings) { settings.set_start_with_new_file(on); });
}

void SimpleEditor::paste_plain_current()
{
    // The find bar's fields take the paste themselves: the document's cursor
    // may be far off-screen, and the user is typing into the field.
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // Only a line edit inside this window takes the paste; focus anywhere else sends it to the
    // current editor, if one exists.
    if (field && isAncestorOf(field)) {
        field->paste();
        return;
    }
    if (CodeEditor *editor = current_editor())
        editor->paste_plain();
}

// Makes one QShortcut for each key sequence of each window row. Example: Zoom In has Ctrl++ and
// Ctrl+=, so it gets two shortcuts that run the same command.
void SimpleEditor::create_window_shortcuts()
{
    const QList<Command> commands = command_table();
    for (const Command &row : commands) {
        if (row.keys.owner != Command::Keys::window)
            continue;
        for (const QKeySequence &keys : row.keys.list) {
            auto *shortcut = new QShortcut(keys, this);
            // The row's command is copied into the connection, so it lives on after the table
            // returned by command_table is gone; it is called directly, not through
            // run_menu_command.
            connect(shortcut, &QShortcut::activated, this, row.run);
            // Shortcut and entry take turns at a press that matches both.
            if (row.menu != Command::no_menu)
                connect(shortcut, &QShortcut::activatedAmbiguously, this, row.run);
        }
    }
}
