// One run of quitting at a random moment: starts the program in a child
// process with the fake yt-dlp, fetches a channel's listing, downloads some
// of its videos (three run, the others wait) and quits with Ctrl+Q, by
// closing the window or by SIGTERM, SIGINT or SIGHUP after a delay drawn from
// the seed. Then checks that the program exited with status 0 (128 + the
// signal's number for a signal), said nothing about threads destroyed while
// running, left no yt-dlp behind, kept its settings file byte for byte, and
// that every download it interrupted left its .part file. Some runs use the
// real engines instead: an audio download, or a video the program converts
// to 3GP with its own FFmpeg; others install yt-dlp from a local release
// server. Those may also end by SIGKILL, after which nothing the program
// started may still run, and an install cut short leaves the copy it was
// replacing whole and nothing that the next start does not remove.
//
//   stress_quit_at_random SEED     prints "seed SEED: clean" or what failed
//
// scripts/stress_quit.sh runs it for many seeds.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "fakes/local_release_server.h"
#include "platform/app_paths.h"
#include "platform/engine_guard.h"
#include "platform/managed_tools.h"
#include "platform/quit_signals.h"
#include "platform/tool_installer.h"
#include "support/processes.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView REAL_TITLE = u"Stress talk";

// What one seed decides.
struct Plan {
    int videos;
    double listing_interval;  // seconds between listing lines
    int progress_lines;       // per download
    double progress_interval; // seconds between progress lines
    bool quit_while_fetching; // else counted from the press of Download
    int quit_after_ms;
    // How the run ends: 0 Ctrl+Q, 1 closing the window, else that signal.
    int quit_by;
    bool select_all; // else every other row
    // Every fourth run, when the script serves a long audio clip: one
    // audio-only download with the real yt-dlp (2023.03.04 and the current
    // one by turns) and FFmpeg, quit during the download or the extraction.
    bool real_engine;
    // Of the real-engine runs, every other one: a video converted to 3GP by
    // the program's own FFmpeg, quit during the download or the conversion.
    bool conversion;
    // Every eighth run: an install of yt-dlp from a local release server,
    // quit while the release arrives.
    bool install;
};

// The ways a run ends: File, Exit; the close button; a kill; Ctrl+C in the
// terminal; the terminal closing.
constexpr int QUIT_WAYS[] = {0, 1, SIGTERM, SIGINT, SIGHUP};

QString quit_way(int quit_by) {
    switch (quit_by) {
    case 0:
        return QStringLiteral("Ctrl+Q");
    case 1:
        return QStringLiteral("closing the window");
    case SIGKILL:
        return QStringLiteral("SIGKILL");
    default:
        return QStringLiteral("signal %1").arg(quit_by);
    }
}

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
    plan.quit_by = QUIT_WAYS[between(0, int(std::size(QUIT_WAYS)) - 1)];
    plan.real_engine = qEnvironmentVariableIsSet("KESTRUNE_STRESS_CLIP_URL") && seed % 4 == 3;
    plan.conversion =
        plan.real_engine && qEnvironmentVariableIsSet("KESTRUNE_STRESS_VIDEO_URL") && seed % 8 == 7;
    plan.install = seed % 8 == 5;
    if (plan.real_engine || plan.install) {
        plan.quit_while_fetching = false;
        plan.quit_after_ms = between(0, 8000);
        // The hardest way out: no handler of the program's runs.
        if (between(0, 2) == 0)
            plan.quit_by = SIGKILL;
    }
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
    kestrune::engine_guard::start();
    // An install trusts the local release server's own certificate.
    if (!plan.install)
        qputenv("SSL_CERT_FILE", QFile::encodeName(kestrune::ca_bundle_path()));
    QApplication app(argc, argv);
    kestrune::QuitSignals quit_signals;
    MainWindow window;
    QObject::connect(&quit_signals, &kestrune::QuitSignals::quitRequested, &window,
                     &MainWindow::exit);
    // Ctrl+Q quits at once here: the user said not to be asked again.
    window.library->set_setting(u"window/ask_before_quit"_s, u"0"_s);
    window.reinit_model();
    window.show();
    window.activateWindow();

    const auto quit_later = [&] {
        QTimer::singleShot(plan.quit_after_ms, &window, [&] {
            if (plan.quit_by > 1) {
                ::kill(::getpid(), plan.quit_by);
                return;
            }
            if (plan.quit_by == 1) {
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
    if (plan.install) {
        kestrune::ToolInstaller installer;
        // The release stops halfway: the install may not fail before the
        // quit.
        QObject::connect(&installer, &kestrune::ToolInstaller::failed,
                         [](kestrune::ManagedTool, const QString &reason) {
                             std::fprintf(stderr, "install failed: %s\n", qPrintable(reason));
                         });
        installer.install(kestrune::ManagedTool::YtDlp);
        quit_later();
        return quit_signals.exit_status(app.exec());
    }
    if (plan.real_engine) {
        window.show_videos({{REAL_TITLE.toString(),
                             qEnvironmentVariable(plan.conversion ? "KESTRUNE_STRESS_VIDEO_URL"
                                                                  : "KESTRUNE_STRESS_CLIP_URL")}});
        set_tick(*window.model, 0, Qt::Checked);
        window.dl_vids();
        quit_later();
        return quit_signals.exit_status(app.exec());
    }

    window.ui->chanUrlEdit->setText(u"https://www.youtube.com/channel/UCstress"_s);
    QTimer::singleShot(0, &window, [&] { window.ui->getVidListButton->click(); });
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
                set_tick(*window.model, row, Qt::Checked);
        }
        window.ui->downloadSelectedVidsButton->click();
        if (!plan.quit_while_fetching)
            quit_later();
    });
    poll.start(10);

    return quit_signals.exit_status(app.exec());
}

