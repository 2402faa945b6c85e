// ViewKeeper: reading where the user left off, putting it back, keeping it.
#include "app/view_keeper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "documents/document.h"
#include "documents/line_segments.h"
#include "documents/document_manager.h"

ViewKeeper::ViewKeeper(QMainWindow *window, DocumentManager *documents)
    : QObject(window), window_(window), documents_(documents)
{
    timer_.setSingleShot(true);
    timer_.setInterval(WRITE_DELAY_MS);
    connect(&timer_, &QTimer::timeout, this, [this] { write_now(); });
    connect(documents_, &DocumentManager::removing, this,
            [this](Document *document) { on_removing(document); });
}

void ViewKeeper::attach(QTabWidget *tabs, QSplitter *splitter, QWidget *sidebar,
                        std::function<void()> sync_sidebar)
{
    sync_sidebar_ = std::move(sync_sidebar);
    tabs_ = tabs;
    splitter_ = splitter;
    sidebar_ = sidebar;
    connect(documents_, &DocumentManager::added, this,
            [this](Document *document) { on_added(document); });
    // After the window's own answer, which puts the cursor at the top.
    connect(documents_, &DocumentManager::loading_finished, this,
            [this](Document *document) { apply_pending(document); });
    // Tabs opened, closed, switched or moved, and saves, are rare and matter
    // most after a crash: written at the next turn, not after a pause that
    // steady typing never makes.
    connect(documents_, &DocumentManager::record_changed, this, [this] { schedule_soon(); });
    // A save takes away the journal that the cursor's last written place
    // was measured against; without a record at once, a crash before the
    // next turn would bring the cursor back to that older place.
    connect(documents_, &DocumentManager::saved, this, [this] { write_now(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { schedule_soon(); });
    connect(tabs_->tabBar(), &QTabBar::tabMoved, this, [this] { schedule_soon(); });
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { schedule(); });
    window_->installEventFilter(this);
    sidebar_->installEventFilter(this);
}

void ViewKeeper::load()
{
    QStringList problems;
    QString error;
    saved_ = read_session_view(session_view_path(), &error);
    if (!error.isEmpty())
        problems << error;
    error.clear();
    places_ = read_file_places(file_places_path(), &error);
    if (!error.isEmpty())
        problems << error;
    if (!problems.isEmpty()) {
        // Short, or the status bar would widen the window; the details go
        // to the log.
        qWarning("scribolt: %s", qPrintable(problems.join(QStringLiteral("; "))));
        emit note(tr("Where you left off could not be read; starting afresh."));
    }

    if (!saved_.window)
        return;
    const WindowPlace &place = *saved_.window;
    QVector<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    if (window_fits(place.geometry, screens))
        window_->setGeometry(place.geometry);
    if (place.maximized)
        window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    // The splitter shares its width out only once the window is on screen.
    sidebar_width_ = place.sidebar_width;
}

void ViewKeeper::apply_sidebar_width()
{
    const int width = *sidebar_width_;
    sidebar_width_.reset();
    if (!splitter_ || splitter_->count() < 2)
        return;
    int total = 0;
    for (const int size : splitter_->sizes())
        total += size;
    const int tree = qMin(width, total);
    splitter_->setSizes({tree, qMax(1, total - tree)});
    // Hidden, or shown at its cap, as the sidebar's own start-up check
    // leaves it for that width.
    if (sync_sidebar_)
        sync_sidebar_();
}

void ViewKeeper::begin_restore() { restoring_ = true; }

void ViewKeeper::end_restore()
{
    restoring_ = false;
    schedule();
}

void ViewKeeper::schedule_soon()
{
    // At the next turn (not at once: a window taken down without closing
    // removes its tabs one by one).
    if (restoring_ || closed_)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!restoring_ && !closed_)
            write_now();
    });
}

void ViewKeeper::schedule()
{
    if (!closed_)
        timer_.start();
}

QPlainTextEdit *ViewKeeper::editor_of(const Document *document) const
{
    if (!tabs_ || !document)
        return nullptr;
    for (int i = 0; i < tabs_->count(); ++i) {
        auto *editor = qobject_cast<QPlainTextEdit *>(tabs_->widget(i));
        if (editor && editor->document() == document->text_document())
            return editor;
    }
    return nullptr;
}

