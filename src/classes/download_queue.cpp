#include "classes/download_queue.h"

#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kestrune {

size_t qHash(const DownloadKey &key, size_t seed) noexcept {
    return qHashMulti(seed, key.link, key.stem);
}

QString summary_text(const QueueSummary &summary) {
    QString text = u"%1 downloading · %2 queued · %3 done · %4 failed"_s.arg(summary.running)
                       .arg(summary.queued)
                       .arg(summary.done)
                       .arg(summary.failed);
    if (summary.cancelled > 0)
        text += u" · %1 cancelled"_s.arg(summary.cancelled);
    return text;
}

QString batch_end_text(const QueueSummary &summary) {
    QString text =
        summary.done == 1 ? u"1 download finished"_s : u"%1 downloads finished"_s.arg(summary.done);
    if (summary.failed > 0)
        text += u", %1 failed"_s.arg(summary.failed);
    if (summary.cancelled > 0)
        text += u", %1 cancelled"_s.arg(summary.cancelled);
    return text + u"."_s;
}

DownloadQueue::DownloadQueue(int max_running)
    : max_running_(std::max(1, max_running)) {}

void DownloadQueue::count_out(const DownloadJob &job, int delta) {
    // An ending counts only in the batch it happened in.
    if (job.batch != batch_)
        return;
    switch (job.state) {
    case DownloadState::Complete:
        summary_.done += delta;
        break;
    case DownloadState::Failed:
        summary_.failed += delta;
        break;
    case DownloadState::Cancelled:
        summary_.cancelled += delta;
        break;
    case DownloadState::Queued:
    case DownloadState::Running:
        break;
    }
}

bool DownloadQueue::enqueue(const DownloadKey &key, const QString &title,
                            std::shared_ptr<const SettingsRecord> settings) {
    const auto found = jobs_.constFind(key);
    const bool known = found != jobs_.cend();
    if (known && found->state != DownloadState::Failed && found->state != DownloadState::Cancelled)
        return false;
    if (!active()) {
        // A new batch: the counts of the last one are done with.
        ++batch_;
        summary_ = {};
    }
    DownloadJob &job = jobs_[key];
    if (known)
        count_out(job, -1);
    job.key = key;
    job.title = title;
    job.settings = std::move(settings);
    job.state = DownloadState::Queued;
    job.percent = 0;
    job.progress.clear();
    job.detail.clear();
    job.ticket = next_ticket_++;
    job.batch = batch_;
    waiting_.push_back({key, job.ticket});
    ++summary_.queued;
    return true;
}

QList<DownloadKey> DownloadQueue::take_startable() {
    QList<DownloadKey> started;
    while (running_.size() < max_running_ && !waiting_.empty()) {
        const Place place = waiting_.front();
        waiting_.pop_front();
        const auto job = jobs_.find(place.key);
        if (job == jobs_.end() || job->ticket != place.ticket ||
            job->state != DownloadState::Queued)
            continue;
        job->state = DownloadState::Running;
        --summary_.queued;
        ++summary_.running;
        running_.append(place.key);
        started.append(place.key);
    }
    return started;
}

void DownloadQueue::report_progress(const DownloadKey &key, double percent, const QString &text,
                                    const QString &detail) {
    const auto job = jobs_.find(key);
    if (job == jobs_.end() || job->state != DownloadState::Running)
        return;
    job->percent = std::clamp(percent, 0.0, 100.0);
    job->progress = text;
    job->detail = detail;
}

void DownloadQueue::finish(const DownloadKey &key, DownloadState ending, const QString &detail) {
    const auto job = jobs_.find(key);
    if (job == jobs_.end() || job->state != DownloadState::Running)
        return;
    if (ending != DownloadState::Complete && ending != DownloadState::Failed)
        ending = DownloadState::Cancelled;
    running_.removeOne(key);
    --summary_.running;
    job->state = ending;
    job->detail = ending == DownloadState::Failed ? detail : QString();
    job->batch = batch_;
    count_out(*job, +1);
}

DownloadQueue::CancelResult DownloadQueue::cancel(const DownloadKey &key) {
    const auto job = jobs_.find(key);
    if (job == jobs_.end())
        return CancelResult::None;
    if (job->state == DownloadState::Running)
        return CancelResult::MustStop;
    if (job->state != DownloadState::Queued)
        return CancelResult::None;
    // Its place in the line is skipped when it comes up.
    job->state = DownloadState::Cancelled;
    --summary_.queued;
    job->batch = batch_;
    count_out(*job, +1);
    return CancelResult::Dequeued;
}

bool DownloadQueue::retry(const DownloadKey &key) {
    const DownloadJob *found = job(key);
    if (!found)
        return false;
    // Copied first: enqueue() rewrites the job in place.
    const QString title = found->title;
    const std::shared_ptr<const SettingsRecord> settings = found->settings;
    return enqueue(key, title, settings);
}

const DownloadJob *DownloadQueue::job(const DownloadKey &key) const {
    const auto found = jobs_.constFind(key);
    return found == jobs_.cend() ? nullptr : &*found;
}

std::optional<double> DownloadQueue::overall_percent() const {
    if (!active())
        return std::nullopt;
    double share = 100.0 * summary_.done;
    for (const DownloadKey &key : running_)
        share += jobs_.constFind(key)->percent;
    const int weight = summary_.done + summary_.running + summary_.queued;
    return share / weight;
}

void DownloadQueue::drop_waiting() {
    for (const Place &place : waiting_) {
        const auto job = jobs_.find(place.key);
        if (job != jobs_.end() && job->ticket == place.ticket &&
            job->state == DownloadState::Queued)
            jobs_.erase(job);
    }
    waiting_.clear();
    summary_.queued = 0;
}

} // namespace kestrune
