// What the user is told when yt-dlp or FFmpeg cannot be found. PATH points
// at a directory of the test's own making, which holds the fake yt-dlp, a
// stand-in FFmpeg, both or neither.

#include "classes/download_thread.h"
#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "support/dialog_watcher.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString NO_YT_DLP = u"sudo apt install yt-dlp"_s;
const QString NO_FFMPEG = u"sudo apt install ffmpeg"_s;

// A directory to serve as the whole PATH, holding only the programs asked for
// (and python3, which the fake yt-dlp runs on).
class ProgramDir {
public:
    ProgramDir(bool yt_dlp, bool ffmpeg)
        : saved_path_(qgetenv("PATH")) {
        QFile::link(u"/usr/bin/python3"_s, dir_.filePath(u"python3"_s));
        if (yt_dlp)
            QFile::link(QStringLiteral(KESTRUNE_FAKES_DIR) + u"/yt-dlp"_s,
                        dir_.filePath(u"yt-dlp"_s));
        if (ffmpeg) {
            QFile file(dir_.filePath(u"ffmpeg"_s));
            if (file.open(QIODevice::WriteOnly))
                file.write("#!/bin/sh\nexit 0\n");
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    ~ProgramDir() { qputenv("PATH", saved_path_); }
    ProgramDir(const ProgramDir &) = delete;
    ProgramDir &operator=(const ProgramDir &) = delete;

private:
    QTemporaryDir dir_;
    QByteArray saved_path_;
};

bool all_finished(const MainWindow &window) {
    return window.downloads_idle();
}

} // namespace

class TestMissingPrograms : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir downloads;
    std::unique_ptr<FakeYtDlp> fake;

    static void fetch(MainWindow &window, const QString &text) {
        window.ui->chanUrlEdit->setText(text);
        window.ui->getVidListButton->click();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid() && downloads.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
        // Every download fails at once; every listing gives two videos.
        fake->set_scenario(
            {{u"rules"_s,
              QJsonArray{QJsonObject{
                  {u"address_contains"_s, u"/channel/"_s},
                  {u"steps"_s,
                   QJsonArray{out_step(uR"({"id": "aaaaaaaaaaa", "title": "One"})"_s),
                              out_step(uR"({"id": "bbbbbbbbbbb", "title": "Two"})"_s)}}}}},
             {u"default"_s,
              QJsonObject{{u"steps"_s, QJsonArray{err_step(u"ERROR: no"_s)}}, {u"exit"_s, 1}}}});
    }

    // Two presses of Download: what is missing is said once, in addition to
    // each row's own failure.
    void download_says_once_data() {
        QTest::addColumn<bool>("yt_dlp");
        QTest::addColumn<bool>("ffmpeg");
        QTest::addColumn<bool>("audio_only");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("named");

        QTest::addRow("no yt-dlp")
            << false << true << false << u"Missing program"_s << QStringList{NO_YT_DLP};
        QTest::addRow("neither, audio only")
            << false << false << true << u"Missing programs"_s << QStringList{NO_YT_DLP, NO_FFMPEG};
        QTest::addRow("no FFmpeg, audio only")
            << true << false << true << u"Missing program"_s << QStringList{NO_FFMPEG};
        // Joining video and audio into MP4 needs FFmpeg too.
        QTest::addRow("no FFmpeg, video mp4")
            << true << false << false << u"Missing program"_s << QStringList{NO_FFMPEG};
        QTest::addRow("both there, audio only")
            << true << true << true << QString() << QStringList{};
    }

    void download_says_once() {
        QFETCH(bool, yt_dlp);
        QFETCH(bool, ffmpeg);
        QFETCH(bool, audio_only);
        QFETCH(QString, title);
        QFETCH(QStringList, named);

        SettingsManager::instance().set_settings(settings_for(downloads.path(), audio_only));
        const ProgramDir programs(yt_dlp, ffmpeg);
        MainWindow window;
        window.reinit_model();
        window.show_videos({{u"One"_s, u"a1"_s}, {u"Two"_s, u"a2"_s}});
        DialogWatcher dialogs;

        for (int press = 0; press < 2; ++press) {
            for (int row = 0; row < 2; ++row)
                set_tick(*window.model, row, Qt::Checked);
            window.ui->downloadSelectedVidsButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(all_finished(window), 30000);
            // Each press is a batch of its own: both rows ran again.
            QCOMPARE(window.download_manager->summary().failed, 2);
            for (int row = 0; row < 2; ++row)
                QTRY_COMPARE_WITH_TIMEOUT(cell_text(*window.model, row, 3), u"Failed"_s, 30000);
        }
        if (!yt_dlp) {
            QCOMPARE(cell_tool_tip(*window.model, 0, 3),
                     u"yt-dlp is not installed or could not be started."_s);
        }
        QTest::qWait(200);
        QCOMPARE(dialogs.titles, title.isEmpty() ? QStringList{} : QStringList{title});
        for (const QString &command : {NO_YT_DLP, NO_FFMPEG}) {
            QCOMPARE(dialogs.texts.join(u'\n').contains(command), named.contains(command));
        }
    }

    // A Fetch without yt-dlp could only fail, so it starts nothing and says
    // why each time; "Fetch" can be pressed again.
    void fetch_without_yt_dlp_says_so_every_time() {
        SettingsManager::instance().set_settings(settings_for(downloads.path(), false));
        const ProgramDir programs(false, true);
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        for (int press = 1; press <= 2; ++press) {
            fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), press, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(window.ui->getVidListButton->isEnabled(), 30000);
        }
        QCOMPARE(dialogs.titles, QStringList({u"Missing program"_s, u"Missing program"_s}));
        QVERIFY(dialogs.texts.first().contains(NO_YT_DLP));
        QVERIFY(dialogs.texts.first().contains(u"yt-dlp.exe beside kestrune.exe"_s));
        QCOMPARE(window.get_list_thread, nullptr);
    }

    // Without FFmpeg an audio-only Fetch still lists; the first says why
    // downloads will fail, the second and the Download after it say nothing.
    void fetch_without_ffmpeg_lists_and_says_so_once() {
        SettingsManager::instance().set_settings(settings_for(downloads.path(), true));
        const ProgramDir programs(true, false);
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        for (int press = 1; press <= 2; ++press) {
            fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
            QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(window.ui->getVidListButton->isEnabled(), 30000);
            window.reinit_model();
        }
        QCOMPARE(dialogs.titles, QStringList{u"Missing program"_s});
        QVERIFY(dialogs.texts.first().contains(NO_FFMPEG));
        QVERIFY(dialogs.texts.first().contains(u"ffmpeg.exe beside kestrune.exe"_s));
        QVERIFY(!dialogs.texts.first().contains(NO_YT_DLP));
    }
};

QTEST_MAIN(TestMissingPrograms)
#include "tst_missing_programs.moc"
