// Whatever makes the program quit, its downloads are stopped by the time Qt
// has said it is about to quit. At a Windows log-off or shutdown that signal
// is all there is: Qt's Windows plugin sends it from WM_ENDSESSION, outside
// the event loop, and Windows ends the process once it returns. Both ways
// are driven here: File, Exit through the event loop, and the signal sent
// the way that plugin sends it.

#include "classes/mainwindow.h"
#include "classes/session_end.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/media_engine.h"
#include "support/processes.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int DOWNLOADS = 2;

// Each download notes its process id, writes its .part file, starts a
// helper as yt-dlp starts FFmpeg, notes that, and waits to be stopped.
QJsonObject hanging_downloads(const QString &flags) {
    const QJsonObject download{
        {u"steps"_s,
         QJsonArray{
             QJsonObject{{u"write"_s, QString(flags + u"/engine-{pid}"_s)}, {u"text"_s, u""_s}},
             QJsonObject{{u"write"_s, u"{output}.part"_s}, {u"text"_s, u"partial"_s}},
             QJsonObject{{u"spawn"_s, QJsonArray{u"sleep"_s, u"600"_s}},
                         {u"pid_file"_s, QString(flags + u"/helper-{address}"_s)}},
             QJsonObject{{u"hang"_s, true}},
         }}};
    return {{u"default"_s, download}};
}

QStringList flagged(const QString &flags, const QString &kind) {
    return QDir(flags).entryList({kind + u"-*"_s}, QDir::Files);
}

QList<qint64> noted_processes(const QString &flags) {
    QList<qint64> pids;
    for (const QString &name : flagged(flags, u"engine"_s))
        pids << name.mid(name.indexOf(u'-') + 1).toLongLong();
    for (const QString &name : flagged(flags, u"helper"_s)) {
        QFile file(QDir(flags).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            pids << file.readAll().trimmed().toLongLong();
    }
    return pids;
}

// Answers the quit question that opens next: Quit or Cancel, with or
// without "Don't ask again"; counts the questions in `asked`.
void answer_quit_question(bool quit, bool silence, int *asked) {
    // Polled rather than waited for: the question's own event loop runs
    // inside whatever waits, and must not be waited for from below it.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!question || question->objectName() != u"quitQuestion"_s)
            return;
        poll->stop();
        poll->deleteLater();
        ++*asked;
        QCOMPARE(question->text(), u"Downloads are running. Quit and stop them?"_s);
        question->checkBox()->setChecked(silence);
        if (quit)
            question->findChild<QPushButton *>(u"quitButton"_s)->click();
        else
            question->button(QMessageBox::Cancel)->click();
    });
    poll->start(20);
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeYtDlp> fake;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
    }

    void quitting_stops_downloads_before_the_signal_returns_data() {
        QTest::addColumn<bool>("session_end");
        QTest::addRow("File, Exit") << false;
        QTest::addRow("log-off or shutdown") << true;
    }

    void quitting_stops_downloads_before_the_signal_returns() {
        QFETCH(bool, session_end);
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(hanging_downloads(flags.path()));
        SettingsManager::instance().set_settings(settings_for(out.path()));

        MainWindow window;
        kestrune::stop_work_before_quit(*qApp, window);
        window.reinit_model();
        VideoList videos;
        for (int i = 0; i < DOWNLOADS; ++i)
            videos.append({u"Video %1"_s.arg(i), u"a%1"_s.arg(i)});
        window.show_videos(videos);
        for (int row = 0; row < DOWNLOADS; ++row)
            set_tick(*window.model, row, Qt::Checked);
        window.dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"helper"_s).size(), DOWNLOADS, 30'000);
        const QList<qint64> pids = noted_processes(flags.path());
        QCOMPARE(pids.size(), 2 * DOWNLOADS);

        if (session_end) {
            QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        } else {
            auto *exit = window.findChild<QAction *>(u"actionExit"_s);
            QVERIFY(exit);
            // Asked once, and answered: quit.
            int asked = 0;
            answer_quit_question(true, false, &asked);
            QTimer::singleShot(0, exit, &QAction::trigger);
            // Only so that a broken Exit fails here instead of hanging.
            QTimer::singleShot(60'000, qApp, [] { QCoreApplication::exit(1); });
            QCOMPARE(QCoreApplication::exec(), 0);
            QCOMPARE(asked, 1);
        }

        // No event has been handled since: the stop was over on return.
        QCOMPARE(window.download_thread_count(), 0);
        for (const qint64 pid : pids)
            QVERIFY2(process_gone_within(pid, 2000), qPrintable(QString::number(pid)));
        QStringList parts;
        for (int i = 0; i < DOWNLOADS; ++i)
            parts << kestrune::staging_name(u"Video_%1"_s.arg(i)) + u".mp4.part"_s;
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), parts);
    }

    // File, Exit with downloads under way asks; Cancel leaves them running,
    // and "Don't ask again" is kept in the library for the next time.
    // Closing the window (its title bar's button) asks the same.
    void quitting_asks_while_downloads_run() {
        QTemporaryDir out;
        QTemporaryDir flags;
        QVERIFY(out.isValid() && flags.isValid());
        fake->set_scenario(hanging_downloads(flags.path()));
        SettingsManager::instance().set_settings(settings_for(out.path()));
        MainWindow window;
        window.reinit_model();
        window.show_videos({{u"Video 0"_s, u"a0"_s}});
        set_tick(*window.model, 0, Qt::Checked);
        window.dl_vids();
        QTRY_COMPARE_WITH_TIMEOUT(flagged(flags.path(), u"helper"_s).size(), 1, 30'000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int asked = 0;
        answer_quit_question(false, false, &asked);
        window.findChild<QAction *>(u"actionExit"_s)->trigger();
        QTRY_COMPARE(asked, 1);
        answer_quit_question(false, false, &asked);
        QVERIFY(!window.close());
        QCOMPARE(asked, 2);
        QVERIFY(window.isVisible());
        QCOMPARE(window.download_thread_count(), 1);

        answer_quit_question(true, true, &asked);
        QTimer::singleShot(0, window.findChild<QAction *>(u"actionExit"_s), &QAction::trigger);
        QTimer::singleShot(60'000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(asked, 3);
        QCOMPARE(window.library->setting(u"window/ask_before_quit"_s), u"0"_s);
    }
};

QTEST_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
