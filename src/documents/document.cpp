// Document: text, path, title, file facts, snapshot and the debounced
// snapshot writer of one tab.
#include "documents/document.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

#include "documents/document_loader.h"
#include "documents/edit_recorder.h"
#include "documents/line_segments.h"
#include "documents/session_record.h"
#include "documents/status_figures.h"
#include "documents/whole_text.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

namespace {

QString untitled_title() { return Document::tr("Untitled"); }

// Snapshot writes have threads of their own: a long read, a count or a
// project search on the shared pool can never hold one up.
QThreadPool &snapshot_pool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(configured)
    return pool;
}

// Where the last of `edits` left the text (a text offset).
std::optional<int> end_of_last(const QVector<JournalEdit> &edits)
{
    if (edits.isEmpty())
        return std::nullopt;
    return int(edits.last().position + edits.last().inserted.size());
}

// Undo steps the edits make: each that opens one, each undo and redo.
bool opens_step(const JournalEdit &edit)
{
    return edit.new_step || edit.kind != JournalEdit::Edit;
}

int steps_in(const QVector<JournalEdit> &edits)
{
    return int(std::count_if(edits.cbegin(), edits.cend(), opens_step));
}

bool &journaling_on()
{
    static bool on = true;
    return on;
}

}  // namespace

void Document::set_journaling(bool on) { journaling_on() = on; }

namespace {
int journal_max_steps = Document::JOURNAL_MAX_STEPS;
qint64 journal_max_bytes = Document::JOURNAL_MAX_BYTES;
}  // namespace

void Document::set_journal_bounds(int steps, qint64 bytes)
{
    journal_max_steps = steps;
    journal_max_bytes = bytes;
}
bool Document::journaling() { return journaling_on(); }

struct Document::ProgramEdit {
    explicit ProgramEdit(Document *document) : document_(document) { ++document_->program_edits_; }
    ~ProgramEdit() { --document_->program_edits_; }
    Document *document_;
};

Document::Document(QObject *parent)
    : QObject(parent),
      text_(new QTextDocument(this)),
      delay_timer_(new QTimer(this)),
      max_wait_timer_(new QTimer(this)),
      recorder_(nullptr),
      journal_(new JournalWriter(this))
{
    // Counting code points from the first character keeps every later
    // status update local; long lines are held in short blocks from the
    // first character on.
    CodePointIndex::of(text_);
    LineSegments::attach(text_);
    // After the segments: their mending is no edit.
    recorder_ = new EditRecorder(text_, this);
    connect(recorder_, &EditRecorder::recorded, this,
            [this](const JournalEdit &edit) { on_recorded(edit); });
    connect(journal_, &JournalWriter::failed, this, [this](const QString &error) {
        snapshot_error_ = error;
        emit snapshot_failed(error);
    });
    delay_timer_->setSingleShot(true);
    delay_timer_->setInterval(SNAPSHOT_DELAY_MS);
    max_wait_timer_->setSingleShot(true);
    max_wait_timer_->setInterval(SNAPSHOT_MAX_WAIT_MS);
    connect(delay_timer_, &QTimer::timeout, this, [this] { write_snapshot(); });
    connect(&background_watcher_, &QFutureWatcher<SnapshotResult>::finished, this,
            [this] { finish_background_write(); });
    connect(max_wait_timer_, &QTimer::timeout, this, [this] { write_snapshot(); });
    connect(text_, &QTextDocument::contentsChanged, this, [this] { on_contents_changed(); });
    connect(text_, &QTextDocument::modificationChanged, this,
            [this](bool modified) { on_modification_changed(modified); });
}

Document::~Document()
{
    // The worker holds its own copy of the text; let it finish its file.
    if (writing_in_background_)
        background_write_.waitForFinished();
}

Document *Document::of(const QTextDocument *text)
{
    return text ? qobject_cast<Document *>(text->parent()) : nullptr;
}

void Document::start_untitled()
{
    untitled_ = true;
    path_.clear();
    snapshot_path_ = new_snapshot_path(SnapshotKind::Temp);
    title_ = untitled_title() + QLatin1Char('*');
    take_base(QString(), true);
}

void Document::start_file(const QString &path)
{
    untitled_ = false;
    path_ = path;
    snapshot_path_ = new_snapshot_path(SnapshotKind::Shadow);
    title_ = path_base_name(path);
}

