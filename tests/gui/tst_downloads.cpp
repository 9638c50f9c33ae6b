// Download dispatch against the fake yt-dlp: every fake download notes its
// start in a flag directory, writes its .part file, reports progress and then
// waits until the test lets it go, so the test decides when each one ends.

#include "classes/download_thread.h"
#include "classes/downloads_view.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/diagnostics.h"
#include "platform/media_engine.h"
#include "support/processes.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

enum class Ending { Succeed, Fail, Hang, FailAfterFile };

// The steps of one fake download. Flags: "started-<address>" and
// "engine-<process id>" appear when it starts, "ended-<address>" just before
// it exits, and "release-<address>" (made by the test) lets it go on; a
// hanging one starts a child and leaves its process id in "child-<address>".
// FailAfterFile leaves the finished video file in place and then fails, as an
// audio extraction that goes wrong does.
QJsonObject download_rule(const QString &flags, Ending ending) {
    const QString flag = flags + u"/%1-{address}"_s;
    QJsonArray steps{
        QJsonObject{{u"write"_s, flag.arg(u"started"_s)}, {u"text"_s, u""_s}},
        QJsonObject{{u"write"_s, QString(flags + u"/engine-{pid}"_s)}, {u"text"_s, u""_s}},
        QJsonObject{{u"write"_s, u"{output}.part"_s}, {u"text"_s, u"partial"_s}},
        out_step(u"kestrune-progress:{\"status\": \"downloading\", \"_percent_str\": \" 50.0%\", "
                 "\"speed\": 1048576, \"eta\": 7}"_s),
    };
    if (ending == Ending::FailAfterFile) {
        steps.append(QJsonObject{{u"rename"_s, u"{output}.part"_s}, {u"to"_s, u"{output}"_s}});
        steps.append(out_step(u"kestrune-progress:{\"status\": \"downloading\", "
                              "\"_percent_str\": \"100.0%\"}"_s));
    }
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
    return {{u"steps"_s, steps}, {u"exit"_s, ending == Ending::Succeed ? 0 : 1}};
}

// Every address downloads the same way, except those given their own ending.
QJsonObject download_scenario(const QString &flags, Ending ending,
                              const QMap<QString, Ending> &exceptions = {}) {
    QJsonArray rules;
    for (auto each = exceptions.cbegin(); each != exceptions.cend(); ++each) {
        QJsonObject rule = download_rule(flags, each.value());
        rule.insert(u"address"_s, each.key());
        rules.append(rule);
    }
    return {{u"rules"_s, rules}, {u"default"_s, download_rule(flags, ending)}};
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
        set_tick(*window.model, row, Qt::Checked);
}

std::unique_ptr<MainWindow> window_listing(const VideoList &videos) {
    auto window = std::make_unique<MainWindow>();
    window->reinit_model();
    window->show_videos(videos);
    tick_all(*window);
    // These tests decide when each download ends; the wait between videos
    // that a long batch gets has tests of its own.
    kestrune::QueuePacing pacing;
    pacing.mode = kestrune::QueuePacing::Mode::Never;
    window->download_manager->set_pacing(pacing);
    return window;
}

// The name yt-dlp writes a file under until the download is finished.
QString staged(const QString &file_name) {
    return kestrune::staging_name(file_name);
}

QPushButton *download_button(MainWindow &window) {
    return window.findChild<QPushButton *>(u"downloadSelectedVidsButton"_s);
}

QString progress(const MainWindow &window, int row) {
    return cell_text(*window.model, row, 3);
}

QString summary(const MainWindow &window) {
    return window.findChild<QLabel *>(u"queueSummaryLabel"_s)->text();
}

