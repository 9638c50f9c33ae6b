// Download dispatch against the fake yt-dlp: every fake download notes its
// start in a flag directory, writes its .part file, reports progress and then
// waits until the test lets it go, so the test decides when each one ends.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/diagnostics.h"
#include "platform/media_engine.h"
#include "support/processes.h"
#include "support/settings_records.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

enum class Ending { Succeed, Fail, Hang };

// One fake download of any address. Flags: "started-<address>" and
// "engine-<process id>" appear when it starts, "ended-<address>" just before
// it exits, and "release-<address>" (made by the test) lets it go on; a
// hanging one starts a child and leaves its process id in "child-<address>".
QJsonObject download_scenario(const QString &flags, Ending ending) {
    const QString flag = flags + u"/%1-{address}"_s;
    QJsonArray steps{
        QJsonObject{{u"write"_s, flag.arg(u"started"_s)}, {u"text"_s, u""_s}},
        QJsonObject{{u"write"_s, QString(flags + u"/engine-{pid}"_s)}, {u"text"_s, u""_s}},
        QJsonObject{{u"write"_s, u"{output}.part"_s}, {u"text"_s, u"partial"_s}},
        out_step(u"kestrune-progress:{\"status\": \"downloading\", \"_percent_str\": \" 50.0%\", "
                 "\"speed\": 1048576, \"eta\": 7}"_s),
    };
    if (ending == Ending::Hang) {
        // Like yt-dlp with FFmpeg running: a child that must die with it.
        steps.append(QJsonObject{{u"spawn"_s, QJsonArray{u"sleep"_s, u"600"_s}},
                                 {u"pid_file"_s, flag.arg(u"child"_s)}});
        steps.append(QJsonObject{{u"hang"_s, true}});
    } else {
        steps.append(QJsonObject{{u"wait_for"_s, flag.arg(u"release"_s)}, {u"timeout"_s, 120}});
    }
    if (ending == Ending::Succeed)
        steps.append(QJsonObject{{u"rename"_s, u"{output}.part"_s}, {u"to"_s, u"{output}"_s}});
    else
        steps.append(err_step(u"ERROR: fake failure of {address}"_s));
    steps.append(QJsonObject{{u"write"_s, flag.arg(u"ended"_s)}, {u"text"_s, u""_s}});
    return QJsonObject{{u"default"_s, QJsonObject{{u"steps"_s, steps},
                                                  {u"exit"_s, ending == Ending::Succeed ? 0 : 1}}}};
}

// Addresses whose fake download has started, in no particular order.
QStringList flagged(const QString &flags, const QString &kind) {
    QStringList addresses;
    for (const QString &name : QDir(flags).entryList({kind + u"-*"_s}, QDir::Files))
        addresses << name.mid(kind.size() + 1);
    return addresses;
}

void release(const QString &flags, const QString &address) {
    QFile file(flags + u"/release-"_s + address);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

VideoList numbered_videos(int count) {
    VideoList videos;
    for (int i = 1; i <= count; ++i)
        videos.append({u"Video %1"_s.arg(i), u"a%1"_s.arg(i)});
    return videos;
}

void tick_all(MainWindow &window) {
    for (int row = 0; row < window.model->rowCount(); ++row)
        window.model->item(row, 0)->setCheckState(Qt::Checked);
}

std::unique_ptr<MainWindow> window_listing(const VideoList &videos) {
    auto window = std::make_unique<MainWindow>();
    window->reinit_model();
    window->video_entries = videos;
    window->populate_window_list();
    tick_all(*window);
    return window;
}

bool all_finished(const MainWindow &window) {
    for (const auto &worker : window.dl_threads) {
        if (!worker->isFinished())
            return false;
    }
    return true;
}

// The child process of the quitting test: lists the videos, downloads them
// all, and once three fake downloads run, quits the way it is told.
int run_quitting_child(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString flags = qEnvironmentVariable("KESTRUNE_QUIT_FLAGS");
    const int rows = qEnvironmentVariableIntValue("KESTRUNE_QUIT_ROWS");
    const QString how = qEnvironmentVariable("KESTRUNE_QUIT_CHILD");
    SettingsManager::instance().set_settings(
        settings_for(qEnvironmentVariable("KESTRUNE_QUIT_DIR")));

    int status = 0;
    {
        const auto window = window_listing(numbered_videos(rows));
        window->show();
        window->ui->downloadSelectedVidsButton->click();
        if (window->dl_threads.size() != std::size_t(rows))
            return 3;

        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
            if (waited.hasExpired(60'000))
                QApplication::exit(4);
            if (flagged(flags, u"child"_s).size() < 3)
                return;
            poll.stop();
            if (how == u"close")
                window->close();
            else
                window->ui->actionExit->trigger();
        });
        poll.start(50);
        status = app.exec();
    }
    return status;
}

} // namespace

