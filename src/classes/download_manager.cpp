#include "classes/download_manager.h"

#include "classes/download_archive.h"
#include "classes/download_thread.h"
#include "classes/naming.h"
#include "platform/diagnostics.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kestrune {

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent) {}

DownloadManager::~DownloadManager() {
    stop();
}

void DownloadManager::changed(const DownloadKey &key) {
    Q_EMIT jobChanged(key);
    Q_EMIT stateChanged(key);
}

bool DownloadManager::idle() const {
    return !queue_.active() && workers_.empty();
}

void DownloadManager::set_max_running(int max_running) {
    queue_.set_max_running(max_running);
    start_waiting();
}

QList<DownloadKey> DownloadManager::enqueue(const QList<DownloadRequest> &requests,
                                            std::shared_ptr<const SettingsRecord> settings) {
    QList<DownloadKey> queued;
    for (const DownloadRequest &request : requests) {
        if (queue_.enqueue(request.key, request.title, settings))
            queued.append(request.key);
    }
    if (queued.isEmpty())
        return queued;
    Q_EMIT orderChanged();
    for (const DownloadKey &key : std::as_const(queued))
        changed(key);
    start_waiting();
    return queued;
}

void DownloadManager::restore(const QList<DownloadRequest> &requests,
                              const QList<std::shared_ptr<const SettingsRecord>> &settings) {
    bool any = false;
    for (qsizetype i = 0; i < requests.size(); ++i)
        any |= queue_.restore(requests.at(i).key, requests.at(i).title, settings.value(i));
    if (!any)
        return;
    Q_EMIT orderChanged();
    Q_EMIT summaryChanged();
}

void DownloadManager::cancel(const QList<DownloadKey> &keys) {
    const bool was_active = queue_.active();
    for (const DownloadKey &key : keys) {
        switch (queue_.cancel(key)) {
        case DownloadQueue::CancelResult::Dequeued:
            changed(key);
            break;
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
    bool any = false;
    for (const DownloadKey &key : keys) {
        if (queue_.retry(key)) {
            any = true;
            changed(key);
        }
    }
    if (any)
        Q_EMIT orderChanged();
    start_waiting();
}

void DownloadManager::pause(const QList<DownloadKey> &keys) {
    const bool was_active = queue_.active();
    for (const DownloadKey &key : keys) {
        switch (queue_.pause(key)) {
        case DownloadQueue::PauseResult::Paused:
            changed(key);
            break;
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
    const bool was_active = queue_.active();
    const QList<DownloadKey> removed = queue_.remove(keys);
    if (removed.isEmpty())
        return;
    Q_EMIT orderChanged();
    for (const DownloadKey &key : removed)
        changed(key);
    Q_EMIT summaryChanged();
    end_batch_if_idle(was_active);
}

void DownloadManager::start_waiting() {
    if (stopping_)
        return;
    for (const DownloadKey &key : queue_.take_startable()) {
        const DownloadJob *job = queue_.job(key);
        auto worker =
            std::make_unique<DownloadThread>(key.link, job->title, key.stem, job->settings);
        connect(worker.get(), &DownloadThread::downloadProgressSignal, this,
                [this, key](const ProgressReport &report) { on_progress(key, report); });
        connect(worker.get(), &DownloadThread::downloadCompleteSignal, this,
                [this, key] { on_ended(key, DownloadState::Complete, {}); });
        connect(worker.get(), &DownloadThread::downloadFailedSignal, this,
                [this, key](const QString &reason) {
                    on_ended(key, DownloadState::Failed, reason);
                    Q_EMIT downloadFailed(key, reason);
                });
        connect(worker.get(), &QThread::finished, this, [this, key] { on_worker_finished(key); });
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

void DownloadManager::on_ended(const DownloadKey &key, DownloadState ending,
                               const QString &detail) {
    queue_.finish(key, ending, detail);
    pausing_.remove(key);
    if (ending == DownloadState::Complete) {
        queue_.set_file(key, finished_file(key.stem));
        // The folder's archive knows the video from now on, whatever its file
        // is called later.
        const QString archive = archive_path(QFileInfo(key.stem).absolutePath());
        const QString entry = archive_entry(key.link);
        if (!entry.isEmpty() && !record_in_archive(archive, entry))
            diagnostic_line(u"Could not record the download in "_s + archive);
    }
    changed(key);
    Q_EMIT summaryChanged();
}

void DownloadManager::on_worker_finished(const DownloadKey &key) {
    const auto found = workers_.find(key);
    if (found == workers_.end())
        return;
    // finished is the worker's last signal; once its thread has ended, the
    // object can go.
    std::unique_ptr<DownloadThread> worker = std::move(found->second);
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
    if (stopping_ && workers_.empty())
        return;
    stopping_ = true;
    queue_.drop_waiting();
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