// Makes the rows the current selection and triggers one of the table's
// context-menu steps on them.
void act_on_rows(MainWindow &window, const QList<int> &rows, const char *action) {
    auto *view = window.findChild<QTreeView *>(u"treeView"_s);
    view->selectionModel()->clear();
    for (const int row : rows) {
        view->selectionModel()->select(window.model->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    auto *step = window.findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY(step);
    step->trigger();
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
        // Quitting goes on without the question (tested with the session's
        // end): the user said not to be asked again.
        window->library->set_setting(u"window/ask_before_quit"_s, u"0"_s);
        window->show();
        download_button(*window)->click();
        // Waiting downloads are no threads.
        if (window->download_thread_count() != std::min(rows, 3))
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
            set_tick(*window->model, row, Qt::Unchecked);
        QVERIFY(!download_button(*window)->isEnabled());
        window->dl_vids();
        QVERIFY(window->downloads_idle());
        QCOMPARE(window->download_thread_count(), 0);
        QCOMPARE(progress(*window, 0), QString());
        QCOMPARE(summary(*window), QString());
    }

    // Waiting rows say "Queued" and start top to bottom, three at a time;
    // a freed place goes to the next row whether the download ended well or
    // not, and the row shows how it ended.
    void queue_starts_in_table_order_data() {
        QTest::addColumn<bool>("succeed");
        QTest::addRow("first succeeds") << true;
        QTest::addRow("first fails") << false;
    }

    void queue_starts_in_table_order() {
        QFETCH(bool, succeed);
        lines.clear();
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(
            flags.path(), Ending::Succeed, {{u"a2"_s, succeed ? Ending::Succeed : Ending::Fail}}));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(6));

        download_button(*window)->click();
        QCOMPARE(window->download_thread_count(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        QStringList first_three = flagged(flags.path(), u"started"_s);
        first_three.sort();
        QCOMPARE(first_three, QStringList({u"a1"_s, u"a2"_s, u"a3"_s}));
        for (int row = 0; row < 3; ++row) {
            QTRY_COMPARE_WITH_TIMEOUT(progress(*window, row), u"50.0 %"_s, 30'000);
            QCOMPARE(cell_tool_tip(*window->model, row, 3), u"1.0 MiB/s, 00:07 left"_s);
        }
        for (int row = 3; row < 6; ++row)
            QCOMPARE(progress(*window, row), u"Queued"_s);
        QCOMPARE(summary(*window), u"3 downloading · 3 queued · 0 done · 0 failed"_s);
        QCOMPARE(window->windowTitle(), u"25 % · Kestrune"_s);
        // The others stay back for as long as the three run.
        QTest::qWait(1000);
        QCOMPARE(flagged(flags.path(), u"started"_s).size(), 3);

        release(flags.path(), u"a2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 4, 30'000);
        QVERIFY(flagged(flags.path(), u"started"_s).contains(u"a4"_s));
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 1), succeed ? u"Complete"_s : u"Failed"_s,
                                  30'000);
        if (!succeed)
            QCOMPARE(cell_tool_tip(*window->model, 1, 3), u"Fake failure of a2."_s);
        release(flags.path(), u"a3"_s);
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 5, 30'000);
        QVERIFY(flagged(flags.path(), u"started"_s).contains(u"a5"_s));

        if (!succeed) {
            // The failure is also one line on standard output.
            QCOMPARE(lines, QStringList{u"Download failed: a2: Fake failure of a2."_s});
        }
        for (int i = 1; i <= 6; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
        QCOMPARE(summary(*window), succeed ? u"0 downloading · 0 queued · 6 done · 0 failed"_s
                                           : u"0 downloading · 0 queued · 5 done · 1 failed"_s);
        QCOMPARE(window->windowTitle(), u"Kestrune"_s);
        QCOMPARE(fake->calls().size(), 6);
    }

    // A finished download changes its own row only: ticks, "Failed" marks
    // and the other rows' bars stay, the rows are the same items (no
    // rebuild), and the finished row is grey, locked and unticked.
    void completion_touches_only_its_row() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(
            download_scenario(flags.path(), Ending::Succeed, {{u"a2"_s, Ending::Fail}}));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(5));
        for (int row = 3; row < 5; ++row)
            set_tick(*window->model, row, Qt::Unchecked);

        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        release(flags.path(), u"a2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 1), u"Failed"_s, 30'000);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 2), u"50.0 %"_s, 30'000);
        set_tick(*window->model, 4, Qt::Checked);

        release(flags.path(), u"a1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 0), u"Complete"_s, 30'000);
        QCOMPARE(cell_flags(*window->model, 0, 0), Qt::ItemIsSelectable | Qt::ItemIsUserTristate);
        QCOMPARE(tick_state(*window->model, 0), Qt::Unchecked);
        QCOMPARE(cell_foreground(*window->model, 0, 1).color(), QColor(128, 128, 128));
        QCOMPARE(progress(*window, 1), u"Failed"_s);
        QCOMPARE(tick_state(*window->model, 1), Qt::Checked);
        QCOMPARE(progress(*window, 2), u"50.0 %"_s);
        QCOMPARE(tick_state(*window->model, 4), Qt::Checked);
        QCOMPARE(progress(*window, 4), QString());

        release(flags.path(), u"a3"_s);
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
    }

    // A new list while three downloads run and two wait: every report finds
    // its own video's row in the new list, or none, and the videos missing
    // from the list go on and count in the summary.
    void new_list_during_downloads() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(5));
        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        // Each of the three has said how far it is (on a busy machine one
        // may say it later than the others).
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE_WITH_TIMEOUT(progress(*window, row), u"50.0 %"_s, 30'000);

        // The same videos at other places, among others that are on disk or
        // new, and a list shorter than the rows of the old downloads.
        QFile(out.filePath(u"On_Disk.mp4"_s)).open(QIODevice::WriteOnly);
        window->handle_video_list({{u"On Disk"_s, u"b1"_s},
                                   {u"Video 4"_s, u"a4"_s},
                                   {u"Video 2"_s, u"a2"_s},
                                   {u"New"_s, u"b2"_s}});
        QCOMPARE(progress(*window, 0), u"Complete"_s);
        QCOMPARE(progress(*window, 1), u"Queued"_s);
        QCOMPARE(progress(*window, 2), u"50.0 %"_s);
        QCOMPARE(progress(*window, 3), QString());
        QVERIFY(!download_button(*window)->isEnabled());
        // All five stay in view, in the order they were queued, with a1 in
        // no row of the new list.
        // Made now, with the queue under way: it shows what is there.
        window->downloads_view->build_now();
        const auto *downloads = window->findChild<QTreeView *>(u"downloadsView"_s);
        QVERIFY(downloads);
        QCOMPARE(downloads->model()->rowCount(), 5);
        QCOMPARE(downloads->model()->index(0, 0).data().toString(), u"Video 1"_s);
        QCOMPARE(downloads->model()->index(0, 1).data().toString(), u"50.0 %"_s);
        QCOMPARE(downloads->model()->index(4, 1).data().toString(), u"Queued"_s);

        // Ticking a video that is under way queues nothing more.
        set_tick(*window->model, 2, Qt::Checked);
        window->dl_vids();
        QCOMPARE(window->download_thread_count(), 3);
        QCOMPARE(summary(*window), u"3 downloading · 2 queued · 0 done · 0 failed"_s);

        // a1 is in no row: it ends, a4 starts in its row of the new list.
        release(flags.path(), u"a1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 1), u"50.0 %"_s, 30'000);
        QCOMPARE(progress(*window, 0), u"Complete"_s);
        QCOMPARE(progress(*window, 3), QString());
        QCOMPARE(summary(*window), u"3 downloading · 1 queued · 1 done · 0 failed"_s);

        release(flags.path(), u"a2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 2), u"Complete"_s, 30'000);
        for (int i = 1; i <= 5; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
        QCOMPARE(progress(*window, 1), u"Complete"_s);
        QCOMPARE(progress(*window, 3), QString());
        QCOMPARE(progress(*window, 0), u"Complete"_s);
        QCOMPARE(summary(*window), u"0 downloading · 0 queued · 5 done · 0 failed"_s);

        // Back to the first list: its finished rows say so, from the queue.
        window->handle_video_list(numbered_videos(5));
        for (int row = 0; row < 5; ++row)
            QCOMPARE(progress(*window, row), u"Complete"_s);
    }

    // Pausing a running download ends its engine and keeps its .part; the
    // freed place goes to the next in line, and Resume puts it back in its
    // place, where the engine starts again on the same file. Moves change
    // which waiting download starts next. All of it through the Downloads
    // tab, with the video list gone.
    void pause_resume_and_reorder() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(6));
        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 0), u"50.0 %"_s, 30'000);
        window->show_videos({});

        window->downloads_view->build_now();
        auto *view = window->findChild<QTreeView *>(u"downloadsView"_s);
        const auto act = [&](const QList<int> &rows, const char *action) {
            view->selectionModel()->clear();
            for (const int row : rows)
                view->selectionModel()->select(view->model()->index(row, 0),
                                               QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
            auto *step = window->findChild<QAction *>(QString::fromLatin1(action));
            QVERIFY(step);
            step->trigger();
        };
        const auto state = [&](int row) { return view->model()->index(row, 1).data().toString(); };
        const auto title = [&](int row) { return view->model()->index(row, 0).data().toString(); };

        // Video 6 goes first among those waiting, Video 4 last.
        act({5}, "downloadsTopAction");
        QCOMPARE(title(0), u"Video 6"_s);
        act({4}, "downloadsBottomAction"); // Video 4, now fifth
        QCOMPARE(title(5), u"Video 4"_s);
        act({1}, "downloadsPauseAction"); // Video 1, running
        QTRY_COMPARE_WITH_TIMEOUT(state(1), u"Paused"_s, 30'000);
        QTRY_VERIFY_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).contains(u"a6"_s), 30'000);
        QCOMPARE(flagged(flags.path(), u"started"_s).size(), 4);
        QCOMPARE(window->download_thread_count(), 3);
        QVERIFY(QFile::exists(out.filePath(staged(u"Video_1"_s) + u".mp4.part"_s)));
        QCOMPARE(summary(*window), u"3 downloading · 2 queued · 0 done · 0 failed · 1 paused"_s);

        act({1}, "downloadsResumeAction");
        QCOMPARE(state(1), u"Queued"_s);
        release(flags.path(), u"a2"_s);
        // Resumed, Video 1 is ahead of Video 5 and Video 4 again.
        QTRY_COMPARE_WITH_TIMEOUT(state(1), u"50.0 %"_s, 30'000);
        QCOMPARE(state(4), u"Queued"_s);
        for (int i = 1; i <= 6; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
        QCOMPARE(summary(*window), u"0 downloading · 0 queued · 6 done · 0 failed"_s);
        int calls_of_a1 = 0;
        for (const QStringList &call : fake->calls())
            calls_of_a1 += call.contains(u"a1"_s);
        QCOMPARE(calls_of_a1, 2);

        act({0, 1}, "downloadsRemoveAction");
        QCOMPARE(view->model()->rowCount(), 4);
        QCOMPARE(summary(*window), u"0 downloading · 0 queued · 4 done · 0 failed"_s);
    }

    // A rate limit at one video holds the whole queue instead of failing
    // every video after it: the video goes back to the front, the queue
    // waits (made short here) and goes on by itself, and the batch ends with
    // every file and no failure. A dropped connection is tried again.
    void rate_limit_holds_the_queue_and_resumes() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        QJsonObject scenario = download_scenario(flags.path(), Ending::Succeed);
        const auto once = [&](const QString &address, const QString &error) {
            QJsonObject rule{
                {u"address"_s, address},
                {u"unless_exists"_s, flags.filePath(u"once-"_s + address)},
                {u"steps"_s,
                 QJsonArray{QJsonObject{{u"write"_s, flags.filePath(u"once-"_s + address)},
                                        {u"text"_s, u""_s}},
                            err_step(error)}},
                {u"exit"_s, 1}};
            QJsonArray rules = scenario.value(u"rules"_s).toArray();
            rules.append(rule);
            scenario.insert(u"rules"_s, rules);
        };
        once(u"a7"_s, u"ERROR: [youtube] a7: This content isn't available, try again later. "
                      "The current session has been rate-limited by YouTube for up to an hour."_s);
        once(u"a12"_s,
             u"ERROR: Unable to download webpage: [Errno 104] Connection reset by peer"_s);
        fake->set_scenario(scenario);
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(20));
        kestrune::DownloadManager &manager = *window->download_manager;
        kestrune::QueuePacing pacing;
        pacing.mode = kestrune::QueuePacing::Mode::Never;
        pacing.rate_limit_wait = std::chrono::milliseconds(2500);
        pacing.transient_waits[0] = std::chrono::milliseconds(1500);
        manager.set_pacing(pacing);
        // Every download ends as soon as it starts.
        for (int i = 1; i <= 20; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QList<kestrune::QueueSummary> ended;
        const QMetaObject::Connection counting =
            connect(&manager, &kestrune::DownloadManager::batchEnded, this,
                    [&ended](const kestrune::QueueSummary &endings) { ended.append(endings); });
        const auto stop_counting = qScopeGuard([counting] { disconnect(counting); });
        window->dl_vids();

        QTRY_COMPARE_WITH_TIMEOUT(manager.hold(), kestrune::DownloadManager::Hold::RateLimited,
                                  60'000);
        const int row_of_a7 = 6;
        QCOMPARE(progress(*window, row_of_a7), u"Waiting: rate limited"_s);
        QVERIFY(summary(*window).contains(u"rate limited, resuming in"_s));
        auto *notice = window->findChild<QWidget *>(u"queueNotice"_s);
        QVERIFY(notice && !notice->isHidden());
        QCOMPARE(manager.summary().failed, 0);

        // A download waiting to retry its dropped connection keeps the batch
        // going: it ends once, with every download in it.
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 90'000);
        QCOMPARE(manager.summary(), (kestrune::QueueSummary{0, 0, 20, 0, 0, 0}));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().done, 20);
        QCOMPARE(manager.hold(), kestrune::DownloadManager::Hold::None);
        QVERIFY(notice->isHidden());
        int calls_of_a7 = 0;
        int calls_of_a12 = 0;
        for (const QStringList &call : fake->calls()) {
            calls_of_a7 += call.contains(u"a7"_s);
            calls_of_a12 += call.contains(u"a12"_s);
        }
        QCOMPARE(calls_of_a7, 2);
        QCOMPARE(calls_of_a12, 2);
    }

    // A paced batch starts one video at a time and says when the next comes.
    void pacing_shows_the_wait() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(3));
        kestrune::QueuePacing pacing;
        pacing.mode = kestrune::QueuePacing::Mode::Always;
        pacing.shortest_wait = pacing.longest_wait = std::chrono::milliseconds(60'000);
        window->download_manager->set_pacing(pacing);
        window->dl_vids();
        QCOMPARE(window->download_thread_count(), 1);
        QVERIFY2(summary(*window).contains(u"next in"_s), qPrintable(summary(*window)));
        // No wait: the rest start at once.
        pacing.mode = kestrune::QueuePacing::Mode::Never;
        window->download_manager->set_pacing(pacing);
        QCOMPARE(window->download_thread_count(), 3);
        for (int i = 1; i <= 3; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
    }

    // Audio only: the video file is there without ".part" while FFmpeg
    // extracts, yet the row is not complete; when extraction fails, the row
    // says "Failed" and is not greyed.
    void audio_extraction_is_not_completion() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::FailAfterFile));
        SettingsManager::instance().set_settings(settings_for(out.path(), true));
        const auto window = window_listing(numbered_videos(1));
        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 0), u"100.0 %"_s, 30'000);
        QVERIFY(QFile::exists(out.filePath(staged(u"Video_1"_s) + u".mp4"_s)));
        window->populate_window_list();
        QCOMPARE(progress(*window, 0), u"100.0 %"_s);
        window->selectAllCheckBox->setChecked(true);
        QCOMPARE(tick_state(*window->model, 0), Qt::Unchecked);

        release(flags.path(), u"a1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 0), u"Failed"_s, 30'000);
        QVERIFY(cell_flags(*window->model, 0, 0) & Qt::ItemIsEditable);
        QCOMPARE(cell_foreground(*window->model, 0, 1).style(), Qt::NoBrush);
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
    }

    // Cancel stops a running download (engine and its child, .part kept) or
    // takes a waiting one out of the line; Retry queues either again.
    void cancel_and_retry() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(
            download_scenario(flags.path(), Ending::Succeed, {{u"a1"_s, Ending::Hang}}));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(5));
        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"child"_s).size(), 1, 30'000);

        act_on_rows(*window, {4}, "cancelDownloadAction");
        QCOMPARE(progress(*window, 4), u"Cancelled"_s);
        act_on_rows(*window, {0}, "cancelDownloadAction");
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 0), u"Cancelled"_s, 30'000);
        QFile child_pid(flags.filePath(u"child-a1"_s));
        QVERIFY(child_pid.open(QIODevice::ReadOnly));
        QTRY_VERIFY_WITH_TIMEOUT(!process_alive(child_pid.readAll().trimmed().toLongLong()),
                                 10'000);
        QVERIFY(QFile::exists(out.filePath(staged(u"Video_1"_s) + u".mp4.part"_s)));
        // Its place went to the next in line; the cancelled one did not run.
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 4, 30'000);
        QVERIFY(!flagged(flags.path(), u"started"_s).contains(u"a5"_s));
        QCOMPARE(summary(*window), u"3 downloading · 0 queued · 0 done · 0 failed · 2 cancelled"_s);

        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        act_on_rows(*window, {0, 4}, "retryDownloadAction");
        QCOMPARE(progress(*window, 0), u"Queued"_s);
        QCOMPARE(progress(*window, 4), u"Queued"_s);
        QCOMPARE(summary(*window), u"3 downloading · 2 queued · 0 done · 0 failed"_s);
        QFile::remove(flags.filePath(u"started-a1"_s));
        for (int i = 1; i <= 5; ++i)
            release(flags.path(), u"a%1"_s.arg(i));
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 60'000);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(progress(*window, row), u"Complete"_s);
        QVERIFY(QFile::exists(out.filePath(u"Video_1.mp4"_s)));
    }

    void a_file_saved_meanwhile_is_kept_and_keep_both_names_the_download() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        const auto window = window_listing(numbered_videos(1));
        window->dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 1, 30'000);
        // The user saves a file of their own under the video's name while it
        // downloads.
        const QString users = out.filePath(u"Video_1.mp4"_s);
        {
            QFile file(users);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the user's own");
        }
        release(flags.path(), u"a1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(progress(*window, 0), u"Failed"_s, 30'000);
        const kestrune::DownloadJob *job = window->download_manager->job(window->model->row(0).key);
        QVERIFY(job && job->name_taken);
        QVERIFY(job->detail().startsWith(u"A different file already has the name Video_1.mp4"_s));

        act_on_rows(*window, {0}, "keepBothAction");
        QCOMPARE(progress(*window, 0), u"Complete"_s);
        QCOMPARE(job->file(), out.filePath(u"Video_1 (2).mp4"_s));
        QFile users_file(users);
        QVERIFY(users_file.open(QIODevice::ReadOnly));
        QCOMPARE(users_file.readAll(), QByteArray("the user's own"));
        QCOMPARE(summary(*window), u"0 downloading · 0 queued · 1 done · 0 failed"_s);
    }

    void settings_saved_while_waiting_do_not_reach_waiting_downloads() {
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
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);

        QCOMPARE(fake->calls().size(), 4);
        const QStringList four{u"Video_1.mp4"_s, u"Video_2.mp4"_s, u"Video_3.mp4"_s,
                               u"Video_4.mp4"_s};
        QCOMPARE(QDir(before.path()).entryList(QDir::Files, QDir::Name), four);
        QCOMPARE(QDir(after.path()).entryList(QDir::Files), QStringList());

        // A later press takes the new settings; the rows follow the new
        // directory, where nothing is finished yet.
        QFile::remove(flags.filePath(u"started-a1"_s));
        set_tick(*window->model, 0, Qt::Checked);
        window->dl_vids();
        QCOMPARE(progress(*window, 1), QString());
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
        QCOMPARE(QDir(after.path()).entryList(QDir::Files), QStringList{u"Video_1.mp4"_s});
        QCOMPARE(progress(*window, 0), u"Complete"_s);
    }

    // Different videos whose titles sanitise alike get files of their own;
    // a second press while one runs does not start it twice.
    void same_title_videos_get_two_files() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        // Bare identifiers, so that the addresses can name flag files.
        const QString first = u"AAAAAAAAAAA"_s;
        const QString second = u"BBBBBBBBBBB"_s;
        const auto window = window_listing(
            {{u"Same: Title"_s, first}, {u"Same Title"_s, second}, {u"Alone"_s, u"a3"_s}});

        window->dl_vids();
        window->dl_vids();
        QCOMPARE(window->download_thread_count(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        for (const QString &address : {first, second, u"a3"_s})
            release(flags.path(), address);
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 30'000);
        QCOMPARE(fake->calls().size(), 3);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({u"Alone.mp4"_s, u"Same_Title_AAAAAAAAAAA.mp4"_s,
                              u"Same_Title_BBBBBBBBBBB.mp4"_s, u"archive.txt"_s}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(progress(*window, row), u"Complete"_s);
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

    // Queue ten, quit while three run, start again: the next window offers
    // the ten, starts nothing by itself, and Resume finishes them all.
    void the_queue_outlives_a_restart() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(download_scenario(flags.path(), Ending::Succeed));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        {
            const auto window = window_listing(numbered_videos(10));
            window->dl_vids();
            QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"started"_s).size(), 3, 30'000);
        }
        QCOMPARE(flagged(flags.path(), u"ended"_s).size(), 0);
        for (int i = 1; i <= 10; ++i)
            release(flags.path(), u"a%1"_s.arg(i));

        // The queue is read once the window has painted.
        MainWindow again;
        again.show();
        auto *notice = again.findChild<QWidget *>(u"libraryNotice"_s);
        QVERIFY(notice);
        QTRY_VERIFY(!notice->isHidden());
        QCOMPARE(notice->findChild<QLabel *>(u"libraryNoticeLabel"_s)->text(),
                 u"10 downloads were not finished."_s);
        QTest::qWait(500);
        QCOMPARE(flagged(flags.path(), u"started"_s).size(), 3);
        kestrune::QueuePacing pacing;
        pacing.mode = kestrune::QueuePacing::Mode::Never;
        again.download_manager->set_pacing(pacing);
        notice->findChild<QPushButton *>(u"resumeUnfinishedButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(again.downloads_idle(), 60'000);
        QCOMPARE(again.download_manager->summary(), (kestrune::QueueSummary{0, 0, 10, 0, 0, 0}));
        for (int i = 1; i <= 10; ++i)
            QVERIFY(QFile::exists(out.filePath(u"Video_%1.mp4"_s.arg(i))));
        // Written with the next commit, half a second later at most.
        again.library->commit();
        QVERIFY(again.library->unfinished().isEmpty());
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
