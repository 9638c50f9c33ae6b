/*
 * Runs queued downloads on worker threads and turns what the workers report into queue states and
 * signals. start_waiting takes what may start from the queue and gives each download a worker;
 * progress and endings come back through on_progress, on_ended and on_failed, and
 * on_worker_finished then destroys the worker and looks for the next start. Pausing or cancelling
 * a running download only interrupts its worker: the new state is set once the thread has ended. A
 * ticker drives everything that counts down, namely holds, pacing and delayed retries, and runs
 * only while one of them does.
 */
#include "classes/download_manager.h"

#include "classes/download_archive.h"
#include "classes/download_thread.h"
#include "classes/naming.h"
#include "platform/diagnostics.h"
#include "platform/failure_cause.h"
#include "platform/media_engine.h"

#include <QRandomGenerator>

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kestrune {

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent) {
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &DownloadManager::tick);
}

DownloadManager::~DownloadManager() {
    // Every thread has to end before workers_ is destroyed, because Qt aborts the program when a
    // running QThread is deleted.
    stop();
}

// Call this after the queue holds the new state, since listeners read the job back from the
// manager. For a removed download there may be no job left to read.
void DownloadManager::changed(const DownloadKey &key) {
    Q_EMIT jobChanged(key);
    Q_EMIT stateChanged(key);
}

bool DownloadManager::idle() const {
    // The workers count as well as the queue: a download's ending is reported before its thread is
    // gone.
    return !batch_active() && workers_.empty();
}

bool DownloadManager::batch_active() const {
    // A download waiting to retry a dropped connection is still part of the
    // batch: the batch has not ended while it may yet finish.
    return queue_.active() || !retry_at_.isEmpty();
}

void DownloadManager::set_max_running(int max_running) {
    queue_.set_max_running(max_running);
    start_waiting();
}

void DownloadManager::set_pacing(const QueuePacing &pacing) {
    pacing_ = pacing;
    // A shorter wait takes effect at once.
    if (next_start_.remainingTimeAsDuration() > pacing_.longest_wait)
        next_start_ = QDeadlineTimer(pacing_.longest_wait);
    start_waiting();
}

int DownloadManager::batch_size() const {
    const QueueSummary batch = queue_.batch_summary();
    const QueueSummary now = queue_.summary();
    // Endings are added to what still runs or waits, so the size holds steady while the batch
    // progresses: 3 done, 1 failed, 2 running and 4 queued make 10. Paused downloads, those
    // waiting to retry among them, are not counted.
    return batch.done + batch.failed + batch.cancelled + now.running + now.queued;
}

std::optional<std::chrono::milliseconds> DownloadManager::hold_left() const {
    if (hold_ != Hold::RateLimited)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        hold_until_.remainingTimeAsDuration());
}

QString DownloadManager::wait_text() const {
    switch (hold_) {
    case Hold::RateLimited:
        // hold_left has a value for exactly this kind of hold, so it can be dereferenced here.
        return tr("rate limited, resuming in %1").arg(countdown_text(*hold_left()));
    case Hold::SignIn:
        return tr("waiting for sign-in");
    case Hold::None:
        break;
    }
    // The pace is named only when it is what holds the next download back. With 2 running out of 2
    // allowed, the queue waits for a free place instead, and the text stays empty.
    if (queue_.summary().queued > 0 && !next_start_.hasExpired() &&
        queue_.summary().running < queue_.max_running())
        return tr("next in %1")
            .arg(countdown_text(std::chrono::duration_cast<std::chrono::milliseconds>(
                next_start_.remainingTimeAsDuration())));
    return {};
}

void DownloadManager::hold_queue(Hold hold, const QString &reason) {
    // The first hold stands. When three running downloads hit the same limit together, the second
    // and third neither restart the wait nor lengthen it.
    if (hold_ != Hold::None)
        return;
    hold_ = hold;
    hold_reason_ = reason;
    if (hold == Hold::RateLimited) {
        // finished_since_resume_ starts out true, so the first limit does not count as a repeat.
        // resume_queue sets it to false and a completed download sets it back to true; a limit
        // that arrives in between is passed on as a repeat, along with the previous wait.
        const std::chrono::milliseconds wait =
            rate_limit_pause(pacing_, last_rate_limit_wait_, !finished_since_resume_);
        last_rate_limit_wait_ = wait;
        hold_until_ = QDeadlineTimer(wait);
    } else {
        // A sign-in hold has no end of its own: tick resumes only a rate-limited queue, so this
        // one lasts until resume_queue is called from elsewhere.
        hold_until_ = QDeadlineTimer(QDeadlineTimer::Forever);
    }
    ticker_.start();
    Q_EMIT holdChanged();
    Q_EMIT summaryChanged();
}

