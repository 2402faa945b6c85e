// Document: path, title, snapshot and the debounced snapshot writer of one tab.
#include "documents/document.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTextDocument>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

#include "documents/document_loader.h"
#include "documents/session_record.h"
#include "editor/line_segments.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

namespace {

const QString UNTITLED = QStringLiteral("Untitled");

}  // namespace

Document::Document(QTextDocument *text, QObject *parent)
    : QObject(parent),
      text_(text),
      delay_timer_(new QTimer(this)),
      max_wait_timer_(new QTimer(this))
{
    delay_timer_->setSingleShot(true);
    delay_timer_->setInterval(SNAPSHOT_DELAY_MS);
    max_wait_timer_->setSingleShot(true);
    max_wait_timer_->setInterval(SNAPSHOT_MAX_WAIT_MS);
    connect(delay_timer_, &QTimer::timeout, this, [this] { write_snapshot(); });
    connect(&background_watcher_, &QFutureWatcher<SnapshotResult>::finished, this,
            [this] { finish_background_write(); });
    connect(max_wait_timer_, &QTimer::timeout, this, [this] { write_snapshot(); });
    if (text_) {
        connect(text_, &QTextDocument::contentsChanged, this, [this] { on_contents_changed(); });
        connect(text_, &QTextDocument::modificationChanged, this,
                [this](bool modified) { on_modification_changed(modified); });
    }
}

Document::~Document()
{
    // The worker holds its own copy of the text; let it finish its file.
    if (writing_in_background_)
        background_write_.waitForFinished();
}

void Document::start_untitled()
{
    untitled_ = true;
    path_.clear();
    snapshot_path_ = new_snapshot_path(SnapshotKind::Temp);
    title_ = UNTITLED + QLatin1Char('*');
}

void Document::start_file(const QString &path)
{
    untitled_ = false;
    path_ = path;
    snapshot_path_ = new_snapshot_path(SnapshotKind::Shadow);
    title_ = path_base_name(path);
}

void Document::start_restored_file(const QString &real, const QString &shadow)
{
    untitled_ = false;
    path_ = real.isEmpty() ? QString() : real;
    snapshot_path_ = shadow;
    title_ = path_.isNull() ? UNTITLED : path_base_name(path_);
    if (text_)
        text_->setModified(true);
    refresh_title();
    stop_timers();  // the snapshot already holds this text
    snapshot_current_ = true;
}

