// Everything that ends the program from outside: the signals a terminal, a
// logout or a plain kill send, the X server going away, and a kill that
// cannot be caught. The program runs in a child process (this executable
// again, started as main() starts the program) with three downloads of the
// fake yt-dlp under way, each of which has started a helper of its own, as
// yt-dlp starts FFmpeg. Whatever ends the program, no engine and no helper
// may outlive it, and every .part file stays for the next download to resume;
// a signal that can be caught gives the conventional exit status.

#include "classes/mainwindow.h"
#include "classes/session_end.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/engine_guard.h"
#include "platform/media_engine.h"
#include "platform/quit_signals.h"
#include "support/processes.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int DOWNLOADS = 3;

int qargc = 0;
char **qargv = nullptr;

QString flags_dir() {
    return qEnvironmentVariable("KESTRUNE_QUIT_FLAGS");
}

// The child: the program as main() starts it, with three downloads started
// as soon as the window is up.
int run_program(int argc, char **argv) {
    kestrune::engine_guard::start();
    QApplication app(argc, argv);
    kestrune::QuitSignals quit_signals;
    MainWindow window;
    QObject::connect(&quit_signals, &kestrune::QuitSignals::quitRequested, &window,
                     &MainWindow::exit);
    kestrune::stop_work_before_quit(app, window);
    window.reinit_model();
    window.show();

    VideoList videos;
    for (int i = 0; i < DOWNLOADS; ++i)
        videos.append({u"Video %1"_s.arg(i), u"https://127.0.0.1/v%1"_s.arg(i)});
    window.show_videos(videos);
    for (int row = 0; row < DOWNLOADS; ++row)
        set_tick(*window.model, row, Qt::Checked);
    window.dl_vids();

    QFile guard(
        QDir(flags_dir()).filePath(u"guard-%1"_s.arg(kestrune::engine_guard::guard_process())));
    if (!guard.open(QIODevice::WriteOnly))
        return 3;
    guard.close();
    return quit_signals.exit_status(app.exec());
}

// The child of the FFmpeg case: one download whose engine leaves an MP4 at
// once, which the program then has FFmpeg (a fake that notes its process
// id and sleeps) convert to 3GP itself.
int run_conversion() {
    kestrune::engine_guard::start();
    QCoreApplication app(qargc, qargv);
    kestrune::EngineRunOptions options;
    options.output_stem = QDir(flags_dir()).filePath(u"converted"_s);
    options.final_container = u"3gp"_s;
    kestrune::MediaEngine engine(std::move(options));
    engine.download(u"https://127.0.0.1/v"_s);
    return 0;
}

// Three sleeping process groups, the guard told of all three and then that
// the second has ended; their ids go to the flags folder, then the process
// is killed outright. The guard must end the first and the third only.
[[noreturn]] void run_noted_groups() {
    kestrune::engine_guard::start();
    QCoreApplication app(qargc, qargv);
    QStringList groups;
    for (int i = 0; i < 3; ++i) {
        // Never ended here: the process is killed with them running.
        auto *sleeper = new QProcess(&app);
        sleeper->setChildProcessModifier([] { ::setpgid(0, 0); });
        sleeper->start(u"sleep"_s, {u"600"_s});
        if (!sleeper->waitForStarted())
            std::_Exit(3);
        const qint64 pid = sleeper->processId();
        kestrune::engine_guard::engine_started(pid);
        groups << QString::number(pid);
    }
    kestrune::engine_guard::engine_ended(groups.at(1).toLongLong());
    QFile noted(QDir(flags_dir()).filePath(u"groups"_s));
    if (!noted.open(QIODevice::WriteOnly) || noted.write(groups.join(u' ').toUtf8()) < 0)
        std::_Exit(3);
    noted.close();
    kestrune::engine_guard::guard_process();
    ::kill(::getpid(), SIGKILL);
    std::_Exit(3);
}