void DownloadManager::resume_queue() {
    if (hold_ == Hold::None)
        return;
    hold_ = Hold::None;
    hold_reason_.clear();
    finished_since_resume_ = false;
    Q_EMIT holdChanged();
    // Lifting the hold does not lift the pace: a paced batch still waits for next_start_.
    start_waiting();
}

void DownloadManager::tick() {
    // Read before the loop below, which may drop the last entry of retry_at_ and with it the last
    // sign that a batch was going on.
    const bool was_active = batch_active();
    if (hold_ == Hold::RateLimited && hold_until_.hasExpired()) {
        resume_queue();
    } else if (hold_ != Hold::None) {
        Q_EMIT holdChanged();
    }
    QList<DownloadKey> due;
    // The header has no increment because erase already returns the next entry; only the branch
    // that keeps an entry steps forward.
    for (auto each = retry_at_.begin(); each != retry_at_.end();) {
        const DownloadJob *job = queue_.job(each.key());
        // on_failed leaves a waiting retry as a Paused job with a note. A job that no longer looks
        // like that has lost its claim to an automatic retry.
        if (!job || job->state != DownloadState::Paused || job->note().isEmpty()) {
            // The user took it over: paused, cancelled or removed it.
            each = retry_at_.erase(each);
            continue;
        }
        if (each->hasExpired()) {
            due.append(each.key());
            each = retry_at_.erase(each);
            continue;
        }
        queue_.set_note(each.key(), tr("Retrying in %1")
                                        .arg(countdown_text(
                                            std::chrono::duration_cast<std::chrono::milliseconds>(
                                                each->remainingTimeAsDuration()))));
        Q_EMIT jobChanged(each.key());
        ++each;
    }
    if (!due.isEmpty() && queue_.resume(due, true) > 0) {
        for (const DownloadKey &key : std::as_const(due))
            changed(key);
    }
    start_waiting();
    // Worked out after start_waiting, which may have started a download and set a new pace to
    // count down.
    const bool counting = hold_ != Hold::None || !retry_at_.isEmpty() || !wait_text().isEmpty();
    if (!counting)
        ticker_.stop();
    Q_EMIT summaryChanged();
    // The user cancelled the last download that waited to retry.
    end_batch_if_idle(was_active);
}

qsizetype DownloadManager::enqueue(const QList<DownloadRequest> &requests,
                                   std::shared_ptr<const SettingsRecord> settings,
                                   const OutputExtras &extras) {
    // The source may hold the list by reference, as the other overload calls it before returning.
    return enqueue(
        requests.size(),
        [&requests](const auto &take) {
            for (const DownloadRequest &request : requests)
                take(request.key, request.title);
        },
        std::move(settings), extras);
}

qsizetype DownloadManager::enqueue(qsizetype count, const RequestSource &requests,
                                   std::shared_ptr<const SettingsRecord> settings,
                                   const OutputExtras &extras) {
    queue_.reserve(count);
    // One copy of the extras is shared by the whole press, however many videos it queues.
    const auto shared_extras = std::make_shared<const OutputExtras>(extras);
    qsizetype queued = 0;
    queue_.begin_requeues();
    requests([&](const DownloadKey &key, const QString &title) {
        if (queue_.enqueue(key, title, settings, shared_extras))
            ++queued;
    });
    queue_.end_requeues();
    if (queued == 0)
        return 0;
    // Each one queued went to the end of the order, a retried one too: the
    // last of the order are this press's.
    Q_EMIT orderChanged();
    // With 12 downloads in the order and 3 of them just queued, the first new one is at place 9.
    // orderChanged goes out first so that listeners know these rows before they are told about
    // them.
    Q_EMIT jobsQueued(queue_.order_size() - queued);
    start_waiting();
    return queued;
}

