// MatchCountRunner: the find bar's count, in GUI slices or on a worker.
#include "editor/match_count.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

#include "settings/text_io.h"

namespace {

// Copies the counter's findings into a plain value, which can travel from the worker to the GUI
// thread in a queued call.
MatchCountResult result_of(const MatchCounter &counter)
{
    MatchCountResult result;
    result.status = counter.status();
    result.count = counter.count();
    result.before_marker = counter.before_marker();
    result.marker_match_length = counter.marker_match_length();
    result.resume_points = counter.resume_points();
    return result;
}

}  // namespace

MatchCountRunner::MatchCountRunner(QObject *parent) : QObject(parent)
{
    slice_timer_.setSingleShot(true);
    // With a zero interval, the next slice runs once the event loop has handled what is waiting.
    slice_timer_.setInterval(0);
    connect(&slice_timer_, &QTimer::timeout, this, &MatchCountRunner::run_slice);
}

MatchCountRunner::~MatchCountRunner()
{
    // Setting the cancel flag first lets a running worker stop early, so these waits end soon.
    cancel();
    for (QFuture<void> &worker : workers_)
        worker.waitForFinished();
}

void MatchCountRunner::start(const FindQuery &query, QString text, int marker, bool raw_blocks)
{
    cancel();
    // Each start takes a new ticket, and deliver drops any result carrying an older one.
    const quint64 ticket = ++ticket_;
    running_ = true;
    // For example, 2,000,000 characters go to a worker, while 500,000 are counted in slices here.
    on_worker_ = text.size() >= WORKER_THRESHOLD;
    if (!on_worker_) {
        if (raw_blocks)
            paragraph_ends_to_line_feeds(text);
        slices_ = std::make_unique<MatchCounter>(query, text, marker);
        run_slice();
        return;
    }

    // Finished futures are pruned, so the list keeps only workers that may still be running.
    workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                  [](const QFuture<void> &w) { return w.isFinished(); }),
                   workers_.end());
    // Each worker gets its own flag: a later cancel sets this one, which only this worker reads.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    cancel_ = cancel;
    const QString needle = query.needle();
    const FindOptions options = query.options();
    QPointer<MatchCountRunner> self(this);
    // The text is moved in, so the worker's edits need no copy of 20 MB.
    workers_ << QtConcurrent::run([self, cancel, ticket, needle, options, marker, raw_blocks,
                                   text = std::move(text)]() mutable {
        if (raw_blocks)
            paragraph_ends_to_line_feeds(text);
        if (cancel->load())
            return;
        MatchCounter counter(FindQuery(needle, options), text, marker);
        text = QString();
        counter.run(cancel.get());
        // A cancel during the run must not report whatever count was reached.
        if (cancel->load())
            return;
        const MatchCountResult result = result_of(counter);
        // The destructor waits for this worker, so `self` is alive here.
        QMetaObject::invokeMethod(
            self.data(),
            [self, ticket, result] {
                if (self)
                    self->deliver(ticket, result);
            },
            Qt::QueuedConnection);
    });
}

void MatchCountRunner::cancel()
{
    running_ = false;
    slice_timer_.stop();
    slices_.reset();
    if (cancel_)
        cancel_->store(true);
    cancel_.reset();
}

void MatchCountRunner::run_slice()
{
    if (!slices_)
        return;
    QElapsedTimer timer;
    timer.start();
    const bool done = slices_->step(SLICE_MS);
    // Kept as the worst case, so long slices can be seen.
    longest_slice_ms_ = std::max(longest_slice_ms_, timer.elapsed());
    if (!done) {
        slice_timer_.start();
        return;
    }
    const MatchCountResult result = result_of(*slices_);
    slices_.reset();
    deliver(ticket_, result);
}

void MatchCountRunner::deliver(quint64 ticket, const MatchCountResult &result)
{
    // Cancel clears running_, so a queued result with the current ticket is still dropped after a
    // cancel.
    if (ticket != ticket_ || !running_)
        return;
    running_ = false;
    cancel_.reset();
    emit finished(result);
}
