// The edit journal's file format, reader and writer.
#include "documents/edit_journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <zlib.h>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#include <io.h>
#include <fcntl.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

#include "settings/state_paths.h"

namespace {

// The first four bytes of every journal; parse rejects any file that does not start with them.
constexpr char MAGIC[4] = {'S', 'B', 'J', 'L'};
// Written right after the magic; parse refuses any other version outright.
constexpr quint32 VERSION = 1;

// The type is the first byte of a record's body, so the record CRC covers it.
enum RecordType : quint8 { BASE = 1, EDIT = 2, CHECKPOINT = 3 };

// ---- Writing little-endian fields ------------------------------------------
struct Out {
    QByteArray bytes;
    void u8(quint8 v) { bytes.append(char(v)); }
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xff));
    }
    void i64(qint64 v)
    {
        // The cast to unsigned keeps the shifts well defined for negative values; -1 becomes eight
        // 0xff bytes.
        const quint64 u = quint64(v);
        for (int i = 0; i < 8; ++i)
            bytes.append(char((u >> (8 * i)) & 0xff));
    }
    void str(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        // The prefix counts UTF-8 bytes, not QChars: "é" is written as length 2 and then its two
        // bytes.
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }
};

// ---- Reading them, never past the end --------------------------------------
struct In {
    const char *data;
    qint64 size;
    // at is the read cursor into data. ok goes false at the first short read and stays false.
    qint64 at = 0;
    bool ok = true;
    // Once any read runs short, every later read returns 0 or an empty string. A parser can
    // therefore read a whole record and check ok once at the end. Comparing size - at against n
    // avoids computing at + n.
    bool need(qint64 n)
    {
        if (!ok || n < 0 || size - at < n)
            ok = false;
        return ok;
    }
    quint8 u8()
    {
        if (!need(1))
            return 0;
        return quint8(data[at++]);
    }
    quint32 u32()
    {
        if (!need(4))
            return 0;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(data[at + i])) << (8 * i);
        at += 4;
        return v;
    }
    qint64 i64()
    {
        if (!need(8))
            return 0;
        quint64 v = 0;
        for (int i = 0; i < 8; ++i)
            v |= quint64(quint8(data[at + i])) << (8 * i);
        at += 8;
        return qint64(v);
    }
    QString str()
    {
        const quint32 n = u32();
        // The claimed length is checked against the bytes left before the string is built, so a
        // huge length fails instead of reading past the end.
        if (!need(qint64(n)))
            return QString();
        const QString s = QString::fromUtf8(data + at, int(n));
        at += n;
        return s;
    }
    // Every byte must have been consumed, so a record carrying extra bytes does not count as
    // sound.
    bool done() const { return ok && at == size; }
};

