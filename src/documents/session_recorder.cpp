// SessionRecorder: keeping the record fresh, restoring it, closing.
#include "documents/session_recorder.h"

#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/edit_journal.h"
#include "documents/session_record.h"
#include "settings/state_paths.h"

SessionRecorder::SessionRecorder(DocumentManager *documents, QObject *parent)
    : QObject(parent), documents_(documents), registry_(APP_DATA_DIR + QStringLiteral("/copies"))
{
    // The program's own state is the user's alone.
    make_private_dir(APP_DATA_DIR);
    registry_.claim();
    set_journal_owner(registry_.id());
    connect(documents_, &DocumentManager::record_changed, this, [this] { schedule_refresh(); });
}

SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::set_keeping(bool keep)
{
    const bool turned_on = keep && !keeping_;
    keeping_ = keep;
    if (turned_on) {
        // Nothing kept the record current while it was off.
        last_record_.reset();
        last_states_.reset();
        refresh();
    }
}

void SessionRecorder::schedule_refresh()
{
    // At once: a crash right after an open or a close finds the record
    // already saying so.
    if (keeping_ && !restoring_)
        refresh();
}

SessionLists SessionRecorder::current_record(bool delete_blank) const
{
    QVector<SessionEntry> entries;
    QSet<QString> ours;
    for (const Document *document : documents_->documents()) {
        entries.append(
            {document->path(), document->shadow_path(), !delete_blank && document->is_modified()});
        if (!document->snapshot_path().isEmpty())
            ours.insert(document->snapshot_path());
    }
    SessionLists record = build_session_record(entries, delete_blank);
    // Unsaved text this copy does not hold (another running copy's, or a
    // snapshot that could not be brought back) stays recorded while its
    // snapshot exists.
    QSet<QString> recorded = ours;
    for (const ShadowRecord &entry : Settings::load().shadow_files()) {
        if (recorded.contains(entry.shadow) || !is_snapshot_file(entry.shadow)
            || probe_snapshot_text(entry.shadow) == SnapshotText::Blank)
            continue;
        recorded.insert(entry.shadow);
        record.shadow_files.append(entry);
    }
    return record;
}

QVector<DocumentState> SessionRecorder::current_states(const QVector<DocumentState> &on_disk) const
{
    QVector<DocumentState> states;
    QSet<QString> ours;
    for (const Document *document : documents_->documents()) {
        DocumentState state;
        state.owner = registry_.id();
        state.path = document->path();
        state.snapshot = document->snapshot_path();
        state.facts = documents_->facts_of(document);
        states.append(state);
        if (!state.snapshot.isEmpty())
            ours.insert(state.snapshot);
    }
    for (const DocumentState &state : on_disk) {
        if (state.owner == registry_.id() || ours.contains(state.snapshot))
            continue;
        const bool text_kept = !state.snapshot.isEmpty() && QFileInfo(state.snapshot).isFile();
        if (text_kept || registry_.is_alive(state.owner))
            states.append(state);
    }
    return states;
}

void SessionRecorder::write_states()
{
    const QVector<DocumentState> states = current_states(read_session_state(session_state_path()));
    if (last_states_ && *last_states_ == states)
        return;
    // On failure the next refresh tries again.
    if (write_session_state(session_state_path(), states))
        last_states_ = states;
}

void SessionRecorder::refresh()
{
    if (!keeping_ || restoring_)
        return;
    SessionLists record = current_record(false);
    if (!last_record_ || record != *last_record_) {
        if (update_settings([&record](Settings &settings) { settings.set_session(record); }))
            last_record_ = std::move(record);
    }
    write_states();
}

