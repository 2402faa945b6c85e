// Counting the find bar's matches without holding up the GUI thread.
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>

#include "editor/find_match.h"

struct MatchCountResult {
    FindStatus status = FindStatus::NotFound;  // Found, NotFound, GaveUp or Invalid
    int count = 0;                             // matches in the whole text
    int before_marker = 0;                     // matches starting before the marker
    int marker_match_length = -1;              // of the match at the marker, -1: none
    QVector<int> resume_points;                // MatchCounter::resume_points
};

// Runs one count at a time: starting another drops the one before, whose
// result is never reported. Texts shorter than WORKER_THRESHOLD characters
// are counted in slices of about SLICE_MS on the GUI thread, the event loop
// running between them; longer ones on a worker thread, on the caller's copy.
class MatchCountRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int WORKER_THRESHOLD = 1024 * 1024;  // characters
    static constexpr int SLICE_MS = 10;                   // GUI time asked per slice

    explicit MatchCountRunner(QObject *parent = nullptr);
    // Cancels the count and waits for its worker, which stops within a slice.
    ~MatchCountRunner() override;

    // Counts `query` in `text`, ranking `marker`. With `raw_blocks`, the text
    // is a QTextDocument's raw text and its block separators (U+2029) become
    // line breaks on the worker. The first slice runs before this returns, so
    // a small count may already have reported `finished`.
    void start(const FindQuery &query, QString text, int marker, bool raw_blocks = false);
    // Drops the running count; nothing is reported for it.
    void cancel();
    bool is_running() const { return running_; }
    // Whether the running count (or the last one) went to a worker thread.
    bool on_worker() const { return on_worker_; }
    // The longest time one GUI-thread slice took since construction.
    qint64 longest_slice_ms() const { return longest_slice_ms_; }

signals:
    void finished(const MatchCountResult &result);

private:
    void run_slice();
    void deliver(quint64 ticket, const MatchCountResult &result);

    quint64 ticket_ = 0;
    bool running_ = false;
    bool on_worker_ = false;
    qint64 longest_slice_ms_ = 0;
    std::unique_ptr<MatchCounter> slices_;
    QTimer slice_timer_;
    std::shared_ptr<std::atomic_bool> cancel_;
    QList<QFuture<void>> workers_;
};

Q_DECLARE_METATYPE(MatchCountResult)
