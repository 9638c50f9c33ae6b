// What a press of "Download" with thousands of ticked rows costs the window,
// against the way downloads were first dispatched (the baseline, measured in
// the same run): one thread per ticked row, all but three waiting on a
// semaphore that they poll, and a fresh progress item put into every row.
//  - the press itself (wall time until the window is free again);
//  - threads and resident memory while the downloads wait;
//  - processor time of the program while they wait, and once nothing runs.
// The engine is a stand-in that sleeps, so nothing is downloaded.
// Usage: bench_downloads [rows] [--quick]; 5000 rows by default. --quick (the
// CTest run) skips the baseline and fails only on a gross miss: twice a
// target (press 50 ms, threads independent of the rows).

#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "sleeping_engine.h"
#include "ui_form.h"

#include <QApplication>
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

// Processor time of the whole process over `ms` of running the event loop.
double cpu_share_while(int ms) {
    const std::clock_t start = std::clock();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(ms, [] { QCoreApplication::exit(); });
    QCoreApplication::exec();
    return 100.0 * (static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC) /
           (wall.nsecsElapsed() / 1e9);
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

struct Press {
    double ms = 0;
    long threads = 0;
    long rss_kb = 0;
    double cpu_percent = 0;
};

MainWindow *listing(int rows) {
    auto *window = new MainWindow;
    window->reinit_model();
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
    for (int row = 0; row < table.rowCount(); ++row) {
        table.setItem(row, 3, new QStandardItem());
        workers.push_back(std::make_unique<WaitingWorker>(permits));
        workers.back()->start();
    }
    Press press;
    press.ms = clock.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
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
    window.dl_vids();
    Press press;
    press.ms = clock.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    press.threads = status_value("Threads");
    press.rss_kb = status_value("VmRSS");
    press.cpu_percent = cpu_share_while(2000);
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
    int rows = 5000;
    for (const QString &arg : args)
        rows = arg.toInt() > 0 ? arg.toInt() : rows;

    SettingsRecord record = SettingsManager::instance().settings();
    record["download_directory"] = home.filePath(u"downloads"_s).toStdString();
    SettingsManager::instance().set_settings(record);

    std::printf("download press, %d rows ticked\n", rows);
    QCoreApplication::processEvents();
    const long threads_before = status_value("Threads");

    const std::unique_ptr<MainWindow> window(listing(rows));
    QCoreApplication::processEvents();
    const long rss_empty = status_value("VmRSS");
    const Press press = ours(*window);
    window->stop_downloads();
    const double idle_cpu = cpu_share_while(2000);

    std::printf("ours:      press %8.1f ms   threads %5ld (%+ld)   RSS %6ld kB (%.2fx the listed "
                "window)   CPU while waiting %5.1f %%\n",
                press.ms, press.threads, press.threads - threads_before, press.rss_kb,
                double(press.rss_kb) / rss_empty, press.cpu_percent);
    std::printf("ours, once stopped: CPU %5.2f %% (target 0 %%)\n", idle_cpu);
    std::fflush(stdout);

    if (quick) {
        bool gross = false;
        if (press.ms > 100) {
            std::printf("GROSS MISS: the press took %.1f ms (limit 100 ms)\n", press.ms);
            gross = true;
        }
        // The three running downloads' threads and the runner's own; far
        // from one per row.
        if (press.threads - threads_before > 20) {
            std::printf("GROSS MISS: %ld more threads for %d rows\n",
                        press.threads - threads_before, rows);
            gross = true;
        }
        return gross ? 1 : 0;
    }

    const std::unique_ptr<MainWindow> first_window(listing(rows));
    QCoreApplication::processEvents();
    const long first_rss_empty = status_value("VmRSS");
    const Press first = first_way(*first_window);
    std::printf("first way: press %8.1f ms   threads %5ld (%+ld)   RSS %6ld kB (+%ld kB)   "
                "CPU while waiting %5.1f %%\n",
                first.ms, first.threads, first.threads - threads_before, first.rss_kb,
                first.rss_kb - first_rss_empty, first.cpu_percent);
    std::printf("press: first way/ours %6.1fx (target: ours <= 50 ms: %s)\n",
                first.ms / std::max(press.ms, 0.001), press.ms <= 50 ? "met" : "MISSED");
    std::printf("RSS with %d queued: ours %.2fx the listed window (target <= 1.3x: %s)\n", rows,
                double(press.rss_kb) / rss_empty,
                double(press.rss_kb) / rss_empty <= 1.3 ? "met" : "MISSED");
    return 0;
}
