// Session record and resume, the window's side: the restore at start-up and
// closing the window, with the questions about text no snapshot holds.
#include "app/simple_editor.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTabWidget>

#include "app/view_keeper.h"
#include "dialogs/custom_confirm.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_recorder.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "themes/theme_controller.h"

bool SimpleEditor::settle_unsaved_documents(const QVector<Document *> &unsaved)
{
    QVector<QPointer<Document>> asking;
    for (Document *document : unsaved)
        asking.append(document);
    for (const QPointer<Document> &document : asking) {
        // The question's event loop may have closed it meanwhile.
        if (!document || !editor_of(document))
            continue;
        // Show the document the question is about.
        tabs->setCurrentIndex(tabs->indexOf(editor_of(document)));
        const QString answer =
            custom_confirm_about(this, tr("Unsaved"), tr("Save changes before closing?"),
                                 document->display_name(), true);
        if (!document || !editor_of(document))
            continue;
        if (answer == QLatin1String("yes")) {
            tabs->setCurrentIndex(tabs->indexOf(editor_of(document)));
            save_current_file();
            if (document && document->is_modified())
                return false;
        } else if (answer == QLatin1String("no")) {
            // The user dropped this text: nothing may bring it back.
            document->discard_snapshot();
        } else {
            return false;
        }
    }
    return true;
}

void SimpleEditor::closeEvent(QCloseEvent *event)
{
    const bool closing = session_->close_session(
        [this](const QVector<Document *> &unsaved) { return settle_unsaved_documents(unsaved); },
        [this](Settings &settings) {
            settings.set_last_folder(default_folder);
            settings.set_default_zoom(zoom_level_to_store());
            settings.set_show_line_numbers(show_line_numbers);
            settings.set_show_line_pattern(show_line_pattern);
            settings.set_theme(theme_->current_theme_key());
            settings.set_dark_mode(theme_->dark_mode());
            settings.set_resume_on_launch(session_->is_keeping());
            settings.set_start_with_new_file(start_with_new_file);
        });
    if (!closing) {
        event->ignore();
        return;
    }
    views_->window_closed();
    QMainWindow::closeEvent(event);
}

void SimpleEditor::resume_last_session()
{
    // The tab that was current is shown again (without one on record, the
    // last file that was open), with the keyboard, as opening it does.
    views_->begin_restore();
    Document *current = session_->restore(views_->saved());
    views_->end_restore();
    if (current)
        show_and_focus(current);
    update_status_bar();
}
