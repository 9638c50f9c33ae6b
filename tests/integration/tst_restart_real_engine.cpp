// A queue outlives the program, with the real yt-dlp (Debian's release and
// the current one): ten clips queued, the program quit while three download,
// started again and resumed; every file ends complete and byte for byte the
// one served, the three cut short continued from their .part files. The
// clips are made by ffmpeg and served on 127.0.0.1 at a capped rate, with
// byte ranges, so that a download takes a few seconds.

#include "classes/library_store.h"
#include "classes/mainwindow.h"
#include "classes/queue_pacing.h"
#include "classes/settings_manager.h"
#include "classes/video_table_model.h"
#include "platform/media_engine.h"
#include "support/engines.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int CLIPS = 10;

QByteArray read_file(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The engine's unfinished files that have bytes, in the download folder's
// folder for them.
int parts_under_way(const QString &directory) {
    int count = 0;
    const QDir unfinished(QDir(directory).filePath(kestrune::UNFINISHED_FOLDER.toString()));
    for (const QFileInfo &part :
         unfinished.entryInfoList({u"*.part"_s}, QDir::Files | QDir::Hidden))
        count += part.size() > 0 ? 1 : 0;
    return count;
}

void no_wait_between_videos(MainWindow &window) {
    kestrune::QueuePacing pacing;
    pacing.mode = kestrune::QueuePacing::Mode::Never;
    window.download_manager->set_pacing(pacing);
}

} // namespace

class TestRestartRealEngine : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir media;
    QProcess server;
    QString base_url;

private Q_SLOTS:
    void initTestCase_data() { add_engine_rows(); }

    void init() { KESTRUNE_USE_ROW_ENGINE(); }

    void initTestCase() {
        QVERIFY(home.isValid() && media.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        for (const QString &tool : {u"yt-dlp"_s, u"ffmpeg"_s, u"python3"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed; scripts/test.sh installs it"_s));
        }
        // Ten clips that differ in their bytes, so that a file given the
        // wrong clip's bytes shows.
        for (int clip = 1; clip <= CLIPS; ++clip) {
            QProcess ffmpeg;
            ffmpeg.start(u"ffmpeg"_s,
                         {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"testsrc=duration=4:size=320x240:rate=25"_s, u"-f"_s, u"lavfi"_s,
                          u"-i"_s, u"sine=frequency=%1:duration=4"_s.arg(200 + 40 * clip),
                          u"-shortest"_s, u"-metadata"_s, u"comment=clip %1"_s.arg(clip),
                          media.filePath(u"clip%1.mp4"_s.arg(clip))});
            QVERIFY(ffmpeg.waitForFinished(120'000));
            QCOMPARE(ffmpeg.exitCode(), 0);
        }
        // About twelve seconds a clip: three are sure to be under way at once.
        const qint64 size = QFileInfo(media.filePath(u"clip1.mp4"_s)).size();
        server.setProgram(u"python3"_s);
        server.setArguments({QStringLiteral(KESTRUNE_FAKES_DIR "/throttled_http_server.py"),
                             media.path(), QString::number(std::max<qint64>(size / 12, 1024))});
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start();
        QVERIFY(server.waitForStarted());
        static const QRegularExpression port(u"port (\\d+)"_s);
        QString banner;
        const auto port_known = [&] {
            banner += QString::fromUtf8(server.readAllStandardOutput());
            return port.match(banner).hasMatch();
        };
        QTRY_VERIFY_WITH_TIMEOUT(port_known(), 30'000);
        base_url = u"http://127.0.0.1:%1/"_s.arg(port.match(banner).captured(1));
    }

    void cleanupTestCase() {
        server.kill();
        server.waitForFinished();
    }

    void a_queue_cut_short_by_quitting_finishes_byte_for_byte() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        SettingsManager::instance().set_settings(settings_for(out.path()));
        VideoList clips;
        for (int clip = 1; clip <= CLIPS; ++clip)
            clips.append({u"Clip %1"_s.arg(clip), base_url + u"clip%1.mp4"_s.arg(clip)});
        {
            MainWindow window;
            window.reinit_model();
            window.show_videos(clips);
            for (int row = 0; row < CLIPS; ++row)
                set_tick(*window.model, row, Qt::Checked);
            no_wait_between_videos(window);
            window.dl_vids();
            QTRY_COMPARE_WITH_TIMEOUT(parts_under_way(out.path()), 3, 120'000);
            // The window goes as it does on quitting: its downloads stop.
        }
        QCOMPARE(parts_under_way(out.path()), 3);

        // The offer is read once the window has painted.
        MainWindow again;
        again.show();
        auto *notice = again.findChild<QWidget *>(u"libraryNotice"_s);
        QVERIFY(notice);
        QTRY_VERIFY(!notice->isHidden());
        QCOMPARE(notice->findChild<QLabel *>(u"libraryNoticeLabel"_s)->text(),
                 u"10 downloads were not finished."_s);
        no_wait_between_videos(again);
        notice->findChild<QPushButton *>(u"resumeUnfinishedButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(again.downloads_idle(), 600'000);
        QCOMPARE(again.download_manager->summary().done, CLIPS);
        for (int clip = 1; clip <= CLIPS; ++clip) {
            const QByteArray served = read_file(media.filePath(u"clip%1.mp4"_s.arg(clip)));
            QVERIFY2(read_file(out.filePath(u"Clip_%1.mp4"_s.arg(clip))) == served,
                     qPrintable(u"Clip %1 differs from what was served"_s.arg(clip)));
        }
        QCOMPARE(parts_under_way(out.path()), 0);
        // The three cut short went on from where they were.
        const QString said = QString::fromUtf8(server.readAllStandardOutput());
        QVERIFY2(said.count(u"resumed "_s) >= 3, qPrintable(said));
    }
};

QTEST_MAIN(TestRestartRealEngine)
#include "tst_restart_real_engine.moc"
