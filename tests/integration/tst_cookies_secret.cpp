// Cookies get the real yt-dlp (both releases) past a site that serves only
// a signed-in session: a clip served on 127.0.0.1 to requests that carry
// the cookie. With the cookies file the download succeeds, without it the
// reason names the refusal; and while the engine runs, the file's path is
// in no process's argument list or environment, which other local users
// may read.

#include "fakes/local_http_server.h"
#include "platform/media_engine.h"
#include "support/engines.h"
#include "support/temporary_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What every local user may read of each running process: its argument
// list and (for our own processes) its environment.
QStringList process_texts() {
    QStringList texts;
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        for (const char *part : {"cmdline", "environ"}) {
            QFile file(u"/proc/%1/%2"_s.arg(pid, QLatin1StringView(part)));
            if (file.open(QIODevice::ReadOnly))
                texts << QString::fromUtf8(file.readAll().replace('\0', ' '));
        }
    }
    return texts;
}

} // namespace

class TestCookiesSecret : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir work;
    LocalHttpServer server;
    QString cookies_file;

private Q_SLOTS:
    void initTestCase_data() { add_engine_rows(); }

    void initTestCase() {
        QVERIFY(home.isValid() && work.isValid());
        use_temporary_home(home);
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("ffmpeg is not installed; scripts/test.sh installs it");
        const QString clip = work.filePath(u"clip.mp4"_s);
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=duration=2:size=160x120:rate=10"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=duration=2"_s, u"-shortest"_s, clip});
        QVERIFY(ffmpeg.waitForFinished(120'000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        LocalHttpServer::Response members;
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        members.body = file.readAll();
        members.content_type = "video/mp4";
        members.required_cookie = "session=k3stRune";
        server.set_response(u"/members/clip.mp4"_s, members);

        // A folder name with a space and a quote, as a user's may have.
        const QString folder = work.filePath(u"my \"cookies\""_s);
        QVERIFY(QDir().mkpath(folder));
        cookies_file = folder + u"/youtube.txt"_s;
    }

    void init() {
        KESTRUNE_USE_ROW_ENGINE();
        // The engine writes the jar back when it ends: every case starts
        // from the file as a browser extension exports it.
        QFile file(cookies_file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tk3stRune\n");
    }

    void download_needs_the_cookies_data() {
        QTest::addColumn<bool>("with_cookies");
        QTest::addRow("with the cookies file") << true;
        QTest::addRow("without cookies") << false;
    }

    void download_needs_the_cookies() {
        QFETCH(bool, with_cookies);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        kestrune::EngineRunOptions options;
        options.output_stem = out.filePath(u"Clip"_s);
        if (with_cookies) {
            options.cookies.kind = kestrune::CookieSource::Kind::File;
            options.cookies.file = cookies_file;
        }
        kestrune::MediaEngine engine(options);

        // Looked at from another thread while the engine runs.
        std::atomic<bool> running{true};
        std::atomic<int> engine_seen{0};
        QStringList leaks;
        std::thread look([&] {
            const QString url = server.url(u"/members/clip.mp4"_s);
            while (running) {
                for (const QString &text : process_texts()) {
                    if (text.contains(u"youtube.txt"_s))
                        leaks << text.left(300);
                    else if (text.contains(url) && text.contains(u"--config-locations"_s))
                        ++engine_seen;
                }
                QThread::msleep(20);
            }
        });
        const kestrune::DownloadOutcome outcome =
            engine.download(server.url(u"/members/clip.mp4"_s));
        running = false;
        look.join();

        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        if (with_cookies) {
            QVERIFY(engine_seen > 0);
            QCOMPARE(outcome.kind, kestrune::DownloadOutcome::Kind::Succeeded);
            QVERIFY(QFile::exists(out.filePath(u"Clip.mp4"_s)));
        } else {
            QCOMPARE(outcome.kind, kestrune::DownloadOutcome::Kind::Failed);
            QCOMPARE(outcome.reason, u"The site refused the download (HTTP 403 Forbidden)."_s);
            QCOMPARE(outcome.retry_class, kestrune::RetryClass::None);
        }
    }
};

QTEST_GUILESS_MAIN(TestCookiesSecret)
#include "tst_cookies_secret.moc"
