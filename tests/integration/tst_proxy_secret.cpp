// A proxy password must not be readable by other local users: while the
// real yt-dlp downloads through a SOCKS5 proxy that asks for a user name and
// password, no process on the machine shows the password in its argument
// list (what ps and /proc/PID/cmdline show to everyone), and yet the proxy
// receives it. Runs with both engine versions; the clip, the web server and
// the proxy are all on 127.0.0.1.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "support/settings_records.h"
#include "support/temporary_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr auto PASSWORD = "s3cret-Pa55";

// Starts a server program that prints "port N" first, and gives N.
quint16 start_server(QProcess &server, const QString &program, const QStringList &arguments) {
    server.setProgram(program);
    server.setArguments(arguments);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start();
    if (!server.waitForStarted())
        return 0;
    static const QRegularExpression port(u"port (\\d+)"_s);
    QString banner;
    for (int i = 0; i < 300 && !port.match(banner).hasMatch(); ++i) {
        server.waitForReadyRead(100);
        banner += QString::fromUtf8(server.readAll());
    }
    return quint16(port.match(banner).captured(1).toUInt());
}

// The argument lists of every process now running, as everyone may read
// them, NULs between arguments made spaces.
QStringList all_command_lines() {
    QStringList lines;
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile file(u"/proc/%1/cmdline"_s.arg(pid));
        if (file.open(QIODevice::ReadOnly))
            lines << QString::fromUtf8(file.readAll().replace('\0', ' '));
    }
    return lines;
}

} // namespace

class TestProxySecret : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir media;
    QProcess web;
    QString clip_url;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid() && media.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        for (const QString &tool : {u"ffmpeg"_s, u"python3"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed; scripts/test.sh installs it"_s));
        }
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=duration=2:size=160x120:rate=10"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=duration=2"_s, u"-shortest"_s, media.filePath(u"clip.mp4"_s)});
        QVERIFY(ffmpeg.waitForFinished(120'000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        const quint16 port = start_server(web, u"python3"_s,
                                          {u"-u"_s, u"-m"_s, u"http.server"_s, u"--bind"_s,
                                           u"127.0.0.1"_s, u"--directory"_s, media.path(), u"0"_s});
        QVERIFY(port != 0);
        clip_url = u"http://127.0.0.1:%1/clip.mp4"_s.arg(port);
    }

    void cleanupTestCase() {
        web.kill();
        web.waitForFinished();
    }

    void password_stays_out_of_every_command_line_data() {
        QTest::addColumn<QString>("engine");
        QTest::addRow("yt-dlp 2023.03.04") << u"/usr/bin/yt-dlp"_s;
        QTest::addRow("yt-dlp 2026.08.19")
            << QDir::cleanPath(QStringLiteral(KESTRUNE_TEST_DATA_DIR) +
                               u"/../../../shared/engines/yt-dlp-2026.08.19/yt-dlp"_s);
    }

    void password_stays_out_of_every_command_line() {
        QFETCH(QString, engine);
        if (!QFileInfo(engine).isExecutable())
            QSKIP(qPrintable(u"no yt-dlp at "_s + engine));
        QTemporaryDir bin;
        QTemporaryDir out;
        QVERIFY(bin.isValid() && out.isValid());
        QVERIFY(QFile::link(engine, bin.filePath(u"yt-dlp"_s)));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        const auto restore_path = qScopeGuard([&] { qputenv("PATH", path); });

        // The proxy holds back its first answer for a second, so that the
        // engine is certainly looked at while it runs.
        const QString proxy_log = out.filePath(u"proxy.log"_s);
        QProcess proxy;
        const quint16 proxy_port = start_server(
            proxy, QStringLiteral(KESTRUNE_FAKES_DIR "/socks5_proxy"), {proxy_log, u"1"_s});
        QVERIFY(proxy_port != 0);
        const auto stop_proxy = qScopeGuard([&] {
            proxy.kill();
            proxy.waitForFinished();
        });

        SettingsRecord settings = settings_for(out.filePath(u"media"_s));
        settings["proxy_server_type"] = "SOCKS5";
        settings["proxy_server_addr"] = "kestrune:" + std::string(PASSWORD) + "@127.0.0.1";
        settings["proxy_server_port"] = std::to_string(proxy_port);
        SettingsManager::instance().set_settings(settings);
        MainWindow window;
        DownloadThread worker(clip_url, u"Clip"_s);
        int completions = 0;
        connect(&worker, &DownloadThread::downloadCompleteSignal, this, [&] { ++completions; });

        int engine_seen = 0;
        QStringList leaks;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            for (const QString &line : all_command_lines()) {
                if (line.contains(QLatin1StringView(PASSWORD)))
                    leaks << line;
                else if (line.contains(u"--config-locations - "_s) && line.contains(clip_url))
                    ++engine_seen;
            }
        });
        look.start(20);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 120'000);
        look.stop();

        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        QVERIFY(engine_seen > 0);
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 10'000);
        QVERIFY(QFile::exists(out.filePath(u"media/Clip.mp4"_s)));
        QFile log(proxy_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(QByteArray(QByteArray("kestrune:") + PASSWORD + "\n")));
    }
};

QTEST_MAIN(TestProxySecret)
#include "tst_proxy_secret.moc"
