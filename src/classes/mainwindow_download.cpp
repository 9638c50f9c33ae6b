#include "classes/mainwindow.h"

#include "classes/download_thread.h"
#include "classes/settings_manager.h"
#include "ui_form.h"

#include <QStandardItemModel>

using namespace Qt::StringLiterals;

void MainWindow::dl_vids() {
    vid_dl_indexes.clear();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStandardItem *check = model->item(row, 0);
        if (check && check->checkState() == Qt::Checked)
            vid_dl_indexes.append(row);
    }

    bool started = false;
    for (const int row : std::as_const(vid_dl_indexes)) {
        const QStandardItem *link_item = model->item(row, 2);
        const QStandardItem *title_item = model->item(row, 1);
        const QString link = link_item ? link_item->text() : QString();
        const QString title = title_item ? title_item->text() : QString();

        // A row still ticked after its press, or two titles that sanitise
        // alike, would have two engines write the same files at once.
        const QString stem = DownloadThread::target_path_stem(settings_manager->settings(), title);
        if (active_download_stems.contains(stem))
            continue;

        model->setItem(row, 3, new QStandardItem());

        auto worker = std::make_unique<DownloadThread>(link, row, title, *this);
        connect(worker.get(), &DownloadThread::downloadCompleteSignal, this,
                &MainWindow::populate_window_list);
        connect(worker.get(), &DownloadThread::downloadProgressSignal, this,
                &MainWindow::update_progress);
        connect(worker.get(), &DownloadThread::downloadFailedSignal, this,
                &MainWindow::show_download_failure);
        connect(worker.get(), &DownloadThread::downloadFailedSignal, this,
                &MainWindow::remind_tool_notice);
        connect(worker.get(), &QThread::finished, this,
                [this, stem] { active_download_stems.remove(stem); });
        active_download_stems.insert(stem);
        dl_threads.push_back(std::move(worker));
        dl_threads.back()->start();
        started = true;
    }
    // The rows show their own failures; this says once why they all fail.
    if (started)
        tell_missing_programs(ProgramCheck::Download);
}

void MainWindow::show_download_failure(const QString &index, const QString &reason) {
    bool ok = false;
    const int row = index.toInt(&ok);
    if (!ok || row < 0 || row >= model->rowCount())
        return;
    auto *cell = new QStandardItem(u"Failed"_s);
    cell->setToolTip(reason);
    model->setItem(row, 3, cell);
}

void MainWindow::stop_downloads() {
    for (const auto &worker : dl_threads)
        worker->interrupt();
    // Spare permits wake every waiting worker at once; each sees the request
    // and leaves without starting the engine.
    download_semaphore.release(static_cast<int>(dl_threads.size()));
    for (const auto &worker : dl_threads)
        worker->wait();
}
