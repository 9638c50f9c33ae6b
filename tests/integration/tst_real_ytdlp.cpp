// The metadata client and the error mapping against the real yt-dlp, in
// Debian's release and in the current one,
// reading a clip made by ffmpeg and served on 127.0.0.1 (yt-dlp's generic
// extractor): the argument lists are ones the real program takes, and its
// real failures come out as the right kinds.

#include "fakes/local_http_server.h"
#include "platform/failures.h"
#include "platform/metadata_client.h"
#include "platform/ytdlp_runner.h"
#include "support/engines.h"
#include "support/temporary_home.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Makes one small clip and one HTTP server for the whole run, then puts the same tests through a
// single metadata client under each engine row. Qt Test calls initTestCase once but init before
// each test, so the engine is chosen anew while clip, server and client stay. The clip's address
// must give a title and a listing of one entry, and bad addresses must give typed exceptions.
class TestRealYtDlp : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the server is gone by the time the folder
    // holding its clip is removed.
    std::unique_ptr<LocalHttpServer> server;
    kestrune::YtDlpMetadataClient client;

private Q_SLOTS:
    void initTestCase_data() { add_engine_rows(); }

    void init() { KESTRUNE_USE_ROW_ENGINE(); }

    void initTestCase() {
        use_temporary_home(home);
        // A skip in initTestCase keeps the tests from running, so none of them meets a null
        // server.
        if (kestrune::YtDlpRunner::locate_program().isEmpty())
            QSKIP("yt-dlp is not installed (scripts/test.sh installs it)");
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("ffmpeg is not installed (scripts/test.sh installs it)");
        const QString clip = dir.filePath(u"clip.mp4"_s);
        QCOMPARE(QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                                 u"-i"_s, u"testsrc=duration=1:size=64x48:rate=5"_s,
                                                 u"-pix_fmt"_s, u"yuv420p"_s, clip}),
                 0);
        server = std::make_unique<LocalHttpServer>();
        server->serve_file(u"/media/clip.mp4"_s, clip, "video/mp4");
    }

    void video_title_and_availability() {
        const auto video = client.video(server->url(u"/media/clip.mp4"_s));
        video->check_availability();
        QCOMPARE(video->title(), u"clip"_s);
    }

    void flat_listing_of_a_single_media_file() {
        const auto playlist = client.playlist(server->url(u"/media/clip.mp4"_s));
        QCOMPARE(playlist->video_addresses().size(), 1);
        QCOMPARE(playlist->video_at(0)->title(), u"clip"_s);
        // Entries count from 0, so in a listing of one, index 1 is the first past the end.
        QVERIFY_THROWS_EXCEPTION(kestrune::IndexFailure, playlist->video_at(1));
    }

    void real_failures_by_kind() {
        try {
            client.video(server->url(u"/media/missing.mp4"_s))->title();
            QFAIL("no failure");
        } catch (const kestrune::HttpErrorStatus &failure) {
            QCOMPARE(failure.code(), 404);
            QCOMPARE(failure.reason_phrase(), u"Not Found"_s);
        }

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // The port must be read before close(), after which serverPort() gives 0. The system
        // picked a free one, so a connection to it is refused once nothing listens.
        const QString refused =
            u"http://127.0.0.1:"_s + QString::number(closed.serverPort()) + u"/x.mp4"_s;
        closed.close();
        // A refused connection says nothing about the address.
        try {
            client.playlist(refused);
            QFAIL("no failure");
        } catch (const kestrune::EngineProblem &failure) {
            QCOMPARE(failure.cause(), kestrune::FailureCause::NoConnection);
        }
        // The second address begins with a dash, as an option does, and must still end in a
        // failure that carries a message.
        for (const QString &address : {u"notaurl"_s, u"-notanoption"_s}) {
            try {
                client.playlist(address);
                QFAIL("no failure");
            } catch (const kestrune::HttpErrorStatus &) {
                // The two wrong kinds are caught ahead of the general one, since handlers are
                // tried in order.
                QFAIL("taken for an HTTP error status");
            } catch (const kestrune::VideoUnavailableFailure &) {
                QFAIL("taken for an unavailable video");
            } catch (const kestrune::MetadataClientFailure &failure) {
                QVERIFY2(!failure.message().isEmpty(), qPrintable(address));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRealYtDlp)
#include "tst_real_ytdlp.moc"
