// What a press of "Download" with thousands of ticked rows costs the window,
// at the sizes users have (1,000, 5,000, 20,000 and 100,000 ticked rows, the
// download directory holding as many files), against the way downloads were
// first dispatched (the baseline, measured in the same run at 5,000 rows):
// one thread per ticked row, all but three waiting on a semaphore that they
// poll, and a fresh progress item put into every row.
//  - the press itself (processor time of the window's thread until it is
//    free again, the wall time beside it), and how its cost per row grows
//    from 5,000 rows to 100,000;
//  - threads and resident memory while the downloads wait;
//  - processor time of the program while they wait, and once nothing runs.
// The engine is a stand-in that sleeps, so nothing is downloaded.
// Usage: bench_downloads [rows...] [--quick]. --quick (the run after the
// tests) measures 5,000 and 100,000 rows, skips the baseline and fails only
// on a gross miss of what does not depend on the machine's speed: a row
// costing more than twice at 100,000 rows what it costs at 5,000, or threads
// growing with the rows. The press's own milliseconds are printed against
// their targets but fail nothing: a slow or busy machine is not a fault.

#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "sleeping_engine.h"
#include "ui_form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <sys/resource.h>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A line of /proc/self/status, such as "Threads" or "VmRSS", as a number.
long status_value(const char *name) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Processor time of the calling thread, in milliseconds: what the window's
// own thread spent, which a machine busy with other work does not stretch.
double thread_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Processor time of the whole process over `ms` of running the event loop,
// and the longest the loop was held meanwhile (a timer that should fire
// every 5 ms, late by that much).
struct Running {
    double cpu_percent = 0;
    double longest_hold_ms = 0;
};

Running run_for(int ms) {
    const std::clock_t start = std::clock();
    QElapsedTimer wall;
    wall.start();
    Running running;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = wall.nsecsElapsed();
        running.longest_hold_ms = std::max(running.longest_hold_ms, (now - last) / 1e6 - 5);
        last = now;
    });
    tick.start();
    QTimer::singleShot(ms, [] { QCoreApplication::exit(); });
    QCoreApplication::exec();
    running.cpu_percent = 100.0 * (static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC) /
                          (wall.nsecsElapsed() / 1e9);
    return running;
}

double cpu_share_while(int ms) {
    return run_for(ms).cpu_percent;
}

// The first dispatch: a thread per ticked row that waits for a permit.
class WaitingWorker final : public QThread {
public:
    explicit WaitingWorker(QSemaphore &permits)
        : permits_(permits) {
        setStackSize(1024 * 1024);
    }
    ~WaitingWorker() override {
        requestInterruption();
        wait();
    }

protected:
    void run() override {
        while (!permits_.tryAcquire(1, 2000)) {
            if (isInterruptionRequested())
                return;
        }
        permits_.release();
    }

private:
    QSemaphore &permits_;
};

// Minor page faults of the process so far: fresh memory the kernel had to
// hand over, which costs several microseconds a page on some virtual
// machines and so explains a press slower there than its work suggests.
long page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Press {
    double ms = 0;
    long faults = 0;
    double wall_ms = 0;
    long threads = 0;
    long rss_kb = 0;
    double cpu_percent = 0;
    // The longest the window was held in the seconds after the press (the
    // library writing the queue, the first downloads starting).
    double hold_after_ms = 0;
};

MainWindow *listing(int rows, const QString &directory) {
    // As many files as rows, none of them a listed video's.
    QDir().mkpath(directory);
    for (int i = 0; i < rows; ++i)
        QFile(QDir(directory).filePath(u"notes_%1.txt"_s.arg(i))).open(QIODevice::WriteOnly);
    SettingsRecord record = SettingsManager::instance().settings();
    record["download_directory"] = directory.toStdString();
    SettingsManager::instance().set_settings(record);
    auto *window = new MainWindow;
    window->reinit_model();
    window->show();
    VideoList videos;
    for (int i = 0; i < rows; ++i)
        videos.append({u"Video %1"_s.arg(i), u"https://127.0.0.1/%1"_s.arg(i)});
    window->show_videos(videos);
    QList<int> all(rows);
    std::iota(all.begin(), all.end(), 0);
    window->model->set_ticks(all, true);
    // The press is measured, not the wait a long batch gets between videos.
    kestrune::QueuePacing pacing;
    pacing.mode = kestrune::QueuePacing::Mode::Never;
    window->download_manager->set_pacing(pacing);
    return window;
}

Press first_way(MainWindow &window) {
    // The table as first written: four standard items per row.
    QStandardItemModel table;
    for (int row = 0; row < window.model->rowCount(); ++row) {
        auto *check = new QStandardItem();
        check->setCheckable(true);
        check->setCheckState(Qt::Checked);
        table.appendRow({check, new QStandardItem(window.model->row(row).title),
                         new QStandardItem(window.model->row(row).link), new QStandardItem()});
    }
    window.ui->treeView->setModel(&table);
    QSemaphore permits(0); // every permit taken: all of them wait
    std::vector<std::unique_ptr<WaitingWorker>> workers;
    QElapsedTimer clock;
    clock.start();
    const double start = thread_ms();
    for (int row = 0; row < table.rowCount(); ++row) {
        table.setItem(row, 3, new QStandardItem());
        workers.push_back(std::make_unique<WaitingWorker>(permits));
        workers.back()->start();
    }
    QCoreApplication::processEvents();
    Press press;
    press.ms = thread_ms() - start;
    press.wall_ms = clock.nsecsElapsed() / 1e6;
    press.threads = status_value("Threads");
    press.rss_kb = status_value("VmRSS");
    press.cpu_percent = cpu_share_while(2000);
    for (auto &worker : workers)
        worker->requestInterruption();
    permits.release(int(workers.size()));
    workers.clear();
    window.ui->treeView->setModel(window.model.get());
    return press;
}

