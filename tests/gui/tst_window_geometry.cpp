// The main window on screens of common sizes: it opens within the available
// area and centred there, stays within it when it fits its width to a long
// table, and opens next time where it was left, still within the screen.
// Each screen size needs its own platform set-up, so every case runs the
// window in a child process of this test.

#include "classes/library_store.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstring>

using namespace Qt::StringLiterals;

// The icon resource lives in a static library and is registered by hand; the
// macro declares a function, which must not land in an unnamed namespace.
static void init_resources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

QJsonObject rect_json(const QRect &rect) {
    return {
        {u"x"_s, rect.x()}, {u"y"_s, rect.y()}, {u"w"_s, rect.width()}, {u"h"_s, rect.height()}};
}

QRect json_rect(const QJsonValue &value) {
    const QJsonObject object = value.toObject();
    return {object.value(u"x"_s).toInt(), object.value(u"y"_s).toInt(),
            object.value(u"w"_s).toInt(), object.value(u"h"_s).toInt()};
}

// In the child: the window as start-up makes it, then with a table of long
// titles; prints the frame rectangles and the available area as JSON.
int run_child(int argc, char *argv[]) {
    QApplication app(argc, argv);
    init_resources();
    QJsonObject report;
    {
        MainWindow window;
        window.reinit_model();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 2;
        report[u"available"_s] = rect_json(window.screen()->availableGeometry());
        report[u"opened"_s] = rect_json(window.frameGeometry());
        report[u"opened_inside"_s] = rect_json(window.geometry());
        VideoList videos;
        for (int i = 0; i < 40; ++i)
            videos.append(
                {QString(300, u'W') + QString::number(i),
                 u"https://www.youtube.com/watch?v=aaaaaaaaa"_s + QString::number(10 + i)});
        window.show_videos(videos);
        QApplication::processEvents();
        report[u"fitted"_s] = rect_json(window.frameGeometry());
    }
    QTextStream(stdout) << QJsonDocument(report).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

} // namespace

class TestWindowGeometry : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Runs the window on one screen of the given size; the home folder, and
    // with it the remembered place, is kept between runs.
    QJsonObject run(const QSize &screen) {
        const QString config = dir.filePath(u"screen.json"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        const QJsonObject one{{u"name"_s, u"screen"_s},
                              {u"x"_s, 0},
                              {u"y"_s, 0},
                              {u"width"_s, screen.width()},
                              {u"height"_s, screen.height()},
                              {u"logicalDpi"_s, 96},
                              {u"logicalBaseDpi"_s, 96},
                              {u"dpr"_s, 1}};
        file.write(QJsonDocument(QJsonObject{{u"screens"_s, QJsonArray{one}}}).toJson());
        file.close();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
        environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"home/config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"home/data"_s));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {u"--window-child"_s});
        if (!child.waitForFinished(120'000) || child.exitCode() != 0) {
            qWarning() << child.readAllStandardError();
            return {};
        }
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }

    // The place is kept in the library, beside the downloads it remembers.
    QString window_file() const { return dir.filePath(u"home/data/kestrune/library.sqlite"_s); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void fits_and_is_centred_on_every_screen_data() {
        QTest::addColumn<QSize>("screen");
        // All of a small screen, two thirds of a laptop's, no more than
        // 1000 x 760 of a large one.
        QTest::addColumn<QSize>("opening");
        QTest::addRow("800x600") << QSize(800, 600) << QSize(800, 600);
        QTest::addRow("1366x768") << QSize(1366, 768) << QSize(910, 600);
        QTest::addRow("1920x1080") << QSize(1920, 1080) << QSize(1000, 720);
        QTest::addRow("2560x1440") << QSize(2560, 1440) << QSize(1000, 760);
    }

    void fits_and_is_centred_on_every_screen() {
        QFETCH(QSize, screen);
        QFETCH(QSize, opening);
        QFile::remove(window_file());
        const QJsonObject first = run(screen);
        QVERIFY(!first.isEmpty());
        const QRect available = json_rect(first[u"available"_s]);
        const QRect opened = json_rect(first[u"opened"_s]);
        const QRect fitted = json_rect(first[u"fitted"_s]);
        QVERIFY2(available.contains(opened), qPrintable(QDebug::toString(opened)));
        // Where the opening size is the whole screen, the frame is what fits.
        const QSize frame = opened.size() - json_rect(first[u"opened_inside"_s]).size();
        QCOMPARE(json_rect(first[u"opened_inside"_s]).size(),
                 opening.boundedTo(available.size() - frame));
        QVERIFY(qAbs((opened.left() - available.left()) - (available.right() - opened.right())) <=
                1);
        QVERIFY(qAbs((opened.top() - available.top()) - (available.bottom() - opened.bottom())) <=
                1);
        QVERIFY2(available.contains(fitted), qPrintable(QDebug::toString(fitted)));

        // Next time: where it was left.
        QVERIFY(QFile::exists(window_file()));
        const QJsonObject second = run(screen);
        QVERIFY(!second.isEmpty());
        QCOMPARE(json_rect(second[u"opened"_s]), fitted);
    }

    void remembered_place_from_a_larger_screen_is_brought_within() {
        QFile::remove(window_file());
        {
            kestrune::LibraryStore library(window_file());
            library.set_setting(u"window/geometry"_s, u"-400 -200 1800 1000"_s);
        }
        const QJsonObject run_800 = run(QSize(800, 600));
        QVERIFY(!run_800.isEmpty());
        const QRect available = json_rect(run_800[u"available"_s]);
        QVERIFY2(available.contains(json_rect(run_800[u"opened"_s])),
                 qPrintable(QDebug::toString(json_rect(run_800[u"opened"_s]))));
    }

    void fitting_a_frame_into_an_area_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 30, 1366, 738);
        QTest::addRow("inside stays") << QRect(10, 40, 500, 400) << QRect(10, 40, 500, 400);
        QTest::addRow("off the right edge")
            << QRect(1000, 100, 600, 400) << QRect(766, 100, 600, 400);
        QTest::addRow("above the area") << QRect(10, 0, 500, 400) << QRect(10, 30, 500, 400);
        QTest::addRow("too large") << QRect(-50, -50, 2000, 2000) << area;
    }

    void fitting_a_frame_into_an_area() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, expected);
        QCOMPARE(MainWindow::fitted_into(wanted, QRect(0, 30, 1366, 738)), expected);
    }
};

int main(int argc, char *argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--window-child") == 0)
        return run_child(argc, argv);
    QApplication app(argc, argv);
    TestWindowGeometry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_geometry.moc"
