#pragma once

#include "classes/download_queue.h"
#include "classes/progress_report.h"
#include "classes/queue_pacing.h"
#include "platform/engine_run_options.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <unordered_map>

class DownloadThread;

namespace kestrune {

// What a press of Download asks for one video.
struct DownloadRequest {
    DownloadKey key;
    QString title;
};

// Hands the videos of a press over one by one, in order: calls `take` with
// each one's key and title.
using RequestSource =
    std::function<void(const std::function<void(const DownloadKey &, const QString &)> &take)>;

// The downloads of this run of the program: the queue, and the engine
// processes it runs, each in a worker thread that exists only while its
// download runs. Whatever list the window shows, every download stays here
// until the user removes it, and the window follows it by video through the
// signals below; it holds no download state of its own.
class DownloadManager final : public QObject {
    Q_OBJECT
public:
    explicit DownloadManager(QObject *parent = nullptr);
    // Stops every engine run and waits for the workers.
    ~DownloadManager() override;

    // Queues the videos, in the order given, with the settings and extras of
    // the press, and starts as many as may run. Returns how many were
    // queued: a video already queued, running or done is not queued again.
    qsizetype enqueue(const QList<DownloadRequest> &requests,
                      std::shared_ptr<const SettingsRecord> settings,
                      const OutputExtras &extras = {});
    // The same for the `count` videos a source hands over: a press of
    // thousands makes no list of them first.
    qsizetype enqueue(qsizetype count, const RequestSource &requests,
                      std::shared_ptr<const SettingsRecord> settings,
                      const OutputExtras &extras = {});
    // Downloads an earlier run left unfinished, paused: nothing starts until
    // the user resumes them. Each keeps the settings and extras it was
    // queued with (none: the defaults).
    void restore(const QList<DownloadRequest> &requests,
                 const QList<std::shared_ptr<const SettingsRecord>> &settings,
                 const QList<std::shared_ptr<const OutputExtras>> &extras = {});

    void cancel(const QList<DownloadKey> &keys);
    void retry(const QList<DownloadKey> &keys);
    // Saves the finished downloads that wait because another file has their
    // name under a numbered name beside it ("Title (2).mp4").
    void keep_both(const QList<DownloadKey> &keys);
    // Pausing a running download ends its engine and keeps the .part file,
    // from which resuming continues.
    void pause(const QList<DownloadKey> &keys);
    void resume(const QList<DownloadKey> &keys);
    void pause_all();
    void resume_all();
    void move_to_top(const QList<DownloadKey> &keys);
    void move_to_bottom(const QList<DownloadKey> &keys);
    // Forgets downloads that are not running.
    void remove(const QList<DownloadKey> &keys);

    // Stops every engine run and waits for the workers; waiting downloads
    // are paused and nothing starts any more. Done when the program quits:
    // .part files stay for the next run to resume.
    void stop();

    const DownloadJob *job(const DownloadKey &key) const { return queue_.job(key); }
    // Every download, in the queue's order (a list made for the caller), and
    // the same read place by place.
    QList<DownloadKey> order() const { return queue_.order(); }
    qsizetype order_size() const { return queue_.order_size(); }
    const DownloadKey &key_at(qsizetype position) const { return queue_.key_at(position); }
    // Every download with its key, in no order (see DownloadJob::position).
    template <typename Each> void for_each_job(Each each) const { queue_.for_each_job(each); }
    QueueSummary summary() const { return queue_.summary(); }
    std::optional<double> overall_percent() const { return queue_.overall_percent(); }
    // Nothing queued, nothing running and every worker thread gone.
    bool idle() const;
    // Worker threads that exist now: never more than may run at once.
    int worker_count() const { return int(workers_.size()); }
    int max_running() const { return queue_.max_running(); }
    void set_max_running(int max_running);

    // How batches are paced and the site's limits are waited out.
    const QueuePacing &pacing() const { return pacing_; }
    void set_pacing(const QueuePacing &pacing);
    // Where the engine finds the user's cookies, for the downloads that
    // start from now on.
    void set_cookies(const CookieSource &cookies) { cookies_ = cookies; }

    // Why the whole queue waits, when it does: the site limited this
    // computer (the queue resumes by itself), or asks to sign in (it waits
    // for the user).
    enum class Hold { None, RateLimited, SignIn };
    Hold hold() const { return hold_; }
    // The site's own words for the hold.
    const QString &hold_reason() const { return hold_reason_; }
    // Time left until a rate-limited queue resumes by itself.
    std::optional<std::chrono::milliseconds> hold_left() const;
    // Lifts the hold now.
    void resume_queue();
    // What the queue waits for, for the status bar: "next in 14 s",
    // "rate limited, resuming in 59:12"; empty when it waits for nothing.
    QString wait_text() const;

Q_SIGNALS:
    // A download's state, progress or detail changed.
    void jobChanged(const kestrune::DownloadKey &key);
    // A download's state changed, or it came or went: not its progress.
    void stateChanged(const kestrune::DownloadKey &key);
    // Many downloads were queued at once (a press that queued thousands):
    // said once, in place of jobChanged and stateChanged for each. They are
    // those of the order from `first` on; every one of them is Queued with
    // no progress, detail or note yet, and orderChanged came just before.
    void jobsQueued(qsizetype first);
    // Downloads came, went or moved in the order.
    void orderChanged();
    void summaryChanged();
    // The queue ran dry: nothing queued or running any more.
    void batchEnded(const kestrune::QueueSummary &endings);
    void downloadFailed(const kestrune::DownloadKey &key, const QString &reason);
    // The queue was held or goes on; while held, also every second.
    void holdChanged();

private:
    struct KeyHash {
        size_t operator()(const DownloadKey &key) const { return qHash(key); }
    };
    // Tells of a change of the download's state.
    void changed(const DownloadKey &key);
    void start_waiting();
    void on_progress(const DownloadKey &key, const ProgressReport &report);
    // `detail` says why a failed download failed, or what a complete one
    // wrote.
    void on_ended(const DownloadKey &key, DownloadState ending, const QString &detail);
    void record_download(const DownloadKey &key);
    void on_failed(const DownloadKey &key, const QString &reason, int retry_class);
    void hold_queue(Hold hold, const QString &reason);
    // Once a second while anything counts down: the hold, the pace, the
    // retries of dropped connections.
    void tick();
    int batch_size() const;
    void on_worker_finished(const DownloadKey &key);
    void stop_worker(const DownloadKey &key);
    void end_batch_if_idle(bool was_active);
    // Something is queued, running or waiting to retry.
    bool batch_active() const;

    DownloadQueue queue_;
    std::unordered_map<DownloadKey, std::unique_ptr<DownloadThread>, KeyHash> workers_;
    // Running downloads the user paused: their worker's end is a pause, not a
    // cancel.
    QSet<DownloadKey> pausing_;
    bool stopping_ = false;

    QueuePacing pacing_;
    CookieSource cookies_;
    // The earliest time the next download of a paced batch may start.
    QDeadlineTimer next_start_{0};
    Hold hold_ = Hold::None;
    QString hold_reason_;
    QDeadlineTimer hold_until_{QDeadlineTimer::Forever};
    std::optional<std::chrono::milliseconds> last_rate_limit_wait_;
    // Whether a download finished since the queue last resumed from a rate
    // limit: a limit that comes back before any did doubles the wait.
    bool finished_since_resume_ = true;
    // Retries of downloads whose connection failed: how many so far, and
    // when the next starts.
    QHash<DownloadKey, int> attempts_;
    QHash<DownloadKey, QDeadlineTimer> retry_at_;
    QTimer ticker_;
};

} // namespace kestrune
