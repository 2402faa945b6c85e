// SimpleEditor: the one main window of Scribolt++.
//
// The class is declared here once; its members are defined across the
// subsystem folders, one file per concern:
//
//   1. Shell: construction, fonts, helpers ...... src/app/simple_editor.cpp
//   2. Editor set-up: font rule, options, colours  src/editor/editor_setup.cpp
//   3. Document tabs ............................. src/documents/document_tabs.cpp
//   4. Preview tabs .............................. src/documents/preview_tabs.cpp
//   5. Session record and resume ................. src/documents/session.cpp
//   6. Theme state and lookups ................... src/themes/theme_window.cpp
//   7. Theme application and dark mode ........... src/themes/theme_window.cpp
//   8. Theme editor (window side) ................ src/themes/theme_window.cpp
//   9. Project tree and file operations .......... src/sidebar/sidebar_window.cpp
//  10. Sidebar collapse .......................... src/sidebar/sidebar_window.cpp
//  11. Find commands: bar, project, go to line ... src/editor/find_commands.cpp
//  12. Menus, shortcuts and option toggles ....... src/app/menus.cpp
//  13. About dialog .............................. src/app/about_dialog.cpp
//  14. Zoom and DPI .............................. src/app/zoom.cpp
//  15. Encodings and line endings ............... src/documents/document_files.cpp
//  16. Files on disk: reload, moves, command line .. src/documents/document_disk.cpp
//  17. Recent files and closed tabs .............. src/documents/recent_menu.cpp
//  18. Languages of code ......................... src/app/languages.cpp
//  19. Editing commands and indentation ......... src/editor/edit_commands.cpp
//
// The window owns parts that keep state of their own, and delegates to them:
// the documents (src/documents/document_manager.h: one Document per tab, in
// tab order; it opens, reloads, follows and closes them and asks the window
// its questions), the session record (src/documents/session_recorder.h),
// where the user left off (src/app/view_keeper.h), each document's language
// (src/app/language_keeper.h), the status line (src/app/status_line.h), the theme controller (theme state,
// styling the window, dark mode and the theme editor's window side:
// src/themes/theme_controller.h), the project sidebar (the tree, its file
// operations and its collapse: src/sidebar/project_sidebar.h; sections 6 to
// 10 delegate to these two), and the find widgets: the find bar
// (src/editor/find_replace_panel.h, with its count and on-screen marks in
// src/editor/match_count.h and src/editor/match_highlighter.h), the
// find-in-project panel (src/sidebar/project_search_panel.h) and the
// go-to-line dialog (src/dialogs/go_to_line_dialog.h).
#pragma once

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QModelIndex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "documents/line_ending.h"
#include "documents/recent_files.h"
#include "documents/text_encoding.h"
#include "settings/editor_preferences.h"
#include "settings/json.h"

class CodeEditor;
class Document;
class DocumentManager;
class DocumentQuestions;
class FindReplacePanel;
class SessionRecorder;
class StatusLine;
class ProjectSearchPanel;
class ProjectSidebar;
struct ProjectMatch;
class StatusText;
class ThemeController;
class ViewKeeper;
class LanguageKeeper;
class QAction;
class QMenu;
class QFileSystemModel;
class QKeySequence;
class QLabel;
class QMenuBar;
class QPushButton;
class QScreen;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class SimpleEditor : public QMainWindow {
    Q_OBJECT

public:
    SimpleEditor();
    ~SimpleEditor() override;

    // ---- 1. Shell (app/simple_editor.cpp) ------------------------------
    static QFont _base_font();    // "Segoe UI" 10 pt, a new object per call
    static QFont _status_font();  // "Segoe UI" 9 pt, a new object per call
    // Puts the shared fonts back after a restyle; never throws.
    void _normalize_fonts();

    // ---- 2. Editor set-up (editor/editor_setup.cpp) ----------------------
    // "Consolas" sized from the zoom level (the zoom divided by ten, at
    // least 6 points).
    void apply_zoom_to_editor(CodeEditor *editor);

    // ---- 3. Document tabs (documents/document_tabs.cpp) ------------------
    // A new editor with the window's font, zoom, options and colours,
    // showing `document`; not yet in a tab. Focusing it uses a preview.
    CodeEditor *_make_editor(Document *document);
    void new_file();
    void open_file(const QString &path);
    void open_file_dialog();
    void save_current_file();
    void save_as();
    void close_tab(int position);
    void quick_close_all();
    void on_tab_changed(int position);
    CodeEditor *current_editor() const;
    int _find_tab_index_by_path(const QString &path) const;  // -1 when none
    void on_editor_text_changed();
    void update_status_bar();
    void next_tab();
    void prev_tab();
    // The documents of the open tabs, and the one behind an editor (or null).
    const DocumentManager &documents() const { return *documents_; }
    static Document *document_of(const CodeEditor *editor);