void Document::start_restored(const QString &real, const QString &snapshot, SnapshotKind kind)
{
    untitled_ = kind == SnapshotKind::Temp;
    path_ = untitled_ || real.isEmpty() ? QString() : real;
    snapshot_path_ = snapshot;
    snapshot_identity_ = read_file_identity(snapshot);
    title_ = path_.isNull() ? untitled_title() : path_base_name(path_);
    text_->setModified(true);
    refresh_title();
    stop_timers();  // the snapshot already holds this text
    snapshot_current_ = true;
}

void Document::start_new_file(const QString &path)
{
    untitled_ = false;
    path_ = path;
    snapshot_path_ = new_snapshot_path(SnapshotKind::Shadow);
    title_ = path_base_name(path);
    disk_identity_ = FileIdentity();
}

QString Document::text() const { return file_text(text_); }

void Document::set_initial_text(const QString &text)
{
    const ProgramEdit program(this);
    const bool modified = is_modified();
    // Neither handler sees this: it is no edit, and a restored document's
    // snapshot already holds the text.
    quiet_ = true;
    recorder_->set_paused(true);
    // setPlainText keeps nothing to undo.
    text_->setPlainText(text);
    text_->setModified(modified);
    recorder_->set_paused(false);
    quiet_ = false;
    take_base(Document::text(), !modified);
    emit text_reset();
}

void Document::replace_text(const QString &text)
{
    const ProgramEdit program(this);
    emit text_replacing();
    // The file's text read again: the caller marks the document unmodified,
    // which starts the next journal from it.
    recorder_->set_paused(true);
    replace_whole_text(text_, text);
    recorder_->set_paused(false);
    emit text_replaced();
}

QString Document::display_name() const
{
    return path_.isEmpty() ? untitled_title() : path_base_name(path_);
}

void Document::remember_disk_state()
{
    remember_disk_state(path_.isEmpty() ? FileIdentity() : read_file_identity(path_));
}

void Document::remember_disk_state(const FileIdentity &identity)
{
    disk_identity_ = identity;
    set_disk_state(DiskState::Unchanged);
}

FileChange Document::check_disk() const
{
    if (path_.isEmpty())
        return FileChange::Unchanged;
    // A folder or a device where the file was: the file itself is gone.
    const QFileInfo info(path_);
    if (info.exists() && !info.isFile())
        return FileChange::Gone;
    return compare_identity(disk_identity_, read_file_identity(path_));
}

void Document::set_disk_state(DiskState state)
{
    if (state == disk_state_)
        return;
    disk_state_ = state;
    emit disk_state_changed();
}

void Document::set_path(const QString &path)
{
    if (path == path_)
        return;
    const QString old = path_;
    path_ = path;
    // The star stays; the name is the new file's.
    title_ = path_base_name(path) + (is_modified() ? QStringLiteral("*") : QString());
    emit path_changed(old);
    emit title_changed();
    emit snapshot_changed();
}

void Document::set_preview(bool preview)
{
    if (preview == preview_)
        return;
    preview_ = preview;
    emit preview_changed();
}

bool Document::text_is_safe() const
{
    if (closed_ || !is_modified())
        return true;
    if (journal_keeps_text() && !journal_->has_waiting())
        return true;
    if (!snapshot_current_ || snapshot_pending())
        return false;
    // Someone may have removed the snapshot folder meanwhile.
    return QFileInfo(snapshot_path_).isFile() || is_blank(text());
}

bool Document::is_modified() const
{
    // Feeding the text in marks the text document modified; that is no edit.
    if (loading_)
        return modified_while_loading_;
    return text_->isModified();
}

void Document::set_encoding(const TextEncoding &encoding)
{
    if (encoding == encoding_)
        return;
    encoding_ = encoding;
    emit encoding_changed();
}

void Document::set_line_ending(LineEnding ending)
{
    if (ending == line_ending_)
        return;
    line_ending_ = ending;
    emit line_ending_changed();
}

void Document::set_indentation(Indentation indentation)
{
    if (indentation == indentation_)
        return;
    indentation_ = indentation;
    emit indentation_changed();
}

void Document::convert_line_endings(LineEnding ending)
{
    if (ending == line_ending_)
        return;
    set_line_ending(ending);
    text_->setModified(true);
}

