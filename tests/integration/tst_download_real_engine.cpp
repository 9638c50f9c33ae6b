// Downloads through the real yt-dlp (Debian's release and the current one)
// and FFmpeg: a clip made by ffmpeg at test time, served by a web server on
// 127.0.0.1, fetched by yt-dlp's generic extractor.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "classes/video_table_model.h"
#include "platform/media_engine.h"
#include "platform/metadata_client.h"
#include "support/engines.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The media files of a folder: its archive of downloaded videos, which every
// finished download adds to, is looked at on its own.
QStringList entries_of(const QString &directory) {
    QStringList names =
        QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(u"archive.txt"_s);
    return names;
}

// Every file below the directory, as a path relative to it.
QStringList files_below(const QString &directory) {
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(directory).relativeFilePath(it.next());
        if (!file.endsWith(u"archive.txt"_s))
            files << file;
    }
    files.sort();
    return files;
}

// Makes the directory the process's current one while it lives.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QString &directory)
        : saved_(QDir::currentPath()) {
        QDir::setCurrent(directory);
    }
    ~CurrentDirectory() { QDir::setCurrent(saved_); }
    CurrentDirectory(const CurrentDirectory &) = delete;
    CurrentDirectory &operator=(const CurrentDirectory &) = delete;

private:
    QString saved_;
};

} // namespace

class TestDownloadRealEngine : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir media;
    QProcess server;
    QString clip_url;
    QString long_url;

    // A window listing the clip once, under the given title, with its row
    // ticked; the settings store holds the given record.
    std::unique_ptr<MainWindow> window_with(const SettingsRecord &settings, const QString &title,
                                            const QString &url = {}) {
        SettingsManager::instance().set_settings(settings);
        auto window = std::make_unique<MainWindow>();
        window->reinit_model();
        window->show_videos({VideoEntry{title, url.isEmpty() ? clip_url : url}});
        set_tick(*window->model, 0, Qt::Checked);
        return window;
    }

