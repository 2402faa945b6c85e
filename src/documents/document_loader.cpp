// DocumentLoader: reading on a worker thread, feeding on the event loop.
#include "documents/document_loader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

#include "documents/line_break_notice.h"
#include "documents/line_segments.h"
#include "documents/session_record.h"
#include "documents/status_figures.h"
#include "settings/text_io.h"

namespace {

// Pieces grow or shrink so that each holds the GUI thread about this long;
// a cap keeps the copy each piece makes small.
constexpr int TARGET_PIECE_MS = 12;
constexpr int FIRST_PIECE_CHARS = 64 * 1024;
constexpr int MIN_PIECE_CHARS = 16 * 1024;
constexpr int MAX_PIECE_CHARS = 512 * 1024;
// Enough opening lines for any screen.
constexpr qint64 HEAD_BYTES = 128 * 1024;
constexpr qint64 BINARY_SNIFF_BYTES = 8 * 1024;

// Line endings as the decoder leaves them: CR LF and CR become LF.
QString with_lf_line_endings(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The opening lines of a file that plainly starts as UTF-8 text (a UTF-8
// byte-order mark or none, no NUL near the start), or nothing. The whole
// file may still turn out otherwise; then the head is taken back.
QString utf8_head(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(HEAD_BYTES);
    int start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        start = 3;
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QString();
    if (bytes.left(BINARY_SNIFF_BYTES).contains('\0'))
        return QString();
    const int cut = bytes.lastIndexOf('\n');
    // A CR just before the cut may be the first half of a line ending whose
    // second half is still to come; it is part of the head either way.
    if (cut < start)
        return QString();
    const qint64 size = cut + 1 - start;
    if (first_invalid_utf8(bytes.constData() + start, size) >= 0)
        return QString();
    return with_lf_line_endings(decode_valid_utf8(bytes.constData() + start, size));
}

}  // namespace

DocumentLoader::DocumentLoader(QTextDocument *text, const QString &path,
                               std::optional<TextEncoding> chosen, QObject *parent)
    : QObject(parent),
      text_(text),
      path_(path),
      chosen_(std::move(chosen)),
      cancelled_(std::make_shared<std::atomic<bool>>(false))
{
    connect(&head_watcher_, &QFutureWatcher<QString>::finished, this, [this] { take_head(); });
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, [this] { take_result(); });
}

DocumentLoader::~DocumentLoader()
{
    cancel();
    // The worker holds only its own copies and the shared flag; it stops at
    // its next piece and its result is dropped.
}

void DocumentLoader::start()
{
    const auto cancelled = cancelled_;
    const QString path = path_;
    const QString source = encoding_source_;
    const std::optional<TextEncoding> chosen = chosen_;
    // The tasks hold only their own copies and the shared flag: they may
    // outlive the loader, and stop at their next piece once it is set.
    if (!chosen || chosen->codec_name() == "UTF-8") {
        head_pending_ = true;
        head_watcher_.setFuture(QtConcurrent::run(
            [path, cancelled] { return cancelled->load() ? QString() : utf8_head(path); }));
    }
    watcher_.setFuture(QtConcurrent::run([path, source, chosen, cancelled] {
        const auto go_on = [cancelled](qint64, qint64) { return !cancelled->load(); };
        Result result;
        result.file = load_user_file(path, file_size_limit(), chosen, go_on);
        if (result.file.ok && !source.isEmpty() && QFileInfo(source).isFile()) {
            const LoadedFile other = load_user_file(source, file_size_limit(), std::nullopt, go_on);
            if (other.ok)
                result.detected = other.decoded.encoding;
        }
        if (result.file.ok && !cancelled->load()) {
            const QString &text = result.file.decoded.text;
            result.notice =
                line_break_notice(path_base_name(source.isEmpty() ? path : source), text);
            result.line_count = int(text.count(QLatin1Char('\n'))) + 1;
            result.checksum = text_checksum(text);
        }
        return result;
    }));
}

void DocumentLoader::take_head()
{
    // The empty future that lets go of a result reports itself finished too.
    if (head_watcher_.isCanceled())
        return;
    const QString head = head_watcher_.result();
    head_watcher_.setFuture(QFuture<QString>());
    head_pending_ = false;
    if (cancelled_->load())
        return;
    if (!head.isEmpty())
        put_in_head(head);
    if (result_)
        hand_over_result();
}

void DocumentLoader::take_result()
{
    if (watcher_.isCanceled() || cancelled_->load())
        return;
    result_ = watcher_.result();
    // Letting go of the future lets go of its copy of the text: the one
    // taken here is the only one left, and the document keeps it in the end.
    watcher_.setFuture(QFuture<Result>());
    if (!head_pending_)
        hand_over_result();
}

void DocumentLoader::hand_over_result()
{
    file_ = std::move(result_->file);
    detected_ = result_->detected;
    notice_ = result_->notice;
    line_count_ = result_->line_count;
    checksum_ = result_->checksum;
    result_.reset();
    emit read_finished();
}

void DocumentLoader::put_in_head(const QString &head)
{
    if (!text_ || !text_->isEmpty())
        return;
    undo_was_enabled_ = text_->isUndoRedoEnabled();
    text_->setUndoRedoEnabled(false);
    undo_off_ = true;
    QTextCursor cursor(text_);
    cursor.insertText(head);
    head_ = head;
}

void DocumentLoader::feed()
{
    if (cancelled_->load() || !text_ || feeding_)
        return;
    feeding_ = true;
    if (!undo_off_) {
        undo_was_enabled_ = text_->isUndoRedoEnabled();
        text_->setUndoRedoEnabled(false);
        undo_off_ = true;
    }
    fed_upto_ = 0;
    if (!head_.isEmpty()) {
        if (file_.decoded.text.startsWith(head_)) {
            fed_upto_ = head_.size();
        } else {
            // The whole file read otherwise than its start promised.
            QTextCursor cursor(text_);
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
        }
        head_.clear();
    }
    piece_chars_ = FIRST_PIECE_CHARS;
    feed_next();
}

void DocumentLoader::cancel()
{
    if (cancelled_->exchange(true))
        return;
    if (undo_off_ && text_)
        text_->setUndoRedoEnabled(undo_was_enabled_);
    undo_off_ = false;
    feeding_ = false;
}

void DocumentLoader::feed_next()
{
    if (cancelled_->load() || !text_)
        return;
    const QString &all = file_.decoded.text;
    if (fed_upto_ >= all.size()) {
        QTimer::singleShot(0, this, [this] { finish_feeding(); });
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // Whole lines where the next line break is near: a line split across
    // pieces is laid out again with every piece that lengthens it. A long
    // line is cut, and the editor keeps its pieces short.
    int end = std::min(all.size(), fed_upto_ + piece_chars_);
    if (end < all.size()) {
        const int line_end = all.midRef(end, piece_chars_).indexOf(QLatin1Char('\n'));
        end = line_end >= 0 ? end + line_end + 1 : safe_cut(all, end);
        if (end <= fed_upto_)
            end = fed_upto_ + piece_chars_;
    }
    const int piece = end - fed_upto_;
    QTextCursor cursor(text_);
    cursor.movePosition(QTextCursor::End);
    insert_counted(cursor, all.mid(fed_upto_, piece));
    fed_upto_ = end;

    const qint64 took = std::max<qint64>(1, timer.elapsed());
    longest_piece_ms_ = std::max(longest_piece_ms_, took);
    piece_chars_ = int(std::clamp<qint64>(qint64(piece) * TARGET_PIECE_MS / took, MIN_PIECE_CHARS,
                                          MAX_PIECE_CHARS));
    if (fed_upto_ >= all.size()) {
        // A turn later: keys pressed while the last piece went in are
        // handled while the editor is still read-only.
        QTimer::singleShot(0, this, [this] { finish_feeding(); });
        return;
    }
    const int percent = int(qint64(fed_upto_) * 100 / std::max(1, all.size()));
    if (percent != last_percent_) {
        last_percent_ = percent;
        emit progress(percent);
    }
    // Posted, so that painting and input get their turn between pieces.
    QTimer::singleShot(0, this, [this] { feed_next(); });
}

void DocumentLoader::finish_feeding()
{
    if (cancelled_->load() || !text_ || !feeding_)
        return;
    text_->setUndoRedoEnabled(undo_was_enabled_);
    undo_off_ = false;
    feeding_ = false;
    file_.decoded.text = QString();  // the document holds it now
    emit fed();
}