void DownloadManager::restore(const QList<DownloadRequest> &requests,
                              const QList<std::shared_ptr<const SettingsRecord>> &settings,
                              const QList<std::shared_ptr<const OutputExtras>> &extras) {
    bool any = false;
    // The |= keeps every request going through restore; a short-circuiting || would stop at the
    // first success. A settings or extras list shorter than the requests gives null pointers for
    // the rest.
    for (qsizetype i = 0; i < requests.size(); ++i)
        any |= queue_.restore(requests.at(i).key, requests.at(i).title, settings.value(i),
                              extras.value(i));
    if (!any)
        return;
    Q_EMIT orderChanged();
    Q_EMIT summaryChanged();
}

void DownloadManager::cancel(const QList<DownloadKey> &keys) {
    const bool was_active = batch_active();
    for (const DownloadKey &key : keys) {
        switch (queue_.cancel(key)) {
        case DownloadQueue::CancelResult::Dequeued:
            changed(key);
            break;
        // Taking the key out of pausing_ lets a cancel override an earlier pause of the same run;
        // otherwise on_worker_finished would record it as Paused.
        case DownloadQueue::CancelResult::MustStop:
            // The runner ends the engine and what it started (FFmpeg); the
            // .part file stays. The job is "Cancelled" once it has ended.
            pausing_.remove(key);
            stop_worker(key);
            break;
        case DownloadQueue::CancelResult::None:
            break;
        }
    }
    Q_EMIT summaryChanged();
    // With nothing running, cancelling the last waiting ones ends the batch.
    end_batch_if_idle(was_active);
}

void DownloadManager::retry(const QList<DownloadKey> &keys) {
    QList<DownloadKey> retried;
    queue_.begin_requeues();
    for (const DownloadKey &key : keys) {
        if (queue_.retry(key))
            retried.append(key);
    }
    queue_.end_requeues();
    // Told once the order is whole again.
    for (const DownloadKey &key : std::as_const(retried))
        changed(key);
    if (!retried.isEmpty())
        Q_EMIT orderChanged();
    start_waiting();
}

void DownloadManager::pause(const QList<DownloadKey> &keys) {
    const bool was_active = batch_active();
    for (const DownloadKey &key : keys) {
        switch (queue_.pause(key)) {
        case DownloadQueue::PauseResult::Paused:
            changed(key);
            break;
        // The key is noted before the interrupt because a stopped run reports no reason: pausing_
        // is how on_worker_finished tells a pause from a cancel.
        case DownloadQueue::PauseResult::MustStop:
            pausing_.insert(key);
            stop_worker(key);
            break;
        case DownloadQueue::PauseResult::None:
            break;
        }
    }
    Q_EMIT summaryChanged();
    end_batch_if_idle(was_active);
}

void DownloadManager::resume(const QList<DownloadKey> &keys) {
    if (queue_.resume(keys) == 0)
        return;
    // Every key passed in is announced, even one the queue did not resume, so a listener may hear
    // of a download that has not changed.
    for (const DownloadKey &key : keys)
        changed(key);
    start_waiting();
}

void DownloadManager::pause_all() {
    pause(queue_.order());
}

void DownloadManager::resume_all() {
    resume(queue_.order());
}

void DownloadManager::move_to_top(const QList<DownloadKey> &keys) {
    queue_.move_to_top(keys);
    Q_EMIT orderChanged();
}

void DownloadManager::move_to_bottom(const QList<DownloadKey> &keys) {
    queue_.move_to_bottom(keys);
    Q_EMIT orderChanged();
}

void DownloadManager::remove(const QList<DownloadKey> &keys) {
    const bool was_active = batch_active();
    const QList<DownloadKey> removed = queue_.remove(keys);
    if (removed.isEmpty())
        return;
    // The order is announced first, so that views have dropped the rows by the time the single
    // downloads are reported.
    Q_EMIT orderChanged();
    for (const DownloadKey &key : removed)
        changed(key);
    Q_EMIT summaryChanged();
    end_batch_if_idle(was_active);
}

