// The video table of the main window: rebuilding it from video_entries,
// Select All, the "Download" state, the window width and progress texts.

#include "classes/checkbox.h"
#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "ui_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>

using namespace Qt::StringLiterals;

void MainWindow::populate_window_list() {
    reinit_model();

    const QString directory =
        kestrune::record_text(settings_manager->settings(), "download_directory").value_or(u"./"_s);
    // One listing of the download directory answers every row, as it stands
    // at this rebuild.
    kestrune::CompletionSnapshot disk;

    for (const VideoEntry &entry : std::as_const(video_entries))
        append_video_row(entry, directory, disk);

    ui->treeView->expandAll();
    ui->treeView->show();
    install_check_box_delegate();
    for (int column = 0; column < 4; ++column)
        ui->treeView->resizeColumnToContents(column);
    // Setting even the same sheet again re-polishes the view and throws away
    // its row layout, which for thousands of rows is the dearest part of a
    // rebuild; the sheet never changes, so it is set once.
    const QString indicator_rule = u"QTreeView::indicator:disabled { background-color: gray; }"_s;
    if (ui->treeView->styleSheet() != indicator_rule)
        ui->treeView->setStyleSheet(indicator_rule);

    if (model->rowCount() > 0) {
        selectAllCheckBox->show();
        autoAdjustWindowWidth();
    }
}

void MainWindow::append_video_row(const VideoEntry &entry, const QString &directory,
                                  kestrune::CompletionSnapshot &disk) {
    auto *check = new QStandardItem();
    check->setCheckable(true);
    auto *title = new QStandardItem(entry.title);
    auto *link = new QStandardItem(entry.link);
    const QString title_text = title->text();
    const QString stem =
        kestrune::target_path_stem(directory, DownloadThread::sanitize_filename(title_text));
    auto *progress = new QStandardItem();
    if (disk.is_download_complete(stem)) {
        const QBrush grey(QColor::fromString(u"grey"));
        check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserTristate);
        title->setForeground(grey);
        check->setForeground(grey);
        link->setForeground(grey);
        progress->setText(u"Complete"_s);
    }
    rootItem->appendRow({check, title, link, progress});
    dl_path_correspondences.insert(title_text, stem);
}

void MainWindow::onSelectAllStateChanged(int state) {
    const bool tick = state == Qt::Checked;
    // The disk decides, not the row's grey: a file finished since the last
    // rebuild is skipped, and a greyed row whose file is gone gets ticked.
    kestrune::CompletionSnapshot disk;
    {
        const QScopedValueRollback bulk(bulk_check_change, true);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString title = model->index(row, 1).data(Qt::DisplayRole).toString();
            const auto stem = dl_path_correspondences.constFind(title);
            if (stem != dl_path_correspondences.cend() && disk.is_download_complete(*stem))
                continue;
            QStandardItem *check = model->item(row, 0);
            check->setData(tick, Qt::DisplayRole);
            check->setData(static_cast<int>(tick ? Qt::Checked : Qt::Unchecked),
                           Qt::CheckStateRole);
        }
    }
    update_download_button_state();
}

void MainWindow::update_download_button_state() {
    if (bulk_check_change)
        return;
    bool ticked = false;
    for (int row = 0; row < model->rowCount() && !ticked; ++row) {
        const QStandardItem *check = model->item(row, 0);
        ticked = check && check->checkState() == Qt::Checked;
    }
    ui->downloadSelectedVidsButton->setEnabled(ticked);
}

int MainWindow::fitted_width(int total, int screen_width) {
    const double cap = screen_width / 2.0;
    return static_cast<int>(std::min(static_cast<double>(total), cap));
}

void MainWindow::autoAdjustWindowWidth() {
    const QTreeView *view = ui->treeView;
    int total = view->viewport()->sizeHint().width();
    for (int column = 0; column < model->columnCount(); ++column)
        total += view->columnWidth(column);
    // The scroll bar counts three times whether it is shown or not: room for
    // it and a margin on either side.
    total += 3 * view->verticalScrollBar()->width();
    total += 2 * view->frameWidth();

    const QScreen *screen = QApplication::primaryScreen();
    resize(screen ? fitted_width(total, screen->size().width()) : total, height());
}

void MainWindow::update_progress(const ProgressReport &report) {
    bool ok = false;
    const int row = report.index.toInt(&ok);
    // A download started from an earlier, longer list can report a row that
    // no longer exists; writing it would add a row with only a progress item.
    if (!ok || row < 0 || row >= model->rowCount())
        return;
    auto *cell = new QStandardItem(report.progress);
    if (report.tool_tip)
        cell->setToolTip(*report.tool_tip);
    model->setItem(row, 3, cell);
    ui->treeView->viewport()->update();
}

void MainWindow::install_check_box_delegate() {
    // The view does not own its delegates; the old one may be released only
    // once the new one has taken its place.
    auto fresh = std::make_unique<CheckBoxDelegate>();
    ui->treeView->setItemDelegateForColumn(0, fresh.get());
    check_box_delegate = std::move(fresh);
}