void Document::begin_loading(DocumentLoader *loader, bool modified)
{
    loading_ = true;
    modified_while_loading_ = modified;
    loader_ = loader;
    recorder_->set_paused(true);
}

void Document::finish_loading(bool modified, std::optional<TextChecksum> checksum,
                              bool journal_follows)
{
    loading_ = false;
    loader_ = nullptr;
    snapshot_current_ = true;
    // Feeding the text marked it modified; that is no edit, and the base
    // is taken below, once.
    quiet_ = true;
    text_->setModified(modified);
    quiet_ = false;
    recorder_->set_paused(false);
    if (journal_follows)
        ;  // continue_journal has settled it
    else if (checksum && !modified && !path_.isEmpty())
        take_base(*checksum);
    else
        take_base(text(), !modified);
    refresh_title();
    stop_timers();  // the file or the snapshot already holds this text
    emit loaded();
}

EncodedText Document::encoded() const
{
    return encode_text(text(), encoding_, line_ending_text(line_ending_));
}

SnapshotKind Document::snapshot_kind() const
{
    return untitled_ ? SnapshotKind::Temp : SnapshotKind::Shadow;
}

QString Document::shadow_path() const
{
    return snapshot_kind() == SnapshotKind::Shadow ? snapshot_path_ : QString();
}

bool Document::snapshot_pending() const
{
    return delay_timer_->isActive() || max_wait_timer_->isActive() || writing_in_background_
           || write_wanted_;
}

void Document::flush_snapshot()
{
    journal_->flush_and_sync();
    // Also when nothing is due but the snapshot is missing (removed from
    // outside): the text must not rest in memory alone.
    if (delay_timer_->isActive() || max_wait_timer_->isActive()
        || (!closed_ && !loading_ && !writing_in_background_ && !text_is_safe()))
        write_snapshot();
    wait_for_background_write();
}

void Document::set_snapshot_timing(int delay_ms, int max_wait_ms)
{
    delay_timer_->setInterval(delay_ms);
    max_wait_timer_->setInterval(max_wait_ms);
}

bool Document::save_to(const QString &path, QString *error)
{
    return save_to(path, encoded(), error);
}

bool Document::save_to(const QString &path, const EncodedText &bytes, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    if (closed_ || loading_)
        return fail(loading_ ? tr("the file is still loading") : tr("the document is closed"));
    if (!bytes.ok())
        return fail(tr("%1 cannot hold the character U+%2")
                        .arg(encoding_.display_name())
                        .arg(QString::number(uint(bytes.bad_character), 16).toUpper()));
    // A file named for a folder that is not there yet (a path given on the
    // command line) gets the folder with the user's usual permissions.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(tr("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    QString why;
    if (!write_file_atomic(path, bytes.bytes, &why))
        return fail(why);
    // The file now holds the text: neither kind of snapshot is needed until
    // the next edit, which names a fresh shadow snapshot.
    stop_timers();
    remove_snapshot();
    remove_journal();
    snapshot_path_.clear();
    untitled_ = false;
    const QString old = path_;
    path_ = path;
    ++save_count_;
    text_->setModified(false);
    take_base(text(), true);
    remember_disk_state();
    // After the flag: a file name ending in "*" keeps it until the next edit.
    title_ = path_base_name(path);
    if (old != path)
        emit path_changed(old);
    emit title_changed();
    emit snapshot_changed();
    return true;
}

void Document::discard_snapshot()
{
    stop_timers();
    remove_snapshot();
    remove_journal();
    snapshot_current_ = true;
    emit snapshot_changed();
}

void Document::close() { shut(false); }

void Document::close_keeping_snapshot() { shut(true); }

void Document::shut(bool keep_snapshot)
{
    if (closed_)
        return;
    stop_timers();
    if (loader_)
        loader_->cancel();
    if (keep_snapshot) {
        write_wanted_ = false;
        wait_for_background_write();
        journal_->close();
    } else {
        remove_snapshot();
        remove_journal();
        snapshot_path_.clear();
    }
    closed_ = true;
    disconnect(text_, nullptr, this, nullptr);
}

void Document::on_contents_changed()
{
    if (closed_ || loading_ || quiet_ || replaying_)
        return;
    // Using a preview ends it; the program putting text in does not.
    if (preview_ && program_edits_ == 0)
        set_preview(false);
    refresh_title();
    snapshot_current_ = false;
    ++edit_generation_;
    schedule_snapshot();
}

