// What the library costs where the user waits, each against the same work
// without it, measured in the same run and interleaved:
// - start-up: the window made and shown with a library of 100,000 videos in
//   50 sources and 1,000 unfinished downloads, against an empty library;
// - progress: a running download's report reaching the rows, with the library
//   following the downloads and without it;
// - listing: 20,000 videos shown and remembered as a source, against shown
//   only.
// Usage: bench_library [--quick]. Prints the ratios and the targets; exits 1
// only on a gross miss (twice a target), so a busy machine cannot fail it.

#include "classes/library_store.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "classes/video_table_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

static void init_resources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of each way, run in turn, each going first in every other
// round; the medians.
std::vector<double> interleaved(int rounds, const std::vector<std::function<void()>> &ways) {
    std::vector<std::vector<double>> times(ways.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < ways.size(); ++i) {
            const size_t way = (i + size_t(round)) % ways.size();
            QElapsedTimer timer;
            timer.start();
            ways[way]();
            QCoreApplication::processEvents();
            times[way].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> medians;
    for (const auto &each : times)
        medians.push_back(median(each));
    return medians;
}

VideoList videos(int count, int offset = 0) {
    VideoList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append({u"Video number %1 of a long channel"_s.arg(offset + i),
                     u"https://www.youtube.com/watch?v=%1"_s.arg(offset + i, 11, 10, QChar(u'0'))});
    return list;
}

void fill_library(const QString &data_home) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home));
    kestrune::LibraryStore store;
    for (int source = 0; source < 50; ++source)
        store.remember_listing(u"https://www.youtube.com/@channel%1"_s.arg(source), u"channel"_s,
                               u"Channel %1"_s.arg(source), u"/d"_s, videos(2000, source * 2000));
    kestrune::DownloadManager manager;
    store.follow(&manager);
    QList<kestrune::DownloadRequest> requests;
    for (int i = 0; i < 1000; ++i)
        requests.append({{u"https://127.0.0.1/%1"_s.arg(i), u"/d/V%1"_s.arg(i)}, u"V"_s});
    manager.restore(requests, {});
    store.commit();
}

struct Verdict {
    const char *name;
    double ratio;
    double target;
};

} // namespace

int main(int argc, char *argv[]) {
    init_resources();
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 5 : 15;
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    const QString full = home.filePath(u"full"_s);
    const QString empty = home.filePath(u"empty"_s);
    fill_library(full);
    SettingsRecord record = SettingsManager::instance().settings();
    record["download_directory"] = home.filePath(u"downloads"_s).toStdString();
    SettingsManager::instance().set_settings(record);
    QDir().mkpath(home.filePath(u"downloads"_s));

    std::vector<Verdict> verdicts;

    // Start-up: the window with either library.
    const auto start_with = [](const QString &data_home) {
        return [data_home] {
            qputenv("XDG_DATA_HOME", QFile::encodeName(data_home));
            MainWindow window;
            window.show();
            QCoreApplication::processEvents();
        };
    };
    const auto startup = interleaved(rounds, {start_with(full), start_with(empty)});
    verdicts.push_back(
        {"start-up, 100,000 videos in 50 sources / empty library", startup[0] / startup[1], 1.1});

    // Progress: the same reports reaching the rows, with and without the
    // library following the downloads.
    {
        kestrune::DownloadManager manager;
        VideoTableModel model(&manager);
        QObject::connect(&manager, &kestrune::DownloadManager::jobChanged, &model,
                         &VideoTableModel::follow_job);
        model.show_videos(videos(5000), home.filePath(u"downloads"_s));
        const kestrune::DownloadKey key = model.row(0).key;
        manager.restore({{key, u"V"_s}}, {});
        const int reports = quick ? 2000 : 10000;
        const auto report = [&] {
            for (int i = 0; i < reports; ++i)
                Q_EMIT manager.jobChanged(key);
        };
        auto store = std::make_unique<kestrune::LibraryStore>(home.filePath(u"progress.sqlite"_s));
        store->follow(&manager);
        const double with_store = interleaved(rounds, {report})[0];
        store.reset();
        const double without = interleaved(rounds, {report})[0];
        verdicts.push_back({"progress report, library open / without", with_store / without, 1.1});
    }

    // Listing: shown, and shown and remembered.
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(empty));
        MainWindow window;
        const VideoList listed = videos(20000);
        int n = 0;
        const auto listing =
            interleaved(rounds, {[&] {
                                     window.show_videos(listed);
                                     window.library->remember_listing(
                                         u"https://www.youtube.com/@l%1"_s.arg(++n), u"channel"_s,
                                         {}, u"/d"_s, listed);
                                 },
                                 [&] { window.show_videos(listed); }});
        verdicts.push_back(
            {"listing 20,000 entries, recorded / not", listing[0] / listing[1], 1.2});
    }

    bool gross_miss = false;
    for (const Verdict &each : verdicts) {
        std::printf("%-60s %5.2fx (target <= %.1fx) %s\n", each.name, each.ratio, each.target,
                    each.ratio <= each.target ? "met" : "MISSED");
        gross_miss |= each.ratio > 2 * each.target;
    }
    return gross_miss ? 1 : 0;
}
