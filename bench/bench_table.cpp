// How long the video table takes to rebuild and to Select All for a channel of
// 5,000 videos whose download directory holds 5,000 files, against:
//  - the literal algorithm (baseline): the completion test listing the
//    directory three times per row with a wildcard pattern, and the
//    "Download" state rescanned after every single item change;
//  - a bare QStandardItemModel fill of the same rows (the floor).
// And what one progress report costs with the full table against a table of
// three rows (it must not grow with the table), beside the way reports were
// first written (a fresh item per report in a view that fits its contents).
// Usage: bench_table [rows] [--no-baseline] [--quick]; 5000 rows by default;
// the literal algorithm is measured on the first 1,000 of them.
// --quick (the run after the tests) takes fewer runs and reports, skips the
// literal algorithm, and fails only on a gross miss: twice a target.

#include "classes/checkbox.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "sleeping_engine.h"
#include "ui_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The completion test as first written: three pattern listings of the
// directory per stem.
bool literal_is_download_complete(const QString &stem) {
    const QFileInfo info(stem);
    const QDir dir(info.path());
    const QString name = info.fileName();
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (!dir.entryList({name + u"*.part"_s}, filters).isEmpty())
        return false;
    if (!dir.entryList({name + u"*.ytdl"_s}, filters).isEmpty())
        return false;
    return !dir.entryList({name + u".*"_s}, filters).isEmpty();
}

// Shows `model` in `view`. A view keeps every selection model it made until
// it goes, and each keeps listening to its model, which would make every
// later fill dearer than the one before: the one replaced goes at once.
void show_model(QTreeView &view, QAbstractItemModel *model) {
    if (view.model() == model)
        return;
    QItemSelectionModel *replaced = view.selectionModel();
    view.setModel(model);
    delete replaced;
}

// The "Download" state as first written: a full scan after every item change.
void literal_update_download_button_state(MainWindow &window, const QStandardItemModel &model) {
    window.ui->downloadSelectedVidsButton->setEnabled(false);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QStandardItem *check = model.item(row, 0);
        if (check && check->checkState() == Qt::Checked)
            window.ui->downloadSelectedVidsButton->setEnabled(true);
    }
}

// The table as first written: four standard items per row in a model of
// their own, shown in the window's view.
void literal_populate_window_list(MainWindow &window, QStandardItemModel &model,
                                  const VideoList &videos, const QString &directory,
                                  QHash<QString, QString> &dl_path_correspondences) {
    model.clear();
    model.setHorizontalHeaderLabels({u"Download?"_s, u"Title"_s, u"Link"_s, u"Progress"_s});
    show_model(*window.ui->treeView, &model);
    const QBrush grey(QColor::fromString(u"grey"));
    for (const VideoEntry &entry : videos) {
        auto *check = new QStandardItem();
        check->setCheckable(true);
        auto *title = new QStandardItem(entry.title);
        auto *link = new QStandardItem(entry.link);
        const QString stem =
            kestrune::target_path_stem(directory, kestrune::sanitize_filename(title->text()));
        auto *progress = new QStandardItem();
        if (literal_is_download_complete(stem)) {
            check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserTristate);
            title->setForeground(grey);
            check->setForeground(grey);
            link->setForeground(grey);
            progress->setText(u"Complete"_s);
        }
        model.invisibleRootItem()->appendRow({check, title, link, progress});
        dl_path_correspondences.insert(title->text(), stem);
    }
    QTreeView *view = window.ui->treeView;
    view->expandAll();
    view->show();
    window.install_check_box_delegate();
    for (int column = 0; column < 4; ++column)
        view->resizeColumnToContents(column);
    view->setStyleSheet(u"QTreeView::indicator:disabled { background-color: gray; }"_s);
    if (model.rowCount() > 0) {
        window.selectAllCheckBox->show();
        // The window took the width of its columns.
        int total = 0;
        for (int column = 0; column < 4; ++column)
            total += view->columnWidth(column);
        window.resize(total, window.height());
    }
}

void literal_select_all(QStandardItemModel &model, bool tick,
                        const QHash<QString, QString> &dl_path_correspondences) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString title = model.index(row, 1).data().toString();
        const auto stem = dl_path_correspondences.constFind(title);
        if (stem != dl_path_correspondences.cend() && literal_is_download_complete(*stem))
            continue;
        QStandardItem *check = model.item(row, 0);
        check->setData(tick, Qt::DisplayRole);
        check->setData(static_cast<int>(tick ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    }
}

