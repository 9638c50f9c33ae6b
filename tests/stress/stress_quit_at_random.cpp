// One run of quitting at a random moment: starts the program in a child
// process with the fake yt-dlp, fetches a channel's listing, downloads some
// of its videos (three run, the others wait) and quits with Ctrl+Q or by
// closing the window after a delay drawn from the seed. Then checks that the
// program exited with status 0, said nothing about threads destroyed while
// running, left no yt-dlp behind, kept its settings file byte for byte, and
// that every download it interrupted left its .part file.
//
//   stress_quit_at_random SEED     prints "seed SEED: clean" or what failed
//
// scripts/stress_quit.sh runs it for many seeds.

#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/app_paths.h"
#include "support/processes.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <random>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// What one seed decides.
struct Plan {
    int videos;
    double listing_interval;  // seconds between listing lines
    int progress_lines;       // per download
    double progress_interval; // seconds between progress lines
    bool quit_while_fetching; // else counted from the press of Download
    int quit_after_ms;
    bool close_window; // else Ctrl+Q
    bool select_all;   // else every other row
};

Plan plan_for(unsigned seed) {
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Plan plan{};
    plan.videos = between(4, 12);
    plan.listing_interval = between(0, 100) / 1000.0;
    plan.progress_lines = between(2, 30);
    plan.progress_interval = between(20, 200) / 1000.0;
    // Mostly with downloads running and waiting, sometimes before the
    // listing is in.
    plan.quit_while_fetching = between(0, 3) == 0;
    plan.quit_after_ms = plan.quit_while_fetching ? between(0, 3000) : between(0, 6000);
    plan.close_window = between(0, 1) == 1;
    plan.select_all = between(0, 1) == 1;
    return plan;
}

// Every yt-dlp run notes its process id in "engine-<pid>"; a download writes
// its .part file, then notes the output name in "started-<pid>", reports
// progress, moves the .part file to its final name and notes "ended-<pid>".
QJsonObject scenario(const Plan &plan, const QString &flags) {
    const QJsonObject engine_flag{{u"write"_s, QString(flags + u"/engine-{pid}"_s)},
                                  {u"text"_s, u""_s}};
    const QJsonObject listing{
        {u"address_contains"_s, u"/channel/UCstress/videos"_s},
        {u"steps"_s,
         QJsonArray{engine_flag,
                    QJsonObject{{u"out_many"_s, u"{\"id\": \"{id}\", \"title\": \"Stress {i}\"}"_s},
                                {u"count"_s, plan.videos},
                                {u"interval"_s, plan.listing_interval}}}}};
    const QJsonObject download{
        {u"steps"_s,
         QJsonArray{
             engine_flag,
             QJsonObject{{u"write"_s, u"{output}.part"_s}, {u"text"_s, u"partial"_s}},
             QJsonObject{{u"write"_s, QString(flags + u"/started-{pid}"_s)},
                         {u"text"_s, u"{output}"_s}},
             QJsonObject{{u"out_many"_s, u"kestrune-progress:{\"status\": \"downloading\", "
                                         "\"_percent_str\": \"{i}.5%\"}"_s},
                         {u"count"_s, plan.progress_lines},
                         {u"interval"_s, plan.progress_interval}},
             QJsonObject{{u"rename"_s, u"{output}.part"_s}, {u"to"_s, u"{output}"_s}},
             QJsonObject{{u"write"_s, QString(flags + u"/ended-{pid}"_s)}, {u"text"_s, u""_s}},
         }}};
    return {{u"rules"_s, QJsonArray{listing}}, {u"default"_s, download}};
}

// The program as its main() starts it (resources already registered),
// driven as a user would drive it.
int run_program(int argc, char **argv, const Plan &plan) {
    qputenv("SSL_CERT_FILE", QFile::encodeName(kestrune::ca_bundle_path()));
    QApplication app(argc, argv);
    MainWindow window;
    window.reinit_model();
    window.show();
    window.activateWindow();

    window.ui->chanUrlEdit->setText(u"https://www.youtube.com/channel/UCstress"_s);
    QTimer::singleShot(0, &window, [&] { window.ui->getVidListButton->click(); });

    const auto quit_later = [&] {
        QTimer::singleShot(plan.quit_after_ms, &window, [&] {
            if (plan.close_window) {
                window.close();
                return;
            }
            // A window shortcut only fires in the active window, and activation
            // arrives through the event loop.
            if (!QTest::qWaitForWindowActive(&window))
                std::fprintf(stderr, "the window never became active\n");
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        });
    };
    if (plan.quit_while_fetching)
        quit_later();

    // Once the listing is in, tick rows and press Download.
    QTimer poll;
    bool pressed = false;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (pressed || window.model->rowCount() < plan.videos ||
            !window.ui->getVidListButton->isEnabled())
            return;
        pressed = true;
        if (plan.select_all) {
            window.selectAllCheckBox->setChecked(true);
        } else {
            for (int row = 0; row < window.model->rowCount(); row += 2)
                window.model->item(row, 0)->setCheckState(Qt::Checked);
        }
        window.ui->downloadSelectedVidsButton->click();
        if (!plan.quit_while_fetching)
            quit_later();
    });
    poll.start(10);

    return app.exec();
}

