// How long Kestrune takes from the start of its process until its window has
// painted for the first time, against a bare Qt window with a tree view and a
// four-column model (the baseline) started the same way in the same run.
// Each start is a fresh child process; the two kinds take turns, each going
// first in every other round, and the medians are compared.
// Both are measured while two busy threads stand in for a two-job build
// (--idle leaves them out), and each start says its resident memory at the
// first paint.
// Usage: bench_startup [rounds] [--idle]; 15 rounds by default. Runs on
// whatever platform QT_QPA_PLATFORM names (offscreen, or xcb under Xvfb).

#include "classes/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// The icon resource lives in a static library and is registered by hand; the
// macro declares a function, which must not land in an unnamed namespace.
static void init_resources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

// Resident memory of this process in kB, from /proc/self/status.
long resident_kb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Ends the event loop once the watched window has painted, and says the
// resident memory then.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            std::printf("rss %ld\n", resident_kb());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

int bare_window(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto *view = new QTreeView(&window);
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({u"Download?"_s, u"Title"_s, u"Link"_s, u"Progress"_s});
    view->setModel(&model);
    window.setCentralWidget(view);
    window.resize(781, 638);
    FirstPaint painted;
    window.installEventFilter(&painted);
    window.show();
    return app.exec();
}

// What main() does, then ends at the first paint.
int kestrune_window(int argc, char *argv[]) {
    init_resources();
    qputenv("SSL_CERT_FILE", "/nonexistent/cacert.pem");
    QApplication app(argc, argv);
    MainWindow window;
    window.reinit_model();
    FirstPaint painted;
    window.installEventFilter(&painted);
    window.show();
    return app.exec();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bare_window(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--kestrune") == 0)
        return kestrune_window(argc, argv);

    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int rounds = 15;
    for (const QString &arg : args)
        rounds = arg.toInt() > 0 ? arg.toInt() : rounds;
    const bool idle = args.contains(u"--idle"_s);
    // Two threads that only spin: the machine as busy as with a build of
    // two jobs running beside the program.
    std::atomic<bool> stop{false};
    std::vector<std::thread> build;
    const int jobs = idle ? 0 : 2;
    for (int job = 0; job < jobs; ++job) {
        build.emplace_back([&stop] {
            volatile unsigned spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));

    std::vector<double> bare_rss;
    std::vector<double> ours_rss;
    const auto start = [&](const QString &kind) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {kind});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s start failed\n", qPrintable(kind));
            std::exit(1);
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const QByteArray said = child.readAllStandardOutput();
        const qsizetype at = said.indexOf("rss ");
        const double rss = at < 0 ? 0 : said.mid(at + 4).trimmed().split('\n').first().toDouble();
        (kind == u"--bare"_s ? bare_rss : ours_rss).push_back(rss);
        return ms;
    };

    // One unmeasured start of each: the settings file is made on the first.
    start(u"--kestrune"_s);
    start(u"--bare"_s);
    std::vector<double> bare;
    std::vector<double> ours;
    for (int round = 0; round < rounds; ++round) {
        // Which kind goes first changes every round: on this machine every
        // second start of a process ran markedly slower, and a fixed order
        // gave all the slow starts to one kind.
        if (round % 2 == 0) {
            bare.push_back(start(u"--bare"_s));
            ours.push_back(start(u"--kestrune"_s));
        } else {
            ours.push_back(start(u"--kestrune"_s));
            bare.push_back(start(u"--bare"_s));
        }
    }
    stop = true;
    for (std::thread &job : build)
        job.join();
    const double bare_ms = median(bare);
    const double ours_ms = median(ours);
    const double rss_ratio = median(ours_rss) / std::max(median(bare_rss), 1.0);
    std::printf("start-up to first paint, median of %d (platform %s, %s):\n", rounds,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", u"default"_s)),
                idle ? "machine as it is" : "two busy threads standing in for a 2-job build");
    std::printf("  bare Qt window with a tree view: %7.1f ms  RSS %7.0f kB\n", bare_ms,
                median(bare_rss));
    std::printf("  Kestrune main window:            %7.1f ms  RSS %7.0f kB\n", ours_ms,
                median(ours_rss));
    std::printf("start-up to first paint / bare Qt window: %.2fx (target <= 1.2x: %s)\n",
                ours_ms / bare_ms, ours_ms / bare_ms <= 1.2 ? "met" : "MISSED");
    std::printf("RSS after start / bare Qt window: %.2fx (target <= 1.3x: %s)\n", rss_ratio,
                rss_ratio <= 1.3 ? "met" : "MISSED");
    return 0;
}