void Document::on_modification_changed(bool modified)
{
    if (closed_ || loading_ || quiet_ || replaying_)
        return;
    refresh_title();
    if (modified) {
        snapshot_current_ = false;
        // Setting the whole text clears the flag before a caller sets it
        // again, with no content change after that to start the writer.
        if (!snapshot_pending())
            schedule_snapshot();
        else if (snapshot_path_.isEmpty())
            snapshot_path_ = new_snapshot_path(snapshot_kind());
        return;
    }
    // Back to what the file (or an empty buffer) holds: nothing to keep,
    // but the journal, which keeps the steps to redo; it goes on under the
    // same name.
    stop_timers();
    remove_snapshot();
    if (!journal_->is_open()) {
        take_base(text(), true);
        if (snapshot_kind() == SnapshotKind::Shadow)
            snapshot_path_.clear();
    }
    emit snapshot_changed();
}

void Document::schedule_snapshot()
{
    if (snapshot_path_.isEmpty() && is_modified())
        snapshot_path_ = new_snapshot_path(snapshot_kind());
    if (journal_keeps_text()) {
        stop_timers();
        return;
    }
    delay_timer_->start();  // restarts a pending wait
    // Non-stop typing never pauses long enough for the debounce; bound the
    // time its edits can stay out of a snapshot.
    if (!max_wait_timer_->isActive())
        max_wait_timer_->start();
}

void Document::refresh_title()
{
    QString title = title_;
    while (title.endsWith(QLatin1Char('*')))
        title.chop(1);
    if (is_modified())
        title += QLatin1Char('*');
    if (title == title_)
        return;
    title_ = title;
    emit title_changed();
}

