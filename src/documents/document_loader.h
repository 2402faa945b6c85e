// DocumentLoader: a large file read and decoded on a worker thread, then fed
// into its document a piece at a time on the event loop.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <atomic>
#include <memory>
#include <optional>

#include "documents/edit_journal.h"
#include "documents/user_file_reader.h"

// Two steps, each reported by a signal, so that the window can ask its
// questions between them:
//  1. start(): the file is read and decoded away from the GUI thread; then
//     `read_finished` (file() holds the text, its encoding, or the error).
//     A file that plainly starts as UTF-8 text shows its first screen before
//     that: its opening lines are read, decoded and put in at once.
//  2. feed(): the rest goes into the document in pieces that each take a
//     few milliseconds; then `fed`, one turn of the event loop after the
//     last piece, so that keys pressed meanwhile meet a read-only editor.
//     Short lines are never split across pieces; a long one is, and the
//     editor holds it in several blocks (line_segments.h). The document's
//     undo history stays empty.
// cancel() stops either step; nothing is signalled after it.
class DocumentLoader : public QObject {
    Q_OBJECT
public:
    // Files from this size up take this path; smaller ones are read at once.
    static constexpr qint64 THRESHOLD_BYTES = 1024 * 1024;

    DocumentLoader(QTextDocument *text, const QString &path,
                   std::optional<TextEncoding> chosen = std::nullopt, QObject *parent = nullptr);
    ~DocumentLoader() override;

    // Also finds the encoding of another file on the worker (a restored
    // snapshot takes its file's encoding, and its notice names that file);
    // call before start().
    void detect_encoding_of(const QString &path) { encoding_source_ = path; }
    void start();
    const LoadedFile &file() const { return file_; }
    // The other file's encoding, when it was asked for and could be read.
    std::optional<TextEncoding> detected_encoding() const { return detected_; }
    // What line_break_notice says of the text (found on the worker).
    QString notice() const { return notice_; }
    // The checksum of the text read, taken on the worker (what an edit
    // journal that starts from this text names).
    TextChecksum checksum() const { return checksum_; }
    // The number of lines of the text (found on the worker).
    int line_count() const { return line_count_; }
    void feed();
    void cancel();
    bool is_feeding() const { return feeding_; }
    QString path() const { return path_; }
    // The longest time one piece held the GUI thread.
    qint64 longest_piece_ms() const { return longest_piece_ms_; }

signals:
    void read_finished();
    void progress(int percent);  // while feeding
    void fed();

private:
    struct Result {
        LoadedFile file;
        std::optional<TextEncoding> detected;
        QString notice;
        int line_count = 0;
        TextChecksum checksum;
    };
    void take_head();
    void take_result();
    void hand_over_result();
    void put_in_head(const QString &head);
    void feed_next();
    void finish_feeding();

    QPointer<QTextDocument> text_;
    QString path_;
    std::optional<TextEncoding> chosen_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    // Two tasks on the thread pool: the opening lines, and the whole file,
    // whose result waits for the opening lines when they are still to come.
    QFutureWatcher<QString> head_watcher_;
    QFutureWatcher<Result> watcher_;
    // The opening lines go in before the whole text is handed over.
    bool head_pending_ = false;
    std::optional<Result> result_;
    QString encoding_source_;
    LoadedFile file_;
    std::optional<TextEncoding> detected_;
    QString notice_;
    int line_count_ = 0;
    TextChecksum checksum_;
    QString head_;  // what is in the document before feeding
    bool feeding_ = false;
    bool undo_off_ = false;
    bool undo_was_enabled_ = true;
    int fed_upto_ = 0;
    int piece_chars_ = 0;
    int last_percent_ = -1;
    qint64 longest_piece_ms_ = 0;
};