    // ---- 4. Preview tabs (documents/preview_tabs.cpp) --------------------
    int preview_tab() const;  // the untouched preview's position, -1 when none
    void on_tree_clicked(const QModelIndex &index);
    void open_preview(const QString &path);
    void _promote_preview_if_needed();

    // ---- 5. Session record and resume (documents/session.cpp) ------------
    void resume_last_session();

    // ---- 6. Theme state and lookups (themes/theme_window.cpp) ------------
    json _resolve_theme(const QString &key) const;
    json theme_colors(std::optional<bool> preview_mode_light = std::nullopt) const;
    json _ensure_theme_complete(const json &record) const;

    // ---- 7. Theme application (themes/theme_window.cpp) ------------------
    // family: a theme record (object) or a theme key (string).
    void apply_theme(const json &family, bool dark = false, bool persist_config = false);
    void set_theme_family(const QString &key);
    void toggle_dark_mode_animated();
    void _refresh_after_theme();

    // ---- 8. Theme editor, window side (themes/theme_window.cpp) ----------
    void open_theme_editor();
    void _theme_apply_callback(const json &record, bool preview_mode_light = true,
                               bool save = false);

    // ---- 9. Project tree (sidebar/sidebar_window.cpp) --------------------
    void show_tree_context_menu(const QPoint &point);
    void open_in_explorer(const QModelIndex &index);
    void new_file_from_tree(const QModelIndex &index);
    void new_folder_from_tree(const QModelIndex &index);
    void rename_item(const QModelIndex &index);
    void delete_item(const QModelIndex &index);
    void set_project_folder();

    // ---- 10. Sidebar collapse (sidebar/sidebar_window.cpp) ---------------
    void _update_sidebar_btn_text();
    void _sync_sidebar_state();
    void toggle_sidebar_animated();
    void animate_sidebar_open(int duration = 260);
    void animate_sidebar_close(int duration = 220);

    // ---- 11. Find commands (editor/find_commands.cpp) --------------------
    void toggle_find_panel();
    // Shows the find bar with the replace field focused.
    void show_replace_field();
    // The bar's Find Next / Find Previous; with an empty find field, shows
    // the bar focused instead.
    void find_next_match();
    void find_previous_match();
    // Hides the find bar, and the project panel too when it has the focus.
    void close_find_panels();
    // Shows the find-in-project panel focused (seeded with a one-line
    // selection), or hides it.
    void toggle_project_search();
    // Opens the match's file as an ordinary tab (or switches to it) and
    // selects the match, once the text is in; `take_focus` moves the focus there.
    void open_search_result(const ProjectMatch &match, bool take_focus);
    // Asks for LINE or LINE:COLUMN and moves there, centred.
    void go_to_line();

    // ---- 12. Menus and shortcuts (app/menus.cpp) -------------------------
    void create_menu();
    QAction *_act(const QString &text, std::function<void()> command);
    // Runs the operation on the current editor; nothing without one.
    void safe_call_editor(void (QPlainTextEdit::*operation)());
    bool _shortcut_conflicts(const QKeySequence &keys) const;
    void toggle_line_numbers(std::optional<bool> checked = std::nullopt);
    void _toggle_line_pattern(std::optional<bool> checked = std::nullopt);
    void _toggle_resume_setting();
    void _toggle_newfile_setting();
    void paste_plain_current();
    // The View menu's check marks. Each sets its editor preference (without
    // a value: the other way), shows it in every editor and writes the
    // preferences file.
    const EditorPreferences &editor_preferences() const { return editor_preferences_; }
    void toggle_word_wrap(std::optional<bool> on = std::nullopt);
    void toggle_white_space(std::optional<bool> on = std::nullopt);
    void toggle_current_line(std::optional<bool> on = std::nullopt);

    // ---- 13. About dialog (app/about_dialog.cpp) -------------------------
    void show_about_dialog();

    // ---- 14. Zoom and DPI (app/zoom.cpp) ---------------------------------
    void adjust_zoom(int delta_pct);
    void reset_zoom();
    void set_default_zoom_dialog();
    void _install_dpi_watchers();
    void _on_screen_added(QScreen *screen);
    void _on_screen_removed(QScreen *screen);
    void _on_dpi_changed(qreal dpi);
    void _set_zoom_from_dpi(qreal dpi);
    void _adjust_global_font_for_dpi(qreal dpi);