void ViewKeeper::on_added(Document *document)
{
    if (QPlainTextEdit *editor = editor_of(document)) {
        connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { schedule(); });
        for (QScrollBar *bar : {editor->verticalScrollBar(), editor->horizontalScrollBar()}) {
            connect(bar, &QScrollBar::valueChanged, this, [this] { schedule(); });
            // Only the user's own scrolling triggers actions.
            connect(bar, &QScrollBar::actionTriggered, this, [this, document, editor] {
                pending_.remove(document);
                unshown_.remove(editor);
            });
        }
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
    }
    std::optional<TextPlace> place;
    if (restoring_) {
        const int at = find_tab_view(saved_.tabs, document->snapshot_path(), document->path());
        if (at >= 0)
            place = saved_.tabs.at(at).place;
        journal_at_place_.insert(document, at >= 0 ? qMakePair(saved_.tabs.at(at).journal,
                                                              saved_.tabs.at(at).journal_edits)
                                                   : qMakePair(QString(), qint64(0)));
        if (!place)
            connect(document, &Document::text_reset, this, [this, document] {
                if (!document->is_loading())
                    apply_pending(document);
            });
    }
    if (!place) {
        if (const FilePlace *kept = find_file_place(places_, document->path()))
            place = kept->place;
    }
    if (place) {
        pending_.insert(document, *place);
        // After the window's own answer, which puts the cursor at the top.
        connect(document, &Document::text_reset, this, [this, document] {
            if (!document->is_loading())
                apply_pending(document);
        });
    }
    schedule();
}

void ViewKeeper::apply_pending(Document *document)
{
    std::optional<TextPlace> place;
    if (const auto it = pending_.find(document); it != pending_.end()) {
        place = it.value();
        pending_.erase(it);
    }
    // Typed into after its place was last written (up to a crash): the
    // cursor goes where the typing stopped.
    if (const auto it = journal_at_place_.find(document); it != journal_at_place_.end()) {
        const auto [journal, edits] = it.value();
        journal_at_place_.erase(it);
        if (document->journal_passed(journal, edits)) {
            TextPlace typed;
            typed.cursor = typed.anchor =
                document_position(document->text_document(), *document->journal_end());
            // The view as it was when it still shows that line's start;
            // else that line at the top.
            typed.top = place && place->top <= typed.cursor
                            ? place->top
                            : document->text_document()->findBlock(typed.cursor).position();
            place = typed;
        }
    }
    if (!place)
        return;
    QPlainTextEdit *editor = editor_of(document);
    if (!editor)
        return;
    show_place(editor, *place);
    if (!editor->isVisible()) {
        unshown_.insert(editor, *place);
        // Gone with the editor.
        connect(editor, &QObject::destroyed, this,
                [this, editor] { unshown_.remove(editor); }, Qt::UniqueConnection);
    }
}

std::optional<TextPlace> ViewKeeper::current_place(Document *document) const
{
    if (document->is_loading()) {
        const auto it = pending_.constFind(document);
        return it == pending_.constEnd() ? std::nullopt : std::optional<TextPlace>(*it);
    }
    if (const QPlainTextEdit *editor = editor_of(document))
        return place_of(editor);
    return std::nullopt;
}

void ViewKeeper::remember(Document *document)
{
    if (document->path().isEmpty())
        return;
    if (const std::optional<TextPlace> place = current_place(document))
        remember_file_place(places_, {document->path(), *place});
}

void ViewKeeper::on_removing(Document *document)
{
    if (!closed_) {
        remember(document);
        write_file_places(file_places_path(), places_);
        schedule();
    }
    pending_.remove(document);
    journal_at_place_.remove(document);
}

SessionView ViewKeeper::current_view() const
{
    SessionView view;
    if (window_->isVisible()) {
        WindowPlace place;
        const bool full = window_->isMaximized() || window_->isFullScreen();
        place.geometry = full ? window_->normalGeometry() : window_->geometry();
        place.maximized = window_->isMaximized();
        if (splitter_ && sidebar_ && !sidebar_->isHidden() && !splitter_->sizes().isEmpty())
            place.sidebar_width = splitter_->sizes().first();
        view.window = place;
    } else {
        // Not on screen (yet): its place is still the one it was given.
        view.window = saved_.window;
    }
    if (!tabs_)
        return view;
    for (int i = 0; i < tabs_->count(); ++i) {
        const auto *editor = qobject_cast<const QPlainTextEdit *>(tabs_->widget(i));
        Document *document = editor ? Document::of(editor->document()) : nullptr;
        if (!document)
            continue;
        TabView tab;
        tab.path = document->path();
        tab.snapshot = document->snapshot_path();
        if (tab.path.isEmpty() && tab.snapshot.isEmpty())
            continue;
        tab.place = current_place(document).value_or(TextPlace());
        tab.journal = document->journal_path();
        tab.journal_edits = document->journal_edits();
        if (i == tabs_->currentIndex())
            view.current = view.tabs.size();
        view.tabs.append(tab);
    }
    return view;
}

