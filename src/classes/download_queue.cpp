/*
 * Each download's state lives in one hash table, while the order and the waiting line hold
 * pointers into it and running_ holds keys. enqueue() puts a download at the end of the line,
 * take_startable() moves downloads from the line to running up to the limit, and finish() or
 * requeue_front() gives the place free again. Totals are kept by count(), called directly or
 * through set_state(), and are never recounted. A download that leaves the line early leaves its
 * place behind, which is skipped once its ticket or state no longer fits. Nothing here locks, so
 * calls must not overlap between threads.
 */
#include "classes/download_queue.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kestrune {

size_t qHash(const DownloadKey &key, size_t seed) noexcept {
    return qHashMulti(seed, key.link, key.stem);
}

QString summary_text(const QueueSummary &summary) {
    // Each arg() fills the lowest-numbered placeholder left, so the calls must follow the numbers
    // %1 to %4; a translation may still put them in another order.
    QString text = QCoreApplication::translate("DownloadQueue",
                                               "%1 downloading · %2 queued · %3 done · %4 failed")
                       .arg(summary.running)
                       .arg(summary.queued)
                       .arg(summary.done)
                       .arg(summary.failed);
    if (summary.paused > 0)
        text += QCoreApplication::translate("DownloadQueue", " · %1 paused").arg(summary.paused);
    if (summary.cancelled > 0)
        text +=
            QCoreApplication::translate("DownloadQueue", " · %1 cancelled").arg(summary.cancelled);
    return text;
}

QString batch_end_text(const QueueSummary &summary) {
    // With 2 done, 1 failed and none cancelled this gives "2 downloads finished, 1 failed."; the
    // first part stays even when nothing finished.
    QString text = summary.done == 1
                       ? QCoreApplication::translate("DownloadQueue", "1 download finished")
                       : QCoreApplication::translate("DownloadQueue", "%1 downloads finished")
                             .arg(summary.done);
    if (summary.failed > 0)
        text += QCoreApplication::translate("DownloadQueue", ", %1 failed").arg(summary.failed);
    if (summary.cancelled > 0)
        text +=
            QCoreApplication::translate("DownloadQueue", ", %1 cancelled").arg(summary.cancelled);
    return text + u"."_s;
}

namespace {

// Returns a reference, so that count() can change the field for a state in place. Paused leaves
// the switch and takes the return below it.
int &count_of(QueueSummary &summary, DownloadState state) {
    switch (state) {
    case DownloadState::Queued:
        return summary.queued;
    case DownloadState::Running:
        return summary.running;
    case DownloadState::Complete:
        return summary.done;
    case DownloadState::Failed:
        return summary.failed;
    case DownloadState::Cancelled:
        return summary.cancelled;
    case DownloadState::Paused:
        break;
    }
    return summary.paused;
}

} // namespace

// The accessors return references, so a job without a Said needs a string that outlives the call;
// all such jobs share this one.
const QString &DownloadJob::none() {
    static const QString empty;
    return empty;
}

// At least one place: with a limit of zero, take_startable() would never start anything.
DownloadQueue::DownloadQueue(int max_running)
    : max_running_(std::max(1, max_running)) {}

// Lowering the limit stops no download. With 3 running and a new limit of 1, take_startable()
// returns nothing until all three have left running_.
void DownloadQueue::set_max_running(int max_running) {
    max_running_ = std::max(1, max_running);
}

void DownloadQueue::count(const DownloadJob &job, int delta) {
    count_of(summary_, job.state) += delta;
    // The notice at a batch's end counts only what ended in that batch.
    if (job.batch == batch_ &&
        (job.state == DownloadState::Complete || job.state == DownloadState::Failed ||
         job.state == DownloadState::Cancelled))
        count_of(batch_summary_, job.state) += delta;
}

