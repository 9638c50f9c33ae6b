#pragma once

#include "classes/settings_text.h"
#include "platform/output_extras.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kestrune {

// What a download is known by: the video's link and the file stem it is
// written to. Rows come and go with every list; a download's reports find
// their row again through this, never through a row number.
struct DownloadKey {
    QString link;
    QString stem;

    friend bool operator==(const DownloadKey &, const DownloadKey &) = default;
};

size_t qHash(const DownloadKey &key, size_t seed = 0) noexcept;

// Not noexcept on purpose: libstdc++ then keeps each node's hash beside it,
// so that a lookup compares strings only for an equal hash and never hashes
// a neighbouring node's two strings again to find where a bucket ends.
struct DownloadKeyHash {
    size_t operator()(const DownloadKey &key) const { return qHash(key); }
};

enum class DownloadState : quint8 {
    Queued,
    Running,
    Complete,
    Failed,
    Cancelled,
    // Stopped by the user with its .part kept; it waits for Resume and is
    // never started by the queue on its own.
    Paused,
};

class DownloadQueue;

struct DownloadJob {
    QString title;
    // The settings record current at the press; shared by every job of one
    // press, since thousands may wait.
    std::shared_ptr<const SettingsRecord> settings;
    // The extras (subtitles, chapters, ...) current at the press; they live
    // in the library, not in the settings record. Shared like the settings;
    // none means the defaults.
    std::shared_ptr<const OutputExtras> extras;
    // Its place in order().
    qsizetype position = -1;
    // Which place in the waiting line is this job's; an older place left
    // behind by a cancel, a pause or a move is skipped.
    quint64 ticket = 0;
    // The batch whose counts this job's ending went into.
    quint32 batch = 0;
    DownloadState state = DownloadState::Queued;
    // Failed only because a file the program did not write has the finished
    // file's name: the download waits, done, for "Keep both".
    bool name_taken = false;

    // While running: the latest share done (0 to 100) and its text.
    double percent() const { return said_ ? said_->percent : 0; }
    const QString &progress() const { return said_ ? said_->progress : none(); }
    // While running the engine's speed and time left; once failed, why.
    const QString &detail() const { return said_ ? said_->detail : none(); }
    // Once complete, the file it wrote, and what it wrote in all (see
    // finished_tool_tip).
    const QString &file() const { return said_ ? said_->file : none(); }
    const QString &written() const { return said_ ? said_->written : none(); }
    // While it waits for something other than a free place (the site's
    // limit, a retry), what the row says instead of "Queued" or "Paused".
    const QString &note() const { return said_ ? said_->note : none(); }

private:
    friend class DownloadQueue;
    // What only a download that has started, ended or waits for a reason
    // has to say. A press queues thousands that have nothing to say yet:
    // kept apart, their jobs take a third of the memory, which the system
    // hands over page by page while the window waits.
    struct Said {
        double percent = 0;
        QString progress;
        QString detail;
        QString file;
        QString written;
        QString note;
    };
    std::unique_ptr<Said> said_;
    Said &said() {
        if (!said_)
            said_ = std::make_unique<Said>();
        return *said_;
    }
    static const QString &none();
};

// Counts of downloads by state.
struct QueueSummary {
    int running = 0;
    int queued = 0;
    int done = 0;
    int failed = 0;
    int cancelled = 0;
    int paused = 0;

    friend bool operator==(const QueueSummary &, const QueueSummary &) = default;
};

// "3 downloading · 17 queued · 5 done · 1 failed", with " · 2 paused" and
// " · 2 cancelled" when there are any.
QString summary_text(const QueueSummary &summary);
// What the desktop notification says when a batch has ended.
QString batch_end_text(const QueueSummary &summary);

// The download queue: which videos wait, which run (at most max_running at a
// time, in the queue's order) and how each ended. It starts nothing itself:
// the download manager asks take_startable() for the downloads to start and
// reports back how each went, so the order and the limit are tested without
// any process.
class DownloadQueue final {
public:
    static constexpr int DEFAULT_MAX_RUNNING = 3;

    explicit DownloadQueue(int max_running = DEFAULT_MAX_RUNNING);

    // Puts the video at the end of the line. A video that is queued, running
    // or complete is left as it is (false); a failed or cancelled one queues
    // again.
    bool enqueue(const DownloadKey &key, const QString &title,
                 std::shared_ptr<const SettingsRecord> settings,
                 std::shared_ptr<const OutputExtras> extras = {});
    // Room for this many more downloads, so that a press of thousands does
    // not grow the tables step by step.
    void reserve(qsizetype more);
    // Between these two, a download queued again (retried, or pressed again
    // after it failed) leaves its old place in the order only at the end,
    // together with the others: one by one, each moved the rest of the
    // order, and a retry of thousands took seconds. Nothing but enqueue()
    // and retry() may be called in between.
    void begin_requeues();
    void end_requeues();
    // The downloads to start now, oldest first, as many as there are free
    // places; they count as running from here on.
    QList<DownloadKey> take_startable(int at_most = std::numeric_limits<int>::max());
    // The download that would start next, if any waits.
    std::optional<DownloadKey> next_waiting();
    // A running download that must wait for the site goes back to the front
    // of the line, ahead of every download that has not started yet. Several
    // sent back start again in the queue's order, whatever order they were
    // sent back in; the order itself does not change.
    void requeue_front(const DownloadKey &key);
    void set_note(const DownloadKey &key, const QString &note);

