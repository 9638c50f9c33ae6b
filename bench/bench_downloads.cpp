// What thousands of waiting download workers cost the window. A press of
// "Download" with every row ticked while all three permits are taken, so that
// every worker waits and no engine runs:
//  - the press itself (creating and starting one worker per row);
//  - how late a 10 ms timer fires while the workers wait, against the same
//    timer with no worker at all (the baseline);
//  - how long stopping them all takes when the window goes.
// Usage: bench_downloads [rows]; 5000 rows by default.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Lateness {
    double mean_ms = 0;
    double max_ms = 0;
};

// Runs the event loop for the given time with a 10 ms timer and measures how
// late its ticks come.
Lateness timer_lateness(int duration_ms) {
    constexpr int interval_ms = 10;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    qint64 last = 0;
    double total = 0;
    double worst = 0;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double late = std::max(0.0, (now - last) / 1e6 - interval_ms);
        total += late;
        worst = std::max(worst, late);
        ++ticks;
        last = now;
        if (now / 1'000'000 >= duration_ms)
            QCoreApplication::exit();
    });
    clock.start();
    timer.start(interval_ms);
    QCoreApplication::exec();
    return {ticks ? total / ticks : 0, worst};
}

} // namespace

int main(int argc, char *argv[]) {
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;

    MainWindow window;
    window.reinit_model();
    for (int i = 0; i < rows; ++i)
        window.video_entries.append({u"Video %1"_s.arg(i), u"https://127.0.0.1/%1"_s.arg(i)});
    window.populate_window_list();
    for (int row = 0; row < rows; ++row)
        window.model->item(row, 0)->setCheckState(Qt::Checked);
    // Every worker will wait: no engine runs during the measurement.
    window.download_semaphore.acquire(3);

    const Lateness idle = timer_lateness(2000);

    QElapsedTimer press;
    press.start();
    window.dl_vids();
    const double press_ms = press.nsecsElapsed() / 1e6;

    const Lateness waiting = timer_lateness(2000);

    QElapsedTimer stop;
    stop.start();
    window.stop_downloads();
    const double stop_ms = stop.nsecsElapsed() / 1e6;

    std::printf("download workers, %d rows ticked, all waiting for a permit\n", rows);
    std::printf("press of Download: %8.1f ms (%.1f us per worker)\n", press_ms,
                press_ms * 1000 / std::max(rows, 1));
    std::printf("10 ms timer lateness, mean: idle %6.2f ms, waiting %6.2f ms, ratio %5.2fx\n",
                idle.mean_ms, waiting.mean_ms, waiting.mean_ms / std::max(idle.mean_ms, 0.001));
    std::printf("10 ms timer lateness, max:  idle %6.2f ms, waiting %6.2f ms, ratio %5.2fx\n",
                idle.max_ms, waiting.max_ms, waiting.max_ms / std::max(idle.max_ms, 0.001));
    std::printf("stopping every worker when the window goes: %8.1f ms\n", stop_ms);
    return 0;
}