// Takes the job out of the count of its old state before the change and adds it to the new one
// after. The job's batch must be right beforehand: finish() and cancel() set it first, so that the
// ending goes into the current batch.
void DownloadQueue::set_state(DownloadJob &job, DownloadState state) {
    count(job, -1);
    job.state = state;
    count(job, +1);
}

void DownloadQueue::start_batch_if_idle() {
    // Paused downloads do not keep a batch going; only queued and running ones do.
    if (active())
        return;
    ++batch_;
    batch_summary_ = {};
}

bool DownloadQueue::enqueue(const DownloadKey &key, const QString &title,
                            std::shared_ptr<const SettingsRecord> settings,
                            std::shared_ptr<const OutputExtras> extras) {
    // One look-up: hashing two long strings is much of what a press of
    // thousands costs.
    const auto [found, fresh] = jobs_.try_emplace(key);
    DownloadJob &job = found->second;
    // A fresh job also starts out as Queued, so the state alone cannot tell it from one that was
    // already in the line.
    if (!fresh && job.state != DownloadState::Failed && job.state != DownloadState::Cancelled)
        return false;
    // Before the old ending is counted out: if a new batch begins here, the job's batch no longer
    // matches and the zeroed batch counts stay untouched. Within the same batch, the old failure
    // or cancellation is taken out of them.
    start_batch_if_idle();
    if (!fresh) {
        count(job, -1);
        // A retried download goes to the end of the line.
        if (gathering_) {
            // Only emptied, so the other positions stay valid for the next requeue. Places 7 and
            // then 3 given up leave first_vacated_ at 3, where end_requeues() starts to renumber.
            order_[job.position] = nullptr;
            if (first_vacated_ < 0 || job.position < first_vacated_)
                first_vacated_ = job.position;
        } else {
            order_.remove(job.position);
            renumber(job.position);
        }
    }
    job.title = title;
    job.settings = std::move(settings);
    job.extras = std::move(extras);
    job.state = DownloadState::Queued;
    // Drops the last attempt's progress, failure reason, file and note together.
    job.said_.reset();
    job.name_taken = false;
    job.batch = batch_;
    count(job, +1);
    append(*found);
    return true;
}

void DownloadQueue::begin_requeues() {
    gathering_ = true;
    first_vacated_ = -1;
}

void DownloadQueue::end_requeues() {
    gathering_ = false;
    if (first_vacated_ < 0)
        return;
    // One pass closes all the gaps. It must come before renumber(), which follows every pointer
    // from the first gap on and would fail on a null one.
    order_.removeIf([](const Entry *entry) { return entry == nullptr; });
    renumber(first_vacated_);
    first_vacated_ = -1;
}

void DownloadQueue::append(Entry &entry) {
    DownloadJob &job = entry.second;
    // A new ticket makes any older place of this job void. Without it, a download cancelled and
    // queued again would be Queued once more and start from its old place instead of from the end.
    job.ticket = next_ticket_++;
    job.position = order_.size();
    order_.append(&entry);
    waiting_.push_back({&entry, job.ticket});
}

QList<DownloadKey> DownloadQueue::order() const {
    QList<DownloadKey> keys;
    keys.reserve(order_.size());
    for (const Entry *entry : order_)
        keys.append(entry->first);
    return keys;
}

DownloadJob *DownloadQueue::find_job(const DownloadKey &key) {
    const auto found = jobs_.find(key);
    return found == jobs_.end() ? nullptr : &found->second;
}

const DownloadJob *DownloadQueue::find_job(const DownloadKey &key) const {
    const auto found = jobs_.find(key);
    return found == jobs_.end() ? nullptr : &found->second;
}

void DownloadQueue::reserve(qsizetype more) {
    jobs_.reserve(jobs_.size() + more);
    order_.reserve(order_.size() + more);
}