private Q_SLOTS:
    void initTestCase_data() { add_engine_rows(); }

    void init() { KESTRUNE_USE_ROW_ENGINE(); }

    void initTestCase() {
        QVERIFY(home.isValid());
        QVERIFY(media.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        for (const QString &tool : {u"yt-dlp"_s, u"ffmpeg"_s, u"python3"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed; scripts/test.sh installs it"_s));
        }

        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=duration=3:size=320x240:rate=25"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=duration=3"_s, u"-shortest"_s, media.filePath(u"clip.mp4"_s)});
        QVERIFY(ffmpeg.waitForFinished(120'000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        // Ten minutes of sound behind a tiny picture: its extraction to MP3
        // takes long enough to be interrupted.
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"color=size=16x16:rate=1:duration=600"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=duration=600"_s, u"-shortest"_s, media.filePath(u"long.mp4"_s)});
        QVERIFY(ffmpeg.waitForFinished(300'000));
        QCOMPARE(ffmpeg.exitCode(), 0);

        // Port 0: the server takes a free port and says which.
        server.setProgram(u"python3"_s);
        server.setArguments({u"-u"_s, u"-m"_s, u"http.server"_s, u"--bind"_s, u"127.0.0.1"_s,
                             u"--directory"_s, media.path(), u"0"_s});
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start();
        QVERIFY(server.waitForStarted());
        static const QRegularExpression port(u"port (\\d+)"_s);
        QString banner;
        const auto port_known = [&] {
            banner += QString::fromUtf8(server.readAll());
            return port.match(banner).hasMatch();
        };
        QTRY_VERIFY_WITH_TIMEOUT(port_known(), 30'000);
        clip_url = u"http://127.0.0.1:%1/clip.mp4"_s.arg(port.match(banner).captured(1));
        long_url = u"http://127.0.0.1:%1/long.mp4"_s.arg(port.match(banner).captured(1));
    }

    void cleanupTestCase() {
        server.kill();
        server.waitForFinished();
    }

    // yt-dlp expands "~" and environment variables in its output template:
    // neither a title nor a download directory may steer the file elsewhere,
    // and a name too long for the file system is cut to fit. The directories
    // are relative, so "~/x" is a folder named "~" in the current one.
    void exact_names_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        // 264 bytes in UTF-8; cut to 80 characters (240 bytes) on Linux.
        const QString japanese(88, QChar(0x65E5));
        QString emoji;
        for (int i = 0; i < 200; ++i)
            emoji += u"\U0001F600"_s;
        const struct {
            const char *name;
            QString directory;
            QString title;
            QString file;
        } cases[] = {
            {"variable", u"out"_s, u"Echo $HOME"_s, u"Echo_$HOME.mp4"_s},
            {"braced variable", u"out"_s, u"${PATH}"_s, u"${PATH}.mp4"_s},
            {"tilde", u"out"_s, u"~user"_s, u"~user.mp4"_s},
            {"template field", u"out"_s, u"%(id)s"_s, u"%(id)s.mp4"_s},
            {"percent", u"out"_s, u"100 %"_s, u"100_%.mp4"_s},
            {"slash", u"out"_s, u"a/b"_s, u"ab.mp4"_s},
            {"88 Japanese", u"out"_s, japanese, japanese.first(80) + u".mp4"_s},
            {"200 emoji", u"out"_s, emoji, emoji.first(2 * 60) + u".mp4"_s},
            {"tilde directory", u"~/x"_s, u"Clip"_s, u"Clip.mp4"_s},
            {"variable directory", u"$HOME/y"_s, u"Clip"_s, u"Clip.mp4"_s},
            {"percent directory", u"100%"_s, u"Clip"_s, u"Clip.mp4"_s},
        };
        for (const auto &one : cases)
            QTest::addRow("%s", one.name) << one.directory << one.title << one.file;
    }

    void exact_names() {
        QFETCH(QString, directory);
        QFETCH(QString, title);
        QFETCH(QString, file);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const CurrentDirectory current(work.path());

        const auto window = window_with(settings_for(directory), title);
        DownloadThread worker(clip_url, title);
        QString failure;
        bool completed = false;
        connect(&worker, &DownloadThread::downloadCompleteSignal, window.get(),
                [&] { completed = true; });
        connect(&worker, &DownloadThread::downloadFailedSignal, window.get(),
                [&](const QString &reason) { failure = reason; });
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 120'000);
        QTRY_VERIFY_WITH_TIMEOUT(completed || !failure.isEmpty(), 10'000);
        QVERIFY2(completed, qPrintable(failure));

        QCOMPARE(files_below(work.path()), QStringList{directory + u'/' + file});
        window->populate_window_list();
        QCOMPARE(cell_text(*window->model, 0, 3), u"Complete"_s);
        for (const QString &stray : files_below(home.path()))
            QVERIFY2(!stray.endsWith(u".mp4"_s), qPrintable(stray));
    }

    // The worker's signals in the order the window receives them, then the
    // table rebuild that its completion causes.
    void video_download_completes_the_row() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString title = u"Clip: 100% (%(id)s)"_s;
        const auto window = window_with(settings_for(out.path()), title);

        DownloadThread worker(clip_url, title);
        QStringList events;
        connect(&worker, &DownloadThread::downloadProgressSignal, window.get(),
                [&](const ProgressReport &report) {
                    events << u"progress %1 %2"_s.arg(report.percent).arg(report.progress);
                });
        connect(&worker, &DownloadThread::downloadCompleteSignal, window.get(), [&] {
            events << u"complete"_s;
            window->populate_window_list();
        });
        connect(&worker, &DownloadThread::downloadFailedSignal, window.get(),
                [&](const QString &reason) { events << u"failed "_s + reason; });
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 60'000);
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty() && !events.last().startsWith(u"progress"_s),
                                 10'000);

        QCOMPARE(events.last(), u"complete"_s);
        QVERIFY2(events.size() >= 2, qPrintable(events.join(u", "_s)));
        QCOMPARE(events.at(events.size() - 2), u"progress 100 100.0 %"_s);
        for (const QString &event : events.first(events.size() - 1))
            QVERIFY2(event.endsWith(u" %"_s), qPrintable(event));
        QCOMPARE(entries_of(out.path()), QStringList{u"Clip_100%_(%(id)s).mp4"_s});
        QCOMPARE(cell_text(*window->model, 0, 3), u"Complete"_s);
    }

    // The folder's archive is the engine's own: a clip that the command-line
    // yt-dlp downloaded under another name shows "Complete" and says why; a
    // download on purpose still writes the file; and the engine skips what
    // Kestrune recorded.
    void archive_is_shared_with_the_engine() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString engine = kestrune::ToolInventory::instance().yt_dlp().path;
        QProcess cli;
        cli.setWorkingDirectory(out.path());
        cli.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList archived{u"--download-archive"_s, u"archive.txt"_s, u"-o"_s,
                                   u"elsewhere.%(ext)s"_s,  u"--"_s,          clip_url};
        cli.start(engine, archived);
        QVERIFY(cli.waitForFinished(120'000));
        QVERIFY2(cli.exitCode() == 0, cli.readAll().constData());
        QVERIFY(QFile::exists(out.filePath(u"elsewhere.mp4"_s)));

        const auto window = window_with(settings_for(out.path()), u"Clip"_s);
        QCOMPARE(cell_text(*window->model, 0, 3), u"Complete"_s);
        QVERIFY2(cell_tool_tip(*window->model, 0, 3).contains(u"archive.txt"_s),
                 qPrintable(cell_tool_tip(*window->model, 0, 3)));

        auto *view = window->findChild<QTreeView *>(u"treeView"_s);
        view->setCurrentIndex(window->model->index(0, 1));
        window->findChild<QAction *>(u"downloadAgainAction"_s)->trigger();
        QCOMPARE(window->download_thread_count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 120'000);
        QCOMPARE(cell_text(*window->model, 0, 3), u"Complete"_s);
        QCOMPARE(entries_of(out.path()), QStringList({u"Clip.mp4"_s, u"elsewhere.mp4"_s}));

        // Recorded once, as the engine wrote it.
        QFile archive(out.filePath(u"archive.txt"_s));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), QByteArray("generic clip\n"));
        archive.close();

        // What Kestrune alone recorded, the engine skips.
        QVERIFY(archive.remove());
        QVERIFY(QFile::remove(out.filePath(u"Clip.mp4"_s)));
        window->download_manager->retry({window->model->row(0).key});
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 120'000);
        QVERIFY(QFile::exists(out.filePath(u"Clip.mp4"_s)));
        cli.start(engine, archived);
        QVERIFY(cli.waitForFinished(120'000));
        QVERIFY2(cli.readAll().contains("recorded in the archive"), "the engine downloaded again");
    }

    void audio_only_keeps_only_the_mp3() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        SettingsRecord settings = settings_for(out.path());
        settings["audio_only"] = true;
        const auto window = window_with(settings, u"Song"_s);

        DownloadThread worker(clip_url, u"Song"_s);
        int completions = 0;
        connect(&worker, &DownloadThread::downloadCompleteSignal, window.get(),
                [&] { ++completions; });
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 120'000);
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 10'000);
        QCOMPARE(entries_of(out.path()), QStringList{u"Song.mp3"_s});
    }

    // Quitting while FFmpeg extracts the audio leaves nothing under the
    // finished name: the engine works in a folder of its own and moves the
    // MP3 out only once it is whole. The next press downloads it again.
    void quitting_during_extraction_leaves_no_finished_file() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString unfinished = QDir(out.path()).filePath(u".kestrune-unfinished"_s);
        const auto extracting = [&] {
            return !QDir(unfinished).entryList({u"*.mp3*"_s}, QDir::Files).isEmpty();
        };
        {
            auto window = window_with(settings_for(out.path(), true), u"Long"_s, long_url);
            window->dl_vids();
            QTRY_VERIFY_WITH_TIMEOUT(extracting() || window->downloads_idle(), 300'000);
            QVERIFY2(!window->downloads_idle(), "the extraction ended before it could be stopped");
            // What File, Exit does to the downloads.
            window.reset();
        }
        QVERIFY(!QFileInfo::exists(QDir(out.path()).filePath(u"Long.mp3"_s)));
        const auto window = window_with(settings_for(out.path(), true), u"Long"_s, long_url);
        QCOMPARE(cell_text(*window->model, 0, 3), QString());
        window->dl_vids();
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 300'000);
        QCOMPARE(cell_text(*window->model, 0, 3), u"Complete"_s);
        QCOMPARE(entries_of(out.path()), QStringList{u"Long.mp3"_s});
        // The whole ten minutes, not the extraction that was cut short.
        QProcess ffprobe;
        ffprobe.start(u"ffprobe"_s,
                      {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s,
                       u"csv=p=0"_s, QDir(out.path()).filePath(u"Long.mp3"_s)});
        QVERIFY(ffprobe.waitForFinished(60'000));
        const double seconds = ffprobe.readAllStandardOutput().trimmed().toDouble();
        QVERIFY2(seconds > 590, qPrintable(QString::number(seconds)));
    }

    // Through the "Download" button: the failure shows in the row.
    void unreachable_proxy_fails_the_row() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        quint16 closed_port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closed_port = probe.serverPort();
        }
        SettingsRecord settings = settings_for(out.path());
        settings["proxy_server_type"] = "HTTPS";
        settings["proxy_server_addr"] = "127.0.0.1";
        settings["proxy_server_port"] = QString::number(closed_port).toStdString();
        const auto window = window_with(settings, u"Clip"_s);

        window->dl_vids();
        QCOMPARE(window->download_thread_count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(window->downloads_idle(), 60'000);
        QCOMPARE(cell_text(*window->model, 0, 3), u"Failed"_s);

        QCOMPARE(cell_tool_tip(*window->model, 0, 3), u"The proxy could not be reached."_s);
        QCOMPARE(window->download_manager->summary().done, 0);
        QVERIFY(entries_of(out.path()).isEmpty());
    }

    // A title is data. The engine reads the title of a page on 127.0.0.1
    // (its generic extractor) holding bytes that are not UTF-8, an escaped
    // half surrogate pair, a right-to-left override, a line break, a tab and
    // 10 KB of text; the program names the file after the title as it shows
    // it, and the finished download is recognised as such.
    void a_hostile_title_names_a_recognised_file() {
        const QByteArray title =
            "caf\xe9 &#xD800; \xe2\x80\xaegpj.exe\nline\ttab " + QByteArray(10 * 1024, 'x');
        QFile page(media.filePath(u"hostile.html"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                   "</title></head><body><video src=\"clip.mp4\"></video></body></html>");
        page.close();
        const QString address = QString(clip_url).replace(u"clip.mp4"_s, u"hostile.html"_s);

        const QString shown = kestrune::YtDlpMetadataClient().video(address)->title();
        QVERIFY2(shown.startsWith(u"caf\uFFFD \uFFFD gpj.exe line tab xxx"_s),
                 qPrintable(shown.left(80)));
        // Cut on arrival, then the override taken out.
        QCOMPARE(shown.size(), kestrune::MAX_TITLE_LENGTH - 1);

        QTemporaryDir out;
        const QString stem =
            kestrune::target_path_stem(out.path(), kestrune::sanitize_filename(shown));
        kestrune::EngineRunOptions options;
        options.output_stem = stem;
        kestrune::MediaEngine engine(std::move(options));
        const kestrune::DownloadOutcome outcome = engine.download(address);
        QVERIFY2(outcome.kind == kestrune::DownloadOutcome::Kind::Succeeded,
                 qPrintable(outcome.reason));
        QVERIFY(kestrune::is_download_complete(stem));
        QCOMPARE(entries_of(out.path()), QStringList{QFileInfo(stem).fileName() + u".mp4"_s});
    }
};

QTEST_MAIN(TestDownloadRealEngine)
#include "tst_download_real_engine.moc"
