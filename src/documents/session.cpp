// Session record and resume: what closing the window records, how the record
// is kept fresh while the program runs, and the restore at start-up.
#include "app/simple_editor.h"

#include <QCloseEvent>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>

#include "app/paths.h"
#include "dialogs/custom_confirm.h"
#include "documents/session_record.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "settings/text_io.h"

namespace {

QVector<SessionEntry> session_entries(const SimpleEditor &window)
{
    QVector<SessionEntry> entries;
    for (CodeEditor *editor : window.open_files.keys())
        entries.append({window.open_files.value(editor), window._shadow_path.value(editor)});
    return entries;
}

// Hand-edited settings may hold anything where a list is expected.
json list_or_empty(const json &config, const char *key)
{
    if (!config.is_object())
        return json::array();
    const auto it = config.find(key);
    return it != config.end() && it->is_array() ? *it : json::array();
}

// A non-empty string member, or a null QString.
QString string_member(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return QString();
    const QString value = qstr(it->get<std::string>());
    return value.isEmpty() ? QString() : value;
}

bool is_blank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QVector<CodeEditor *> editors_in_tab_order(const SimpleEditor &window)
{
    QVector<CodeEditor *> editors;
    for (int i = 0; i < window.tabs->count(); ++i) {
        if (auto *editor = dynamic_cast<CodeEditor *>(window.tabs->widget(i)))
            editors.append(editor);
    }
    return editors;
}

// Without resume nothing brings unsaved text back, so each modified document
// gets the close-tab question. False when the user keeps the window open.
bool settle_unsaved_documents(SimpleEditor &window)
{
    QVector<QPointer<CodeEditor>> editors;
    for (CodeEditor *editor : editors_in_tab_order(window))
        editors.append(editor);
    for (const QPointer<CodeEditor> &editor : editors) {
        if (!editor || !editor->document()->isModified())
            continue;
        const int position = window.tabs->indexOf(editor);
        if (position < 0)
            continue;
        // Show the document the question is about.
        window.tabs->setCurrentIndex(position);
        const QString answer =
            custom_confirm(&window, QStringLiteral("Unsaved"),
                           QStringLiteral("Save changes before closing?"), true);
        if (answer == QLatin1String("yes")) {
            // The question's event loop may have closed the tab meanwhile.
            if (!editor || window.tabs->indexOf(editor) < 0)
                continue;
            window.tabs->setCurrentIndex(window.tabs->indexOf(editor));
            window.save_current_file();
            if (editor && editor->document()->isModified())
                return false;
        } else if (answer != QLatin1String("no")) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SimpleEditor::_flush_pending_snapshots()
{
    const QVector<CodeEditor *> editors = open_files.keys();
    for (CodeEditor *editor : editors) {
        if (editor && editor->autosave_pending())
            editor->flush_autosave();
    }
}

void SimpleEditor::_refresh_session_record()
{
    if (!resume_on_launch || _resuming)
        return;
    json record = build_session_record(session_entries(*this), false);
    if (record == _last_session_record)
        return;
    json config = load_config();
    config["open_files"] = record["open_files"];
    config["shadow_files"] = record["shadow_files"];
    // On failure the next refresh tries again.
    if (save_config(config))
        _last_session_record = std::move(record);
}

void SimpleEditor::closeEvent(QCloseEvent *event)
{
    // Whatever was typed since the last snapshot goes to disk first.
    _flush_pending_snapshots();
    if (!resume_on_launch && !settle_unsaved_documents(*this)) {
        event->ignore();
        return;
    }

    json config = load_config();
    config["last_folder"] = sstr(default_folder);
    config["default_zoom"] = zoom_level;
    config["show_line_numbers"] = show_line_numbers;
    config["show_line_pattern"] = show_line_pattern;
    config["theme"] = sstr(_current_theme_key);
    config["dark_mode"] = dark_mode;
    config["resume_on_launch"] = resume_on_launch;
    config["start_with_new_file"] = start_with_new_file;
    if (resume_on_launch) {
        json record = build_session_record(session_entries(*this), true);
        config["open_files"] = record["open_files"];
        config["shadow_files"] = record["shadow_files"];
        _last_session_record = std::move(record);
    } else {
        config["open_files"] = json::array();
        config["shadow_files"] = json::array();
        _last_session_record = json();
    }
    save_config(config);
    QMainWindow::closeEvent(event);
}

void SimpleEditor::resume_last_session()
{
    struct Resuming {
        SimpleEditor &window;
        explicit Resuming(SimpleEditor &w) : window(w) { window._resuming = true; }
        ~Resuming() { window._resuming = false; }
    };

    {
        Resuming resuming(*this);
        const json config = load_config();
        QSet<QString> restored;

        // Recorded shadow snapshots: unsaved text of files (or of documents
        // whose file is gone).
        for (const json &entry : list_or_empty(config, "shadow_files")) {
            try {
                if (!entry.is_object())
                    continue;
                const QString shadow = string_member(entry, "shadow");
                if (shadow.isEmpty() || restored.contains(shadow) || !is_snapshot_file(shadow))
                    continue;
                const QString real = string_member(entry, "real");
                const TextReadResult read = read_text_file(shadow);
                if (!read.ok)
                    continue;
                if (is_blank(read.text)) {
                    QFile::remove(shadow);
                    continue;
                }
                CodeEditor *editor = _make_editor(read.text, false, false, shadow);
                if (!editor)
                    continue;
                editor->document()->setModified(true);
                tabs->addTab(editor, real.isNull() ? QStringLiteral("Untitled*")
                                                   : path_base_name(real));
                open_files.insert(editor, real);
                _is_temp.insert(editor, false);
                _shadow_path.insert(editor, shadow);
                restored.insert(shadow);
            } catch (...) {
            }
        }

        // Files that were open; one restored above only becomes current.
        for (const json &entry : list_or_empty(config, "open_files")) {
            try {
                if (!entry.is_string())
                    continue;
                const QString path = qstr(entry.get<std::string>());
                if (!path.isEmpty() && QFileInfo(path).isFile())
                    open_file(path);
            } catch (...) {
            }
        }

        // Untitled buffers, found by their snapshot names.
        QSet<QString> open_temps;
        for (CodeEditor *editor : editors_in_tab_order(*this)) {
            if (!editor->_temp_path.isEmpty())
                open_temps.insert(editor->_temp_path);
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
                const TextReadResult read = read_text_file(path);
                if (!read.ok)
                    continue;
                if (is_blank(read.text)) {
                    QFile::remove(path);
                    continue;
                }
                CodeEditor *editor = _make_editor(read.text, false, false, QString());
                if (!editor)
                    break;
                editor->_temp_path = path;
                editor->document()->setModified(true);
                tabs->addTab(editor, QStringLiteral("Untitled*"));
                open_files.insert(editor, QString());
                _is_temp.insert(editor, true);
                _shadow_path.insert(editor, QString());
            }
        } catch (...) {
        }
    }

    update_status_bar();
    _refresh_session_record();
}