Document *SessionRecorder::restore(const SessionView &view)
{
    restoring_ = true;
    const Settings settings = Settings::load();
    QString error;
    const QVector<DocumentState> states = read_session_state(session_state_path(), &error);
    if (!error.isEmpty())
        emit note(tr("The session's state could not be read (%1); documents open as "
                     "their files say.")
                      .arg(error));
    const auto facts_for = [&states](const QString &snapshot, const QString &path) {
        const DocumentState *state = find_state(states, snapshot, path);
        return state ? state->facts : DocumentFacts();
    };
    // Another running copy has these open: they are its, not leftovers.
    const auto held_elsewhere = [&](const QString &snapshot, const QString &path) {
        const DocumentState *state = find_state(states, snapshot, path);
        return state && state->owner != registry_.id() && registry_.is_alive(state->owner);
    };

    // Everything to bring back, in record order: the recorded snapshots of
    // unsaved text (of files, or of documents whose file is gone), the files
    // that were open, and the untitled buffers found by their snapshot names.
    enum class Step { Shadow, Open, Temp, Journal };
    struct Item {
        Step step;
        QString path;
        QString snapshot;
        int order = 0;  // an open file's place in the record
        int rank = 0;
    };
    QVector<Item> items;
    for (const ShadowRecord &entry : settings.shadow_files())
        items.append({Step::Shadow, entry.real, entry.shadow});
    for (const QString &path : settings.open_files())
        items.append({Step::Open, path, QString(), items.size()});
    QDirIterator names(TEMP_DIR,
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (names.hasNext()) {
        names.next();
        if (is_temp_snapshot_name(names.fileName()))
            items.append({Step::Temp, QString(), TEMP_DIR + QLatin1Char('/') + names.fileName()});
    }
    // Journals no record names: an untitled buffer of white space, or one
    // typed into just before a crash and before its first snapshot.
    {
        QStringList journals;
        QDirIterator files(journal_folder(), {QStringLiteral("*.journal")}, QDir::Files);
        while (files.hasNext())
            journals.append(files.next());
        journals.sort();
        for (const QString &journal : qAsConst(journals)) {
            const QString name = QFileInfo(journal).completeBaseName() + QStringLiteral(".txt");
            if (is_snapshot_name(name))
                items.append({Step::Journal, QString(), TEMP_DIR + QLatin1Char('/') + name});
        }
    }

    // The tabs come back in the order they had; what the view does not name
    // follows. A file is opened only after its unsaved text had its turn, so
    // that it is not opened a second time beside it.
    const int unnamed = view.tabs.size();
    QHash<QString, int> shadow_rank;
    for (Item &item : items) {
        const int at = find_tab_view(view.tabs, item.snapshot,
                                     item.step == Step::Temp ? QString() : item.path);
        item.rank = at < 0 ? unnamed : at;
        if (item.step == Step::Shadow && !item.path.isEmpty())
            shadow_rank[item.path] = qMax(shadow_rank.value(item.path), item.rank);
    }
    for (Item &item : items) {
        if (item.step == Step::Open)
            item.rank = qMax(item.rank, shadow_rank.value(item.path, 0));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.rank < b.rank; });

    QSet<QString> restored;
    // Without a current tab in the view, the last file of the record that
    // was open is shown.
    Document *last_file = nullptr;
    int last_file_index = -1;
    for (const Item &item : items) {
        if (item.step == Step::Shadow) {
            if (restored.contains(item.snapshot) || !is_snapshot_file(item.snapshot)
                || held_elsewhere(item.snapshot, QString()))
                continue;
            restored.insert(item.snapshot);
            RestoreRequest request;
            request.real = item.path;
            request.snapshot = item.snapshot;
            request.kind = SnapshotKind::Shadow;
            request.facts = facts_for(item.snapshot, item.path);
            documents_->restore(request);
        } else if (item.step == Step::Open) {
            if (!QFileInfo(item.path).isFile() || held_elsewhere(QString(), item.path))
                continue;
            // One restored from its snapshot is only shown.
            Document *document = documents_->find_by_path(item.path);
            // Unsaved edits no snapshot holds (the file emptied, or typed
            // into just before a crash): its journal has them.
            const DocumentState *state = find_state(states, QString(), item.path);
            if (!document && state && !state->snapshot.isEmpty()
                && is_snapshot_name(QFileInfo(state->snapshot).fileName())
                && QFileInfo(journal_path_for(state->snapshot)).isFile()) {
                RestoreRequest request;
                request.real = item.path;
                request.snapshot =
                    TEMP_DIR + QLatin1Char('/') + QFileInfo(state->snapshot).fileName();
                request.kind = SnapshotKind::Shadow;
                request.facts = state->facts;
                if (!restored.contains(request.snapshot)) {
                    restored.insert(request.snapshot);
                    document = documents_->restore(request);
                }
            }
            if (!document)
                document = documents_->open(item.path, false, facts_for(QString(), item.path));
            if (document && item.order > last_file_index) {
                last_file = document;
                last_file_index = item.order;
            }
        } else if (item.step == Step::Journal) {
            const QString journal = journal_path_for(item.snapshot);
            if (restored.contains(item.snapshot) || held_elsewhere(item.snapshot, QString())
                || !QFileInfo(journal).isFile())
                continue;
            const ParsedJournal parsed = read_journal(journal, 1 << 16);
            if (parsed.has_base && parsed.base.owner != registry_.id()
                && registry_.is_alive(parsed.base.owner))
                continue;
            const QString name = QFileInfo(item.snapshot).fileName();
            const DocumentState *state = find_state(states, item.snapshot, QString());
            RestoreRequest request;
            request.snapshot = item.snapshot;
            request.kind =
                is_temp_snapshot_name(name) ? SnapshotKind::Temp : SnapshotKind::Shadow;
            if (request.kind == SnapshotKind::Shadow)
                request.real = state ? state->path
                               : parsed.base.kind == JournalBase::File ? parsed.base.path
                                                                       : QString();
            // A file another document already holds: this text is older.
            if (!request.real.isEmpty() && documents_->find_by_path(request.real))
                continue;
            request.facts = facts_for(item.snapshot, request.real);
            restored.insert(item.snapshot);
            documents_->restore(request);
        } else {
            if (restored.contains(item.snapshot) || held_elsewhere(item.snapshot, QString()))
                continue;
            const bool open = std::any_of(
                documents_->documents().cbegin(), documents_->documents().cend(),
                [&](const Document *document) { return document->snapshot_path() == item.snapshot; });
            const QFileInfo info(item.snapshot);
            if (open || info.isSymLink() || !info.isFile())
                continue;
            restored.insert(item.snapshot);
            RestoreRequest request;
            request.snapshot = item.snapshot;
            request.kind = SnapshotKind::Temp;
            request.facts = facts_for(item.snapshot, QString());
            documents_->restore(request);
        }
    }

    Document *current = last_file;
    if (view.current >= 0 && view.current < view.tabs.size()) {
        const TabView &tab = view.tabs.at(view.current);
        const QVector<Document *> &open = documents_->documents();
        const auto by_snapshot = std::find_if(open.cbegin(), open.cend(), [&](const Document *d) {
            return !tab.snapshot.isEmpty() && d->snapshot_path() == tab.snapshot;
        });
        const auto by_path = std::find_if(open.cbegin(), open.cend(), [&](const Document *d) {
            return !tab.path.isEmpty() && d->path() == tab.path;
        });
        if (by_snapshot != open.cend())
            current = *by_snapshot;
        else if (by_path != open.cend())
            current = *by_path;
    }
    restoring_ = false;
    const QStringList journal_notes = documents_->take_restore_notes();
    if (!journal_notes.isEmpty())
        emit note(journal_notes.join(QLatin1Char(' ')));

    // A file changed, or gone, since its text was kept: the documents say so.
    documents_->check_all();
    refresh();
    return current;
}

bool SessionRecorder::close_session(const Settle &settle,
                                    const std::function<void(Settings &)> &window_settings)
{
    // Whatever was typed since the last snapshot goes to disk first.
    documents_->flush_snapshots();
    QVector<Document *> unsaved;
    for (Document *document : documents_->documents()) {
        // With hot exit, only text that no snapshot holds needs a question.
        if (document->is_modified() && !(keeping_ && document->text_is_safe()))
            unsaved.append(document);
    }
    if (settle && !unsaved.isEmpty() && !settle(unsaved))
        return false;
    SessionLists record;
    if (keeping_)
        record = current_record(true);
    update_settings([&](Settings &settings) {
        if (window_settings)
            window_settings(settings);
        settings.set_session(record);
    });
    if (keeping_) {
        last_record_ = record;
        write_states();
    } else {
        last_record_.reset();
    }
    return true;
}