void DownloadManager::start_waiting() {
    // All starts pass through here, so this one test keeps the queue still during a hold and while
    // stopping.
    if (stopping_ || hold_ != Hold::None)
        return;
    // A paced batch starts one download at a time, and waits between them
    // as yt-dlp's "sleep" preset does.
    const bool paced = paces(pacing_, batch_size());
    if (paced && !next_start_.hasExpired()) {
        // Nothing else would call back when the wait is over, so the ticker has to run for tick to
        // try again.
        if (queue_.summary().queued > 0)
            ticker_.start();
        return;
    }
    const QList<DownloadKey> startable =
        queue_.take_startable(paced ? 1 : std::numeric_limits<int>::max());
    if (paced && !startable.isEmpty()) {
        // The wait is counted from this start, not from the end of the download, and is set only
        // when something did start. The random number lies from 0 up to but not including 1.
        next_start_ =
            QDeadlineTimer(pacing_wait(pacing_, QRandomGenerator::global()->generateDouble()));
        if (queue_.summary().queued > 0)
            ticker_.start();
    }
    for (const DownloadKey &key : startable) {
        const DownloadJob *job = queue_.job(key);
        auto worker =
            std::make_unique<DownloadThread>(key.link, job->title, key.stem, job->settings);
        worker->cookies = cookies_;
        if (job->extras)
            worker->extras = *job->extras;
        // Having this object as context brings signals emitted on the worker's thread over to the
        // manager's thread, so the queue needs no lock. The key is captured by value because the
        // loop variable is gone by then.
        connect(worker.get(), &DownloadThread::downloadProgressSignal, this,
                [this, key](const ProgressReport &report) { on_progress(key, report); });
        connect(worker.get(), &DownloadThread::downloadCompleteSignal, this,
                [this, key](const QString &written) {
                    on_ended(key, DownloadState::Complete, written);
                });
        connect(worker.get(), &DownloadThread::downloadFailedSignal, this,
                [this, key](const QString &reason, int retry_class) {
                    on_failed(key, reason, retry_class);
                });
        connect(worker.get(), &QThread::finished, this, [this, key] { on_worker_finished(key); });
        // The pointer outlives the move, as workers_ now owns the object. It is stored before the
        // start so that stop_worker can find it from the first moment.
        DownloadThread *started = worker.get();
        workers_[key] = std::move(worker);
        started->start();
        changed(key);
    }
    Q_EMIT summaryChanged();
}

void DownloadManager::on_progress(const DownloadKey &key, const ProgressReport &report) {
    queue_.report_progress(key, report.percent, report.progress,
                           report.tool_tip.value_or(QString()));
    // Progress is no change of state: what records states hears nothing.
    Q_EMIT jobChanged(key);
    Q_EMIT summaryChanged();
}

void DownloadManager::on_failed(const DownloadKey &key, const QString &reason, int retry_class) {
    switch (RetryClass(retry_class)) {
    case RetryClass::RateLimited:
    case RetryClass::BotCheck:
    case RetryClass::AgeCheck: {
        // Not this video's fault: it goes back to the front of the line, and
        // the whole queue waits, rather than every video after it failing.
        const bool limited = RetryClass(retry_class) == RetryClass::RateLimited;
        // The job must leave the Running state here, or on_worker_finished would take the end of
        // its thread for a cancel. The hold is set before that end is handled too, so the
        // start_waiting there does not launch the same download again.
        queue_.requeue_front(key);
        queue_.set_note(key, limited ? tr("Waiting: rate limited") : tr("Waiting: sign-in needed"));
        pausing_.remove(key);
        changed(key);
        Q_EMIT orderChanged();
        hold_queue(limited ? Hold::RateLimited : Hold::SignIn, reason);
        return;
    }
    case RetryClass::Transient: {
        // A missing entry counts as 0, so the first failure is attempt 1. Once no wait is given
        // for an attempt, the download fails for good below.
        const int attempt = ++attempts_[key];
        if (const auto wait = transient_retry_wait(pacing_, attempt)) {
            // The connection may come back: a few more tries, each after a
            // longer wait, before the row says "Failed".
            queue_.finish(key, DownloadState::Paused);
            queue_.set_note(key, tr("Retrying in %1").arg(countdown_text(*wait)));
            // This entry keeps the batch active while the job itself is only Paused.
            retry_at_.insert(key, QDeadlineTimer(*wait));
            pausing_.remove(key);
            ticker_.start();
            changed(key);
            Q_EMIT summaryChanged();
            return;
        }
        break;
    }
    case RetryClass::NameTaken:
    case RetryClass::None:
        break;
    }
    // Forgetting the count lets a later retry by the user begin again at attempt 1.
    attempts_.remove(key);
    on_ended(key, DownloadState::Failed, reason);
    // keep_both accepts only a job that is Failed and marked as name taken, so the mark follows
    // the ending.
    if (RetryClass(retry_class) == RetryClass::NameTaken) {
        queue_.set_name_taken(key);
        changed(key);
    }
    Q_EMIT downloadFailed(key, reason);
}

