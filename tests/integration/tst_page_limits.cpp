// The page fetch ends, with a reason, against servers that never finish: one
// that trickles a byte at a time (only an overall deadline ends it), one that
// stops sending (the stall time-out), and one whose page has no end (the size
// cap, which also bounds what the fetch holds in memory). A stop request of
// the fetching thread ends it too.

#include "classes/video_source.h"
#include "fakes/local_http_server.h"
#include "fakes/slow_http_server.h"
#include "platform/failures.h"
#include "platform/http_client.h"
#include "support/peak_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <functional>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Limits = kestrune::QtHttpClient::Limits;

Q_DECLARE_METATYPE(SlowHttpServer::Mode)

namespace {

// `size` zero bytes, gzip-compressed: a few kilobytes on the wire.
QByteArray gzip_of_zeros(qsizetype size) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray chunk(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    for (qsizetype done = 0; done < size; done += chunk.size()) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        stream.avail_in = uInt(chunk.size());
        const int flush = done + chunk.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Resolves a channel as a Fetch does: the channel page of the site address
// is fetched, here from the stand-in site. What went wrong, in the user's
// words, or the identifier.
QString resolve_channel(const QString &site_base, const QString &handle) {
    qputenv("KESTRUNE_SITE_BASE", site_base.toUtf8());
    QString result;
    try {
        VideoSource source;
        result = u"id "_s + source.get_channel_id(u"https://www.youtube.com/"_s + handle);
    } catch (const kestrune::Failure &failure) {
        result = failure.message();
    }
    qunsetenv("KESTRUNE_SITE_BASE");
    return result;
}

} // namespace

class TestPageLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_page_that_never_ends_is_cut_data() {
        QTest::addColumn<SlowHttpServer::Mode>("mode");
        QTest::addColumn<qint64>("stall_ms");
        QTest::addColumn<qint64>("deadline_ms");
        QTest::addColumn<qint64>("max_bytes");
        QTest::addColumn<bool>("limit_message"); // a message for the user, or a plain failure
        QTest::addColumn<QString>("reason");

        QTest::addRow("trickle: the deadline")
            << SlowHttpServer::Mode::Trickle << qint64(20'000) << qint64(1'500) << qint64(16 << 20)
            << true
            << u"The page at this address did not arrive within 1.5 s; Kestrune stopped waiting."_s;
        QTest::addRow("stall: the stall time-out")
            << SlowHttpServer::Mode::Stall << qint64(500) << qint64(60'000) << qint64(16 << 20)
            << false << u"no data for 0.5 s from "_s;
        QTest::addRow("endless page: the size cap")
            << SlowHttpServer::Mode::Endless << qint64(20'000) << qint64(60'000) << qint64(1 << 20)
            << true
            << u"The page at this address is larger than 1 MiB, more than any channel page; "
               u"Kestrune stopped reading it."_s;
    }