QByteArray read_file(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList flagged(const QString &flags, const QString &kind) {
    QStringList names;
    for (const QString &name : QDir(flags).entryList({kind + u"-*"_s}, QDir::Files))
        names << name.mid(kind.size() + 1);
    return names;
}

int run_and_check(const QString &program, unsigned seed) {
    const Plan plan = plan_for(seed);
    QTemporaryDir home;
    QTemporaryDir out;
    QTemporaryDir flags;
    if (!home.isValid() || !out.isValid() || !flags.isValid())
        return 2;
    use_temporary_home(home);
    FakeYtDlp fake;
    fake.set_scenario(scenario(plan, flags.path()));

    // A settings file as a Save leaves it, pointing at our directory.
    SettingsManager &store = SettingsManager::instance();
    SettingsRecord record = store.settings();
    record["download_directory"] = out.path().toStdString();
    if (!store.save_settings_to_file(record))
        return 2;
    const QString settings_path =
        QDir(store.config_directory()).filePath(QStringView(SettingsManager::FILE_NAME).toString());
    const QByteArray settings_before = read_file(settings_path);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KESTRUNE_STRESS_SEED"_s, QString::number(seed));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {});
    QStringList faults;
    if (!child.waitForStarted() || !child.waitForFinished(300'000)) {
        faults << u"did not end within five minutes"_s;
        child.kill();
        child.waitForFinished();
    }
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        faults << u"exit status %1"_s.arg(child.exitCode());
    for (const QString &text : {u"destroyed while thread"_s, u"Sanitizer"_s, u"runtime error"_s}) {
        if (errors.contains(text))
            faults << u"said \"%1\""_s.arg(text);
    }

    // A killed engine may take a moment to be reaped by init.
    for (const QString &pid : flagged(flags.path(), u"engine"_s)) {
        QElapsedTimer waited;
        waited.start();
        while (process_alive(pid.toLongLong()) && !waited.hasExpired(30'000))
            QThread::msleep(100);
        if (process_alive(pid.toLongLong()))
            faults << u"yt-dlp %1 left running"_s.arg(pid);
    }

    if (read_file(settings_path) != settings_before)
        faults << u"settings file changed"_s;

    const QStringList ended = flagged(flags.path(), u"ended"_s);
    int interrupted = 0;
    for (const QString &pid : flagged(flags.path(), u"started"_s)) {
        if (ended.contains(pid))
            continue;
        const QString output = QString::fromUtf8(read_file(flags.filePath(u"started-"_s + pid)));
        // Stopped after the move but before the note: nothing was lost.
        if (QFile::exists(output))
            continue;
        ++interrupted;
        if (!QFile::exists(output + u".part"_s))
            faults << u"%1.part is gone"_s.arg(output);
    }

    std::printf("seed %u: %s (%d videos, quit %d ms after %s by %s, %d downloads started, "
                "%d interrupted)\n",
                seed, faults.isEmpty() ? "clean" : qPrintable(faults.join(u"; "_s)), plan.videos,
                plan.quit_after_ms, plan.quit_while_fetching ? "Fetch" : "Download",
                plan.close_window ? "closing the window" : "Ctrl+Q",
                int(flagged(flags.path(), u"started"_s).size()), interrupted);
    if (!faults.isEmpty())
        std::fprintf(stderr, "%s", qPrintable(errors));
    return faults.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet("KESTRUNE_STRESS_SEED")) {
        // As main() does: the icon resource lives in a static library.
        Q_INIT_RESOURCE(resources);
        const auto seed = unsigned(qEnvironmentVariableIntValue("KESTRUNE_STRESS_SEED"));
        return run_program(argc, argv, plan_for(seed));
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    return run_and_check(QCoreApplication::applicationFilePath(), unsigned(std::stoul(argv[1])));
}
