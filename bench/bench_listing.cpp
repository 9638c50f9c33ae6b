// Video discovery costs: how many yt-dlp runs a playlist takes, and what the
// channel listing adds to the time yt-dlp itself takes to print a 5,000-entry
// listing, with how long the GUI thread's event loop went unserved meanwhile;
// then channels of 20,000 and 100,000 entries listed through the main window
// as fast as the engine prints them, into a download folder holding as many
// files, which fills its table as the entries come and records the listing
// in the library. Runs against the fake yt-dlp of tests/fakes; nothing
// leaves the machine.
// Usage: bench_listing [--quick]; --quick lists 20,000 entries only.

#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "classes/video_source.h"
#include "ui_form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int PLAYLIST_SIZE = 200;
constexpr int CHANNEL_SIZE = 5000;
// Seconds between two entries, roughly the pace of a fast yt-dlp listing.
constexpr double ENTRY_INTERVAL = 0.0002;
constexpr int ROUNDS = 3;

const QString ENTRY_TEMPLATE =
    uR"({"_type": "url", "ie_key": "Youtube", "id": "{id}", "url": "https://www.youtube.com/watch?v={id}", "title": "Video number {i} with a title of ordinary length", "duration": 212, "view_count": 12345})"_s;

void write_scenario(const QString &path, int count, double interval) {
    const QJsonObject scenario{
        {u"default"_s,
         QJsonObject{{u"steps"_s, QJsonArray{QJsonObject{{u"out_many"_s, ENTRY_TEMPLATE},
                                                         {u"count"_s, count},
                                                         {u"interval"_s, interval}}}}}}};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QJsonDocument(scenario).toJson());
}

qsizetype engine_runs(const QString &log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

// The engine alone: the fake started and read to the end, output discarded.
double engine_seconds() {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(u"yt-dlp"_s, {u"-j"_s, u"--flat-playlist"_s, u"--"_s, u"channel"_s});
    while (process.waitForReadyRead(-1))
        process.readAllStandardOutput();
    process.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

struct ListingRun {
    double seconds = 0;
    qint64 longest_gap_ms = 0;
    qsizetype entries = 0;
};

// The channel listing as "Fetch" runs it: a GetListThread, the GUI thread's
// event loop serving a 10 ms timer meanwhile.
ListingRun listing() {
    ListingRun run;
    auto thread = std::make_unique<GetListThread>(u"UCbench"_s, std::make_unique<VideoSource>());
    QEventLoop loop;
    QObject::connect(thread.get(), &GetListThread::finished, &loop, [&](const VideoList &list) {
        run.entries = list.size();
        loop.quit();
    });
    QObject::connect(thread.get(), &GetListThread::failed, &loop, [&](const QString &message) {
        std::printf("listing failed: %s\n", qPrintable(message));
        loop.quit();
    });
    QElapsedTimer since_tick;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        run.longest_gap_ms = std::max(run.longest_gap_ms, since_tick.restart());
    });
    QElapsedTimer timer;
    timer.start();
    since_tick.start();
    tick.start(10);
    thread->start();
    loop.exec();
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    thread->wait();
    return run;
}