    // Adds a download that an earlier run left unfinished, paused, at the end
    // of the line; false when the queue holds it already.
    bool restore(const DownloadKey &key, const QString &title,
                 std::shared_ptr<const SettingsRecord> settings,
                 std::shared_ptr<const OutputExtras> extras = {});

    // A running download's progress; ignored for any other.
    void report_progress(const DownloadKey &key, double percent, const QString &text,
                         const QString &detail);
    // How a running download ended: Complete, Failed (detail says why),
    // Paused or Cancelled. Ignored for a download that is not running.
    void finish(const DownloadKey &key, DownloadState ending, const QString &detail = {});
    // Notes the file a complete download wrote, and what it wrote in all.
    void set_file(const DownloadKey &key, const QString &file, const QString &written = {});
    void set_name_taken(const DownloadKey &key);
    // A failed download whose files were named after all (under another
    // name) counts as complete, with that file.
    bool complete_failed(const DownloadKey &key, const QString &file);

    enum class CancelResult {
        None,     // nothing queued or running under this key
        Dequeued, // it was waiting and is cancelled now
        MustStop, // it runs: stop its engine, then finish() it as Cancelled
    };
    CancelResult cancel(const DownloadKey &key);
    // A failed, cancelled or complete download queues again (a complete one
    // only when the caller wants it downloaded again); false for any other.
    bool retry(const DownloadKey &key);

    enum class PauseResult {
        None,     // nothing queued or running under this key
        Paused,   // it was waiting and is paused now
        MustStop, // it runs: stop its engine, then finish() it as Paused
    };
    PauseResult pause(const DownloadKey &key);
    // Paused downloads queue again, keeping their places in the order.
    // Returns how many did. Downloads that waited to retry belong to the
    // batch they failed in (`same_batch`), even when nothing else is left.
    int resume(const QList<DownloadKey> &keys, bool same_batch = false);
    // Moves the downloads to the front or the back of the order, keeping
    // their own order among themselves.
    void move_to_top(const QList<DownloadKey> &keys);
    void move_to_bottom(const QList<DownloadKey> &keys);
    // Forgets downloads that are not running; returns those it forgot.
    QList<DownloadKey> remove(const QList<DownloadKey> &keys);

    const DownloadJob *job(const DownloadKey &key) const;
    // Calls `each` with every download the queue holds, in no order (each
    // knows its position): cheaper than looking each one up by key.
    template <typename Each> void for_each_job(Each each) const {
        for (const auto &[key, job] : jobs_)
            each(key, job);
    }
    // Every download the queue holds, in its order: a list made for the
    // caller. order_size() and key_at() read the order without one.
    QList<DownloadKey> order() const;
    qsizetype order_size() const { return order_.size(); }
    const DownloadKey &key_at(qsizetype position) const { return order_.at(position)->first; }
    // Every download the queue holds, counted by state.
    QueueSummary summary() const { return summary_; }
    // The endings of the current batch (everything queued since the queue
    // was last idle), for the notice at its end.
    QueueSummary batch_summary() const { return batch_summary_; }
    // Something is queued or running.
    bool active() const { return summary_.running + summary_.queued > 0; }
    int max_running() const { return max_running_; }
    void set_max_running(int max_running);
    // The share of the batch done, from 0 to 100, while it is active: every
    // queued, running and complete download weighs the same; failed and
    // cancelled ones are left out.
    std::optional<double> overall_percent() const;
    // Pauses every waiting download without starting anything (the program
    // is quitting); running ones are left to finish().
    void drop_waiting();

private:
    void count(const DownloadJob &job, int delta);
    void start_batch_if_idle();
    void set_state(DownloadJob &job, DownloadState state);
    // The waiting line again from the order: after a move or a resume.
    void rebuild_waiting();
    // Each job's position again, from this place in the order on.
    void renumber(qsizetype from);

    int max_running_;
    DownloadJob *find_job(const DownloadKey &key);
    const DownloadJob *find_job(const DownloadKey &key) const;

    // Node-based: a press of 100,000 inserts each job once and never moves
    // it again (an open-addressing table moved every job several times as
    // it grew), and a job's address stays valid while others come and go.
    std::unordered_map<DownloadKey, DownloadJob, DownloadKeyHash> jobs_;
    using Entry = std::unordered_map<DownloadKey, DownloadJob, DownloadKeyHash>::value_type;
    // The order and the waiting line point at the jobs' own entries: a
    // press of 100,000 then holds each key once, and nothing in the line
    // is looked up again by its key. A place in either is dropped before its
    // entry is.
    QList<Entry *> order_;
    // While requeues are gathered: old places are left empty (null) from
    // this position on, and closed up by end_requeues().
    bool gathering_ = false;
    qsizetype first_vacated_ = -1;
    struct Place {
        Entry *entry;
        quint64 ticket;
        // Still this job's place, and the job still waits.
        bool current() const {
            return entry->second.ticket == ticket && entry->second.state == DownloadState::Queued;
        }
    };
    std::deque<Place> waiting_;
    // Puts the job at the end of the order and of the waiting line.
    void append(Entry &entry);
    // Downloads sent back by requeue_front(), which start before the others.
    QSet<DownloadKey> first_in_line_;
    QList<DownloadKey> running_;
    QueueSummary summary_;
    QueueSummary batch_summary_;
    quint64 next_ticket_ = 1;
    quint32 batch_ = 0;
};

} // namespace kestrune
