// How long Kestrune takes from the start of its process until its window has
// painted for the first time, against a bare Qt window with a tree view and a
// four-column model (the baseline) started the same way in the same run.
// Kestrune starts through the same start-up code as the program (the engine
// guard, translations, the command line, the profile's lock, the tools
// folder, the library), and the tool check it schedules after the paint is
// started as in the program. A third kind, a plain Qt program that builds
// Kestrune's own form (the menu bar, the address field and its buttons, the
// table in the first of three tabs, the status bar) and nothing else, says
// how much of the difference is the window's widgets themselves; it has no
// target. Each start is a fresh child process; the bare window and Kestrune
// take turns, each going first in every other round, the form after them,
// and the medians are compared. The time runs from the parent's start of the
// child to the end of the child's first paint; the time to the child's exit
// is shown beside it.
// All are measured while two busy threads stand in for a 2-job build
// (--idle leaves them out), and each start says its resident memory at the
// first paint.
// Usage: bench_startup [rounds] [--idle]; 25 rounds by default. Runs on
// whatever platform QT_QPA_PLATFORM names (offscreen, or xcb under Xvfb).

#include "classes/start_up.h"
#include "ui_form.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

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

qint64 steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Watches the whole application for the first paint of a main window; once
// that paint is over, says the time and the resident memory and ends the
// event loop.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !seen_ && qobject_cast<QMainWindow *>(watched)) {
            seen_ = true;
            // Queued: the paint of the window's children follows this event.
            QTimer::singleShot(0, qApp, [] {
                std::printf("painted %lld\nrss %ld\n", static_cast<long long>(steady_ns()),
                            resident_kb());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

// Gives the table the four columns of Kestrune's, shows the window at the
// size both plain windows have, and runs until its first paint is over.
int show_until_painted(QApplication &app, QMainWindow &window, QTreeView *table) {
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({u"Download?"_s, u"Title"_s, u"Link"_s, u"Progress"_s});
    table->setModel(&model);
    window.resize(781, 638);
    FirstPaint painted;
    app.installEventFilter(&painted);
    window.show();
    return app.exec();
}

int bare_window(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto *view = new QTreeView(&window);
    window.setCentralWidget(view);
    return show_until_painted(app, window, view);
}

// Kestrune's form as a plain Qt program builds it: the window's widgets in
// the arrangement and the state they first show, the same size as the bare
// window, without any of Kestrune's own start-up work.
int form_window(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    auto *tabs = new QTabWidget(&window);
    const int table_at = ui.verticalLayout->indexOf(ui.treeView);
    ui.verticalLayout->removeWidget(ui.treeView);
    tabs->addTab(ui.treeView, u"Videos"_s);
    tabs->addTab(new QWidget(tabs), u"Downloads"_s);
    tabs->addTab(new QWidget(tabs), u"Sources"_s);
    ui.verticalLayout->insertWidget(table_at, tabs, 1);
    ui.stopButton->setEnabled(false);
    ui.downloadSelectedVidsButton->setEnabled(false);
    ui.fetchBusyIndicator->hide();
    window.statusBar()->addPermanentWidget(new QLabel(&window));
    return show_until_painted(app, window, ui.treeView);
}

// What main() does, then ends at the first paint. The benchmark's own
// argument is taken off, so that the command line reads as a plain start.
int kestrune_window(int argc, char *argv[]) {
    kestrune::StartUp::prepare_process();
    argv[1] = argv[0];
    ++argv;
    --argc;
    QApplication app(argc, argv);
    FirstPaint painted;
    app.installEventFilter(&painted);
    kestrune::StartUp start_up(app);
    if (const std::optional<int> ended = start_up.show_window())
        return *ended == 0 ? 1 : *ended;
    return start_up.exit_status(app.exec());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bare_window(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--form") == 0)
        return form_window(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--kestrune") == 0)
        return kestrune_window(argc, argv);

    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int rounds = 25;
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
    // The tool check the program starts after its first paint finds the fake
    // engine, and its release look-up goes to a closed local port.
    environment.insert(u"PATH"_s, QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/fakes:") +
                                      environment.value(u"PATH"_s));
    environment.insert(u"KESTRUNE_RELEASES_BASE"_s, u"http://127.0.0.1:9"_s);

    // The starts of one kind: times to the first paint and to the exit, and
    // resident memory at the paint.
    struct Kind {
        QString argument;
        std::vector<double> painted;
        std::vector<double> exited;
        std::vector<double> rss;
    };
    Kind bare{u"--bare"_s, {}, {}, {}};
    Kind ours{u"--kestrune"_s, {}, {}, {}};
    Kind form{u"--form"_s, {}, {}, {}};
    const auto start = [&](Kind &kind, bool measured) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 started = steady_ns();
        child.start(QCoreApplication::applicationFilePath(), {kind.argument});
        if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s start failed\n", qPrintable(kind.argument));
            std::exit(1);
        }
        const double exited = double(steady_ns() - started) / 1e6;
        const QByteArray said = child.readAllStandardOutput();
        const auto value = [&said](const char *name) {
            const qsizetype at = said.indexOf(name);
            return at < 0 ? QByteArray()
                          : said.mid(at + qsizetype(std::strlen(name))).split('\n').first();
        };
        const qint64 painted = value("painted ").toLongLong();
        if (painted <= started) {
            std::fprintf(stderr, "%s did not say when it painted\n", qPrintable(kind.argument));
            std::exit(1);
        }
        if (!measured)
            return;
        kind.painted.push_back(double(painted - started) / 1e6);
        kind.exited.push_back(exited);
        kind.rss.push_back(value("rss ").toDouble());
    };

    // One unmeasured start of each: the settings file is made on the first.
    for (Kind *kind : {&bare, &ours, &form})
        start(*kind, false);
    for (int round = 0; round < rounds; ++round) {
        // Which of the two compared goes first changes every round: on this
        // machine every second start of a process ran markedly slower, and a
        // fixed order gave all the slow starts to one kind. The form, which
        // is only read beside them, comes last.
        const bool bare_first = round % 2 == 0;
        start(bare_first ? bare : ours, true);
        start(bare_first ? ours : bare, true);
        start(form, true);
    }
    stop = true;
    for (std::thread &job : build)
        job.join();
    const double bare_ms = median(bare.painted);
    const double ours_ms = median(ours.painted);
    const double form_ms = median(form.painted);
    const double rss_ratio = median(ours.rss) / std::max(median(bare.rss), 1.0);
    std::printf("start-up to first paint, median of %d (platform %s, %s):\n", rounds,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", u"default"_s)),
                idle ? "machine as it is" : "two busy threads standing in for a 2-job build");
    const auto say = [](const char *name, const Kind &kind) {
        std::printf("  %-42s %7.1f ms  RSS %7.0f kB  (%.1f ms to its exit)\n", name,
                    median(kind.painted), median(kind.rss), median(kind.exited));
    };
    say("bare Qt window with a tree view:", bare);
    say("plain Qt window with Kestrune's form:", form);
    say("Kestrune main window:", ours);
    std::printf("start-up to first paint / bare Qt window: %.2fx (target <= 1.2x: %s)\n",
                ours_ms / bare_ms, ours_ms / bare_ms <= 1.2 ? "met" : "MISSED");
    std::printf("  the plain window with Kestrune's form / bare Qt window: %.2fx; Kestrune / "
                "that window: %.2fx\n",
                form_ms / bare_ms, ours_ms / form_ms);
    std::printf("RSS after start / bare Qt window: %.2fx (target <= 1.3x: %s)\n", rss_ratio,
                rss_ratio <= 1.3 ? "met" : "MISSED");
    return 0;
}
