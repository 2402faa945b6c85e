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
#include <QTabWidget>

#include "documents/session_recorder.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"

namespace {

// Menus and actions of earlier builds, waiting until no menu command runs.
QList<QPointer<QObject>> retired_menu_objects;
int running_menu_commands = 0;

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
    struct Depth {
        Depth() { ++running_menu_commands; }
        ~Depth()
        {
            if (--running_menu_commands == 0)
                destroy_retired_menu_objects();
        }
    } depth;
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
        if (QMenu *submenu = action->menu()) {
            retire_menu(submenu);
            continue;
        }
        action->setShortcut(QKeySequence());
        if (QActionGroup *group = action->actionGroup())
            retired_menu_objects.append(group);
        retired_menu_objects.append(action);
    }
    retired_menu_objects.append(menu);
}

QMenu *new_menu(const QString &title, QWidget *owner)
{
    auto *menu = new QMenu(title, owner);
    menu->setFont(SimpleEditor::_base_font());
    return menu;
}

QAction *checkable(const QString &text, bool checked, QObject *owner,
                   std::function<void(bool)> command)
{
    auto *action = new QAction(text, owner);
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::triggered, owner, [command](bool state) {
        run_menu_command([&] { command(state); });
    });
    return action;
}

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

QAction *SimpleEditor::_act(const QString &text, std::function<void()> command)
{
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this,
            [command = std::move(command)] { run_menu_command(command); });
    return action;
}

void SimpleEditor::create_menu()
{
    if (!menu_bar)
        return;

    const auto bar_actions = menu_bar->actions();
    for (QAction *bar_action : bar_actions) {
        if (QMenu *menu = bar_action->menu())
            retire_menu(menu);
    }
    menu_bar->clear();
    resume_action = nullptr;
    newfile_action = nullptr;

    QMenu *file_menu = new_menu(QStringLiteral("&File"), this);
    QMenu *edit_menu = new_menu(QStringLiteral("&Edit"), this);
    QMenu *search_menu = new_menu(QStringLiteral("&Search"), this);
    QMenu *options_menu = new_menu(QStringLiteral("&Options"), this);
    menu_bar->addMenu(file_menu);
    menu_bar->addMenu(edit_menu);
    menu_bar->addMenu(search_menu);
    menu_bar->addMenu(options_menu);

    file_menu->addAction(_act(QStringLiteral("New"), [this] { new_file(); }));
    file_menu->addAction(_act(QStringLiteral("Open"), [this] { open_file_dialog(); }));
    file_menu->addAction(_act(QStringLiteral("Save"), [this] { save_current_file(); }));
    file_menu->addAction(_act(QStringLiteral("Save As"), [this] { save_as(); }));
    file_menu->addSeparator();
    auto *quick_close = new QAction(QStringLiteral("Quick Close"), this);
    connect(quick_close, &QAction::triggered, this,
            [this] { run_menu_command([this] { quick_close_all(); }); });
    // Chosen before the entry joins the menu, so it never conflicts with itself.
    const QKeySequence candidates[] = {QKeySequence(QStringLiteral("F8")),
                                       QKeySequence(QStringLiteral("Ctrl+F4")),
                                       QKeySequence(QStringLiteral("Ctrl+Shift+W"))};
    for (const QKeySequence &keys : candidates) {
        if (!_shortcut_conflicts(keys)) {
            quick_close->setShortcut(keys);
            break;
        }
    }
    file_menu->addAction(quick_close);
    // The file's own commands, where Exit stays the last entry.
    file_menu->addSeparator();
    file_menu->addAction(_act(QStringLiteral("Reload from Disk"), [this] { reload_from_disk(); }));
    file_menu->addMenu(encoding_menu(QStringLiteral("Reopen with Encoding"), true, file_menu));
    file_menu->addMenu(encoding_menu(QStringLiteral("Save with Encoding"), false, file_menu));
    file_menu->addSeparator();
    file_menu->addAction(_act(QStringLiteral("About Scribolt++"), [this] { show_about_dialog(); }));
    file_menu->addAction(_act(QStringLiteral("Exit"), [this] { close(); }));

    edit_menu->addAction(_act(QStringLiteral("Undo"), [this] { safe_call_editor(QStringLiteral("undo")); }));
    edit_menu->addAction(_act(QStringLiteral("Redo"), [this] { safe_call_editor(QStringLiteral("redo")); }));
    edit_menu->addSeparator();
    edit_menu->addAction(_act(QStringLiteral("Cut"), [this] { safe_call_editor(QStringLiteral("cut")); }));
    edit_menu->addAction(_act(QStringLiteral("Copy"), [this] { safe_call_editor(QStringLiteral("copy")); }));
    edit_menu->addAction(_act(QStringLiteral("Paste"), [this] { safe_call_editor(QStringLiteral("paste")); }));
    edit_menu->addAction(_act(QStringLiteral("Paste Plain"), [this] { paste_plain_current(); }));
    edit_menu->addSeparator();
    edit_menu->addAction(_act(QStringLiteral("Find/Replace"), [this] { toggle_find_panel(); }));

    // The keys are the window shortcuts'; here they are only shown, so that
    // the two never compete for a key press.
    const auto keyed = [this](const QString &text, const char *keys, std::function<void()> command) {
        QAction *action = _act(text, std::move(command));
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    };
    search_menu->addAction(keyed(QStringLiteral("Find Next"), "F3", [this] { find_next_match(); }));
    search_menu->addAction(
        keyed(QStringLiteral("Find Previous"), "Shift+F3", [this] { find_previous_match(); }));
    search_menu->addAction(keyed(QStringLiteral("Replace"), "Ctrl+H", [this] { show_replace_field(); }));
    search_menu->addSeparator();
    search_menu->addAction(
        keyed(QStringLiteral("Find in Project"), "Ctrl+Shift+F", [this] { toggle_project_search(); }));
    search_menu->addSeparator();
    search_menu->addAction(keyed(QStringLiteral("Go to Line..."), "Ctrl+G", [this] { go_to_line(); }));

    QMenu *startup_menu = new_menu(QStringLiteral("Startup Behavior"), this);
    options_menu->addMenu(startup_menu);
    resume_action = checkable(QStringLiteral("Resume Last Session"), session_->is_keeping(), this,
                              [this](bool) { _toggle_resume_setting(); });
    newfile_action = checkable(QStringLiteral("Start with New File"), start_with_new_file, this,
                               [this](bool) { _toggle_newfile_setting(); });
    startup_menu->addAction(resume_action);
    startup_menu->addAction(newfile_action);

    options_menu->addAction(checkable(QStringLiteral("Toggle Line Numbers"), show_line_numbers,
                                      this, [this](bool on) { toggle_line_numbers(on); }));
    options_menu->addAction(checkable(QStringLiteral("Toggle Line Pattern"), show_line_pattern,
                                      this, [this](bool on) { _toggle_line_pattern(on); }));
    options_menu->addSeparator();
    options_menu->addAction(_act(QStringLiteral("Set Default Zoom..."), [this] { set_default_zoom_dialog(); }));
    options_menu->addAction(_act(QStringLiteral("Zoom In"), [this] { adjust_zoom(+10); }));
    options_menu->addAction(_act(QStringLiteral("Zoom Out"), [this] { adjust_zoom(-10); }));
    options_menu->addAction(_act(QStringLiteral("Reset Zoom"), [this] { reset_zoom(); }));

    QMenu *themes_menu = new_menu(QStringLiteral("Themes"), this);
    options_menu->addMenu(themes_menu);
    auto *theme_group = new QActionGroup(this);
    theme_group->setExclusive(true);
    const auto add_theme = [&](const QString &key, const QString &label) {
        QAction *entry = checkable(label, _current_theme_key == key, this,
                                   [this, key](bool) { set_theme_family(key); });
        theme_group->addAction(entry);
        themes_menu->addAction(entry);
    };
    if (BUILTIN_THEMES.is_object()) {
        for (auto family = BUILTIN_THEMES.begin(); family != BUILTIN_THEMES.end(); ++family)
            add_theme(qstr(family.key()), family_label(family.key(), family.value()));
    }
    themes_menu->addSeparator();
    add_theme(QStringLiteral("custom"), QStringLiteral("Custom"));
    themes_menu->addSeparator();
    themes_menu->addAction(_act(QStringLiteral("Customize..."), [this] { open_theme_editor(); }));

    if (running_menu_commands == 0)
        destroy_retired_menu_objects();
}