// Processes whose working directory lies in the directory, or whose
// arguments name a file in it: the real engine runs in the download
// directory, and FFmpeg inherits it; the program's own FFmpeg is given the
// file's full path.
QStringList processes_in(const QString &directory) {
    QStringList found;
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QString cwd = QFileInfo(u"/proc/%1/cwd"_s.arg(pid)).symLinkTarget();
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(pid));
        const QByteArray arguments = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : "";
        const bool inside = (!cwd.isEmpty() && cwd.startsWith(canonical)) ||
                            arguments.contains(QFile::encodeName(canonical + u'/')) ||
                            arguments.contains(QFile::encodeName(directory + u'/'));
        if (inside && process_alive(pid.toLongLong()))
            found << pid;
    }
    return found;
}

// The duration of a media file in whole seconds, by ffprobe; -1 on failure.
int duration_of(const QString &file) {
    QProcess probe;
    probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s,
                               u"-of"_s, u"csv=p=0"_s, file});
    if (!probe.waitForFinished(60'000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? int(seconds + 0.5) : -1;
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
    QTemporaryDir engine_bin;
    QString engine;
    if (plan.real_engine) {
        // The real engine goes before the fake on PATH.
        engine = (seed / 4) % 2 == 0 ? u"/usr/bin/yt-dlp"_s
                                     : qEnvironmentVariable("KESTRUNE_STRESS_CURRENT_ENGINE");
        if (!QFile::link(engine, engine_bin.filePath(u"yt-dlp"_s)))
            return 2;
        qputenv("PATH", QFile::encodeName(engine_bin.path()) + ':' + qgetenv("PATH"));
    }

    // A settings file as a Save leaves it, pointing at our directory.
    SettingsManager &store = SettingsManager::instance();
    SettingsRecord record = store.settings();
    record["download_directory"] = out.path().toStdString();
    record["audio_only"] = plan.real_engine && !plan.conversion;
    if (plan.conversion)
        record["preferred_video_format"] = "3gp";

    // An install replaces a copy of yt-dlp already there with one that
    // arrives slowly and stops halfway, from a server of our own.
    std::unique_ptr<LocalReleaseServer> releases;
    const QString tools = kestrune::managed_tools_directory();
    const QByteArray previous_copy("#!/bin/sh\necho 2025.01.01\n");
    if (plan.install) {
        if (!LocalReleaseServer::missing().isEmpty())
            return 2;
        releases = std::make_unique<LocalReleaseServer>();
        const kestrune::ReleaseFiles files = kestrune::release_files(kestrune::ManagedTool::YtDlp);
        LocalReleaseServer::Response asset;
        asset.body = QByteArray(8 << 20, 'y');
        asset.stall_at = asset.body.size() / 2;
        const QByteArray sum =
            QCryptographicHash::hash(asset.body, QCryptographicHash::Sha256).toHex();
        releases->publish(u"yt-dlp/yt-dlp"_s, u"2026.08.19"_s, files.checksums,
                          sum + "  " + files.asset.toUtf8() + '\n');
        releases->publish(u"yt-dlp/yt-dlp"_s, u"2026.08.19"_s, files.asset, asset);
        qputenv("SSL_CERT_FILE", QFile::encodeName(releases->certificate()));
        qputenv("KESTRUNE_RELEASES_BASE", releases->base().toUtf8());
        QDir().mkpath(tools);
        QFile copy(QDir(tools).filePath(u"yt-dlp"_s));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(previous_copy) != previous_copy.size())
            return 2;
        copy.setPermissions(copy.permissions() | QFileDevice::ExeOwner);
    }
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
    const int expected_status = plan.quit_by > 1 ? 128 + plan.quit_by : 0;
    if (plan.quit_by == SIGKILL) {
        if (child.exitStatus() != QProcess::CrashExit)
            faults << u"lived through SIGKILL"_s;
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != expected_status) {
        faults << u"exit status %1, not %2"_s.arg(child.exitCode()).arg(expected_status);
    }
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

    if (plan.install) {
        if (errors.contains(u"install failed"_s))
            faults << u"the install failed before the quit"_s;
        if (read_file(QDir(tools).filePath(u"yt-dlp"_s)) != previous_copy)
            faults << u"the copy of yt-dlp being replaced was changed"_s;
        // What the next start finds of the install cut short, it removes.
        const qsizetype cut_short =
            QDir(tools).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size() - 1;
        kestrune::remove_replaced_tools(tools);
        const QStringList left =
            QDir(tools).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        if (left != QStringList{u"yt-dlp"_s})
            faults << u"left in the tools folder: "_s + left.join(u", "_s);
        std::printf("seed %u: %s (install of yt-dlp, quit %d ms after it began by %s, %d files "
                    "of it left for the next start)\n",
                    seed, faults.isEmpty() ? "clean" : qPrintable(faults.join(u"; "_s)),
                    plan.quit_after_ms, qPrintable(quit_way(plan.quit_by)), int(cut_short));
        if (!faults.isEmpty())
            std::fprintf(stderr, "%s", qPrintable(errors));
        return faults.isEmpty() ? 0 : 1;
    }

    if (plan.real_engine) {
        // A SIGKILL leaves the program's children to its guard, which ends
        // them within seconds.
        QElapsedTimer waited;
        waited.start();
        while (!processes_in(out.path()).isEmpty() && !waited.hasExpired(30'000))
            QThread::msleep(100);
        for (const QString &pid : processes_in(out.path()))
            faults << u"engine process %1 left running"_s.arg(pid);
        // Whatever counts as finished must be whole: a cut-short file under
        // the final name would make the row "Complete" for good.
        const QString stem = DownloadThread::target_path_stem(record, REAL_TITLE.toString());
        const int expected = qEnvironmentVariableIntValue(
            plan.conversion ? "KESTRUNE_STRESS_VIDEO_SECONDS" : "KESTRUNE_STRESS_CLIP_SECONDS");
        const QString file = stem + (plan.conversion ? u".3gp"_s : u".mp3"_s);
        const bool complete = DownloadThread::is_download_complete(stem);
        if (complete && duration_of(file) != expected)
            faults << u"cut file %1 (%2 s) counts as complete"_s.arg(file).arg(duration_of(file));
        std::printf("seed %u: %s (real yt-dlp %s, %s, quit %d ms after Download by %s, %s)\n", seed,
                    faults.isEmpty() ? "clean" : qPrintable(faults.join(u"; "_s)),
                    qPrintable(engine), plan.conversion ? "video to 3GP" : "audio only",
                    plan.quit_after_ms, qPrintable(quit_way(plan.quit_by)),
                    complete ? "finished first" : "interrupted");
        if (!faults.isEmpty())
            std::fprintf(stderr, "%s", qPrintable(errors));
        return faults.isEmpty() ? 0 : 1;
    }

    const QStringList ended = flagged(flags.path(), u"ended"_s);
    int interrupted = 0;
    for (const QString &pid : flagged(flags.path(), u"started"_s)) {
        if (ended.contains(pid))
            continue;
        // The engine may have been given a name relative to the download
        // directory it runs in.
        const QString output =
            QDir(out.path())
                .filePath(QString::fromUtf8(read_file(flags.filePath(u"started-"_s + pid))));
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
                qPrintable(quit_way(plan.quit_by)), int(flagged(flags.path(), u"started"_s).size()),
                interrupted);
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