void ViewKeeper::write_now()
{
    if (closed_ || restoring_)
        return;
    timer_.stop();
    SessionView view = current_view();
    if (written_ && *written_ == view)
        return;
    // On failure the next change tries again.
    if (write_session_view(session_view_path(), view))
        written_ = std::move(view);
}

void ViewKeeper::window_closed()
{
    write_now();
    if (tabs_) {
        for (int i = 0; i < tabs_->count(); ++i) {
            const auto *editor = qobject_cast<const QPlainTextEdit *>(tabs_->widget(i));
            if (Document *document = editor ? Document::of(editor->document()) : nullptr)
                remember(document);
        }
        // The tab in front is the one most recently used.
        const auto *current = qobject_cast<const QPlainTextEdit *>(tabs_->currentWidget());
        if (Document *document = current ? Document::of(current->document()) : nullptr)
            remember(document);
    }
    write_file_places(file_places_path(), places_);
    closed_ = true;
    timer_.stop();
}

bool ViewKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == window_ && sidebar_width_)
            QTimer::singleShot(0, this, [this] {
                if (sidebar_width_)
                    apply_sidebar_width();
            });
        if (auto *editor = qobject_cast<QPlainTextEdit *>(watched); editor && unshown_.contains(editor)) {
            // The editor's first show brings its cursor into view; the
            // place's scroll goes back on after that.
            QTimer::singleShot(0, editor, [this, editor] {
                const auto it = unshown_.find(editor);
                if (it == unshown_.end())
                    return;
                const TextPlace place = it.value();
                unshown_.erase(it);
                scroll_to(editor, place);
            });
        }
        if (watched == window_ || watched == sidebar_)
            schedule();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::Hide:
        if (watched == window_ || watched == sidebar_)
            schedule();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // The user has started to use the tab: a place still waiting for
        // its text must not move the view any more.
        if (!pending_.isEmpty() || !unshown_.isEmpty()) {
            auto *editor = qobject_cast<QPlainTextEdit *>(watched);
            if (!editor && watched->parent())
                editor = qobject_cast<QPlainTextEdit *>(watched->parent());
            if (editor) {
                pending_.remove(Document::of(editor->document()));
                unshown_.remove(editor);
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TextPlace ViewKeeper::place_of(const QPlainTextEdit *editor)
{
    TextPlace place;
    const QTextCursor cursor = editor->textCursor();
    place.cursor = cursor.position();
    place.anchor = cursor.anchor();
    // The vertical scroll bar counts screen lines: the block that holds the
    // top one, and the line within it.
    const int value = editor->verticalScrollBar()->value();
    const QTextBlock block = editor->document()->findBlockByLineNumber(value);
    if (block.isValid()) {
        place.top = block.position();
        const int line = value - block.firstLineNumber();
        const QTextLayout *layout = block.layout();
        if (line > 0 && layout && line < layout->lineCount())
            place.top += layout->lineAt(line).textStart();
    }
    place.left = editor->horizontalScrollBar()->value();
    return place;
}

void ViewKeeper::show_place(QPlainTextEdit *editor, const TextPlace &place)
{
    QTextDocument *text = editor->document();
    const TextPlace at = place.clamped(text->characterCount() - 1);
    // Never between the two halves of a character.
    const auto whole = [text](int position) {
        return position > 0 && text->characterAt(position).isLowSurrogate() ? position - 1
                                                                            : position;
    };
    QTextCursor cursor(text);
    cursor.setPosition(whole(at.anchor));
    cursor.setPosition(whole(at.cursor), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    scroll_to(editor, at);
}

void ViewKeeper::scroll_to(QPlainTextEdit *editor, const TextPlace &place)
{
    QTextDocument *text = editor->document();
    const TextPlace at = place.clamped(text->characterCount() - 1);
    QTextBlock block = text->findBlock(at.top);
    if (!block.isValid())
        block = text->lastBlock();
    // Laid out for the present width: the screen line that holds `top` now.
    text->documentLayout()->blockBoundingRect(block);
    int line = 0;
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine hit = layout->lineForTextPosition(at.top - block.position());
        if (hit.isValid())
            line = hit.lineNumber();
    }
    editor->verticalScrollBar()->setValue(block.firstLineNumber() + line);
    editor->horizontalScrollBar()->setValue(at.left);
}
