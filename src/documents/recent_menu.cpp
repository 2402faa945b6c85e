// Recent files and closed tabs: File > Open Recent, Reopen Closed Tab, and
// the window's side of the lists (what counts as opened, saved and closed).
#include "app/simple_editor.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>

#include "app/status_line.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_recorder.h"
#include "editor/code_editor.h"
#include "settings/state_paths.h"
#include "sidebar/project_sidebar.h"

namespace {

bool is_file(const QString &path) { return QFileInfo(path).isFile(); }

// "name — folder", each part shortened in its middle, where the ends say
// most; the home folder is "~". Ampersands are no mnemonics.
QString entry_text(const QString &path, const QFontMetrics &metrics)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    QString folder = QDir::toNativeSeparators(info.path());
    if (name.isEmpty()) {  // the root folder
        name = QDir::toNativeSeparators(path);
        folder.clear();
    }
#ifdef Q_OS_UNIX
    const QString home = home_directory();
    if (!home.isEmpty() && home != QLatin1String("/")
        && (folder == home || folder.startsWith(home + QLatin1Char('/'))))
        folder = QLatin1Char('~') + folder.mid(home.size());
#endif
    const int unit = qMax(1, metrics.averageCharWidth());
    name = metrics.elidedText(name, Qt::ElideMiddle, 40 * unit);
    folder = metrics.elidedText(folder, Qt::ElideMiddle, 50 * unit);
    QString text = folder.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + folder;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A position of the text as it is now: inside it, and never between the
// halves of a surrogate pair (the file may have changed since).
int position_in(const QTextDocument *text, int position)
{
    position = qBound(0, position, text->characterCount() - 1);
    if (position > 0 && text->characterAt(position).isLowSurrogate())
        --position;
    return position;
}

void put_back(CodeEditor *editor, const ClosedTab &tab)
{
    QTextDocument *text = editor->document();
    QTextCursor cursor(text);
    cursor.setPosition(position_in(text, tab.anchor));
    cursor.setPosition(position_in(text, tab.cursor), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // After the cursor, which scrolls only as far as it needs to be seen.
    editor->verticalScrollBar()->setValue(tab.scroll);
}

}  // namespace

void SimpleEditor::connect_recent()
{
    if (recent_connected_ || !documents_ || !session_ || !sidebar_)
        return;
    recent_connected_ = true;
    QString error;
    recent_ = RecentFiles::read(RecentFiles::state_path(), &error);
    if (!error.isEmpty())
        recent_note(
            tr("The recent files could not be read (%1); the lists start empty.").arg(error));

    connect(documents_, &DocumentManager::removing, this,
            [this](Document *document) { remember_closed_tab(document); });
    connect(documents_, &DocumentManager::added, this, [this](Document *document, int) {
        // Saved under another name, the old file stays (or there was none);
        // moved, the entry follows it.
        connect(document, &Document::path_changed, this, [this, document](const QString &old) {
            const bool moved = !old.isEmpty() && !QFileInfo::exists(old);
            if (moved ? recent_.rename_file(old, document->path())
                      : recent_.add_file(document->path()))
                save_recent();
        });
        // A preview counts once it is used; the last session's documents
        // coming back are no opening.
        if (document->is_preview()) {
            // Looked at later: a preview that is closing stops being one
            // just before it closes.
            connect(document, &Document::preview_changed, this, [this, document] {
                QTimer::singleShot(0, document, [this, document] {
                    if (!document->is_preview() && !document->is_closed()
                        && recent_.add_file(document->path()))
                        save_recent();
                });
            });
        } else if (!session_->is_restoring() && recent_.add_file(document->path())) {
            save_recent();
        }
    });
    connect(sidebar_->model(), &QFileSystemModel::rootPathChanged, this,
            [this](const QString &folder) {
                if (recent_.add_folder(folder))
                    save_recent();
            });
}

void SimpleEditor::remember_closed_tab(Document *document)
{
    // An untitled text is gone by design; a preview was only looked at; a
    // file still loading never showed its text.
    if (session_->is_restoring() || document->path().isEmpty() || document->is_untitled()
        || document->is_preview() || document->is_loading())
        return;
    ClosedTab tab;
    tab.path = document->path();
    if (CodeEditor *editor = editor_of(document)) {
        const QTextCursor cursor = editor->textCursor();
        tab.cursor = cursor.position();
        tab.anchor = cursor.anchor();
        tab.scroll = editor->verticalScrollBar()->value();
    }
    if (recent_.add_closed_tab(tab))
        save_recent();
}

void SimpleEditor::reopen_closed_tab()
{
    if (recent_.closed_tabs().isEmpty())
        return;
    const std::optional<ClosedTab> tab = recent_.take_closed_tab(is_file);
    save_recent();
    if (!tab)
        return;
    if (documents_->find_by_path(tab->path)) {
        open_file(tab->path);
        return;
    }
    open_file(tab->path);
    const QPointer<Document> document = documents_->find_by_path(tab->path);
    if (!document)
        return;
    if (!document->is_loading()) {
        if (CodeEditor *editor = editor_of(document))
            put_back(editor, *tab);
        return;
    }
    // A large file: its place exists once all of its text is in (after the
    // window has put the cursor at the top of it).
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = connect(documents_, &DocumentManager::loading_finished, this,
                        [this, document, finished, place = *tab](Document *loaded) {
                            if (document && loaded != document)
                                return;
                            disconnect(*finished);
                            if (CodeEditor *editor = editor_of(document))
                                put_back(editor, place);
                        });
}

void SimpleEditor::open_recent_file(const QString &path)
{
    if (!is_file(path)) {
        recent_note(tr("%1 is not there any more.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    open_file(path);
}

void SimpleEditor::open_recent_folder(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        recent_note(tr("%1 is not there any more.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    use_project_folder(folder);
    // The project folder already: it still moves to the top.
    if (recent_.add_folder(folder))
        save_recent();
}

void SimpleEditor::clear_recent()
{
    if (recent_.clear())
        save_recent();
}

QMenu *SimpleEditor::recent_menu(QWidget *parent)
{
    auto *menu = new QMenu(tr("Open Recent"), parent);
    menu->setFont(_base_font());
    menu->setToolTipsVisible(true);
    // Files come and go while the menu is closed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fill_recent_menu(menu); });
    fill_recent_menu(menu);
    return menu;
}

void SimpleEditor::fill_recent_menu(QMenu *menu)
{
    menu->clear();
    const QFontMetrics metrics(menu->font());
    const auto add_entries = [&](const QStringList &paths, const QString &none, bool folders) {
        if (paths.isEmpty()) {
            QAction *placeholder = menu->addAction(none);
            placeholder->setEnabled(false);
        }
        for (const QString &path : paths) {
            QAction *entry = _act(entry_text(path, metrics), [this, path, folders] {
                if (folders)
                    open_recent_folder(path);
                else
                    open_recent_file(path);
            });
            // The menu's next fill deletes it.
            entry->setParent(menu);
            entry->setToolTip(QDir::toNativeSeparators(path));
            entry->setEnabled(folders ? QFileInfo(path).isDir() : is_file(path));
            menu->addAction(entry);
        }
    };
    add_entries(recent_.files(), tr("No Recent Files"), false);
    menu->addSeparator();
    add_entries(recent_.folders(), tr("No Recent Folders"), true);
    menu->addSeparator();
    QAction *clear = _act(tr("Clear Recent"), [this] { clear_recent(); });
    clear->setParent(menu);
    clear->setEnabled(!recent_.is_empty());
    menu->addAction(clear);
}

void SimpleEditor::save_recent()
{
    QString error;
    if (!recent_.write(RecentFiles::state_path(), &error))
        recent_note(tr("The recent files could not be saved (%1).").arg(error));
}

void SimpleEditor::recent_note(const QString &text)
{
    // The first build of the menus comes before the status bar.
    if (status_line_) {
        status_line_->set_window_note(text);
        return;
    }
    QTimer::singleShot(0, this, [this, text] {
        if (status_line_)
            status_line_->set_window_note(text);
    });
}