// The same through "Fetch" in the main window: rows are added while yt-dlp
// prints, and the table is rebuilt once at the end.
ListingRun window_listing() {
    ListingRun run;
    MainWindow window;
    window.show();
    QElapsedTimer since_tick;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        run.longest_gap_ms = std::max(run.longest_gap_ms, since_tick.restart());
    });
    QElapsedTimer timer;
    timer.start();
    since_tick.start();
    tick.start(10);
    window.findChild<QLineEdit *>(u"chanUrlEdit"_s)
        ->setText(u"https://www.youtube.com/channel/UCbench"_s);
    QPushButton *fetch = window.findChild<QPushButton *>(u"getVidListButton"_s);
    fetch->click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (fetch->isEnabled())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.entries = window.model->rowCount();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The window's settings file goes into the temporary directory.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(u"config"_s)));
    // Never the real engine: a run that cannot find the fake ends here.
    const QString fakes = QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/fakes");
    if (!QFileInfo(fakes + u"/yt-dlp"_s).isExecutable()) {
        std::printf("the fake yt-dlp is not in %s\n", qPrintable(fakes));
        return 2;
    }
    qputenv("PATH", QFile::encodeName(QDir::cleanPath(fakes)) + ':' + qgetenv("PATH"));
    const QString scenario = dir.filePath(u"scenario.json"_s);
    const QString log = dir.filePath(u"calls.log"_s);
    qputenv("KESTRUNE_FAKE_SCENARIO", QFile::encodeName(scenario));
    qputenv("KESTRUNE_FAKE_LOG", QFile::encodeName(log));

    // Engine runs per playlist.
    write_scenario(scenario, PLAYLIST_SIZE, 0);
    VideoSource source;
    const auto playlist =
        source.get_videos_from_playlist(u"https://www.youtube.com/playlist?list=PLbench"_s);
    std::printf("playlist of %d videos: %lld engine runs, %lld videos listed "
                "(one title lookup per video would take %d runs)\n",
                PLAYLIST_SIZE, static_cast<long long>(engine_runs(log)),
                static_cast<long long>(playlist ? playlist->size() : -1), PLAYLIST_SIZE + 2);

    // Channel listing against the engine's own output time.
    write_scenario(scenario, CHANNEL_SIZE, ENTRY_INTERVAL);
    std::vector<double> engine;
    std::vector<double> listed;
    qint64 longest_gap = 0;
    qsizetype entries = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        engine.push_back(engine_seconds());
        const ListingRun run = listing();
        listed.push_back(run.seconds);
        longest_gap = std::max(longest_gap, run.longest_gap_ms);
        entries = run.entries;
    }
    const double engine_median = median(engine);
    const double listed_median = median(listed);
    std::printf("channel listing of %lld entries: engine alone %.3f s, listing %.3f s, "
                "ratio %.3f (%+.1f %%), median of %d rounds\n",
                static_cast<long long>(entries), engine_median, listed_median,
                listed_median / engine_median, (listed_median / engine_median - 1) * 100, ROUNDS);
    std::printf("longest wait of the GUI thread's 10 ms timer during the listing: %lld ms\n",
                static_cast<long long>(longest_gap));

    // Through the window, unpaced, into a folder of as many files: every
    // second listed video is on disk.
    const bool quick = app.arguments().contains(u"--quick"_s);
    for (const int size : quick ? QList<int>{20000} : QList<int>{20000, 100000}) {
        const QString folder = dir.filePath(u"downloads-%1"_s.arg(size));
        QDir().mkpath(folder);
        for (int i = 0; i < size; ++i) {
            const QString name = i % 2 == 0
                                     ? u"Video number %1 with a title of ordinary length.mp4"_s
                                     : u"notes %1.txt"_s;
            QFile(QDir(folder).filePath(name.arg(i))).open(QIODevice::WriteOnly);
        }
        SettingsRecord record = SettingsManager::instance().settings();
        record["download_directory"] = folder.toStdString();
        SettingsManager::instance().set_settings(record);
        write_scenario(scenario, size, 0);
        std::vector<double> window_engine;
        std::vector<double> window_listed;
        qint64 window_gap = 0;
        qsizetype rows = 0;
        for (int round = 0; round < ROUNDS; ++round) {
            window_engine.push_back(engine_seconds());
            const ListingRun run = window_listing();
            window_listed.push_back(run.seconds);
            window_gap = std::max(window_gap, run.longest_gap_ms);
            rows = run.entries;
        }
        const double ratio = median(window_listed) / median(window_engine);
        std::printf("window listing of %lld entries, unpaced, folder of %d files: engine alone "
                    "%.3f s, until Fetch is back %.3f s, ratio %.2fx (target <= 1.2x: %s); "
                    "longest wait of the GUI thread's 10 ms timer %lld ms (target <= 100 ms: "
                    "%s)\n",
                    static_cast<long long>(rows), size, median(window_engine),
                    median(window_listed), ratio, ratio <= 1.2 ? "met" : "MISSED",
                    static_cast<long long>(window_gap), window_gap <= 100 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return 0;
}
