// Session record and resume: what closing the window records, how the record
// is kept fresh while the program runs, and the restore at start-up.
#include "app/simple_editor.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>

#include "dialogs/custom_confirm.h"
#include "documents/document.h"
#include "documents/document_loader.h"
#include "documents/document_set.h"
#include "documents/session_record.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "settings/state_paths.h"
#include "documents/user_file_reader.h"
#include "settings/text_io.h"

bool SimpleEditor::settle_unsaved_documents(bool unsafe_only)
{
    QVector<QPointer<CodeEditor>> editors;
    for_each_editor([&editors](CodeEditor *editor) { editors.append(editor); });
    for (const QPointer<CodeEditor> &editor : editors) {
        if (!editor || !document_of(editor)->is_modified())
            continue;
        // With hot exit, only text that no snapshot holds needs a question.
        if (unsafe_only && document_of(editor)->text_is_safe())
            continue;
        const int position = tabs->indexOf(editor);
        if (position < 0)
            continue;
        // Show the document the question is about.
        tabs->setCurrentIndex(position);
        const QString answer = custom_confirm(this, QStringLiteral("Unsaved"),
                                              QStringLiteral("Save changes before closing?"), true);
        if (answer == QLatin1String("yes")) {
            // The question's event loop may have closed the tab meanwhile.
            if (!editor || tabs->indexOf(editor) < 0)
                continue;
            tabs->setCurrentIndex(tabs->indexOf(editor));
            save_current_file();
            if (editor && document_of(editor)->is_modified())
                return false;
        } else if (answer != QLatin1String("no")) {
            return false;
        }
    }
    return true;
}

bool SimpleEditor::restore_in_background(const QString &snapshot, const QString &real,
                                         bool untitled)
{
    const auto large = [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && info.size() >= DocumentLoader::THRESHOLD_BYTES;
    };
    if (!large(snapshot) && !(real.isEmpty() ? false : large(real)))
        return false;
    // Whether the snapshot is blank is known only once it is read; a blank
    // one then gives an empty modified tab, which its next edit fixes.
    CodeEditor *editor = _make_editor();
    Document *document =
        untitled ? documents_->add_restored_untitled(editor->document(), snapshot)
            : documents_->add_restored_file(editor->document(), real, snapshot);
    if (!untitled)
        note_restored_disk_state(document, snapshot);
    add_document_tab(editor, document);
    load_in_background(editor, document, snapshot, TextEncoding(), real, true);
    return true;
}

void SimpleEditor::note_restored_disk_state(Document *document, const QString &snapshot)
{
    if (document->path().isEmpty())
        return;
    document->remember_disk_state();
    // The file was written after the unsaved text was kept: Save asks.
    const QFileInfo file(document->path());
    if (file.isFile() && file.lastModified() > QFileInfo(snapshot).lastModified())
        document->set_changed_on_disk(true);
}

void SimpleEditor::refresh_session_record()
{
    if (!resume_on_launch || resuming_)
        return;
    SessionLists record = build_session_record(documents_->session_entries(), false);
    if (last_session_record_ && record == *last_session_record_)
        return;
    // On failure the next refresh tries again.
    if (update_settings([&record](Settings &settings) { settings.set_session(record); }))
        last_session_record_ = std::move(record);
}

void SimpleEditor::closeEvent(QCloseEvent *event)
{
    // Whatever was typed since the last snapshot goes to disk first.
    documents_->flush_snapshots();
    if (!settle_unsaved_documents(resume_on_launch)) {
        event->ignore();
        return;
    }

    SessionLists record;
    if (resume_on_launch)
        record = build_session_record(documents_->session_entries(), true);
    update_settings([&](Settings &settings) {
        settings.set_last_folder(default_folder);
        settings.set_default_zoom(zoom_level_to_store());
        settings.set_show_line_numbers(show_line_numbers);
        settings.set_show_line_pattern(show_line_pattern);
        settings.set_theme(_current_theme_key);
        settings.set_dark_mode(dark_mode);
        settings.set_resume_on_launch(resume_on_launch);
        settings.set_start_with_new_file(start_with_new_file);
        settings.set_session(record);
    });
    if (resume_on_launch)
        last_session_record_ = record;
    else
        last_session_record_.reset();
    QMainWindow::closeEvent(event);
}

void SimpleEditor::resume_last_session()
{
    struct Resuming {
        SimpleEditor &window;
        explicit Resuming(SimpleEditor &w) : window(w) { window.resuming_ = true; }
        ~Resuming() { window.resuming_ = false; }
    };

    {
        Resuming resuming(*this);
        const Settings settings = Settings::load();
        QSet<QString> restored;

        // Recorded shadow snapshots: unsaved text of files (or of documents
        // whose file is gone).
        for (const ShadowRecord &entry : settings.shadow_files()) {
            try {
                if (restored.contains(entry.shadow) || !is_snapshot_file(entry.shadow))
                    continue;
                if (restore_in_background(entry.shadow, entry.real, false)) {
                    restored.insert(entry.shadow);
                    continue;
                }
                const TextReadResult read = read_text_file(entry.shadow);
                if (!read.ok)
                    continue;
                if (is_blank(read.text)) {
                    QFile::remove(entry.shadow);
                    continue;
                }
                CodeEditor *editor = _make_editor(read.text);
                Document *document =
                    documents_->add_restored_file(editor->document(), entry.real, entry.shadow);
                // The tab keeps writing its file's encoding.
                if (!entry.real.isEmpty() && QFileInfo(entry.real).isFile()) {
                    const LoadedFile file = load_user_file(entry.real, file_size_limit());
                    if (file.ok)
                        document->set_encoding(file.decoded.encoding);
                }
                note_restored_disk_state(document, entry.shadow);
                add_document_tab(editor, document);
                restored.insert(entry.shadow);
            } catch (...) {
            }
        }

        // Files that were open; one restored above only becomes current.
        for (const QString &path : settings.open_files()) {
            try {
                if (QFileInfo(path).isFile())
                    open_file(path);
            } catch (...) {
            }
        }

        // Untitled buffers, found by their snapshot names.
        QSet<QString> open_temps;
        for (const Document *document : documents_->documents()) {
            if (document->snapshot_kind() == SnapshotKind::Temp)
                open_temps.insert(document->snapshot_path());
        }
        try {
            QDirIterator names(TEMP_DIR, QDir::AllEntries | QDir::Hidden | QDir::System
                                             | QDir::NoDotAndDotDot);
            while (names.hasNext()) {
                names.next();
                const QString name = names.fileName();
                if (!is_temp_snapshot_name(name))
                    continue;
                const QString path = TEMP_DIR + QLatin1Char('/') + name;
                if (restored.contains(path) || open_temps.contains(path))
                    continue;
                const QFileInfo info(path);
                if (info.isSymLink() || !info.isFile())
                    continue;
                if (restore_in_background(path, QString(), true))
                    continue;
                const TextReadResult read = read_text_file(path);
                if (!read.ok)
                    continue;
                if (is_blank(read.text)) {
                    QFile::remove(path);
                    continue;
                }
                CodeEditor *editor = _make_editor(read.text);
                Document *document = documents_->add_restored_untitled(editor->document(), path);
                add_document_tab(editor, document);
            }
        } catch (...) {
        }
    }

    update_status_bar();
    refresh_session_record();
}
