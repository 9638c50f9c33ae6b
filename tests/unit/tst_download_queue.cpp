/*
 * Drives the download queue by hand, with no engine behind it: a test enqueues numbered videos,
 * takes what may start, reports progress or an ending, and checks the order, states and counts
 * after the steps. A download counts as running from the moment take_startable() hands it out, and
 * its place is freed by finish() or by sending it back. Small helpers turn numbers into keys and
 * back, so that expectations read as lists of numbers. The last tests cover the summary texts and
 * the file names kept distinct among videos, given whole or in batches.
 */
#include "classes/distinct_names.h"
#include "classes/download_queue.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;
using kestrune::DownloadQueue;
using kestrune::DownloadState;
using kestrune::QueueSummary;

namespace {

// The same number gives the same link and path each time, so a test can name a download again
// without keeping its key.
DownloadKey key(int n) {
    return {u"https://127.0.0.1/v%1"_s.arg(n), u"/d/Video_%1"_s.arg(n)};
}

QStringList numbers(const QList<DownloadKey> &keys) {
    QStringList result;
    for (const DownloadKey &each : keys)
        result << each.link.section(u'v', -1);
    return result;
}

// The jobs of one call share one settings record. Whether each was accepted is not checked here,
// so a test about refusals calls the queue's own enqueue().
void enqueue(DownloadQueue &queue, std::initializer_list<int> ns) {
    const auto settings = std::make_shared<const SettingsRecord>();
    for (const int n : ns)
        queue.enqueue(key(n), u"Video %1"_s.arg(n), settings);
}

// Every download knows its place in the order (the Downloads list finds
// its rows by it).
bool positions_follow_the_order(const DownloadQueue &queue) {
    // order() makes a list: taken once.
    const QList<DownloadKey> order = queue.order();
    // Positions count from zero and must match the index in order() without gaps, also after
    // moves, removals and retries.
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (queue.job(order.at(i))->position != i)
            return false;
    }
    return true;
}

// Leaves out the sixth number, the paused ones; a test that expects some writes the QueueSummary
// out in full.
QueueSummary counts(int running, int queued, int done, int failed, int cancelled = 0) {
    return {running, queued, done, failed, cancelled};
}

} // namespace

class TestDownloadQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Oldest first, three at a time; a freed place goes to the next in line
    // whether the download ended well or not.
    void starts_in_order_three_at_a_time() {
        DownloadQueue queue;
        enqueue(queue, {1, 2, 3, 4, 5, 6});
        QCOMPARE(numbers(queue.take_startable()), QStringList({u"1"_s, u"2"_s, u"3"_s}));
        // All three places are taken and nothing has ended, so asking again must not hand out a
        // download twice.
        QVERIFY(queue.take_startable().isEmpty());
        QCOMPARE(queue.summary(), counts(3, 3, 0, 0));

        queue.finish(key(2), DownloadState::Failed, u"why"_s);
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"4"_s});
        queue.finish(key(1), DownloadState::Complete);
        queue.finish(key(3), DownloadState::Cancelled);
        // Two endings free two places, and one call fills both. That leaves 4, 5 and 6 running
        // beside one done, one failed and one cancelled.
        QCOMPARE(numbers(queue.take_startable()), QStringList({u"5"_s, u"6"_s}));
        QCOMPARE(queue.summary(), counts(3, 0, 1, 1, 1));
        QCOMPARE(queue.job(key(2))->detail(), u"why"_s);
    }

    // A video queued, running or done is not queued twice; a failed or
    // cancelled one is.
    void enqueue_skips_what_is_under_way_or_done() {
        // With a single place, 1 runs while 2 and 3 wait, which gives one download in each state
        // to be refused.
        DownloadQueue queue(1);
        const auto settings = std::make_shared<const SettingsRecord>();
        enqueue(queue, {1, 2, 3});
        queue.take_startable();
        QVERIFY(!queue.enqueue(key(1), {}, settings));
        QVERIFY(!queue.enqueue(key(2), {}, settings));
        queue.finish(key(1), DownloadState::Complete);
        QVERIFY(!queue.enqueue(key(1), {}, settings));
        // Nothing is running although two wait: finish() frees the place but starts nothing, that
        // takes another take_startable().
        QCOMPARE(queue.summary(), counts(0, 2, 1, 0));
    }

    void cancel_and_retry() {
        DownloadQueue queue(1);
        enqueue(queue, {1, 2, 3});
        queue.take_startable();
        // A running download is not cancelled on the spot. The caller is told to stop it, and it
        // still counts as running in the summary below until finish() reports the ending.
        QCOMPARE(queue.cancel(key(1)), DownloadQueue::CancelResult::MustStop);
        QCOMPARE(queue.cancel(key(2)), DownloadQueue::CancelResult::Dequeued);
        QCOMPARE(queue.cancel(key(2)), DownloadQueue::CancelResult::None);
        QCOMPARE(queue.cancel(key(9)), DownloadQueue::CancelResult::None);
        QCOMPARE(queue.job(key(2))->state, DownloadState::Cancelled);
        QCOMPARE(queue.summary(), counts(1, 1, 0, 0, 1));

        // The retried one goes to the end of the line, not to the place it
        // was cancelled from.
        QVERIFY(queue.retry(key(2)));
        QVERIFY(positions_follow_the_order(queue));
        // Download 3 is still waiting, and only one that has ended can be retried.
        QVERIFY(!queue.retry(key(3)));
        QCOMPARE(queue.summary(), counts(1, 2, 0, 0, 0));
        queue.finish(key(1), DownloadState::Cancelled);
        // Download 3 now comes before 2, because the retry put 2 behind it.
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"3"_s});
        queue.finish(key(3), DownloadState::Failed);
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"2"_s});
        QVERIFY(queue.retry(key(3)));
        // The retry moves 3 from failed to queued, so the old failure is no longer counted: 2
        // runs, 3 waits and 1 stays cancelled.
        QCOMPARE(queue.summary(), counts(1, 1, 0, 0, 1));
    }

    // Reports and endings of a download that is not running change nothing.
    void stray_reports_are_ignored() {
        // With one place, 2 is known but still waiting, and 7 was never queued; both kinds of
        // stray report must leave the counts alone.
        DownloadQueue queue(1);
        enqueue(queue, {1, 2});
        queue.take_startable();
        queue.report_progress(key(2), 50, u"50.0 %"_s, {});
        queue.finish(key(2), DownloadState::Complete);
        queue.finish(key(7), DownloadState::Complete);
        QCOMPARE(queue.job(key(2))->state, DownloadState::Queued);
        QCOMPARE(queue.job(key(2))->progress(), QString());
        QCOMPARE(queue.summary(), counts(1, 1, 0, 0));
    }

    void overall_share_and_batches() {
        DownloadQueue queue(2);
        // No share exists while nothing is under way, which is different from a share of zero.
        QCOMPARE(queue.overall_percent(), std::nullopt);
        enqueue(queue, {1, 2, 3, 4});
        queue.take_startable();
        queue.report_progress(key(1), 50, u"50.0 %"_s, u"1.0 MiB/s"_s);
        // Downloads that have not begun count as zero: 50 of a possible 400 is 12.5.
        QCOMPARE(queue.overall_percent(), 12.5);
        QCOMPARE(queue.job(key(1))->detail(), u"1.0 MiB/s"_s);
        queue.finish(key(1), DownloadState::Complete);
        queue.finish(key(2), DownloadState::Failed);
        queue.take_startable();
        // Failed ones weigh nothing: 100 of 300.
        QVERIFY(qFuzzyCompare(*queue.overall_percent(), 100.0 / 3));
        queue.finish(key(3), DownloadState::Complete);
        queue.finish(key(4), DownloadState::Complete);
        QVERIFY(!queue.active());
        // Once nothing runs or waits the share is gone again; it does not stay at 100.
        QCOMPARE(queue.overall_percent(), std::nullopt);
        QCOMPARE(queue.summary(), counts(0, 0, 3, 1));
        QCOMPARE(kestrune::batch_end_text(queue.batch_summary()),
                 u"3 downloads finished, 1 failed."_s);

        // The status bar counts everything the queue holds, across batches;
        // the notice at a batch's end counts only that batch.
        QVERIFY(queue.retry(key(2)));
        QCOMPARE(queue.summary(), counts(0, 1, 3, 0));
        // The retry came after the batch had ended, so it opens a new one: the three earlier
        // endings are dropped, and the waiting download itself does not show here.
        QCOMPARE(queue.batch_summary(), counts(0, 0, 0, 0));
        queue.take_startable();
        queue.finish(key(2), DownloadState::Complete);
        QCOMPARE(kestrune::batch_end_text(queue.batch_summary()), u"1 download finished."_s);
    }

    // Running downloads the site sends back, in whatever order their engines
    // give up, start again top to bottom and ahead of those not yet started;
    // the order the user sees stays as it was.
    void sent_back_downloads_start_again_top_to_bottom_data() {
        // The numbers stand in the order in which the downloads are sent back, not in the order of
        // the list.
        QTest::addColumn<QList<int>>("sent_back");
        QTest::addRow("middle, first, last") << QList<int>{2, 1, 3};
        QTest::addRow("last first") << QList<int>{3, 2, 1};
        QTest::addRow("one of three") << QList<int>{2};
    }

    void sent_back_downloads_start_again_top_to_bottom() {
        QFETCH(QList<int>, sent_back);
        DownloadQueue queue;
        enqueue(queue, {1, 2, 3, 4, 5});
        QCOMPARE(numbers(queue.take_startable()), QStringList({u"1"_s, u"2"_s, u"3"_s}));
        // Simply putting each one at the front would turn 2, 1, 3 into 3, 1, 2; the queue has to
        // place each by its position in the list.
        for (const int n : std::as_const(sent_back))
            queue.requeue_front(key(n));

        // The videos were queued in the order of their numbers, so sorting the numbers gives top
        // to bottom.
        QList<int> expected = sent_back;
        std::sort(expected.begin(), expected.end());
        QStringList first;
        for (const int n : std::as_const(expected))
            first << QString::number(n);
        // Only as many are asked for as were sent back. In the row with one of three, 1 and 3 keep
        // running and 2 must come before 4 and 5.
        QCOMPARE(numbers(queue.take_startable(int(sent_back.size()))), first);
        QCOMPARE(numbers(queue.order()), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
        QCOMPARE(queue.summary(), counts(3, 2, 0, 0));
    }

    // Paused downloads keep their place and never start on their own;
    // moves change which waiting one starts next.
    void pause_resume_and_reorder() {
        DownloadQueue queue(1);
        enqueue(queue, {1, 2, 3, 4});
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"1"_s});
        // As with cancelling, a running download is paused in two steps: the caller stops it, then
        // finish() with Paused settles its state. A waiting one is paused at once.
        QCOMPARE(queue.pause(key(1)), DownloadQueue::PauseResult::MustStop);
        QCOMPARE(queue.pause(key(2)), DownloadQueue::PauseResult::Paused);
        QCOMPARE(queue.pause(key(2)), DownloadQueue::PauseResult::None);
        queue.report_progress(key(1), 40, u"40.0 %"_s, {});
        queue.finish(key(1), DownloadState::Paused);
        QCOMPARE(queue.job(key(1))->state, DownloadState::Paused);
        // Queued are 3 and 4, paused are 1 and 2; the paused ones stand in the last number and not
        // among the queued.
        QCOMPARE(queue.summary(), (QueueSummary{0, 2, 0, 0, 0, 2}));

        queue.move_to_top({key(4)});
        QCOMPARE(numbers(queue.order()), QStringList({u"4"_s, u"1"_s, u"2"_s, u"3"_s}));
        QVERIFY(positions_follow_the_order(queue));
        // Without the move 3 would be next, as 1 and 2 are paused and 3 was queued before 4.
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"4"_s});
        queue.finish(key(4), DownloadState::Complete);
        // The result counts the downloads that were really paused: 1 and 2, while 3 was already
        // waiting.
        QCOMPARE(queue.resume({key(1), key(2), key(3)}), 2);
        // Resumed ones go in the order's places, ahead of 3.
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"1"_s});
        // The order becomes 4, 1, 3, 2, so 3 overtakes the resumed 2 when the place is freed.
        queue.move_to_bottom({key(2)});
        queue.finish(key(1), DownloadState::Complete);
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"3"_s});

        // A running download stays; the others can be forgotten.
        QCOMPARE(numbers(queue.remove({key(1), key(2), key(3)})), QStringList({u"1"_s, u"2"_s}));
        QCOMPARE(numbers(queue.order()), QStringList({u"4"_s, u"3"_s}));
        QVERIFY(positions_follow_the_order(queue));
        // Forgotten downloads leave the counts too: 1 had completed, yet only 4 is still counted
        // as done.
        QCOMPARE(queue.summary(), counts(1, 0, 1, 0));
        queue.finish(key(3), DownloadState::Complete);
        QVERIFY(queue.take_startable().isEmpty());
        QVERIFY(!queue.active());
    }

    // The line holds the jobs themselves: one forgotten while it waits,
    // then queued again, starts once, from its new place at the end.
    void removed_while_waiting_then_queued_again() {
        DownloadQueue queue(1);
        enqueue(queue, {1, 2, 3});
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"1"_s});
        // A key named twice is removed and reported once.
        QCOMPARE(numbers(queue.remove({key(2), key(2)})), QStringList{u"2"_s});
        enqueue(queue, {2});
        QCOMPARE(numbers(queue.order()), QStringList({u"1"_s, u"3"_s, u"2"_s}));
        QVERIFY(positions_follow_the_order(queue));
        QStringList started;
        // Each ending frees the one place: after 1 comes 3, after 3 comes 2, after 2 nothing. An
        // entry left over from the removal would start 2 too early or a second time.
        for (const int n : {1, 3, 2}) {
            queue.finish(key(n), DownloadState::Complete);
            started << numbers(queue.take_startable());
        }
        QCOMPARE(started, QStringList({u"3"_s, u"2"_s}));
        QVERIFY(!queue.active());
    }

    // Retries gathered together (a Retry of many rows, a press over failed
    // ones) leave their places at once: the same order and line as one by
    // one, retried ones at the end in the order retried.
    void gathered_retries_keep_the_order() {
        DownloadQueue queue(1);
        enqueue(queue, {1, 2, 3, 4, 5, 6});
        // Leaves 1, 3 and 5 complete and 2, 4 and 6 failed, each having run alone.
        for (int n = 1; n <= 6; ++n) {
            queue.take_startable();
            queue.finish(key(n), n % 2 == 0 ? DownloadState::Failed : DownloadState::Complete);
        }
        queue.begin_requeues();
        QVERIFY(queue.retry(key(6)));
        QVERIFY(queue.retry(key(2)));
        // The first retry counts at once, even inside the gathering, so 6 already waits and is
        // refused.
        QVERIFY(!queue.retry(key(6)));
        // Queuing a failed video again moves it to the end just as retry() does, and takes part in
        // the gathering the same way. The new video 7 lines up behind it.
        QVERIFY(queue.enqueue(key(4), u"Video 4"_s, queue.job(key(4))->settings));
        QVERIFY(queue.enqueue(key(7), u"Video 7"_s, queue.job(key(4))->settings));
        queue.end_requeues();
        // The completed 1, 3 and 5 close up at the front; the rest follow in the order they were
        // asked for, not in their old order. The order is read only after end_requeues().
        QCOMPARE(numbers(queue.order()),
                 QStringList({u"1"_s, u"3"_s, u"5"_s, u"6"_s, u"2"_s, u"4"_s, u"7"_s}));
        QVERIFY(positions_follow_the_order(queue));
        QStringList started;
        while (queue.active()) {
            const QList<DownloadKey> now = queue.take_startable();
            started << numbers(now);
            for (const DownloadKey &each : now)
                queue.finish(each, DownloadState::Complete);
        }
        QCOMPARE(started, QStringList({u"6"_s, u"2"_s, u"4"_s, u"7"_s}));
    }

    // What an earlier run left unfinished comes back paused.
    void restored_downloads_wait_for_resume() {
        DownloadQueue queue;
        const auto settings = std::make_shared<const SettingsRecord>();
        QVERIFY(queue.restore(key(1), u"Video 1"_s, settings));
        QVERIFY(!queue.restore(key(1), u"Video 1"_s, settings));
        // Three places are free, so it is the paused state alone that holds the download back.
        // Paused ones do not make the queue active either.
        QVERIFY(queue.take_startable().isEmpty());
        QVERIFY(!queue.active());
        QCOMPARE(queue.resume({key(1)}), 1);
        QCOMPARE(numbers(queue.take_startable()), QStringList{u"1"_s});
    }

    void texts_data() {
        QTest::addColumn<QueueSummary>("summary");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("notice");
        // The notice tells only of endings: the 3 running and 17 queued appear in the status
        // alone.
        QTest::addRow("busy") << counts(3, 17, 5, 1)
                              << u"3 downloading · 17 queued · 5 done · 1 failed"_s
                              << u"5 downloads finished, 1 failed."_s;
        QTest::addRow("one done") << counts(0, 0, 1, 0)
                                  << u"0 downloading · 0 queued · 1 done · 0 failed"_s
                                  << u"1 download finished."_s;
        // Paused and cancelled are named in the status only when there are some, while the first
        // four numbers are shown even at zero.
        QTest::addRow("paused") << QueueSummary{1, 2, 3, 0, 0, 4}
                                << u"1 downloading · 2 queued · 3 done · 0 failed · 4 paused"_s
                                << u"3 downloads finished."_s;
        QTest::addRow("cancelled")
            << counts(0, 0, 2, 0, 3)
            << u"0 downloading · 0 queued · 2 done · 0 failed · 3 cancelled"_s
            << u"2 downloads finished, 3 cancelled."_s;
    }

    void texts() {
        QFETCH(QueueSummary, summary);
        QFETCH(QString, status);
        QFETCH(QString, notice);
        QCOMPARE(kestrune::summary_text(summary), status);
        QCOMPARE(kestrune::batch_end_text(summary), notice);
    }

    void distinct_file_names_data() {
        QTest::addColumn<VideoList>("entries");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QStringList>("names");
        const QString a = u"https://www.youtube.com/watch?v=AAAAAAAAAAA"_s;
        const QString b = u"https://youtu.be/BBBBBBBBBBB"_s;
        QTest::addRow("different titles keep their names")
            << VideoList{{u"One"_s, a}, {u"Two"_s, b}} << false << QStringList{u"One"_s, u"Two"_s};
        // Both titles come down to "Same_Title", so both get their video's identifier, not just
        // the later one. "Other" shares a link with the second entry but no name, and stays as it
        // is.
        QTest::addRow("same stem, two videos")
            << VideoList{{u"Same: Title"_s, a}, {u"Same Title"_s, b}, {u"Other"_s, b}} << false
            << QStringList{u"Same_Title_AAAAAAAAAAA"_s, u"Same_Title_BBBBBBBBBBB"_s, u"Other"_s};
        // Equal names clash only between different videos; the same link twice may share one file
        // name.
        QTest::addRow("one video listed twice") << VideoList{{u"Same"_s, a}, {u"Same"_s, a}}
                                                << false << QStringList{u"Same"_s, u"Same"_s};
        QTest::addRow("case differs, POSIX") << VideoList{{u"Intro"_s, a}, {u"INTRO"_s, b}} << false
                                             << QStringList{u"Intro"_s, u"INTRO"_s};
        // Names that differ only in case clash under the Windows rules. Each keeps its own
        // capitals and gets its identifier.
        QTest::addRow("case differs, Windows")
            << VideoList{{u"Intro"_s, a}, {u"INTRO"_s, b}} << true
            << QStringList{u"Intro_AAAAAAAAAAA"_s, u"INTRO_BBBBBBBBBBB"_s};
        QTest::addRow("bare identifier and a link without one")
            << VideoList{{u"X"_s, u"CCCCCCCCCCC"_s}, {u"X"_s, u"https://127.0.0.1/clip.mp4"_s}}
            << false
            << QStringList{u"X_CCCCCCCCCCC"_s,
                           u"X_"_s + kestrune::video_tag(u"https://127.0.0.1/clip.mp4"_s)};
        // Cut to 250 characters the two titles are equal. The tag must fit within that limit, so
        // the title gives way: 238 + 1 + 11 = 250.
        QTest::addRow("long title keeps to the length limit")
            << VideoList{{QString(250, u'z'), a}, {QString(251, u'z'), b}} << false
            << QStringList{QString(238, u'z') + u"_AAAAAAAAAAA"_s,
                           QString(238, u'z') + u"_BBBBBBBBBBB"_s};
    }

    void distinct_file_names() {
        QFETCH(VideoList, entries);
        QFETCH(bool, windows);
        QFETCH(QStringList, names);
        const auto rules =
            windows ? kestrune::FileNameRules::windows() : kestrune::FileNameRules::posix();
        QCOMPARE(kestrune::distinct_file_names(entries, rules), names);
        // A tag made for a link without an identifier is as long as a real identifier, so both
        // leave the same room for the title.
        QCOMPARE(kestrune::video_tag(u"https://127.0.0.1/clip.mp4"_s).size(), 11);
    }

    // A listing hands the entries over in batches: split anywhere, the names
    // come out the same, and every earlier entry whose name changed is
    // reported.
    void distinct_names_grow_as_listed_data() { distinct_file_names_data(); }

    void distinct_names_grow_as_listed() {
        QFETCH(VideoList, entries);
        QFETCH(bool, windows);
        QFETCH(QStringList, names);
        const auto rules =
            windows ? kestrune::FileNameRules::windows() : kestrune::FileNameRules::posix();
        // Runs up to and including the full size, so the first or the second batch may be empty.
        for (qsizetype split = 0; split <= entries.size(); ++split) {
            kestrune::DistinctNames growing(rules);
            // The first batch has no earlier entries, so it reports no renaming even when names
            // clash within it.
            QVERIFY(growing.add(entries.first(split)).isEmpty());
            const QStringList before = growing.names();
            const QList<qsizetype> renamed = growing.add(entries.sliced(split));
            QCOMPARE(growing.names(), names);
            QList<qsizetype> changed;
            // Only entries of the first batch can have been renamed. With "Same: Title" alone in
            // it, the name goes from "Same_Title" to "Same_Title_AAAAAAAAAAA" when the second
            // video arrives, and index 0 is expected. The indexes must come in ascending order.
            for (qsizetype i = 0; i < split; ++i) {
                if (before.at(i) != names.at(i))
                    changed.append(i);
            }
            QCOMPARE(renamed, changed);
        }
    }
};

QTEST_GUILESS_MAIN(TestDownloadQueue)
#include "tst_download_queue.moc"