// Passing an earlier result as crc continues that checksum; the default 0 starts a new one.
quint32 crc_of(const char *data, qint64 size, quint32 crc = 0)
{
    // zlib takes at most 4 GB per call; records and texts stay far below.
    while (size > 0) {
        // zlib's crc32 takes its length as uInt, so the data goes through in pieces of at most
        // 2^30 bytes.
        const uInt piece = uInt(std::min<qint64>(size, 1 << 30));
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(data), piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

// Layout: u32 payload length, u32 CRC over the type byte plus payload, then the type byte and the
// payload. The length excludes the type byte, so a 10-byte payload makes a 19-byte record, 8 + 1 +
// 10.
QByteArray record(RecordType type, const QByteArray &payload)
{
    Out out;
    out.u32(quint32(payload.size()));
    QByteArray body;
    body.reserve(payload.size() + 1);
    body.append(char(type));
    body.append(payload);
    out.u32(crc_of(body.constData(), body.size()));
    out.bytes.append(body);
    return out.bytes;
}

// Positions and lengths must be non-negative and fit in an int.
bool valid_position(qint64 v) { return v >= 0 && v <= std::numeric_limits<int>::max(); }

}  // namespace

// The length counts QChars and the CRC runs over the raw UTF-16 units, two bytes each. "ab" gives
// length 2 and a CRC over 4 bytes.
TextChecksum text_checksum(const QString &text)
{
    return {text.size(),
            crc_of(reinterpret_cast<const char *>(text.utf16()), qint64(text.size()) * 2)};
}

quint32 crc32_of(const QByteArray &bytes) { return crc_of(bytes.constData(), bytes.size()); }

bool JournalEdit::operator==(const JournalEdit &other) const
{
    return kind == other.kind && new_step == other.new_step && position == other.position
           && removed == other.removed && inserted == other.inserted;
}

namespace journal_format {

// Eight bytes: the magic, then VERSION as 01 00 00 00.
QByteArray file_start()
{
    Out out;
    out.bytes.append(MAGIC, 4);
    out.u32(VERSION);
    return out.bytes;
}

// The path is written only for a File base and the text only for a Text base; the other is an
// empty string. Every base record thus holds all three strings in the order parse reads them.
QByteArray base_record(const JournalBase &base)
{
    Out out;
    out.u8(base.kind);
    out.i64(base.checksum.length);
    out.u32(base.checksum.crc);
    out.str(base.owner);
    out.str(base.kind == JournalBase::File ? base.path : QString());
    out.str(base.kind == JournalBase::Text ? base.text : QString());
    return record(BASE, out.bytes);
}

QByteArray edit_record(const JournalEdit &edit)
{
    Out out;
    out.u8(edit.kind);
    out.u8(edit.new_step ? 1 : 0);
    out.i64(edit.position);
    out.i64(edit.removed);
    out.str(edit.inserted);
    return record(EDIT, out.bytes);
}

QByteArray checkpoint_record(const JournalCheckpoint &checkpoint)
{
    Out out;
    out.i64(checkpoint.edits);
    out.i64(checkpoint.snapshot_bytes);
    out.u32(checkpoint.snapshot_crc);
    out.str(checkpoint.leading);
    out.str(checkpoint.trailing);
    return record(CHECKPOINT, out.bytes);
}

// Reads records in order and stops at the first bad one, keeping everything before it. sound_bytes
// ends at the last sound record, which is where JournalWriter::resume cuts the file. A non-empty
// damage names the problem and its byte offset.
ParsedJournal parse(const QByteArray &bytes)
{
    ParsedJournal parsed;
    // Fewer than 8 bytes cannot hold magic and version; an empty input gets its own message.
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), MAGIC, 4) != 0) {
        parsed.damage = bytes.isEmpty()
                            ? QCoreApplication::translate("EditJournal", "the journal is empty")
                            : QCoreApplication::translate("EditJournal", "not a journal");
        return parsed;
    }
    In head{bytes.constData() + 4, 4};
    if (head.u32() != VERSION) {
        parsed.damage = QCoreApplication::translate("EditJournal", "a journal of another version");
        return parsed;
    }
    // Starts just after the header, so a file that is only a header is sound up to byte 8.
    qint64 at = 8;
    parsed.sound_bytes = at;
    // at still points at the start of the failing record, so the offset in the message is where
    // that record begins.
    const auto stop = [&](const QString &why) {
        parsed.damage =
            QCoreApplication::translate("EditJournal", "%1 at byte %2").arg(why).arg(at);
    };
    while (at < bytes.size()) {
        In frame{bytes.constData() + at, bytes.size() - at};
        // The length is widened to qint64, so length + 1 cannot overflow.
        const qint64 length = frame.u32();
        const quint32 crc = frame.u32();
        // After the two u32 reads, need(length + 1) checks that the type byte and payload fit in
        // what is left. A record cut off by a crash, or one with an oversized length, stops here.
        if (!frame.ok || length > MAX_RECORD_BYTES || !frame.need(length + 1)) {
            stop(QCoreApplication::translate("EditJournal", "a torn record"));
            break;
        }
        const char *body = bytes.constData() + at + 8;
        // The CRC check covers the same span record() hashed: the type byte plus the payload.
        if (crc_of(body, length + 1) != crc) {
            stop(QCoreApplication::translate("EditJournal", "a damaged record"));
            break;
        }
        const quint8 type = quint8(body[0]);
        In in{body + 1, length};
        bool sound = false;
        // Only the first BASE is taken. A second BASE, an unknown type, or an EDIT or CHECKPOINT
        // before any base is not sound and ends the parse.
        if (type == BASE && !parsed.has_base) {
            JournalBase base;
            const quint8 kind = in.u8();
            base.checksum.length = in.i64();
            base.checksum.crc = in.u32();
            base.owner = in.str();
            base.path = in.str();
            base.text = in.str();
            base.kind = JournalBase::Kind(kind);
            // Checks run after all fields are read, so a short record fails through in.done(). A
            // Text base must also match its own checksum; for a File base only the length is
            // range-checked.
            sound = in.done() && kind <= JournalBase::Text && valid_position(base.checksum.length)
                    && (kind != JournalBase::Text || text_checksum(base.text) == base.checksum);
            if (sound) {
                parsed.base = base;
                parsed.has_base = true;
            }
        } else if (type == EDIT && parsed.has_base) {
            JournalEdit edit;
            const quint8 kind = in.u8();
            const quint8 flags = in.u8();
            edit.position = in.i64();
            edit.removed = in.i64();
            edit.inserted = in.str();
            edit.kind = JournalEdit::Kind(kind);
            // Only bit 0 of the flags byte is read.
            edit.new_step = flags & 1;
            sound = in.done() && kind <= JournalEdit::Redo && valid_position(edit.position)
                    && valid_position(edit.removed);
            if (sound)
                parsed.edits.append(edit);
        } else if (type == CHECKPOINT && parsed.has_base) {
            JournalCheckpoint checkpoint;
            checkpoint.edits = in.i64();
            checkpoint.snapshot_bytes = in.i64();
            checkpoint.snapshot_crc = in.u32();
            checkpoint.leading = in.str();
            checkpoint.trailing = in.str();
            // Checkpoint counts may not be negative.
            sound = in.done() && checkpoint.edits >= 0 && checkpoint.snapshot_bytes >= 0;
            if (sound)
                parsed.checkpoints.append(checkpoint);
        }
        if (!sound) {
            stop(parsed.has_base
                     ? QCoreApplication::translate("EditJournal", "a record that makes no sense")
                     : QCoreApplication::translate("EditJournal", "no base record"));
            break;
        }
        // Moves past the 8-byte header, the type byte and the payload.
        at += 8 + length + 1;
        parsed.sound_bytes = at;
    }
    // This covers input that ended cleanly without a base, for example a header-only file.
    if (!parsed.has_base && parsed.damage.isEmpty())
        parsed.damage = QCoreApplication::translate("EditJournal", "no base record");
    return parsed;
}

}  // namespace journal_format