Press ours(MainWindow &window) {
    QElapsedTimer clock;
    clock.start();
    const long faults = page_faults();
    const double start = thread_ms();
    window.dl_vids();
    // What the press left for the event loop (the view's updates) is part
    // of it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    Press press;
    press.ms = thread_ms() - start;
    press.wall_ms = clock.nsecsElapsed() / 1e6;
    press.faults = page_faults() - faults;
    press.threads = status_value("Threads");
    press.rss_kb = status_value("VmRSS");
    const Running after = run_for(2000);
    press.cpu_percent = after.cpu_percent;
    press.hold_after_ms = after.longest_hold_ms;
    return press;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    if (!use_sleeping_engine(home.path()))
        return 2;
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool quick = args.contains(u"--quick"_s);
    QList<int> sizes;
    for (const QString &arg : args) {
        if (arg.toInt() > 0)
            sizes.append(arg.toInt());
    }
    if (sizes.isEmpty())
        sizes = quick ? QList<int>{5000, 100000} : QList<int>{1000, 5000, 20000, 100000};

    QCoreApplication::processEvents();
    const long threads_before = status_value("Threads");
    std::printf("download press, every row ticked\n");
    std::fflush(stdout);

    bool gross = false;
    double press_5000 = 0;
    double press_100000 = 0;
    for (const int rows : sizes) {
        const QString directory = home.filePath(u"downloads-%1"_s.arg(rows));
        // Each size is a session of its own, with its own library: what the
        // session before left to write or to offer is not this press's cost.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data-%1"_s.arg(rows))));
        const std::unique_ptr<MainWindow> window(listing(rows, directory));
        QCoreApplication::processEvents();
        const long rss_empty = status_value("VmRSS");
        const Press press = ours(*window);
        window->stop_downloads();
        // As long as the full run. (A press made within half a second of the
        // window before it closing once cost six to eight times as much; it
        // no longer does since the queue's jobs stopped moving and its
        // record is written off the window, with a shared library and a
        // 100 ms pause too.)
        const double idle_cpu = cpu_share_while(2000);
        std::printf("%6d rows: press %8.1f ms (%5.2f us a row; wall %.1f ms; %ld page faults)   "
                    "threads %5ld (%+ld) "
                    "  RSS %6ld "
                    "kB (%.2fx the listed window)   CPU while waiting %5.1f %%, once stopped "
                    "%5.2f %% (target 0 %%)\n",
                    rows, press.ms, 1000.0 * press.ms / rows, press.wall_ms, press.faults,
                    press.threads, press.threads - threads_before, press.rss_kb,
                    double(press.rss_kb) / rss_empty, press.cpu_percent, idle_cpu);
        std::fflush(stdout);
        if (rows == 5000)
            press_5000 = press.ms;
        if (rows == 100000)
            press_100000 = press.ms;
        std::printf("longest hold of the window in the 2 s after the press of %d: %.1f ms "
                    "(target <= 100 ms: %s)\n",
                    rows, press.hold_after_ms, press.hold_after_ms <= 100 ? "met" : "MISSED");
        if (rows == 20000)
            std::printf("press at 20,000 ticked: %.1f ms (target <= 50 ms: %s)\n", press.ms,
                        press.ms <= 50 ? "met" : "MISSED");
        if (rows == 100000)
            std::printf("press at 100,000 ticked: %.1f ms (target <= 150 ms: %s)\n", press.ms,
                        press.ms <= 150 ? "met" : "MISSED");
        // The three running downloads' threads and the runner's own; far
        // from one per row.
        if (quick && press.threads - threads_before > 20) {
            std::printf("GROSS MISS: %ld more threads for %d rows\n",
                        press.threads - threads_before, rows);
            gross = true;
        }
        if (!quick && rows == 5000) {
            const std::unique_ptr<MainWindow> first_window(listing(rows, directory));
            QCoreApplication::processEvents();
            const long first_rss_empty = status_value("VmRSS");
            const Press first = first_way(*first_window);
            std::printf("first way, %d rows: press %8.1f ms   threads %5ld (%+ld)   RSS %6ld kB "
                        "(+%ld kB)   CPU while waiting %5.1f %%\n",
                        rows, first.ms, first.threads, first.threads - threads_before, first.rss_kb,
                        first.rss_kb - first_rss_empty, first.cpu_percent);
            std::printf("press: first way/ours %6.1fx\n", first.ms / std::max(press.ms, 0.001));
            std::printf("RSS with %d queued: ours %.2fx the listed window (target <= 1.3x: %s)\n",
                        rows, double(press.rss_kb) / rss_empty,
                        double(press.rss_kb) / rss_empty <= 1.3 ? "met" : "MISSED");
        }
    }
    if (press_5000 > 0 && press_100000 > 0) {
        const double ratio = (press_100000 / 100000) / (press_5000 / 5000);
        std::printf("per-row cost of the press, 100,000 / 5,000 rows: %5.2fx\n", ratio);
        if (quick && ratio > 2.0) {
            std::printf("GROSS MISS: a row costs %.2fx at 100,000 rows what it costs at 5,000 "
                        "(limit 2x)\n",
                        ratio);
            gross = true;
        }
    }
    return gross ? 1 : 0;
}
