#include "classes/video_table_model.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QList<VideoRow> rows_of(int count) {
    QList<VideoRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({u"Video %1"_s.arg(i), u"https://127.0.0.1/v%1"_s.arg(i), {}, false});
    return rows;
}

// Seven rows of six videos and one more: the last is video 4 listed again,
// or a video of its own.
VideoList seven_rows(bool fourth_listed_twice) {
    VideoList videos;
    for (int i = 0; i < 7; ++i)
        videos.append({u"Video %1"_s.arg(i), u"https://127.0.0.1/v%1"_s.arg(i)});
    if (fourth_listed_twice)
        videos.last() = videos.at(4);
    return videos;
}

// The rows and columns of each change the view was told of, as
// "first row-last row:first column-last column".
QStringList spans(const QSignalSpy &spy) {
    QStringList out;
    for (const QList<QVariant> &change : spy) {
        const auto from = change.at(0).toModelIndex();
        const auto to = change.at(1).toModelIndex();
        out.append(
            u"%1-%2:%3-%4"_s.arg(from.row()).arg(to.row()).arg(from.column()).arg(to.column()));
    }
    return out;
}

// Sets a folder's time of change, to the nanosecond.
bool set_changed(const QString &path, const QDateTime &time, qint64 nanoseconds) {
    const timespec at{time_t(time.toSecsSinceEpoch()), long(nanoseconds)};
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class TestVideoTableModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Download" trusts the count, so every way a tick changes must keep it.
    void ticks_are_counted_through_every_change() {
        VideoTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_rows(rows_of(4));
        QVERIFY(!model.any_ticked());

        model.set_ticks({0, 1}, true);
        QVERIFY(model.any_ticked());
        QVERIFY(model.setData(model.index(2, video_columns::CHECK), int(Qt::Checked),
                              Qt::CheckStateRole));
        // Ticking twice counts once.
        QVERIFY(model.setData(model.index(2, video_columns::CHECK), true, Qt::EditRole));
        // A finished download unticks its row and locks it.
        model.set_look(0, {true, u"Complete"_s, {}});
        QCOMPARE(model.index(0, video_columns::CHECK).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        QCOMPARE(model.flags(model.index(0, video_columns::CHECK)),
                 Qt::ItemIsSelectable | Qt::ItemIsUserTristate);
        QCOMPARE(
            model.index(0, video_columns::LINK).data(Qt::ForegroundRole).value<QBrush>().color(),
            QColor(128, 128, 128));
        model.set_ticks({1}, false);
        QVERIFY(model.any_ticked());
        model.setData(model.index(2, video_columns::CHECK), int(Qt::PartiallyChecked),
                      Qt::CheckStateRole);
        QVERIFY(!model.any_ticked());

        // Rows that come ticked count, and a reset forgets the old ones.
        QList<VideoRow> ticked = rows_of(2);
        ticked[1].ticked = true;
        model.append_rows(ticked);
        QVERIFY(model.any_ticked());
        model.set_rows(rows_of(2));
        QVERIFY(!model.any_ticked());
        // Only the tick column takes data.
        QVERIFY(!model.setData(model.index(0, video_columns::TITLE), u"edited"_s));
        QCOMPARE(model.index(0, video_columns::TITLE).data().toString(), u"Video 0"_s);
    }

    // Thousands of rows change at once on a press of "Download" or Select
    // All: the view hears of them in one change, and only of what changed.
    void the_view_hears_once_of_what_changed() {
        VideoTableModel model;
        model.set_rows(rows_of(6));
        QSignalSpy changed(&model, &VideoTableModel::dataChanged);

        model.set_looks({1, 4, 3}, {false, u"Queued"_s, {}});
        QCOMPARE(spans(changed), QStringList{u"1-4:3-3"_s});
        QCOMPARE(model.index(4, video_columns::PROGRESS).data().toString(), u"Queued"_s);
        QVERIFY(model.index(2, video_columns::PROGRESS).data().toString().isEmpty());
        changed.clear();

        // The same look again changes nothing.
        model.set_look(1, {false, u"Queued"_s, {}});
        QVERIFY(changed.isEmpty());

        model.set_look(1, {false, u"12.5 %"_s, u"1.0 MiB/s"_s});
        QCOMPARE(spans(changed), QStringList{u"1-1:3-3"_s});
        QCOMPARE(model.index(1, video_columns::PROGRESS).data(Qt::ToolTipRole).toString(),
                 u"1.0 MiB/s"_s);
        changed.clear();

        // Completion greys the whole row.
        model.set_look(1, {true, u"Complete"_s, {}});
        QCOMPARE(spans(changed), QStringList{u"1-1:0-3"_s});
        QVERIFY(!model.index(1, video_columns::PROGRESS).data(Qt::ToolTipRole).isValid());
        changed.clear();

        model.set_ticks({5, 0, 2}, true);
        QCOMPARE(spans(changed), QStringList{u"0-5:0-0"_s});
        changed.clear();
        model.set_ticks({0, 2}, true);
        QVERIFY(changed.isEmpty());
    }

    // A press queues thousands of downloads in one go: each row shows its
    // state at once, the view hears of the first change at once and of the
    // rest in one change when the program is next idle; a video listed
    // twice follows its download in both rows, the other stem in neither.
    void queued_downloads_reach_their_rows() {
        kestrune::DownloadManager manager;
        VideoTableModel model(&manager);
        QObject::connect(&manager, &kestrune::DownloadManager::jobChanged, &model,
                         &VideoTableModel::follow_job);
        QTemporaryDir folder;
        model.show_videos(seven_rows(true), folder.path());
        QCOMPARE(model.rows_of(model.row(4).key), (QList<int>{4, 6}));
        QVERIFY(model.rows_of({model.row(4).key.link, u"elsewhere"_s}).isEmpty());

        QSignalSpy changed(&model, &VideoTableModel::dataChanged);
        QList<kestrune::DownloadRequest> requests;
        for (const int row : {1, 4, 2})
            requests.append({model.row(row).key, model.row(row).title});
        // Restored downloads wait, paused: nothing is started.
        manager.restore(requests, {});
        for (const kestrune::DownloadRequest &request : std::as_const(requests))
            Q_EMIT manager.jobChanged(request.key);
        for (const int row : {1, 2, 4, 6})
            QCOMPARE(model.index(row, video_columns::PROGRESS).data().toString(), u"Paused"_s);
        QVERIFY(model.index(3, video_columns::PROGRESS).data().toString().isEmpty());
        QCOMPARE(changed.size(), 1);
        QTRY_COMPARE(changed.size(), 2);
        const auto last = changed.at(1);
        QVERIFY(last.at(0).toModelIndex().row() <= 2);
        QCOMPARE(last.at(1).toModelIndex().row(), 6);
    }

    // A press shows "Queued" in every row of each video it queued, and in
    // no other row, whether or not a video is listed twice and whatever
    // order the downloads were asked for in.
    void a_press_reaches_every_row_of_its_videos_data() {
        QTest::addColumn<bool>("listed_twice");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QList<int>>("queued");
        QTest::newRow("each row its own video")
            << false << QList<int>{} << QList<int>{0, 2, 5} << QList<int>{0, 2, 5};
        QTest::newRow("one of them queued before")
            << false << QList<int>{2} << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
        QTest::newRow("asked for bottom first")
            << false << QList<int>{} << QList<int>{5, 0} << QList<int>{0, 5};
        QTest::newRow("one row of a video listed twice")
            << true << QList<int>{} << QList<int>{4} << QList<int>{4, 6};
        QTest::newRow("the later row of a video listed twice")
            << true << QList<int>{} << QList<int>{0, 6} << QList<int>{0, 4, 6};
        QTest::newRow("both rows of a video listed twice")
            << true << QList<int>{} << QList<int>{4, 6} << QList<int>{4, 6};
    }

    void a_press_reaches_every_row_of_its_videos() {
        QFETCH(bool, listed_twice);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, asked);
        QFETCH(QList<int>, queued);
        kestrune::DownloadManager manager;
        // Queues without starting anything.
        manager.stop();
        VideoTableModel model(&manager);
        QObject::connect(&manager, &kestrune::DownloadManager::jobsQueued, &model,
                         &VideoTableModel::follow_jobs);
        QTemporaryDir folder;
        model.show_videos(seven_rows(listed_twice), folder.path());
        const auto press = [&](const QList<int> &rows) {
            QList<kestrune::DownloadRequest> requests;
            for (const int row : rows)
                requests.append({model.row(row).key, model.row(row).title});
            model.set_ticks(rows, true);
            manager.enqueue(requests, std::make_shared<const SettingsRecord>());
        };
        if (!before.isEmpty())
            press(before);
        press(asked);
        QList<int> shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString text = model.index(row, video_columns::PROGRESS).data().toString();
            if (text == u"Queued"_s)
                shown.append(row);
            else
                QVERIFY2(text.isEmpty(), qPrintable(text));
        }
        QCOMPARE(shown, queued);
    }

    // A listing reads the folder ahead and makes its rows before showing
    // them: a later video that shares a title renames a row not shown yet,
    // and the rows shown judge the disk as the reading found it.
    void listed_rows_are_named_before_they_show() {
        QTemporaryDir folder;
        for (const QString &name : {u"Clash.mp4"_s, u"Done.mp4"_s})
            QVERIFY(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
        VideoTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy read(&model, &VideoTableModel::diskRead);
        model.read_disk(folder.path());
        QVERIFY(read.wait() || model.disk_ready());
        model.show_videos({}, folder.path());

        const QString watch = u"https://www.youtube.com/watch?v="_s;
        model.stage_videos(
            {{u"Clash"_s, watch + u"AAAAAAAAAAA"_s}, {u"Done"_s, watch + u"CCCCCCCCCCC"_s}});
        QCOMPARE(model.rowCount(), 0);
        model.stage_videos({{u"Clash"_s, watch + u"BBBBBBBBBBB"_s}});
        QSignalSpy inserted(&model, &VideoTableModel::rowsInserted);
        model.show_staged();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(QFileInfo(model.row(0).key.stem).fileName(), u"Clash_AAAAAAAAAAA"_s);
        QCOMPARE(QFileInfo(model.row(2).key.stem).fileName(), u"Clash_BBBBBBBBBBB"_s);
        // Neither clashing video is the file of their shared title.
        QCOMPARE(model.row(0).look.complete, false);
        QCOMPARE(model.row(1).look.complete, true);
        QCOMPARE(model.row(2).look.complete, false);
    }

    // A listing fits its columns to the rows it added since it last looked,
    // and a new table starts afresh.
    void widest_added_rows_are_those_since_the_last_look() {
        VideoTableModel model;
        const QString watch = u"https://www.youtube.com/watch?v="_s;
        model.show_videos({{u"An earlier, very long title indeed"_s, watch + u"AAAAAAAAAAA"_s}},
                          {});
        model.stage_videos({{u"Short"_s, watch + u"BBBBBBBBBBB"_s},
                            {u"A rather longer title"_s, watch + u"CCCCCCCCCCC"_s}});
        model.show_staged();
        const VideoTableModel::WidestAdded first = model.take_widest_added();
        QCOMPARE(first.titles, QList<int>({2, 1}));
        QCOMPARE(first.links.size(), 2);
        QVERIFY(model.take_widest_added().titles.isEmpty());
        model.stage_videos({{u"Tiny"_s, watch + u"DDDDDDDDDDD"_s}});
        model.show_videos({{u"Only"_s, watch + u"EEEEEEEEEEE"_s}}, {});
        QVERIFY(model.take_widest_added().titles.isEmpty());
    }

    // A folder read once is read again when its time of change may not have
    // moved since: it changed within the clock's resolution of the reading.
    // A time with a fraction of a second comes from a fine clock and is
    // trusted soon after the change; one in whole seconds may be two
    // seconds off. A file added while the time stays shows which reading
    // judged the row.
    void folder_read_again_while_its_time_is_unsure_data() {
        QTest::addColumn<int>("seconds_ago");
        QTest::addColumn<qint64>("fraction_ns");
        QTest::addColumn<bool>("read_again");
        QTest::addRow("fraction, changed a second before") << 1 << qint64(123456789) << false;
        // The next whole second: within two seconds of the reading, with two
        // seconds to spare for a slow run.
        QTest::addRow("whole seconds, within two seconds of the reading")
            << -1 << qint64(0) << true;
        QTest::addRow("whole seconds, changed long before") << 10 << qint64(0) << false;
    }

    void folder_read_again_while_its_time_is_unsure() {
        QFETCH(int, seconds_ago);
        QFETCH(qint64, fraction_ns);
        QFETCH(bool, read_again);
        QTemporaryDir folder;
        const QDateTime changed = QDateTime::currentDateTimeUtc().addSecs(-seconds_ago);
        QVERIFY(set_changed(folder.path(), changed, fraction_ns));
        VideoTableModel model;
        QSignalSpy read(&model, &VideoTableModel::diskRead);
        model.read_disk(folder.path());
        QVERIFY(read.wait() || model.disk_ready());

        QVERIFY(QFile(folder.filePath(u"New.mp4"_s)).open(QIODevice::WriteOnly));
        QVERIFY(set_changed(folder.path(), changed, fraction_ns));
        model.show_videos({{u"New"_s, u"https://www.youtube.com/watch?v=NNNNNNNNNNN"_s}},
                          folder.path());
        QCOMPARE(model.row(0).look.complete, read_again);
    }
};

QTEST_MAIN(TestVideoTableModel)
#include "tst_video_table_model.moc"