// Reads at most limit bytes. If the file is longer and what was read parsed cleanly, damage
// reports it as too large, but the records parsed are still returned.
ParsedJournal read_journal(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ParsedJournal parsed;
        parsed.damage = file.errorString();
        return parsed;
    }
    const QByteArray bytes = file.read(limit);
    ParsedJournal parsed = journal_format::parse(bytes);
    if (parsed.damage.isEmpty() && !file.atEnd())
        parsed.damage =
            QCoreApplication::translate("EditJournal", "the journal is too large to read");
    return parsed;
}

namespace {
// A function-local static, made on first use, holding the owner id for the whole process.
QString &owner_id()
{
    static QString id;
    return id;
}
}  // namespace

void set_journal_owner(const QString &owner) { owner_id() = owner; }
QString journal_owner() { return owner_id(); }

QString journal_folder() { return APP_DATA_DIR + QStringLiteral("/journals"); }

// The journal is named by the snapshot's complete base name: a snapshot "/s/note.snap" gets
// "note.journal" in the journal folder.
QString journal_path_for(const QString &snapshot_path)
{
    return journal_folder() + QLatin1Char('/') + QFileInfo(snapshot_path).completeBaseName()
           + QStringLiteral(".journal");
}

// Replaces any existing target. On Windows, MOVEFILE_WRITE_THROUGH makes the call return only
// after the move is flushed to disk. Returns false on failure.
bool replace_file(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// Moves the journal into a set-aside folder beside it, named "<base>-<UTC time to the
// millisecond>.journal". Returns an empty string if the folder or the rename fails.
QString set_journal_aside(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QStringLiteral("/set-aside");
    if (!make_private_dir(folder))
        return QString();
    const QString target = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-')
                           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                           + QStringLiteral(".journal");
    return QFile::rename(path, target) ? target : QString();
}

// ---- The writer -------------------------------------------------------------

namespace {

// With a single thread, syncs run one at a time, in the order they are queued.
QThreadPool &sync_pool()
{
    // Syncs wait on the disk: a pool of their own, so no other work waits
    // behind them and they never wait behind a search.
    static QThreadPool pool;
    // A static initialiser runs exactly once, even when called from several threads, so the pool
    // is set up on first use.
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(configured)
    return pool;
}

// Opens write-only in append mode, creating the file if needed, owner-only on POSIX and not
// inherited by child processes. truncate empties an existing file. Returns -1 on failure.
int open_for_append(const QString &path, bool truncate)
{
    const QByteArray name = QFile::encodeName(path);
#ifdef Q_OS_WIN
    int flags = _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT;
    if (truncate)
        flags |= _O_TRUNC;
    return _open(name.constData(), flags, _S_IREAD | _S_IWRITE);
#else
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    if (truncate)
        flags |= O_TRUNC;
    return ::open(name.constData(), flags, 0600);
#endif
}

void close_fd(int fd)
{
#ifdef Q_OS_WIN
    _close(fd);
#else
    ::close(fd);
#endif
}

void sync_fd(int fd)
{
#ifdef Q_OS_WIN
    // fdatasync, used on Linux, skips metadata the data does not need; other POSIX systems use
    // fsync.
    _commit(fd);
#elif defined(Q_OS_LINUX)
    ::fdatasync(fd);
#else
    ::fsync(fd);
#endif
}

}  // namespace

// The flush timer batches appended records for FLUSH_MS. The sync timer spaces disk syncs
// SYNC_INTERVAL_MS apart.
JournalWriter::JournalWriter(QObject *parent)
    : QObject(parent), flush_timer_(new QTimer(this)), sync_timer_(new QTimer(this))
{
    flush_timer_->setSingleShot(true);
    flush_timer_->setInterval(FLUSH_MS);
    sync_timer_->setSingleShot(true);
    connect(flush_timer_, &QTimer::timeout, this, [this] { flush(); });
    connect(sync_timer_, &QTimer::timeout, this, [this] { start_sync(); });
}

JournalWriter::~JournalWriter() { close(); }

// Closes any earlier journal, truncates the file, then writes the header and base at once. Returns
// false if the folder, the open or that first write fails, with the reason in error_.
bool JournalWriter::create(const QString &path, const JournalBase &base)
{
    close();
    if (!make_private_dir(QFileInfo(path).absolutePath())) {
        error_ = tr("cannot create %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    fd_ = open_for_append(path, true);
    if (fd_ < 0) {
        error_ = tr("cannot create %1").arg(path);
        return false;
    }
    path_ = path;
    written_ = 0;
    pending_ = journal_format::file_start() + journal_format::base_record(base);
    // The base goes out at once: records without it are worth nothing.
    flush();
    return error_.isEmpty();
}

// sound_bytes comes from parse. A 500-byte file that is sound to byte 480 is cut to 480 before new
// records are appended.
bool JournalWriter::resume(const QString &path, qint64 sound_bytes)
{
    close();
    // A torn tail is cut off, so that new records follow sound ones.
    if (QFileInfo(path).size() > sound_bytes && !QFile::resize(path, sound_bytes)) {
        error_ = tr("cannot shorten %1").arg(path);
        return false;
    }
    fd_ = open_for_append(path, false);
    if (fd_ < 0) {
        error_ = tr("cannot open %1").arg(path);
        return false;
    }
    path_ = path;
    // written_ counts the bytes in the file so far.
    written_ = sound_bytes;
    error_.clear();
    return true;
}

// Does nothing while no file is open. A later append does not restart a running timer, so under
// steady typing the batch still goes out every FLUSH_MS.
void JournalWriter::append(const QByteArray &record)
{
    if (fd_ < 0)
        return;
    pending_.append(record);
    if (!flush_timer_->isActive())
        flush_timer_->start();
}

// Loops over partial writes, advancing written_ per piece. POSIX writes are retried on EINTR.
// Windows writes at most 2^30 bytes per call because _write takes an unsigned count.
bool JournalWriter::write_all(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
#ifdef Q_OS_WIN
        const int n = _write(fd_, data, unsigned(std::min<qint64>(left, 1 << 30)));
#else
        const ssize_t n = ::write(fd_, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
#endif
        // A write that returns 0 counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        data += n;
        left -= n;
        written_ += n;
    }
    return true;
}

void JournalWriter::flush()
{
    flush_timer_->stop();
    if (fd_ < 0 || pending_.isEmpty())
        return;
    const qint64 before = written_;
    if (!write_all(pending_)) {
        // Whatever part did go out is torn at its end; the reader drops it,
        // and the whole batch goes again after it.
        pending_.remove(0, int(written_ - before));
        error_ = tr("cannot write %1").arg(path_);
        emit failed(error_);
        return;
    }
    pending_.clear();
    error_.clear();
    // Marks bytes that are written but not yet forced to disk.
    unsynced_ = true;
    // A sync already scheduled covers these bytes too.
    if (sync_timer_->isActive())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // At most one sync per SYNC_INTERVAL_MS, and the very first runs at once. With an interval of
    // 1000 and the last sync 300 ms ago, the wait is 700.
    const qint64 wait = last_sync_ms_ < 0 ? 0 : last_sync_ms_ + SYNC_INTERVAL_MS - now;
    if (wait <= 0)
        start_sync();
    else
        sync_timer_->start(int(wait));
}

// The background thread syncs and then closes a duplicate descriptor. It shares the same open
// file, so the sync covers it, and closing fd_ meanwhile does not pull it away.
void JournalWriter::start_sync()
{
    if (fd_ < 0 || !unsynced_)
        return;
    unsynced_ = false;
    last_sync_ms_ = QDateTime::currentMSecsSinceEpoch();
#ifdef Q_OS_WIN
    const int copy = _dup(fd_);
#else
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
#endif
    if (copy < 0)
        return;
    QtConcurrent::run(&sync_pool(), [copy] {
        sync_fd(copy);
        close_fd(copy);
    });
}

// Syncs on the calling thread, so the data is on disk when this returns.
void JournalWriter::flush_and_sync()
{
    flush();
    if (fd_ >= 0) {
        sync_timer_->stop();
        sync_fd(fd_);
        unsynced_ = false;
        last_sync_ms_ = QDateTime::currentMSecsSinceEpoch();
    }
}

// Writes what is pending, hands any unsynced bytes to a background sync, then stops both timers
// and closes the file. Anything still pending after a failed write is dropped.
void JournalWriter::close()
{
    if (fd_ < 0)
        return;
    flush();
    if (unsynced_)
        start_sync();
    flush_timer_->stop();
    sync_timer_->stop();
    close_fd(fd_);
    fd_ = -1;
    pending_.clear();
}

// Pending bytes and the unsynced mark are cleared first, so close neither writes nor syncs a file
// that is about to be deleted.
void JournalWriter::remove()
{
    const QString path = path_;
    pending_.clear();
    unsynced_ = false;
    close();
    if (!path.isEmpty())
        QFile::remove(path);
    path_.clear();
}

// With no file, or the same name, nothing is touched and the result is true. The descriptor stays
// open, and on POSIX it keeps referring to the renamed file.
bool JournalWriter::rename_to(const QString &path)
{
    if (path_.isEmpty() || path == path_)
        return true;
    if (!QFile::rename(path_, path))
        return false;
    path_ = path;
    return true;
}