bool DownloadQueue::restore(const DownloadKey &key, const QString &title,
                            std::shared_ptr<const SettingsRecord> settings,
                            std::shared_ptr<const OutputExtras> extras) {
    const auto [found, fresh] = jobs_.try_emplace(key);
    if (!fresh)
        return false;
    DownloadJob &job = found->second;
    job.title = title;
    job.settings = std::move(settings);
    job.extras = std::move(extras);
    // Paused jobs get no place in the waiting line and no ticket; resume() gives them both by
    // rebuilding the line. The ticket stays 0, which no place carries, since tickets start at 1.
    job.state = DownloadState::Paused;
    job.batch = batch_;
    count(job, +1);
    job.position = order_.size();
    order_.append(&*found);
    return true;
}

QList<DownloadKey> DownloadQueue::take_startable(int at_most) {
    QList<DownloadKey> started;
    // With a limit of 3 and one running, at most two start, fewer if at_most is lower. Places that
    // are skipped count towards neither bound.
    while (running_.size() < max_running_ && started.size() < at_most && !waiting_.empty()) {
        // Copied, because pop_front() destroys the element in the line.
        const Place place = waiting_.front();
        waiting_.pop_front();
        if (!place.current())
            continue;
        const DownloadKey &key = place.entry->first;
        DownloadJob &job = place.entry->second;
        set_state(job, DownloadState::Running);
        if (job.said_)
            job.said_->note.clear();
        // Its turn has come: left in the set, it would go ahead of the others again at a later
        // rebuild after being queued anew.
        first_in_line_.remove(key);
        running_.append(key);
        started.append(key);
    }
    return started;
}

void DownloadQueue::report_progress(const DownloadKey &key, double percent, const QString &text,
                                    const QString &detail) {
    const auto job = find_job(key);
    if (!job || job->state != DownloadState::Running)
        return;
    DownloadJob::Said &said = job->said();
    said.percent = std::clamp(percent, 0.0, 100.0);
    said.progress = text;
    said.detail = detail;
}

void DownloadQueue::finish(const DownloadKey &key, DownloadState ending, const QString &detail) {
    const auto job = find_job(key);
    if (!job || job->state != DownloadState::Running)
        return;
    // Queued and Running are no endings, so either one is taken as Cancelled.
    if (ending != DownloadState::Complete && ending != DownloadState::Failed &&
        ending != DownloadState::Paused)
        ending = DownloadState::Cancelled;
    running_.removeOne(key);
    // Set while the job still counts as Running, a state the batch counts leave out, so only the
    // ending is added to the batch.
    job->batch = batch_;
    // A job that has nothing stored and nothing to say gets no Said made for it.
    if (job->said_ || (ending == DownloadState::Failed && !detail.isEmpty())) {
        DownloadJob::Said &said = job->said();
        said.note.clear();
        said.detail = ending == DownloadState::Failed ? detail : QString();
        // A paused download keeps its percentage and progress text, so its row can go on showing
        // how far it came.
        if (ending != DownloadState::Paused) {
            said.percent = 0;
            said.progress.clear();
        }
    }
    set_state(*job, ending);
}

// Drops outdated places from the front until it meets a current one, and leaves that in the line.
// The job's state does not change, so take_startable() would start this same download next.
std::optional<DownloadKey> DownloadQueue::next_waiting() {
    while (!waiting_.empty()) {
        const Place &place = waiting_.front();
        if (place.current())
            return place.entry->first;
        waiting_.pop_front();
    }
    return std::nullopt;
}

void DownloadQueue::requeue_front(const DownloadKey &key) {
    const auto job = find_job(key);
    if (!job || job->state != DownloadState::Running)
        return;
    running_.removeOne(key);
    if (job->said_) {
        job->said_->percent = 0;
        job->said_->progress.clear();
        job->said_->detail.clear();
    }
    set_state(*job, DownloadState::Queued);
    // Moving each one to the top of the order reversed them: the running
    // downloads a rate limit sends back one by one, as each engine gives up,
    // then started again last sent first (003, 001, 002 for three).
    first_in_line_.insert(key);
    rebuild_waiting();
}