void DownloadManager::on_ended(const DownloadKey &key, DownloadState ending,
                               const QString &detail) {
    queue_.finish(key, ending, detail);
    pausing_.remove(key);
    if (ending == DownloadState::Complete) {
        attempts_.remove(key);
        // One completed download is enough for the next rate limit not to count as a repeat.
        finished_since_resume_ = true;
        queue_.set_file(key, finished_file(key.stem), detail);
        record_download(key);
    }
    changed(key);
    Q_EMIT summaryChanged();
}

void DownloadManager::record_download(const DownloadKey &key) {
    // The folder's archive knows the video from now on, whatever its file
    // is called later.
    const QString archive = archive_path(QFileInfo(key.stem).absolutePath());
    const QString entry = archive_entry(key.link);
    // A link without an archive entry is passed over. A failed write is only logged, and the
    // download stays Complete.
    if (!entry.isEmpty() && !record_in_archive(archive, entry))
        diagnostic_line(u"Could not record the download in "_s + archive);
}

void DownloadManager::keep_both(const QList<DownloadKey> &keys) {
    for (const DownloadKey &key : keys) {
        const DownloadJob *job = queue_.job(key);
        if (!job || job->state != DownloadState::Failed || !job->name_taken)
            continue;
        const QString name = QFileInfo(key.stem).fileName();
        const KeptBoth kept =
            kestrune::keep_both(key.stem, [&name](const QString &ending, int number) {
                return numbered_name(name, ending, number);
            });
        // On failure the job keeps its state and its mark, so the user can ask for this again; the
        // other keys still get their turn.
        if (kept.stem.isEmpty()) {
            Q_EMIT downloadFailed(key, kept.error);
            continue;
        }
        queue_.complete_failed(key, finished_file(kept.stem));
        record_download(key);
        changed(key);
    }
    Q_EMIT summaryChanged();
}

void DownloadManager::on_worker_finished(const DownloadKey &key) {
    const auto found = workers_.find(key);
    // A finished signal already on its way when stop cleared workers_ can still arrive, and then
    // finds nothing to do.
    if (found == workers_.end())
        return;
    // finished is the worker's last signal; once its thread has ended, the
    // object can go.
    std::unique_ptr<DownloadThread> worker = std::move(found->second);
    // Removed from the map first, so that idle no longer counts this worker when the end of the
    // batch is checked below.
    workers_.erase(found);
    worker->wait();
    worker.reset();
    if (stopping_)
        return;

    // A run that ended without a word was stopped: by Pause or by Cancel.
    if (const DownloadJob *job = queue_.job(key); job && job->state == DownloadState::Running) {
        const bool paused = pausing_.remove(key);
        queue_.finish(key, paused ? DownloadState::Paused : DownloadState::Cancelled);
        changed(key);
    }
    start_waiting();
    // A worker that has just ended proves the batch was active, hence the fixed true.
    end_batch_if_idle(true);
}

void DownloadManager::end_batch_if_idle(bool was_active) {
    if (was_active && idle())
        Q_EMIT batchEnded(queue_.batch_summary());
}

void DownloadManager::stop_worker(const DownloadKey &key) {
    if (const auto worker = workers_.find(key); worker != workers_.end())
        worker->second->interrupt();
}

void DownloadManager::stop() {
    // Lets the destructor call this again after an explicit stop.
    if (stopping_ && workers_.empty())
        return;
    stopping_ = true;
    queue_.drop_waiting();
    // All workers are interrupted before the first wait, so they wind down side by side: the wait
    // is about as long as the slowest one takes, not the sum of them all.
    for (const auto &[key, worker] : workers_)
        worker->interrupt();
    for (const auto &[key, worker] : workers_)
        worker->wait();
    // What ran is unfinished: the next run offers to resume it.
    for (const auto &[key, worker] : workers_)
        queue_.finish(key, DownloadState::Paused);
    workers_.clear();
}

} // namespace kestrune
