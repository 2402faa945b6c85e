// The edit journal: every change of a document's text since the text it
// starts from, appended to a file of its own, so that a crash or a restart
// loses at most the last moments of typing and keeps the undo steps.
// Widget-free.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

class QTimer;

// A text's identity: its length and a CRC-32 of its UTF-16 code units, the
// text taken as the file holds it (line breaks as "\n").
struct TextChecksum {
    qint64 length = 0;
    quint32 crc = 0;
    bool operator==(const TextChecksum &other) const
    {
        return length == other.length && crc == other.crc;
    }
    bool operator!=(const TextChecksum &other) const { return !(*this == other); }
};
TextChecksum text_checksum(const QString &text);
// CRC-32 of bytes (zlib's polynomial).
quint32 crc32_of(const QByteArray &bytes);

// What a journal's edits start from.
struct JournalBase {
    enum Kind : quint8 {
        Empty = 0,  // an untitled buffer's first text: nothing
        File = 1,   // the file at `path` as it was read or saved
        Text = 2,   // a text held in the journal itself
    };
    Kind kind = Empty;
    TextChecksum checksum;
    QString path;  // File
    QString text;  // Text
    QString owner;  // the running copy that writes the journal
};

// One change of the text, in text offsets (line breaks count one, a long
// line's internal block breaks none). An undo or a redo carries the change
// it made as well, so that it can be applied as an edit where the undo
// history is not there to take it back.
struct JournalEdit {
    enum Kind : quint8 { Edit = 0, Undo = 1, Redo = 2 };
    Kind kind = Edit;
    bool new_step = false;  // the first change of an undo step
    qint64 position = 0;
    qint64 removed = 0;  // characters removed at `position`
    QString inserted;    // then inserted there
    bool operator==(const JournalEdit &other) const;
};

// A snapshot of the text was written after `edits` edits: its bytes'
// length and CRC, and the white space the snapshot leaves out at either end.
struct JournalCheckpoint {
    qint64 edits = 0;
    qint64 snapshot_bytes = 0;
    quint32 snapshot_crc = 0;
    QString leading;
    QString trailing;
};

struct ParsedJournal {
    bool has_base = false;
    JournalBase base;
    QVector<JournalEdit> edits;
    QVector<JournalCheckpoint> checkpoints;
    // Bytes up to the end of the last sound record: appending starts there.
    qint64 sound_bytes = 0;
    // Why reading stopped before the end of the file (a torn or damaged
    // record, and everything after it, is left out), or empty.
    QString damage;
};

// ---- The file format ------------------------------------------------------
// A magic and a version, then records: a 32-bit payload length, a CRC-32 of
// type and payload, a type byte and the payload, little-endian throughout.
// The first record is the base. A record whose CRC does not match, whose
// length runs past the end of the file or past MAX_RECORD_BYTES, or whose
// payload does not parse ends the journal there.
namespace journal_format {
constexpr qint64 MAX_RECORD_BYTES = 256LL * 1024 * 1024;
QByteArray file_start();
QByteArray base_record(const JournalBase &base);
QByteArray edit_record(const JournalEdit &edit);
QByteArray checkpoint_record(const JournalCheckpoint &checkpoint);
ParsedJournal parse(const QByteArray &bytes);
}  // namespace journal_format

// Reads a journal file (at most `limit` bytes of it; a longer file is read
// up to there and called damaged).
ParsedJournal read_journal(const QString &path, qint64 limit = 1LL << 30);

// The running copy that writes new journals (its id among the copies).
void set_journal_owner(const QString &owner);
QString journal_owner();

// APP_DATA_DIR/journals: owner-only.
QString journal_folder();
// The journal that belongs to the snapshot `snapshot_path` (named after it).
QString journal_path_for(const QString &snapshot_path);
// Puts `from` in the place of `to` in one step (the old file or the new one,
// never neither); false when it could not.
bool replace_file(const QString &from, const QString &to);
// Moves a journal that cannot be used out of the way (into "set-aside"
// beside it), keeping it for the user; returns where it went, or empty.
QString set_journal_aside(const QString &path);

// Appends records to one journal file: the records of a batch leave in one
// write within FLUSH_MS of the first of them, and the file is synced to disk
// at most once per SYNC_INTERVAL_MS while it grows (on a worker thread, so
// a slow disk never holds the window).
class JournalWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int FLUSH_MS = 200;
    static constexpr int SYNC_INTERVAL_MS = 1000;

    explicit JournalWriter(QObject *parent = nullptr);
    ~JournalWriter() override;

    // A new journal at `path` (replacing what is there) starting with `base`.
    bool create(const QString &path, const JournalBase &base);
    // Goes on with an existing journal after its first `sound_bytes` bytes
    // (anything after them is cut off).
    bool resume(const QString &path, qint64 sound_bytes);
    bool is_open() const { return fd_ >= 0; }
    // Open, and every write so far went out.
    bool healthy() const { return fd_ >= 0 && error_.isEmpty(); }
    bool has_waiting() const { return !pending_.isEmpty(); }
    QString path() const { return path_; }

    void append(const QByteArray &record);
    // Writes what is waiting, now.
    void flush();
    // Writes what is waiting and syncs, waiting for the disk.
    void flush_and_sync();
    // Closes the file (what is waiting is written first).
    void close();
    // Closes and deletes the file.
    void remove();
    // Renames the file (a new snapshot name); false when it could not.
    bool rename_to(const QString &path);

    // Bytes written to the file so far, the waiting ones included.
    qint64 size() const { return written_ + pending_.size(); }
    QString error() const { return error_; }

signals:
    // A write failed; the records waiting were kept and the next flush
    // tries again.
    void failed(const QString &error);

private:
    void start_sync();
    bool write_all(const QByteArray &bytes);

    int fd_ = -1;
    QString path_;
    QByteArray pending_;
    qint64 written_ = 0;
    QString error_;
    QTimer *flush_timer_;
    QTimer *sync_timer_;
    qint64 last_sync_ms_ = -1;
    bool unsynced_ = false;
};