// The floor: the same rows as standard items in a model of their own, shown
// in the same view, through no operation of ours.
void bare_fill(QTreeView &view, QStandardItemModel &model, const VideoList &entries) {
    show_model(view, &model);
    model.clear();
    model.setHorizontalHeaderLabels({u"Download?"_s, u"Title"_s, u"Link"_s, u"Progress"_s});
    for (const VideoEntry &entry : entries) {
        auto *check = new QStandardItem();
        check->setCheckable(true);
        model.appendRow({check, new QStandardItem(entry.title), new QStandardItem(entry.link),
                         new QStandardItem()});
    }
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Processor time in milliseconds from the start of `work` to a settled
// window: the events it posted (the view's delayed layout, the window's
// layout request, painting) are handled inside the timed span, so work that
// Qt merely defers is counted too. Processor time rather than wall time,
// because the machine is shared; every run starts from a settled window.
double time_once(const std::function<void()> &work) {
    settle();
    const std::clock_t start = std::clock();
    work();
    settle();
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs each piece of work `runs` times, interleaved so that both see the same
// conditions, and gives the median of each. Each runs once untimed first: the
// first run of a rebuild fills caches (the directory's entries, the fonts'
// glyphs) that every later one finds filled.
std::vector<double> interleaved_medians(int runs, const std::vector<std::function<void()>> &works) {
    for (const auto &work : works)
        time_once(work);
    std::vector<std::vector<double>> times(works.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < works.size(); ++i)
            times[i].push_back(time_once(works[i]));
    }
    std::vector<double> medians;
    for (const auto &each : times)
        medians.push_back(median(each));
    return medians;
}

// Processor time of `reports` progress reports spread over the first three
// rows, each painted before the next, in milliseconds per report. The first
// way writes into `literal`, which the view shows.
double report_cost(MainWindow &window, int reports, QStandardItemModel *literal) {
    settle();
    const std::clock_t start = std::clock();
    for (int i = 0; i < reports; ++i) {
        const int row = i % 3;
        const QString text = QString::number(i % 1000 / 10.0, 'f', 1) + u" %"_s;
        if (literal) {
            literal->setItem(row, 3, new QStandardItem(text));
            window.ui->treeView->viewport()->update();
        } else {
            // What a download's report comes to in the rows of its video.
            for (const int shown : window.model->rows_of(window.model->row(row).key))
                window.model->set_look(shown, {false, text, u"1.0 MiB/s"_s});
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / reports;
}

VideoList first_rows(const VideoList &entries, int count) {
    return entries.mid(0, std::min<qsizetype>(count, entries.size()));
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    // The downloads whose reports are measured run; nothing is downloaded.
    if (!use_sleeping_engine(home.path()))
        return 2;
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool quick = args.contains(u"--quick"_s);
    const bool baseline = !quick && !args.contains(u"--no-baseline"_s);
    int rows = 5000;
    for (const QString &arg : args)
        rows = arg.toInt() > 0 ? arg.toInt() : rows;
    const int runs = quick ? 5 : 7;

    // Every second video is on disk, one in ten of the rest is half done,
    // and unrelated files make the directory as large as the list.
    const QString directory = home.filePath(u"downloads"_s);
    QDir().mkpath(directory);
    VideoList entries;
    for (int i = 0; i < rows; ++i) {
        const QString title = u"Episode %1 - The long road: part %2 [HD]"_s.arg(i).arg(i % 7);
        entries.append(
            {title, u"https://www.youtube.com/watch?v=v%1"_s.arg(i, 10, 10, QChar(u'0'))});
        const QString name = kestrune::sanitize_filename(title);
        const QString file = i % 2 == 0    ? name + u".mp4"_s
                             : i % 10 == 1 ? name + u".f137.mp4.part"_s
                                           : u"notes_%1.txt"_s.arg(i);
        QFile(QDir(directory).filePath(file)).open(QIODevice::WriteOnly);
    }

    SettingsRecord record = SettingsManager::instance().settings();
    record["download_directory"] = directory.toStdString();
    SettingsManager::instance().set_settings(record);

    MainWindow window;
    window.reinit_model();
    window.show();
    window.show_videos(entries);
    QCheckBox *select_all = window.selectAllCheckBox;

    std::printf("video table, %d rows, %d files in the download directory\n", rows,
                int(QDir(directory).entryList(QDir::Files).size()));
    std::fflush(stdout);

    // The floor and the first way have models of their own, shown in the
    // window's view in turn with ours; each side pays for taking the view.
    QTreeView &view = *window.ui->treeView;
    QStandardItemModel other;
    const auto rebuild_ours = [&] {
        show_model(view, window.model.get());
        window.populate_window_list();
    };
    const std::vector<double> rebuild =
        interleaved_medians(runs, {rebuild_ours, [&] { bare_fill(view, other, entries); }});
    const double ours_rebuild = rebuild[0];
    const double floor_fill = rebuild[1];

    rebuild_ours();
    bool tick = !select_all->isChecked();
    const double ours_select = interleaved_medians(runs, {[&] {
                                                       select_all->setChecked(tick);
                                                       tick = !tick;
                                                   }})[0];
    const int complete_rows = [&] {
        int n = 0;
        for (int row = 0; row < window.model->rowCount(); ++row)
            n += window.model->row(row).look.text == u"Complete"_s;
        return n;
    }();

    // Progress reports: the full table against three rows, each median of
    // a few rounds of reports, for the three downloads of the first rows.
    select_all->setChecked(false);
    window.model->set_ticks({0, 1, 2}, true);
    window.dl_vids();
    const int reports = quick ? 200 : 1000;
    const auto report_median = [&](QStandardItemModel *literal) {
        std::vector<double> costs;
        for (int round = 0; round < runs; ++round)
            costs.push_back(report_cost(window, reports, literal));
        return median(costs);
    };
    const double report_full = report_median(nullptr);
    window.show_videos(first_rows(entries, 3));
    const double report_small = report_median(nullptr);
    double literal_full = 0;
    double literal_small = 0;
    if (baseline) {
        view.setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        bare_fill(view, other, first_rows(entries, 3));
        literal_small = report_median(&other);
        bare_fill(view, other, entries);
        literal_full = report_median(&other);
        view.setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    }
    window.show_videos(entries);

    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    const double rebuild_ratio = ours_rebuild / floor_fill;
    const double report_ratio = report_full / std::max(report_small, 1e-6);
    std::printf("processor time, median of %d runs, each until the window has settled\n", runs);
    std::printf(
        "rebuild:    ours %8.1f ms   bare fill %8.1f ms   ours/bare %5.2fx (target <= 1.5x: %s)\n",
        ours_rebuild, floor_fill, rebuild_ratio, verdict(rebuild_ratio <= 1.5));
    std::printf("select all: ours %8.1f ms\n", ours_select);
    std::printf("(%d of %d rows complete)\n", complete_rows, rows);
    std::printf("progress report: %d rows %7.3f ms   3 rows %7.3f ms   ratio %5.2fx "
                "(target <= 1.2x: %s)\n",
                rows, report_full, report_small, report_ratio, verdict(report_ratio <= 1.2));
    if (baseline) {
        std::printf("progress report, first way (new item, view fits contents): %d rows %7.3f ms"
                    "   3 rows %7.3f ms   ratio %5.2fx   first way/ours at %d rows %5.1fx\n",
                    rows, literal_full, literal_small, literal_full / std::max(literal_small, 1e-6),
                    rows, literal_full / std::max(report_full, 1e-6));
    }
    std::fflush(stdout);
    if (quick) {
        // Only a gross miss fails: a busy machine must not block a landing.
        bool gross = false;
        if (rebuild_ratio > 3.0) {
            std::printf("GROSS MISS: rebuild is %.2fx a bare fill (limit 3x)\n", rebuild_ratio);
            gross = true;
        }
        if (report_ratio > 2.4) {
            std::printf("GROSS MISS: a report costs %.2fx with %d rows (limit 2.4x)\n",
                        report_ratio, rows);
            gross = true;
        }
        return gross ? 1 : 0;
    }
    if (!baseline)
        return 0;

    // The literal algorithm lists the whole directory three times per row, so
    // at full size it runs for a quarter of an hour. It runs once, on the first
    // rows only (the directory stays as large), against ours on the same rows.
    const int literal_rows = std::min(rows, 1000);
    std::printf("measuring the literal algorithm on %d rows (slow)...\n", literal_rows);
    std::fflush(stdout);
    window.show_videos(first_rows(entries, literal_rows));
    const double ours_small_rebuild =
        interleaved_medians(runs, {[&] { window.populate_window_list(); }})[0];
    bool small_tick = !select_all->isChecked();
    const double ours_small_select = interleaved_medians(runs, {[&] {
                                                             select_all->setChecked(small_tick);
                                                             small_tick = !small_tick;
                                                         }})[0];
    select_all->setChecked(false);
    QHash<QString, QString> literal_names;
    const double literal_rebuild = time_once([&] {
        literal_populate_window_list(window, other, window.model->videos(), directory,
                                     literal_names);
    });
    QObject::connect(&other, &QStandardItemModel::itemChanged, &window,
                     [&] { literal_update_download_button_state(window, other); });
    const double literal_select =
        time_once([&] { literal_select_all(other, true, literal_names); });

    std::printf("rebuild:    literal %10.1f ms   ours %8.1f ms   literal/ours %7.1fx "
                "(target >= 50x: %s)\n",
                literal_rebuild, ours_small_rebuild, literal_rebuild / ours_small_rebuild,
                verdict(literal_rebuild >= 50 * ours_small_rebuild));
    std::printf("select all: literal %10.1f ms   ours %8.1f ms   literal/ours %7.1fx "
                "(target >= 50x: %s)\n",
                literal_select, ours_small_select, literal_select / ours_small_select,
                verdict(literal_select >= 50 * ours_small_select));
    return 0;
}