    // ---- 15. Encodings and line endings (documents/document_files.cpp) ---
    // Reads the current tab's file again with `encoding` (asking first when
    // the tab has unsaved edits), as one edit that Undo takes back.
    void reopen_with_encoding(const TextEncoding &encoding);
    // Saves the current tab in `encoding`; it keeps its old one when the save
    // does not happen.
    void save_with_encoding(const TextEncoding &encoding);
    // The current tab's lines are saved with `ending` from now on.
    void convert_line_endings(LineEnding ending);

    // ---- 16. Files on disk (documents/document_disk.cpp) ------------------
    // Reads the current tab's file again, asking first when it has unsaved
    // edits; one edit that Undo takes back.
    void reload_from_disk();
    // A file or folder was renamed or moved: its tabs follow.
    void follow_moved_path(const QString &from, const QString &to);
    // Files named on the command line or sent by a later launch: opened in
    // order, the last current; one that does not exist yet opens empty,
    // bound to its path; a folder becomes the project folder.
    void open_from_command_line(const QStringList &files, const QString &folder);
    // Shows the window in front of the others.
    void bring_to_front();

    // ---- 17. Recent files and closed tabs (documents/recent_menu.cpp) ------
    // A file of File > Open Recent, opened as Open does; one that is gone
    // is dropped with a note, never a message box.
    void open_recent_file(const QString &path);
    // A folder of File > Open Recent becomes the project folder.
    void open_recent_folder(const QString &folder);
    // Forgets the recent files and folders and the closed tabs.
    void clear_recent();
    // Brings back the file tab closed last at its cursor, selection and
    // scroll position; files that are gone are dropped on the way. A file
    // that is open already only becomes current.
    void reopen_closed_tab();

    // ---- 18. Languages of code (app/languages.cpp) -------------------------
    // The language menu for the current document, at the status bar's button.
    void show_language_menu();

    // ---- 19. Editing commands (editor/edit_commands.cpp) -----------------
    // Runs an editing command of the current editor (none: nothing).
    void call_editor_command(void (CodeEditor::*command)());
    void go_to_matching_bracket();
    // Edit > "Trim Trailing White Space on Save", kept in the editor
    // preferences file.
    void set_trim_on_save(bool on);
    // A document's indentation by the status bar's menu.
    void show_indentation_menu();

protected:
    void closeEvent(QCloseEvent *event) override;          // session.cpp
    void changeEvent(QEvent *event) override;              // document_disk.cpp
    void dragEnterEvent(QDragEnterEvent *event) override;  // document_tabs.cpp
    void dropEvent(QDropEvent *event) override;            // document_tabs.cpp
    void wheelEvent(QWheelEvent *event) override;          // zoom.cpp

private:
    // Tests look inside through this one named interface (tests/support).
    friend class WindowProbe;

    // ---- 1. Shell ---------------------------------------------------------
    void restore_window_fonts();  // the first half of _normalize_fonts
    CodeEditor *editor_at(int position) const;
    // The editor showing `document`, or null.
    CodeEditor *editor_of(const Document *document) const;
    // Every editor in tab order.
    void for_each_editor(const std::function<void(CodeEditor *)> &visit) const;

    // ---- 2. Editor set-up -------------------------------------------------
    // Gutter and row-pattern colours from the theme in force (or previewed).
    void push_editor_colours();
    void configure_editor_look(CodeEditor *editor) const;
    // Wrapping, white space and the current line as the editor preferences say.
    void apply_editor_preferences(CodeEditor *editor) const;

    // ---- 3. Document tabs -------------------------------------------------
    // The window's side of the documents: a tab for each one the manager
    // adds, gone when it removes it, and its title, tooltip and status kept.
    void connect_documents();
    void show_document(Document *document, int index);
    void drop_document(Document *document);
    void update_tab_tooltip(Document *document);
    // Makes the document's tab current and gives its editor the keyboard.
    void show_and_focus(Document *document);
    // The same for a document just opened, which ends any preview; says
    // what `notice` says.
    void show_opened(Document *document, const QString &notice);
    // Says so and returns true while the document is still loading.
    bool refuse_while_loading(const Document *document);

    // ---- 4. Preview tabs --------------------------------------------------
    // Another tab became current: an untouched preview elsewhere goes.
    void preview_on_tab_changed(int position);

    // ---- 5. Session -------------------------------------------------------
    // Asks about each of the documents in turn, showing it; "No" drops its
    // text, snapshot and all. False keeps the window open.
    bool settle_unsaved_documents(const QVector<Document *> &unsaved);

    // ---- 6. Themes --------------------------------------------------------
    // The window's answers to the theme controller's signals.
    void connect_theme();

