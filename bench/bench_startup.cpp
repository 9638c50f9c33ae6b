// How long Kestrune takes from the start of its process until its window has
// painted for the first time, against a bare Qt window with a tree view and a
// four-column model (the baseline) started the same way in the same run.
// Each start is a fresh child process; the two kinds take turns, each going
// first in every other round, and the medians are compared.
// Usage: bench_startup [rounds]; 15 rounds by default. Runs on whatever
// platform QT_QPA_PLATFORM names (offscreen, or xcb under Xvfb).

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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

// The icon resource lives in a static library and is registered by hand; the
// macro declares a function, which must not land in an unnamed namespace.
static void init_resources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

// Ends the event loop once the watched window has painted.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));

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
        return double(clock.nsecsElapsed()) / 1e6;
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
    const double bare_ms = median(bare);
    const double ours_ms = median(ours);
    std::printf("start-up to first paint, median of %d (platform %s):\n", rounds,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", u"default"_s)));
    std::printf("  bare Qt window with a tree view: %7.1f ms\n", bare_ms);
    std::printf("  Kestrune main window:            %7.1f ms\n", ours_ms);
    std::printf("  ratio: %.2fx (target <= 1.20x)\n", ours_ms / bare_ms);
    return 0;
}
