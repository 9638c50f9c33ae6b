// The queue's pacing rules: when a batch waits between videos, how long, and
// how the pause after a rate limit and the retries of a dropped connection
// grow.

#include "classes/queue_pacing.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono;
using kestrune::QueuePacing;

class TestQueuePacing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on both sides of the automatic limit: 5 videos go unpaced and 6 are paced. One
    // video under "always" and 5000 under "never" show that those modes ignore the batch size.
    void paces_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("batch");
        QTest::addColumn<bool>("paced");
        QTest::addRow("automatic, a handful") << u"automatic"_s << 5 << false;
        QTest::addRow("automatic, a channel") << u"automatic"_s << 6 << true;
        QTest::addRow("always, one") << u"always"_s << 1 << true;
        QTest::addRow("never, thousands") << u"never"_s << 5000 << false;
        QTest::addRow("unknown key is automatic") << u"sometimes"_s << 500 << true;
    }

    void paces() {
        QFETCH(QString, mode);
        QFETCH(int, batch);
        QFETCH(bool, paced);
        QueuePacing pacing;
        pacing.mode = QueuePacing::mode_of(mode);
        QCOMPARE(kestrune::paces(pacing, batch), paced);
        // An unknown key falls back to a mode that has a key of its own, so "sometimes" cannot
        // come back from mode_key and is left out of the round trip.
        if (mode != u"sometimes"_s)
            QCOMPARE(QueuePacing::mode_key(pacing.mode), mode);
    }

    void waits_grow_as_they_should() {
        const QueuePacing pacing;
        // yt-dlp's "sleep" preset: 10 to 20 s.
        QCOMPARE(kestrune::pacing_wait(pacing, 0.0), milliseconds(10'000));
        // The second argument is a fraction of the way through the range: 10 s + 0.5 * (20 s - 10
        // s) = 15 s.
        QCOMPARE(kestrune::pacing_wait(pacing, 0.5), milliseconds(15'000));
        QCOMPARE(kestrune::pacing_wait(pacing, 1.0), milliseconds(20'000));

        const milliseconds hour = minutes(60);
        // With no earlier pause the result is one hour, even though the last argument is true.
        QCOMPARE(kestrune::rate_limit_pause(pacing, std::nullopt, true), hour);
        QCOMPARE(kestrune::rate_limit_pause(pacing, hour, false), hour);
        // True doubles the earlier pause, false repeats it. Six hours would double to twelve, so
        // the next check meets the cap of eight.
        QCOMPARE(kestrune::rate_limit_pause(pacing, hour, true), 2 * hour);
        QCOMPARE(kestrune::rate_limit_pause(pacing, milliseconds(hours(6)), true),
                 milliseconds(hours(8)));

        QCOMPARE(kestrune::transient_retry_wait(pacing, 1), milliseconds(15'000));
        QCOMPARE(kestrune::transient_retry_wait(pacing, 3), milliseconds(180'000));
        // The fourth attempt gets no wait at all, which means no further retry.
        QCOMPARE(kestrune::transient_retry_wait(pacing, 4), std::nullopt);
    }

    void countdown_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::addRow("under a second rounds up") << qint64(200) << u"1 s"_s;
        QTest::addRow("seconds") << qint64(14'000) << u"14 s"_s;
        // 185,000 ms is 3 * 60 + 5 seconds; seconds are padded to two digits once minutes are
        // shown.
        QTest::addRow("minutes") << qint64(185'000) << u"3:05"_s;
        QTest::addRow("hours") << qint64(3'723'000) << u"1:02:03"_s;
        QTest::addRow("past") << qint64(-5) << u"0 s"_s;
    }

    void countdown() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(kestrune::countdown_text(milliseconds(ms)), text);
    }
};

QTEST_GUILESS_MAIN(TestQueuePacing)
#include "tst_queue_pacing.moc"