class TestDownloads : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeYtDlp> fake;
    QStringList lines;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
        // Called under the diagnostics lock, from the workers' threads.
        kestrune::set_diagnostic_reader([this](const QString &line) { lines.append(line); });
    }

    void cleanupTestCase() { kestrune::set_diagnostic_reader({}); }

    void no_ticked_row_starts_nothing() {
        const auto window = window_listing(numbered_videos(2));
        for (int row = 0; row < 2; ++row)
            window->model->item(row, 0)->setCheckState(Qt::Unchecked);
        window->vid_dl_indexes = {7};
        window->dl_vids();
        QVERIFY(window->vid_dl_indexes.isEmpty());
        QVERIFY(window->dl_threads.empty());
    }

    void fourth_starts_when_first_ends_data() {
        QTest::addColumn<bool>("succeed");
        QTest::addRow("first succeeds") << true;
        QTest::addRow("first fails") << false;
    }

    void fourth_starts_when_first_ends() {
        QFETCH(bool, succeed);
        lines.clear();
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(
            download_scenario(flags.path(), succeed ? Ending::Succeed : Ending::Fail));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(4));

        window->ui->downloadSelectedVidsButton->click();
        QCOMPARE(window->vid_dl_indexes, QList<int>({0, 1, 2, 3}));
        QCOMPARE(window->dl_threads.size(), std::size_t(4));
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        // Progress of the running ones reaches their rows.
        QTRY_COMPARE_WITH_TIMEOUT(window->model->item(0, 3)->text().isEmpty() +
                                      window->model->item(1, 3)->text().isEmpty() +
                                      window->model->item(2, 3)->text().isEmpty() +
                                      window->model->item(3, 3)->text().isEmpty(),
                                  1, 30'000);
        for (int row = 0; row < 4; ++row) {
            const QStandardItem *cell = window->model->item(row, 3);
            if (!cell->text().isEmpty())
                QCOMPARE(cell->toolTip(), u"1.0 MiB/s, 00:07 left"_s);
        }
        // The fourth stays back for as long as the three run.
        QTest::qWait(1500);
        const QStringList running = flagged(flags.path(), u"started"_s);
        QCOMPARE(running.size(), 3);

        const QString first = running.first();
        const int first_row = first.mid(1).toInt() - 1;
        release(flags.path(), first);
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 4, 30'000);
        QVERIFY(flagged(flags.path(), u"ended"_s).contains(first));
        QCOMPARE(flagged(flags.path(), u"ended"_s).size(), 1);

        if (succeed) {
            QTRY_COMPARE_WITH_TIMEOUT(window->model->item(first_row, 3)->text(), u"Complete"_s,
                                      30'000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(window->model->item(first_row, 3)->text(), u"Failed"_s,
                                      30'000);
            QCOMPARE(window->model->item(first_row, 3)->toolTip(), u"fake failure of "_s + first);
            // The failure is also one line on standard output.
            kestrune::set_diagnostic_reader({});
            QCOMPARE(lines, QStringList{u"Download failed: %1: fake failure of %1"_s.arg(first)});
            kestrune::set_diagnostic_reader([this](const QString &line) { lines.append(line); });
        }

        for (const QString &address : flagged(flags.path(), u"started"_s))
            release(flags.path(), address);
        QTRY_VERIFY_WITH_TIMEOUT(all_finished(*window), 30'000);
        QCOMPARE(window->download_semaphore.available(), 3);
    }

    void settings_saved_while_waiting_do_not_reach_waiting_workers() {
        QTemporaryDir before;
        QTemporaryDir after;
        QTemporaryDir flags;
        QVERIFY(before.isValid() && after.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager &store = SettingsManager::instance();
        store.set_settings(settings_for(before.path()));
        const auto window = window_listing(numbered_videos(4));

        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        const SettingsRecord saved = settings_for(after.path());
        QVERIFY(store.save_settings_to_file(saved));
        store.set_settings(saved);
        for (int i = 1; i <= 4; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(all_finished(*window), 30'000);

        QCOMPARE(fake->calls().size(), 4);
        const QStringList four{u"Video_1.mp4"_s, u"Video_2.mp4"_s, u"Video_3.mp4"_s,
                               u"Video_4.mp4"_s};
        QCOMPARE(QDir(before.path()).entryList(QDir::Files, QDir::Name), four);
        QCOMPARE(QDir(after.path()).entryList(QDir::Files), QStringList());

        // A later press takes the new settings.
        QTRY_VERIFY_WITH_TIMEOUT(window->active_download_stems.isEmpty(), 10'000);
        QFile::remove(flags.filePath(u"started-a1"_s));
        window->model->item(0, 0)->setCheckState(Qt::Checked);
        window->dl_vids();
        QTRY_VERIFY_WITH_TIMEOUT(all_finished(*window), 30'000);
        QCOMPARE(QDir(after.path()).entryList(QDir::Files), QStringList{u"Video_1.mp4"_s});
    }

    // Titles that sanitise alike, and a second press while the first runs,
    // never give two engines on one file.
    void one_download_per_target_stem() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window =
            window_listing({{u"Same: Title"_s, u"a1"_s}, {u"Same Title"_s, u"a2"_s}});

        window->dl_vids();
        window->dl_vids();
        QCOMPARE(window->vid_dl_indexes, QList<int>({0, 1}));
        QCOMPARE(window->dl_threads.size(), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s), QStringList{u"a1"_s},
                                  30'000);
        release(flags.path(), u"a1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(all_finished(*window), 30'000);
        QTRY_VERIFY_WITH_TIMEOUT(window->active_download_stems.isEmpty(), 10'000);

        // Once it has ended, the stem may be downloaded again.
        tick_all(*window);
        window->dl_vids();
        QCOMPARE(window->dl_threads.size(), std::size_t(2));
        QTRY_VERIFY_WITH_TIMEOUT(all_finished(*window), 30'000);
    }

    // Quitting in the middle: every engine and what it started is stopped,
    // the program exits with status 0, and the .part files stay to be
    // resumed.
    void quitting_mid_download_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rows");
        QTest::addRow("Exit, five rows") << u"exit"_s << 5;
        QTest::addRow("window closed, five rows") << u"close"_s << 5;
        QTest::addRow("Exit, 5000 rows") << u"exit"_s << 5000;
    }

    void quitting_mid_download() {
        QFETCH(QString, how);
        QFETCH(int, rows);
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Hang));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRUNE_QUIT_CHILD"_s, how);
        environment.insert(u"KESTRUNE_QUIT_ROWS"_s, QString::number(rows));
        environment.insert(u"KESTRUNE_QUIT_DIR"_s, out.path());
        environment.insert(u"KESTRUNE_QUIT_FLAGS"_s, flags.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(240'000));

        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList started = flagged(flags.path(), u"started"_s);
        QCOMPARE(started.size(), 3);
        // Unfinished files keep the engine's staging name until they are done.
        QStringList parts;
        for (const QString &address : started)
            parts << kestrune::staging_name(u"Video_%1"_s.arg(address.mid(1))) + u".mp4.part"_s;
        parts.sort();
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), parts);
        QList<qint64> pids;
        for (const QString &pid : flagged(flags.path(), u"engine"_s))
            pids << pid.toLongLong();
        for (const QString &address : flagged(flags.path(), u"child"_s)) {
            QFile file(flags.filePath(u"child-"_s + address));
            QVERIFY(file.open(QIODevice::ReadOnly));
            pids << file.readAll().trimmed().toLongLong();
        }
        QCOMPARE(pids.size(), 6);
        for (const qint64 pid : std::as_const(pids)) {
            QVERIFY(pid > 0);
            QVERIFY2(!process_alive(pid), qPrintable(QString::number(pid)));
        }
    }
};

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet("KESTRUNE_QUIT_CHILD"))
        return run_quitting_child(argc, argv);
    QApplication app(argc, argv);
    TestDownloads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloads.moc"