void DownloadQueue::set_note(const DownloadKey &key, const QString &note) {
    if (DownloadJob *const job = find_job(key))
        job->said().note = note;
}

void DownloadQueue::set_file(const DownloadKey &key, const QString &file, const QString &written) {
    if (DownloadJob *const job = find_job(key)) {
        job->said().file = file;
        job->said().written = written;
    }
}

DownloadQueue::CancelResult DownloadQueue::cancel(const DownloadKey &key) {
    const auto job = find_job(key);
    if (!job)
        return CancelResult::None;
    // Left running and still holding its place until the caller has stopped the engine and calls
    // finish().
    if (job->state == DownloadState::Running)
        return CancelResult::MustStop;
    if (job->state != DownloadState::Queued && job->state != DownloadState::Paused)
        return CancelResult::None;
    // Its place in the line is skipped when it comes up.
    first_in_line_.remove(key);
    // A download cancelled while it waits counts as an ending of the current batch, whichever
    // batch it was queued in.
    job->batch = batch_;
    set_state(*job, DownloadState::Cancelled);
    return CancelResult::Dequeued;
}

void DownloadQueue::set_name_taken(const DownloadKey &key) {
    if (const auto job = find_job(key); job && job->state == DownloadState::Failed)
        job->name_taken = true;
}

bool DownloadQueue::complete_failed(const DownloadKey &key, const QString &file) {
    const auto job = find_job(key);
    if (!job || job->state != DownloadState::Failed)
        return false;
    job->said().detail.clear();
    job->said().file = file;
    job->name_taken = false;
    // Moves one from failed to done in the totals, and in the batch counts too if the failure
    // belonged to the current batch.
    set_state(*job, DownloadState::Complete);
    return true;
}

bool DownloadQueue::retry(const DownloadKey &key) {
    const auto found = find_job(key);
    if (!found)
        return false;
    // A finished download runs again only on purpose, when its file is
    // gone: it is taken for a failed one here.
    if (found->state == DownloadState::Complete)
        set_state(*found, DownloadState::Failed);
    // Copied first: enqueue() rewrites the job in place.
    const QString title = found->title;
    const std::shared_ptr<const SettingsRecord> settings = found->settings;
    const std::shared_ptr<const OutputExtras> extras = found->extras;
    return enqueue(key, title, settings, extras);
}

DownloadQueue::PauseResult DownloadQueue::pause(const DownloadKey &key) {
    const auto job = find_job(key);
    if (!job)
        return PauseResult::None;
    if (job->state == DownloadState::Running)
        return PauseResult::MustStop;
    if (job->state != DownloadState::Queued)
        return PauseResult::None;
    first_in_line_.remove(key);
    // Its place in the waiting line lapses with the state, while its position in the order stays
    // for resume().
    set_state(*job, DownloadState::Paused);
    return PauseResult::Paused;
}

int DownloadQueue::resume(const QList<DownloadKey> &keys, bool same_batch) {
    int resumed = 0;
    for (const DownloadKey &key : keys) {
        const auto job = find_job(key);
        if (!job || job->state != DownloadState::Paused)
            continue;
        // Only once a paused job has been found, so a call that resumes nothing leaves the last
        // batch's counts alone. It comes before the job is queued, since the queue would count as
        // active afterwards.
        if (resumed == 0 && !same_batch)
            start_batch_if_idle();
        job->batch = batch_;
        if (job->said_)
            job->said_->note.clear();
        set_state(*job, DownloadState::Queued);
        ++resumed;
    }
    // Once for the whole list. A key given twice is Queued the second time and is passed over.
    if (resumed > 0)
        rebuild_waiting();
    return resumed;
}

// Follows every pointer from there on, so the order must hold no empty places. After position 2 of
// five is removed, renumber(2) sets the last two to 2 and 3.
void DownloadQueue::renumber(qsizetype from) {
    for (qsizetype i = from; i < order_.size(); ++i)
        order_.at(i)->second.position = i;
}