// Each download notes its process id, writes its .part file, starts a
// helper that would run for ten minutes, notes the output name, then waits
// to be stopped.
QJsonObject scenario(const QString &flags) {
    const QJsonObject download{
        {u"steps"_s,
         QJsonArray{
             QJsonObject{{u"write"_s, QString(flags + u"/engine-{pid}"_s)}, {u"text"_s, u""_s}},
             QJsonObject{{u"write"_s, u"{output}.part"_s}, {u"text"_s, u"partial"_s}},
             QJsonObject{{u"spawn"_s, QJsonArray{u"sleep"_s, u"600"_s}},
                         {u"pid_file"_s, QString(flags + u"/helper-{pid}"_s)}},
             QJsonObject{{u"write"_s, QString(flags + u"/started-{pid}"_s)},
                         {u"text"_s, u"{output}"_s}},
             QJsonObject{{u"hang"_s, true}},
         }}};
    return {{u"default"_s, download}};
}

QStringList flagged(const QString &kind) {
    QStringList names;
    for (const QString &name : QDir(flags_dir()).entryList({kind + u"-*"_s}, QDir::Files))
        names << name.mid(kind.size() + 1);
    return names;
}

QString read_text(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeYtDlp> fake;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        fake = std::make_unique<FakeYtDlp>();
    }

    void ending_the_program_leaves_nothing_running_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected_status"); // -1: killed, no status
        QTest::addRow("SIGTERM") << u"SIGTERM"_s << 128 + SIGTERM;
        QTest::addRow("SIGINT") << u"SIGINT"_s << 128 + SIGINT;
        QTest::addRow("SIGHUP") << u"SIGHUP"_s << 128 + SIGHUP;
        QTest::addRow("SIGKILL") << u"SIGKILL"_s << -1;
        QTest::addRow("display lost") << u"display"_s << 1;
    }

    void ending_the_program_leaves_nothing_running() {
        QFETCH(QString, how);
        QFETCH(int, expected_status);
        QTemporaryDir flags;
        QTemporaryDir out;
        QVERIFY(flags.isValid() && out.isValid());
        qputenv("KESTRUNE_QUIT_FLAGS", QFile::encodeName(flags.path()));
        fake->set_scenario(scenario(flags.path()));
        SettingsManager::reset_instance_for_tests();
        QVERIFY(SettingsManager::instance().save_settings_to_file(settings_for(out.path())));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRUNE_QUIT_CHILD"_s, u"1"_s);
        QProcess display;
        if (how == u"display") {
            if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
                QSKIP("Xvfb is not installed; scripts/test.sh installs it");
            // A display number of our own: the process id keeps parallel
            // test runs apart.
            const QString number = QString::number(100 + QCoreApplication::applicationPid() % 800);
            display.start(u"Xvfb"_s, {u":"_s + number, u"-nolisten"_s, u"tcp"_s});
            QVERIFY(display.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(u"/tmp/.X11-unix/X"_s + number), 20'000);
            environment.insert(u"DISPLAY"_s, u":"_s + number);
            environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        }

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(flagged(u"started"_s).size(), DOWNLOADS, 60'000);
        QTRY_COMPARE_WITH_TIMEOUT(flagged(u"guard"_s).size(), 1, 10'000);

        const pid_t pid = pid_t(child.processId());
        if (how == u"display") {
            display.terminate();
            QVERIFY(display.waitForFinished(20'000));
        } else {
            const int number = how == u"SIGTERM"  ? SIGTERM
                               : how == u"SIGINT" ? SIGINT
                               : how == u"SIGHUP" ? SIGHUP
                                                  : SIGKILL;
            QCOMPARE(::kill(pid, number), 0);
        }
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray errors = child.readAllStandardError();
        if (expected_status < 0) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
            QCOMPARE(child.exitCode(), expected_status);
        }
        QVERIFY2(!errors.contains("Sanitizer"), errors.constData());

        // Engines, their helpers and the guard end within seconds of the
        // program, however it ended.
        QStringList pids = flagged(u"engine"_s) + flagged(u"guard"_s);
        for (const QString &engine : flagged(u"helper"_s))
            pids << read_text(flags.filePath(u"helper-"_s + engine));
        QCOMPARE(pids.size(), 2 * DOWNLOADS + 1);
        for (const QString &alive : std::as_const(pids))
            QTRY_VERIFY2_WITH_TIMEOUT(!process_alive(alive.toLongLong()), qPrintable(alive),
                                      15'000);

        for (const QString &engine : flagged(u"started"_s)) {
            // The engine runs in the download directory under a name of its
            // own.
            const QString output = read_text(flags.filePath(u"started-"_s + engine));
            QVERIFY2(QFile::exists(QDir(out.path()).filePath(output + u".part"_s)),
                     qPrintable(output));
        }
    }

    void the_guard_ends_only_the_groups_still_noted() {
        QTemporaryDir flags;
        QVERIFY(flags.isValid());
        qputenv("KESTRUNE_QUIT_FLAGS", QFile::encodeName(flags.path()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRUNE_QUIT_CHILD"_s, u"groups"_s);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30'000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList groups = read_text(flags.filePath(u"groups"_s)).split(u' ');
        QCOMPARE(groups.size(), 3);
        const auto end_all = qScopeGuard([&groups] {
            for (const QString &group : groups)
                ::kill(-pid_t(group.toLongLong()), SIGKILL);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!process_alive(groups.at(0).toLongLong()), 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(!process_alive(groups.at(2).toLongLong()), 10'000);
        QVERIFY(process_alive(groups.at(1).toLongLong()));
    }

    // The program's own FFmpeg run (a conversion to 3GP) is a child like
    // the engine: killing the program outright ends it too.
    void a_kill_during_the_programs_own_conversion_leaves_nothing_running() {
        QTemporaryDir flags;
        QVERIFY(flags.isValid());
        qputenv("KESTRUNE_QUIT_FLAGS", QFile::encodeName(flags.path()));
        const QString bin = flags.filePath(u"bin"_s);
        QVERIFY(QDir().mkpath(bin));
        QFile ffmpeg(bin + u"/ffmpeg"_s);
        QVERIFY(ffmpeg.open(QIODevice::WriteOnly));
        ffmpeg.write("#!/bin/sh\n: > \"$KESTRUNE_QUIT_FLAGS/ffmpeg-$$\"\nexec sleep 600\n");
        ffmpeg.close();
        QVERIFY(ffmpeg.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        fake->set_scenario(
            {{u"default"_s,
              QJsonObject{{u"steps"_s, QJsonArray{QJsonObject{{u"write"_s, u"{output}"_s},
                                                              {u"text"_s, u"video"_s}}}}}}});

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRUNE_QUIT_CHILD"_s, u"ffmpeg"_s);
        environment.insert(u"PATH"_s, bin + u':' + environment.value(u"PATH"_s));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(flagged(u"ffmpeg"_s).size(), 1, 60'000);
        const qint64 converter = flagged(u"ffmpeg"_s).constFirst().toLongLong();
        QVERIFY(process_alive(converter));

        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(30'000));
        QTRY_VERIFY_WITH_TIMEOUT(!process_alive(converter), 5'000);
    }
};

int main(int argc, char **argv) {
    qargc = argc;
    qargv = argv;
    if (qEnvironmentVariable("KESTRUNE_QUIT_CHILD") == u"ffmpeg")
        return run_conversion();
    if (qEnvironmentVariable("KESTRUNE_QUIT_CHILD") == u"groups")
        run_noted_groups();
    if (qEnvironmentVariableIsSet("KESTRUNE_QUIT_CHILD")) {
        // As main() does: the icon resource lives in a static library.
        Q_INIT_RESOURCE(resources);
        return run_program(argc, argv);
    }
    QApplication app(argc, argv);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit_signals.moc"
