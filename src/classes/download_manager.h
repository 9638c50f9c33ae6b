#pragma once

#include "classes/download_queue.h"
#include "classes/progress_report.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <unordered_map>

class DownloadThread;

namespace kestrune {

// What a press of Download asks for one video.
struct DownloadRequest {
    DownloadKey key;
    QString title;
};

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

    // Queues the videos, in the order given, with the settings of the press,
    // and starts as many as may run. Returns those that were queued: a video
    // already queued, running or done is not queued again.
    QList<DownloadKey> enqueue(const QList<DownloadRequest> &requests,
                               std::shared_ptr<const SettingsRecord> settings);
    // Downloads an earlier run left unfinished, paused: nothing starts until
    // the user resumes them.
    void restore(const QList<DownloadRequest> &requests,
                 const QList<std::shared_ptr<const SettingsRecord>> &settings);

    void cancel(const QList<DownloadKey> &keys);
    void retry(const QList<DownloadKey> &keys);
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
    const QList<DownloadKey> &order() const { return queue_.order(); }
    QueueSummary summary() const { return queue_.summary(); }
    std::optional<double> overall_percent() const { return queue_.overall_percent(); }
    // Nothing queued, nothing running and every worker thread gone.
    bool idle() const;
    // Worker threads that exist now: never more than may run at once.
    int worker_count() const { return int(workers_.size()); }
    void set_max_running(int max_running);

Q_SIGNALS:
    // A download's state, progress or detail changed.
    void jobChanged(const kestrune::DownloadKey &key);
    // A download's state changed, or it came or went: not its progress.
    void stateChanged(const kestrune::DownloadKey &key);
    // Downloads came, went or moved in the order.
    void orderChanged();
    void summaryChanged();
    // The queue ran dry: nothing queued or running any more.
    void batchEnded(const kestrune::QueueSummary &endings);
    void downloadFailed(const kestrune::DownloadKey &key, const QString &reason);

private:
    struct KeyHash {
        size_t operator()(const DownloadKey &key) const { return qHash(key); }
    };
    // Tells of a change of the download's state.
    void changed(const DownloadKey &key);
    void start_waiting();
    void on_progress(const DownloadKey &key, const ProgressReport &report);
    void on_ended(const DownloadKey &key, DownloadState ending, const QString &detail);
    void on_worker_finished(const DownloadKey &key);
    void stop_worker(const DownloadKey &key);
    void end_batch_if_idle(bool was_active);

    DownloadQueue queue_;
    std::unordered_map<DownloadKey, std::unique_ptr<DownloadThread>, KeyHash> workers_;
    // Running downloads the user paused: their worker's end is a pause, not a
    // cancel.
    QSet<DownloadKey> pausing_;
    bool stopping_ = false;
};

} // namespace kestrune
