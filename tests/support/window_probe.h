// The tests' one look inside the main window: its widgets and state fields.
#pragma once

#include <memory>
#include <optional>

#include "app/simple_editor.h"
#include "app/status_line.h"
#include "app/status_text.h"
#include "app/view_keeper.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_recorder.h"
#include "editor/code_editor.h"
#include "sidebar/project_sidebar.h"
#include "themes/theme_controller.h"

// Holds a reference to a SimpleEditor and hands out its widgets and fields directly, reaching into
// its sidebar_, status_line_, theme_, session_ and documents_ members. A probe must not outlive
// its window.
class WindowProbe {
public:
    explicit WindowProbe(SimpleEditor &window) : w_(window) {}
    // The pointer is dereferenced without a check, so it must not be null.
    explicit WindowProbe(SimpleEditor *window) : w_(*window) {}

    // Widgets.
    QTabWidget *tabs() const { return w_.tabs; }
    QTreeView *tree() const { return w_.sidebar_->tree_; }
    QFileSystemModel *model() const { return w_.sidebar_->model_; }
    QStatusBar *status_bar() const { return w_.status_bar; }
    StatusText *status_label() const { return w_.status_line_->position_label(); }
    StatusText *selection_label() const { return w_.status_line_->selection_label(); }
    QWidget *button_bar() const { return w_.button_bar; }
    QPushButton *save_button() const { return w_.save_button; }
    QPushButton *folder_button() const { return w_.folder_button; }
    QPushButton *dark_button() const { return w_.dark_button; }
    QPushButton *zoom_in() const { return w_.zoom_in; }
    QPushButton *zoom_out() const { return w_.zoom_out; }
    QPushButton *new_tab_button() const { return w_.new_tab_button; }
    QPushButton *sidebar_btn() const { return w_.sidebar_->toggle_button_; }
    QSplitter *splitter() const { return w_._splitter; }
    QMenuBar *menu_bar() const { return w_.menu_bar; }
    FindReplacePanel *find_panel() const { return w_.find_panel; }
    ProjectSearchPanel *project_search_panel() const { return w_.project_search_panel; }
    QAction *resume_action() const { return w_.resume_action; }
    QAction *newfile_action() const { return w_.newfile_action; }
    ViewKeeper *views() const { return w_.views_; }
    LanguageKeeper *languages() const { return w_.languages_; }
    QPropertyAnimation *last_anim() const { return w_.sidebar_->last_anim_; }

    // State fields, writable so a test can set up a situation directly.
    QString &default_folder() const { return w_.default_folder; }
    // These accessors return non-const references from const methods, so a test can write the
    // window's fields through them. Such a write changes only the field, and no other part of the
    // window runs because of it.
    int &zoom_level() const { return w_.zoom_level; }
    bool &show_line_numbers() const { return w_.show_line_numbers; }
    bool &show_line_pattern() const { return w_.show_line_pattern; }
    // Maps to the session recorder's keeping_ field.
    bool &resume_on_launch() const { return w_.session_->keeping_; }
    bool &start_with_new_file() const { return w_.start_with_new_file; }
    // Read-only, unlike its neighbours, because it asks the document manager instead of exposing a
    // field.
    bool preview_interacted() const { return w_.documents_->preview_was_used(); }
    bool &dark_mode() const { return w_.theme_->dark_mode_; }
    int &sidebar_target_width() const { return w_.sidebar_->target_width_; }
    json &custom_theme() const { return w_.theme_->custom_theme_; }
    QString &current_theme_key() const { return w_.theme_->current_theme_key_; }
    json &applied_theme() const { return w_.theme_->applied_theme_; }
    std::optional<bool> &theme_preview_mode() const { return w_.theme_->preview_mode_; }

    // Documents.
    Document *document(const CodeEditor *editor) const { return w_.document_of(editor); }
    Document *document_at(int position) const
    {
        // qobject_cast gives null for a tab that is not a CodeEditor, and that null is passed on
        // to document_of.
        return w_.document_of(qobject_cast<CodeEditor *>(w_.tabs->widget(position)));
    }
    CodeEditor *editor_at(int position) const { return w_.editor_at(position); }
    void flush_snapshots() const { w_.documents_->flush_snapshots(); }
    // An untitled buffer's temp snapshot path, or null.
    QString temp_path(const CodeEditor *editor) const
    {
        const Document *doc = document(editor);
        // Gives a null QString unless a document is found and its snapshot kind is Temp.
        return doc && doc->snapshot_kind() == SnapshotKind::Temp ? doc->snapshot_path() : QString();
    }
    // Any other document's shadow snapshot path, or null.
    QString shadow_path(const CodeEditor *editor) const
    {
        const Document *doc = document(editor);
        // Gives a null QString only when no document is found for the editor.
        return doc ? doc->shadow_path() : QString();
    }
    void reroot_tree() const { w_.reroot_tree(); }

private:
    // A reference member, so a probe cannot be rebound to another window or built without one.
    SimpleEditor &w_;
};

// With these overloads a test can write probe(window).tabs() whether it holds a reference, a
// pointer, a const reference or a unique_ptr.
inline WindowProbe probe(SimpleEditor &window) { return WindowProbe(window); }
inline WindowProbe probe(SimpleEditor *window) { return WindowProbe(*window); }
inline WindowProbe probe(const SimpleEditor &window)
{
    // The const_cast lets a test that holds a const window still reach the writable fields.
    return WindowProbe(const_cast<SimpleEditor &>(window));
}
inline WindowProbe probe(const std::unique_ptr<SimpleEditor> &window)
{
    // The unique_ptr must not be empty.
    return WindowProbe(*window);
}