    void a_page_that_never_ends_is_cut() {
        QFETCH(SlowHttpServer::Mode, mode);
        QFETCH(qint64, stall_ms);
        QFETCH(qint64, deadline_ms);
        QFETCH(qint64, max_bytes);
        QFETCH(bool, limit_message);
        QFETCH(QString, reason);

        SlowHttpServer server(mode);
        kestrune::QtHttpClient client(Limits{std::chrono::milliseconds(stall_ms),
                                             std::chrono::milliseconds(deadline_ms), max_bytes});
        const qint64 memory_before = peak_memory_kib();
        QElapsedTimer clock;
        clock.start();
        QString message;
        bool as_limit = false;
        try {
            client.get(server.url(u"/@endless"_s));
            QFAIL("the fetch came back with a page");
        } catch (const kestrune::PageLimitExceeded &failure) {
            as_limit = true;
            message = failure.message();
        } catch (const kestrune::AddressFailure &failure) {
            message = failure.message();
        }
        // Ends near its limit; the margin only absorbs a loaded machine.
        QVERIFY2(clock.elapsed() < std::max(stall_ms, deadline_ms) + 15'000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(as_limit, limit_message);
        QVERIFY2(message.startsWith(reason), qPrintable(message));
        // What was taken stays near the cap: the server could send no more
        // than the cap and what the sockets buffer.
        QVERIFY2(server.sent() < max_bytes + (16 << 20),
                 qPrintable(QString::number(server.sent())));
        const qint64 growth_kib = peak_memory_kib() - memory_before;
        QVERIFY2(growth_kib < 64 * 1024, qPrintable(QString::number(growth_kib)));
    }

    // The whole channel resolution against hostile pages of a stand-in site
    // (KESTRUNE_SITE_BASE): each ends with a reason, in bounded memory, and
    // nothing outside the web is ever read.
    void hostile_channel_pages_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("answer");
        QTest::addRow("an ordinary page") << u"/@fine"_s << u"id UCfromPage"_s;
        QTest::addRow("gzip bomb") << u"/@bomb"_s << QString();
        QTest::addRow("redirect to a local file") << u"/@file"_s << u"Invalid URL"_s;
        QTest::addRow("endless page")
            << u"endless"_s
            << u"The page at this address is larger than 16 MiB, more than any channel page; "
               u"Kestrune stopped reading it."_s;
    }

    void hostile_channel_pages() {
        QFETCH(QString, page);
        QFETCH(QString, answer);
        LocalHttpServer server;
        server.serve(u"/@fine"_s, "\"externalId\":\"UCfromPage\"");
        LocalHttpServer::Response bomb;
        bomb.body = gzip_of_zeros(qsizetype(256) << 20);
        bomb.headers = "Content-Encoding: gzip\r\n";
        server.set_response(u"/@bomb"_s, bomb);
        server.redirect(u"/@file"_s, u"file:///etc/passwd"_s);
        SlowHttpServer endless(SlowHttpServer::Mode::Endless);

        const qint64 memory_before = peak_memory_kib();
        const QString base = page == u"endless"_s ? endless.url({}) : server.url({});
        const QString result = resolve_channel(base, page == u"endless"_s ? u"@x"_s : page.mid(1));
        const qint64 growth_kib = peak_memory_kib() - memory_before;
        qInfo("%s: peak memory grew by %lld KiB", qPrintable(page), growth_kib);
        if (answer.isEmpty()) {
            // Qt's own guard or the size cap: a failure either way.
            QVERIFY2(!result.startsWith(u"id "_s), qPrintable(result));
        } else {
            QCOMPARE(result, answer);
        }
        if (page == u"endless"_s) {
            // The fetch keeps up to 16 MiB of a page; grown by doubling, and
            // with the copies the address sanitizer holds back after they
            // are freed, that is some 100 MiB here, and no more however long
            // the page.
            QVERIFY2(endless.sent() < (32 << 20), qPrintable(QString::number(endless.sent())));
            QVERIFY2(growth_kib < 160 * 1024, qPrintable(QString::number(growth_kib)));
        } else {
            QVERIFY2(growth_kib < 64 * 1024, qPrintable(QString::number(growth_kib)));
            QCOMPARE(server.requests(), QStringList{page});
        }
    }

    void a_stop_request_of_the_thread_ends_the_fetch() {
        SlowHttpServer server(SlowHttpServer::Mode::Trickle);
        bool stopped = false;
        QElapsedTimer clock;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                kestrune::QtHttpClient().get(server.url(u"/@slow"_s));
            } catch (const kestrune::RunStopped &) {
                stopped = true;
            } catch (...) {
            }
        }));
        thread->start();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 1, 10'000);
        clock.start();
        thread->requestInterruption();
        QVERIFY(thread->wait(10'000));
        QVERIFY(stopped);
        QVERIFY2(clock.elapsed() < 5'000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestPageLimits)
#include "tst_page_limits.moc"