void Document::start_restored_untitled(const QString &temp)
{
    untitled_ = true;
    path_.clear();
    snapshot_path_ = temp;
    title_ = UNTITLED;
    if (text_)
        text_->setModified(true);
    refresh_title();
    stop_timers();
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

void Document::remember_disk_state()
{
    remember_disk_state(path_.isEmpty() ? FileIdentity() : read_file_identity(path_));
}

void Document::remember_disk_state(const FileIdentity &identity)
{
    disk_identity_ = identity;
    set_changed_on_disk(false);
    set_gone_from_disk(false);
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

void Document::set_changed_on_disk(bool changed)
{
    if (changed == changed_on_disk_)
        return;
    changed_on_disk_ = changed;
    emit disk_state_changed();
}

void Document::set_gone_from_disk(bool gone)
{
    if (gone == gone_from_disk_)
        return;
    gone_from_disk_ = gone;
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

bool Document::text_is_safe() const
{
    if (closed_ || !is_modified())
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
    return text_ && text_->isModified();
}

void Document::set_encoding(const TextEncoding &encoding)
{
    if (encoding == encoding_)
        return;
    encoding_ = encoding;
    emit encoding_changed();
}

void Document::begin_loading(DocumentLoader *loader, bool modified)
{
    loading_ = true;
    modified_while_loading_ = modified;
    loader_ = loader;
}

void Document::finish_loading(bool modified)
{
    loading_ = false;
    loader_ = nullptr;
    snapshot_current_ = true;
    if (text_)
        text_->setModified(modified);
    refresh_title();
    stop_timers();  // the file or the snapshot already holds this text
    emit loaded();
}

EncodedText Document::encoded() const
{
    return encode_text(text(), encoding_, native_line_ending());
}

QString Document::text() const
{
    return text_ ? file_text(text_) : QString();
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
    if (delay_timer_->isActive() || max_wait_timer_->isActive())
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
    if (closed_ || !text_ || loading_) {
        if (error)
            *error = loading_ ? QStringLiteral("the file is still loading")
                              : QStringLiteral("the document is closed");
        return false;
    }
    if (!bytes.ok()) {
        if (error)
            *error = QStringLiteral("%1 cannot hold the character U+%2")
                         .arg(encoding_.display_name())
                         .arg(QString::number(uint(bytes.bad_character), 16).toUpper());
        return false;
    }
    if (!write_file_atomic(path, bytes.bytes, error))
        return false;
    // The file now holds the text: neither kind of snapshot is needed until
    // the next edit, which names a fresh shadow snapshot.
    stop_timers();
    remove_snapshot();
    snapshot_path_.clear();
    untitled_ = false;
    path_ = path;
    ++save_count_;
    const QString old = path_;
    text_->setModified(false);
    remember_disk_state();
    // After the flag: a file name ending in "*" keeps it until the next edit.
    title_ = path_base_name(path);
    if (old != path)
        emit path_changed(old);
    emit title_changed();
    emit snapshot_changed();
    return true;
}

void Document::close()
{
    if (closed_)
        return;
    stop_timers();
    if (loader_)
        loader_->cancel();
    remove_snapshot();
    snapshot_path_.clear();
    closed_ = true;
    if (text_)
        disconnect(text_, nullptr, this, nullptr);
}

void Document::on_contents_changed()
{
    if (closed_ || loading_)
        return;
    refresh_title();
    snapshot_current_ = false;
    ++edit_generation_;
    schedule_snapshot();
}

void Document::on_modification_changed(bool modified)
{
    if (closed_ || loading_)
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
    // Back to what the file (or an empty buffer) holds: nothing to keep.
    stop_timers();
    remove_snapshot();
    if (snapshot_kind() == SnapshotKind::Shadow)
        snapshot_path_.clear();
    emit snapshot_changed();
}

void Document::schedule_snapshot()
{
    if (snapshot_path_.isEmpty() && is_modified())
        snapshot_path_ = new_snapshot_path(snapshot_kind());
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
    QString &content = job.raw;
    paragraph_ends_to_line_feeds(content);
    if (is_blank(content)) {
        // An earlier snapshot would bring back text the user has deleted.
        if (QFileInfo(job.path).isFile())
            QFile::remove(job.path);
        result.outcome = SnapshotResult::Blank;
        return result;
    }
    const QString folder = QFileInfo(job.path).absolutePath();
    if (!make_private_dir(folder)) {
        result.error = QFileInfo(folder).exists() ? QStringLiteral("%1 is not a folder").arg(folder)
                                                  : QStringLiteral("cannot create %1").arg(folder);
    } else if (write_text_file(job.path, content, &result.error,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        result.outcome = SnapshotResult::Written;
    }
    return result;
}

void Document::write_snapshot()
{
    stop_timers();
    if (closed_ || !text_)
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
    SnapshotJob job{raw_text_without_seams(text_), snapshot_path_, edit_generation_};
    if (job.raw.size() < BACKGROUND_SNAPSHOT_CHARS) {
        take_snapshot_result(perform_snapshot(std::move(job)));
        return;
    }
    writing_in_background_ = true;
    background_write_ = QtConcurrent::run(&Document::perform_snapshot, std::move(job));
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
    // that cannot be removed, is simply left.
    if (!snapshot_path_.isEmpty() && QFileInfo(snapshot_path_).isFile())
        QFile::remove(snapshot_path_);
}

void Document::stop_timers()
{
    delay_timer_->stop();
    max_wait_timer_->stop();
}