    // ---- 9. Project tree --------------------------------------------------
    // The window's answers to the sidebar's signals.
    void connect_sidebar();
    void reroot_tree();
    // Makes `folder` the project folder and remembers it.
    void use_project_folder(const QString &folder);

    // ---- 11. Find commands ------------------------------------------------
    // The project panel under the editors, and the find bar's ties to the
    // tabs and documents; the constructor calls it once after the find bar.
    void create_search_widgets();

    // ---- 12. Menus --------------------------------------------------------
    struct Command;
    // Every menu entry and window key in menu order: the one place where a
    // command's keys are written, for its entry and its shortcut alike.
    QList<Command> command_table();
    void add_option_toggles(QMenu *options_menu);  // Startup Behavior and the two toggles
    void add_themes_menu(QMenu *options_menu);
    void add_view_toggles(QMenu *view_menu);
    void create_window_shortcuts();
    // Reads the editor preferences once, at the first build of the menus
    // (before any editor is made); a bad file gives a note and the defaults.
    void read_editor_preferences();
    void set_editor_preference(bool EditorPreferences::*flag, std::optional<bool> on);

    // ---- 14. Zoom ---------------------------------------------------------
    // The zoom in force as the settings keep it: relative to the screen.
    int zoom_level_to_store() const;

    // ---- 15. Encodings and line endings -----------------------------------
    QMenu *encoding_menu(const QString &title, bool reopen, QWidget *parent);
    void fill_encoding_menu(QMenu *menu, bool reopen);
    void show_encoding_menu();
    void show_line_ending_menu();

    // ---- 17. Recent files and closed tabs ---------------------------------
    // Reads the lists and follows what is opened, saved, closed and made the
    // project folder. The first build of the menus calls it: that is before
    // the window ties itself to the documents, so a closing tab's place is
    // read before its editor lets go of the text.
    void connect_recent();
    // The "Open Recent" submenu, filled afresh each time it shows.
    QMenu *recent_menu(QWidget *parent);
    void fill_recent_menu(QMenu *menu);
    void remember_closed_tab(Document *document);
    // Writes the lists; a failure is a note in the status bar.
    void save_recent();
    void recent_note(const QString &text);

    // ---- 18. Languages ----------------------------------------------------
    // Ties the languages to the status line and the editors.
    void connect_languages();
    // View > Language, filled afresh each time it shows.
    QMenu *language_submenu(QWidget *parent);
    // Gives `editor` its document's comment markers and the colouring's
    // word on which brackets are code, now and when the language changes.
    void follow_language(Document *document, CodeEditor *editor);

    // ---- 19. Editing commands ----------------------------------------------
    // Detects `document`'s indentation now and whenever its text comes in
    // again, and keeps `editor` indenting as the document does.
    void follow_indentation(Document *document, CodeEditor *editor);
    // Before Save writes `document`: its trailing white space trimmed as one
    // undo step, when the preference says so.
    void trim_before_save(Document *document);

    // ---- State, in the order the constructor sets it ----------------------
    ThemeController *theme_ = nullptr;
    // The project folder; the sidebar roots the tree here.
    QString default_folder;
    int zoom_level = 100;
    bool show_line_numbers = true;
    bool show_line_pattern = false;
    bool start_with_new_file = false;
    DocumentManager *documents_ = nullptr;
    SessionRecorder *session_ = nullptr;
    // Where the user left off: the window, the sidebar, each tab's place.
    ViewKeeper *views_ = nullptr;
    LanguageKeeper *languages_ = nullptr;
    std::unique_ptr<DocumentQuestions> questions_;
    // The editor of each open document, for the way back from a document.
    QHash<const Document *, CodeEditor *> editors_;
    RecentFiles recent_;
    bool recent_connected_ = false;
    ProjectSidebar *sidebar_ = nullptr;
    EditorPreferences editor_preferences_;
    bool editor_preferences_read_ = false;

    // ---- Widgets, owned by the window for its whole life ------------------
    QTabWidget *tabs = nullptr;
    QPushButton *save_button = nullptr;
    QPushButton *folder_button = nullptr;
    QPushButton *dark_button = nullptr;
    QPushButton *zoom_out = nullptr;
    QPushButton *zoom_in = nullptr;
    QPushButton *new_tab_button = nullptr;
    QWidget *button_bar = nullptr;
    QSplitter *_splitter = nullptr;
    QVBoxLayout *central_layout_ = nullptr;
    QMenuBar *menu_bar = nullptr;
    QStatusBar *status_bar = nullptr;
    StatusLine *status_line_ = nullptr;
    FindReplacePanel *find_panel = nullptr;
    ProjectSearchPanel *project_search_panel = nullptr;
    QAction *resume_action = nullptr;
    QAction *newfile_action = nullptr;
};