Document::SnapshotResult Document::perform_snapshot(SnapshotJob job)
{
    SnapshotResult result;
    result.generation = job.generation;
    result.requested_path = job.path;
    result.path = job.path;
    QString &content = job.raw;
    paragraph_ends_to_line_feeds(content);
    const FileIdentity now = read_file_identity(job.path);
    const bool someone_elses = now.exists && now != job.expected && QFileInfo(job.path).isFile();
    if (is_blank(content)) {
        // An earlier snapshot would bring back text the user has deleted;
        // one that another copy of the program wrote is not ours to remove.
        if (now.exists && !someone_elses && QFileInfo(job.path).isFile())
            QFile::remove(job.path);
        result.outcome = SnapshotResult::Blank;
        return result;
    }
    const QString folder = QFileInfo(job.path).absolutePath();
    if (someone_elses)
        result.path = new_snapshot_path_in(folder, job.kind);
    if (!make_private_dir(folder)) {
        result.error = QFileInfo(folder).exists() ? tr("%1 is not a folder").arg(folder)
                                                  : tr("cannot create %1").arg(folder);
    } else {
        const QByteArray bytes = to_native_bytes(content);
        if (write_file_atomic(result.path, bytes, &result.error,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            result.outcome = SnapshotResult::Written;
            result.identity = read_file_identity(result.path);
            // The journal learns which of its edits this file holds.
            result.checkpoint.edits = job.journal_edits;
            result.checkpoint.snapshot_bytes = bytes.size();
            result.checkpoint.snapshot_crc = crc32_of(bytes);
        }
    }
    return result;
}

void Document::write_snapshot()
{
    stop_timers();
    if (closed_)
        return;
    if (!is_modified()) {
        remove_snapshot();
        return;
    }
    if (snapshot_path_.isEmpty())
        snapshot_path_ = new_snapshot_path(snapshot_kind());
    if (writing_in_background_) {
        // The text is taken when the write under way is done: the newest
        // wins, and only one copy of a large text exists at a time.
        write_wanted_ = true;
        return;
    }
    // Taking the text is cheap; turning it into bytes and writing them is
    // not, for a large document: that goes to a worker.
    SnapshotJob job{raw_text_without_seams(text_), snapshot_path_, snapshot_kind(),
                    snapshot_identity_, edit_generation_,
                    journal_->is_open() ? journal_edits_ : -1};
    if (job.raw.size() < BACKGROUND_SNAPSHOT_CHARS) {
        take_snapshot_result(perform_snapshot(std::move(job)));
        return;
    }
    writing_in_background_ = true;
    background_write_ =
        QtConcurrent::run(&snapshot_pool(), &Document::perform_snapshot, std::move(job));
    background_watcher_.setFuture(background_write_);
}

void Document::finish_background_write()
{
    if (!writing_in_background_)
        return;
    writing_in_background_ = false;
    take_snapshot_result(background_write_.result());
    background_write_ = QFuture<SnapshotResult>();
    if (write_wanted_ && !closed_) {
        write_wanted_ = false;
        write_snapshot();
    }
}

void Document::wait_for_background_write()
{
    // Each finished write may start the one that was asked for meanwhile.
    while (writing_in_background_) {
        background_write_.waitForFinished();
        finish_background_write();
    }
}

void Document::take_snapshot_result(const SnapshotResult &result)
{
    // A write of older text does not make the latest text safe.
    const bool latest = result.generation == edit_generation_;
    switch (result.outcome) {
    case SnapshotResult::Written:
    case SnapshotResult::Blank:
        if (result.requested_path == snapshot_path_) {
            // Another copy had written the snapshot: ours is the fresh one,
            // and the journal goes with it.
            if (result.path != snapshot_path_ && journal_->is_open())
                journal_->rename_to(journal_path_for(result.path));
            snapshot_path_ = result.path;
            snapshot_identity_ = result.identity;
            if (result.outcome == SnapshotResult::Written && result.checkpoint.edits >= 0
                && journal_->is_open()) {
                // At once: a snapshot that no checkpoint names is taken
                // for someone else's at the next start.
                journal_->append(journal_format::checkpoint_record(result.checkpoint));
                journal_->flush();
            }
        }
        if (latest)
            snapshot_current_ = true;
        snapshot_error_.clear();
        emit snapshot_changed();
        return;
    case SnapshotResult::Failed:
        snapshot_error_ = result.error;
        emit snapshot_failed(result.error);
        return;
    }
}

void Document::remove_snapshot()
{
    // A write under way would bring the file back; the one asked for after
    // it is no longer wanted.
    write_wanted_ = false;
    wait_for_background_write();
    // Snapshot deletions are background work: a file already gone, or one
    // that cannot be removed, is simply left; so is one that another copy of
    // the program has written since we last did.
    if (!snapshot_path_.isEmpty() && QFileInfo(snapshot_path_).isFile()
        && read_file_identity(snapshot_path_) == snapshot_identity_)
        QFile::remove(snapshot_path_);
    snapshot_identity_ = FileIdentity();
}

// ---- The journal -------------------------------------------------------------

QString Document::journal_path() const
{
    return journal_->is_open() ? journal_->path() : QString();
}

void Document::take_base(const QString &text, bool clean)
{
    JournalBase base;
    if (clean && !path_.isEmpty()) {
        base.kind = JournalBase::File;
        base.path = path_;
    } else if (clean && text.isEmpty()) {
        base.kind = JournalBase::Empty;
    } else {
        base.kind = JournalBase::Text;
        base.text = text;
    }
    base.checksum = text_checksum(text);
    base_ = base;
}

void Document::take_base(const TextChecksum &checksum)
{
    JournalBase base;
    base.kind = JournalBase::File;
    base.path = path_;
    base.checksum = checksum;
    base_ = base;
}

void Document::remove_journal()
{
    journal_->remove();
    journal_edits_ = 0;
}

void Document::on_recorded(const JournalEdit &edit)
{
    if (closed_ || loading_ || replaying_ || !journaling())
        return;
    if (!journal_->is_open()) {
        if (!base_)
            return;
        // A fresh name (after a save) must reach the session's state at
        // once: the journal under it is found through it after a crash.
        const bool named_now = snapshot_path_.isEmpty();
        if (named_now)
            snapshot_path_ = new_snapshot_path(snapshot_kind());
        const auto tell = qScopeGuard([this, named_now] {
            if (named_now)
                emit snapshot_changed();
        });
        JournalBase base = *base_;
        base.owner = journal_owner();
        if (!journal_->create(journal_path_for(snapshot_path_), base)) {
            snapshot_error_ = journal_->error();
            emit snapshot_failed(snapshot_error_);
            return;
        }
        journal_edits_ = 0;
        journal_steps_ = 0;
        // The journal holds it now.
        base_.reset();
    }
    journal_->append(journal_format::edit_record(edit));
    ++journal_edits_;
    if (opens_step(edit))
        ++journal_steps_;
    if (journal_steps_ > journal_max_steps || journal_->size() > journal_max_bytes)
        compact_journal();
}

void Document::compact_journal()
{
    // The new journal is written beside the old one and takes its place in
    // one step: a crash meanwhile finds the one or the other, whole.
    const QString path = journal_->path();
    const QString fresh_path = path + QStringLiteral(".new");
    JournalBase base;
    base.kind = JournalBase::Text;
    base.text = text();
    base.checksum = text_checksum(base.text);
    base.owner = journal_owner();
    JournalWriter fresh;
    if (!fresh.create(fresh_path, base)) {
        QFile::remove(fresh_path);
        return;
    }
    fresh.flush_and_sync();
    const qint64 size = fresh.size();
    fresh.close();
    journal_->flush_and_sync();
    if (!replace_file(fresh_path, path)) {
        QFile::remove(fresh_path);
        return;
    }
    journal_->close();
    journal_->resume(path, size);
    journal_edits_ = 0;
    journal_steps_ = 0;
}

ReplayResult Document::resume_journal(const QString &journal_path, const ParsedJournal &journal,
                                      const QString &text, bool clean, int first)
{
    const ProgramEdit program(this);
    quiet_ = true;
    recorder_->set_paused(true);
    text_->setPlainText(text);
    text_->setModified(!clean);
    quiet_ = false;
    replaying_ = true;
    const ReplayResult result = replay_edits(text_, journal.edits, first);
    replaying_ = false;
    recorder_->set_paused(false);
    refresh_title();
    // Views take their place in the text as it stands, once the journal
    // says where the typing stopped.
    const auto reset = qScopeGuard([this] { emit text_reset(); });
    if (!result.error.isEmpty()) {
        // The rest of the journal does not fit this text; the next edit
        // starts a journal of its own from what is shown.
        take_base(Document::text(), false);
        snapshot_current_ = false;
        if (!is_modified())
            text_->setModified(true);
        schedule_snapshot();
        return result;
    }
    journal_edits_ = journal.edits.size();
    journal_steps_ = steps_in(journal.edits);
    journal_end_ = end_of_last(journal.edits);
    replayed_journal_ = journal_path;
    replayed_edits_ = journal.edits.size();
    if (!is_modified() && !text_->isRedoAvailable()) {
        // Every edit was taken back: the file (or the empty buffer) is all,
        // and the journal is not continued.
        take_base(Document::text(), true);
        return result;
    }
    if (journal_->resume(journal_path, journal.sound_bytes)) {
        base_.reset();
    } else {
        take_base(Document::text(), false);
    }
    // The snapshot may hold less than the journal brought back.
    if (is_modified()) {
        snapshot_current_ = false;
        schedule_snapshot();
    }
    return result;
}

bool Document::journal_passed(const QString &journal, qint64 edits) const
{
    // Against the journal as it was replayed: one whose edits were all
    // taken back is gone by now, yet the typing still stopped where it says.
    if (replayed_journal_.isEmpty() || !journal_end_)
        return false;
    return journal != replayed_journal_ || replayed_edits_ > edits;
}

void Document::continue_journal(const QString &journal_path, const ParsedJournal &journal)
{
    journal_end_ = end_of_last(journal.edits);
    replayed_journal_ = journal_path;
    replayed_edits_ = journal.edits.size();
    if (!is_modified() && !text_->isRedoAvailable()) {
        QFile::remove(journal_path);
        take_base(journal.base.checksum);
        return;
    }
    journal_edits_ = journal.edits.size();
    journal_steps_ = steps_in(journal.edits);
    if (journal_->resume(journal_path, journal.sound_bytes))
        base_.reset();
    if (is_modified() && !journal_keeps_text()) {
        snapshot_current_ = false;
        schedule_snapshot();
    }
}

bool Document::journal_keeps_text() const
{
    // A large text is not copied whole while it is typed into: its journal
    // holds every edit since its file's text (or since it was last written
    // whole). A small one keeps its snapshot as well, as it always had.
    return text_->characterCount() > BACKGROUND_SNAPSHOT_CHARS && journal_->healthy();
}

void Document::let_go_of_journal()
{
    journal_->close();
    journal_edits_ = 0;
    take_base(text(), !is_modified());
}

void Document::sync_journal() { journal_->flush_and_sync(); }

void Document::stop_timers()
{
    delay_timer_->stop();
    max_wait_timer_->stop();
}