void DownloadQueue::rebuild_waiting() {
    waiting_.clear();
    // Two passes over the order: first the downloads sent back by requeue_front(), then the other
    // queued ones. Both keep the queue's order, and new tickets replace the old ones.
    for (const bool first : {true, false}) {
        for (Entry *entry : std::as_const(order_)) {
            DownloadJob &job = entry->second;
            if (job.state != DownloadState::Queued ||
                first_in_line_.contains(entry->first) != first)
                continue;
            job.ticket = next_ticket_++;
            waiting_.push_back({entry, job.ticket});
        }
    }
}

// Splits the order in two, so the moved ones keep their sequence there, not that of `keys`: A B C
// D with D and B chosen becomes B D A C. Unknown keys change nothing, and running downloads move
// in the order but not into the waiting line.
void DownloadQueue::move_to_top(const QList<DownloadKey> &keys) {
    QList<Entry *> moved;
    QList<Entry *> rest;
    const QSet<DownloadKey> chosen(keys.cbegin(), keys.cend());
    for (Entry *entry : std::as_const(order_))
        (chosen.contains(entry->first) ? moved : rest).append(entry);
    order_ = moved + rest;
    renumber(0);
    rebuild_waiting();
}

// The mirror of move_to_top(): A B C D with D and B chosen becomes A C B D. Downloads sent back by
// requeue_front() still start before the others.
void DownloadQueue::move_to_bottom(const QList<DownloadKey> &keys) {
    QList<Entry *> moved;
    QList<Entry *> rest;
    const QSet<DownloadKey> chosen(keys.cbegin(), keys.cend());
    for (Entry *entry : std::as_const(order_))
        (chosen.contains(entry->first) ? moved : rest).append(entry);
    order_ = rest + moved;
    renumber(0);
    rebuild_waiting();
}

QList<DownloadKey> DownloadQueue::remove(const QList<DownloadKey> &keys) {
    QList<DownloadKey> removed;
    QSet<const Entry *> gone;
    for (const DownloadKey &key : keys) {
        const auto found = jobs_.find(key);
        // Running downloads stay, as running_ still names them and overall_percent() looks each
        // one up without a check. A key given twice is skipped the second time, or it would be
        // counted out twice.
        if (found == jobs_.end() || found->second.state == DownloadState::Running ||
            gone.contains(&*found))
            continue;
        count(found->second, -1);
        first_in_line_.remove(key);
        removed.append(key);
        gone.insert(&*found);
    }
    if (removed.isEmpty())
        return removed;
    // Out of the order and the line before the entries go.
    order_.removeIf([&gone](const Entry *entry) { return gone.contains(entry); });
    std::erase_if(waiting_, [&gone](const Place &place) { return gone.contains(place.entry); });
    for (const DownloadKey &key : std::as_const(removed))
        jobs_.erase(key);
    renumber(0);
    return removed;
}

const DownloadJob *DownloadQueue::job(const DownloadKey &key) const {
    return find_job(key);
}

std::optional<double> DownloadQueue::overall_percent() const {
    if (!active())
        return std::nullopt;
    double share = 100.0 * batch_summary_.done;
    for (const DownloadKey &key : running_)
        share += find_job(key)->percent();
    // Never zero, since an active queue has at least one running or queued download. One done, one
    // running at 50 and two queued give (100 + 50) / 4 = 37.5.
    const int weight = batch_summary_.done + summary_.running + summary_.queued;
    return share / weight;
}

void DownloadQueue::drop_waiting() {
    for (const Place &place : waiting_) {
        // Outdated places are passed over, as their job may have been cancelled or be running by
        // now and must keep that state.
        if (place.current())
            set_state(place.entry->second, DownloadState::Paused);
    }
    waiting_.clear();
}

} // namespace kestrune