void SimpleEditor::safe_call_editor(const QString &name)
{
    CodeEditor *editor = current_editor();
    if (!editor)
        return;
    if (name == QLatin1String("undo"))
        editor->undo();
    else if (name == QLatin1String("redo"))
        editor->redo();
    else if (name == QLatin1String("cut"))
        editor->cut();
    else if (name == QLatin1String("copy"))
        editor->copy();
    else if (name == QLatin1String("paste"))
        editor->paste();
}

bool SimpleEditor::_shortcut_conflicts(const QKeySequence &keys) const
{
    if (keys.isEmpty())
        return false;
    // Menus are popup windows, so every menu is a top-level widget here.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const auto actions = window->actions();
        for (QAction *action : actions) {
            if (action->shortcut() == keys)
                return true;
        }
    }
    return false;
}

void SimpleEditor::toggle_line_numbers(std::optional<bool> checked)
{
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

void SimpleEditor::_toggle_resume_setting()
{
    if (!resume_action)
        return;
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
    if (field && isAncestorOf(field)) {
        field->paste();
        return;
    }
    if (CodeEditor *editor = current_editor())
        editor->paste_plain();
}

void SimpleEditor::create_window_shortcuts()
{
    const auto add = [this](const char *keys, std::function<void()> command) {
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(shortcut, &QShortcut::activated, this, std::move(command));
    };
    add("Ctrl+S", [this] { save_current_file(); });
    add("Ctrl+F", [this] { toggle_find_panel(); });
    add("Esc", [this] { close_find_panels(); });
    add("Ctrl+Shift+V", [this] { paste_plain_current(); });
    add("Ctrl+Tab", [this] { next_tab(); });
    add("Ctrl+Shift+Tab", [this] { prev_tab(); });
    // The usual keys of other editors. None is one of Quick Close's
    // candidates (F8, Ctrl+F4, Ctrl+Shift+W), whose choice stays as it was.
    add("Ctrl+N", [this] { new_file(); });
    add("Ctrl+O", [this] { open_file_dialog(); });
    add("Ctrl+W", [this] {
        if (tabs && tabs->count() > 0)
            close_tab(tabs->currentIndex());
    });
    add("Ctrl+Shift+S", [this] { save_as(); });
    add("Ctrl+H", [this] { show_replace_field(); });
    add("F3", [this] { find_next_match(); });
    add("Shift+F3", [this] { find_previous_match(); });
    add("Ctrl+Shift+F", [this] { toggle_project_search(); });
    add("Ctrl+G", [this] { go_to_line(); });
}
