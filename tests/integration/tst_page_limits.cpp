// The page fetch ends, with a reason, against servers that never finish: one
// that trickles a byte at a time (only an overall deadline ends it), one that
// stops sending (the stall time-out), and one whose page has no end (the size
// cap, which also bounds what the fetch holds in memory). A stop request of
// the fetching thread ends it too.

#include "fakes/slow_http_server.h"
#include "platform/failures.h"
#include "platform/http_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Limits = kestrune::QtHttpClient::Limits;

Q_DECLARE_METATYPE(SlowHttpServer::Mode)

namespace {

// The process's peak resident memory so far, in KiB (Linux).
qint64 peak_memory_kib() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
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
