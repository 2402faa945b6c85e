// DocumentLoader: reading on a worker thread, feeding on the event loop.
#include "documents/document_loader.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The first piece only has to fill a screen; later pieces grow or shrink so
// that each holds the GUI thread about this long.
constexpr int FIRST_PIECE_CHARS = 32 * 1024;
constexpr int TARGET_PIECE_MS = 20;
constexpr int MIN_PIECE_CHARS = 16 * 1024;
constexpr int MAX_PIECE_CHARS = 16 * 1024 * 1024;

}  // namespace

DocumentLoader::DocumentLoader(QTextDocument *text, const QString &path,
                               std::optional<TextEncoding> chosen, QObject *parent)
    : QObject(parent),
      text_(text),
      path_(path),
      chosen_(std::move(chosen)),
      cancelled_(std::make_shared<std::atomic<bool>>(false))
{
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, [this] {
        if (cancelled_->load())
            return;
        Result result = watcher_.result();
        file_ = std::move(result.file);
        detected_ = result.detected;
        emit read_finished();
    });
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
    watcher_.setFuture(QtConcurrent::run([path, source, chosen, cancelled] {
        const auto go_on = [cancelled](qint64, qint64) { return !cancelled->load(); };
        Result result;
        result.file = load_user_file(path, file_size_limit(), chosen, go_on);
        if (result.file.ok && !source.isEmpty() && QFileInfo(source).isFile()) {
            const LoadedFile other = load_user_file(source, file_size_limit(), std::nullopt, go_on);
            if (other.ok)
                result.detected = other.decoded.encoding;
        }
        return result;
    }));
}

void DocumentLoader::feed()
{
    if (cancelled_->load() || !text_ || feeding_)
        return;
    feeding_ = true;
    undo_was_enabled_ = text_->isUndoRedoEnabled();
    text_->setUndoRedoEnabled(false);
    fed_upto_ = 0;
    piece_chars_ = FIRST_PIECE_CHARS;
    feed_next();
}

void DocumentLoader::cancel()
{
    if (cancelled_->exchange(true))
        return;
    if (feeding_ && text_)
        text_->setUndoRedoEnabled(undo_was_enabled_);
    feeding_ = false;
}

void DocumentLoader::feed_next()
{
    if (cancelled_->load() || !text_)
        return;
    const QString &all = file_.decoded.text;
    QElapsedTimer timer;
    timer.start();
    // Whole lines only: a line split across pieces would be laid out again
    // with every piece that lengthens it.
    int end = std::min(all.size(), fed_upto_ + piece_chars_);
    if (end < all.size()) {
        const int line_end = all.indexOf(QLatin1Char('\n'), end);
        end = line_end < 0 ? all.size() : line_end + 1;
    }
    const int piece = end - fed_upto_;
    QTextCursor cursor(text_);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(all.mid(fed_upto_, piece));
    fed_upto_ = end;

    const qint64 took = std::max<qint64>(1, timer.elapsed());
    longest_piece_ms_ = std::max(longest_piece_ms_, took);
    piece_chars_ = int(std::clamp<qint64>(qint64(piece) * TARGET_PIECE_MS / took,
                                          MIN_PIECE_CHARS, MAX_PIECE_CHARS));

    if (fed_upto_ >= all.size()) {
        text_->setUndoRedoEnabled(undo_was_enabled_);
        feeding_ = false;
        file_.decoded.text = QString();  // the document holds it now
        emit fed();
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
