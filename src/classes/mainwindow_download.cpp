// "Download": hands the ticked videos to the download manager, and shows
// what it reports in the status bar, the title and the context menu's steps.
// The rows follow the manager by themselves, through the table's model.

#include "classes/mainwindow.h"

#include "classes/engine_options.h"
#include "classes/extras_setting.h"
#include "classes/file_actions.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "classes/video_table_model.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;

void MainWindow::dl_vids() {
    const SettingsRecord record = settings_manager->settings();
    // Settings saved since the last rebuild may have moved the downloads
    // elsewhere; the rows follow before anything is queued.
    const QString directory = kestrune::download_directory(record);
    if (directory != model->directory())
        model->retarget(directory);
    if (!model->any_ticked())
        return;
    if (download_manager->enqueue(
            model->ticked_count(), [this](const auto &take) { model->each_ticked(take); },
            std::make_shared<const SettingsRecord>(record),
            kestrune::stored_output_extras(*library)) == 0)
        return;
    // The rows show their own failures; this says once why they all fail.
    tell_missing_programs(ProgramCheck::Download);
}

void MainWindow::update_queue_summary() {
    // The settings given to the manager while the window is made tell of
    // an empty queue before the status bar exists.
    if (!queue_summary_label)
        return;
    const kestrune::QueueSummary summary = download_manager->summary();
    QString text =
        summary == kestrune::QueueSummary{} ? QString() : kestrune::summary_text(summary);
    const QString waiting = download_manager->wait_text();
    if (!waiting.isEmpty())
        text += (text.isEmpty() ? QString() : u" · "_s) + waiting;
    if (queue_summary_label->text() != text)
        queue_summary_label->setText(text);

    // The overall share leads the title, so it shows in the task bar too.
    const std::optional<double> percent = download_manager->overall_percent();
    const QString title =
        percent ? u"%1 % · %2"_s.arg(int(*percent)).arg(plain_window_title) : plain_window_title;
    if (windowTitle() != title)
        setWindowTitle(title);
}

void MainWindow::notify_batch_end(const kestrune::QueueSummary &endings) {
    const QString text = kestrune::batch_end_text(endings);
    QApplication::alert(this);
    // Only where the desktop has somewhere to show it; elsewhere the status
    // bar's summary is all there is.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return;
    if (!notifier) {
        notifier = new QSystemTrayIcon(windowIcon(), this);
        notifier->setToolTip(plain_window_title);
    }
    notifier->show();
    notifier->showMessage(plain_window_title, text, QSystemTrayIcon::Information);
}

QList<DownloadKey> MainWindow::acted_on_downloads() const {
    QList<DownloadKey> keys;
    for (const int row : acted_on_rows())
        keys.append(model->row(row).key);
    return keys;
}

void MainWindow::cancel_selected_downloads() {
    download_manager->cancel(acted_on_downloads());
}

void MainWindow::retry_selected_downloads() {
    download_manager->retry(acted_on_downloads());
}

void MainWindow::keep_both_selected_downloads() {
    download_manager->keep_both(acted_on_downloads());
}

QList<int> MainWindow::rows_to_download_again() const {
    QList<int> rows;
    for (const int row : acted_on_rows()) {
        if (model->row(row).look.complete &&
            kestrune::finished_file(model->row(row).key.stem).isEmpty())
            rows.append(row);
    }
    return rows;
}

void MainWindow::download_selected_again() {
    QList<kestrune::DownloadRequest> fresh;
    QList<DownloadKey> known;
    for (const int row : rows_to_download_again()) {
        const VideoRow &each = model->row(row);
        if (download_manager->job(each.key))
            known.append(each.key);
        else
            fresh.append({each.key, each.title});
    }
    download_manager->retry(known);
    if (!fresh.isEmpty())
        download_manager->enqueue(
            fresh, std::make_shared<const SettingsRecord>(settings_manager->settings()),
            kestrune::stored_output_extras(*library));
}

void MainWindow::pause_selected_downloads() {
    download_manager->pause(acted_on_downloads());
}

void MainWindow::resume_selected_downloads() {
    download_manager->resume(acted_on_downloads());
}

void MainWindow::open_selected_file() {
    const QList<int> rows = acted_on_rows();
    if (rows.size() == 1)
        statusBar()->showMessage(open_downloaded_file(model->downloaded_file(rows.first())), 10000);
}

void MainWindow::show_selected_in_folder() {
    const QList<int> rows = acted_on_rows();
    if (rows.size() == 1)
        statusBar()->showMessage(show_in_folder(model->downloaded_file(rows.first())), 10000);
}

void MainWindow::stop_downloads() {
    download_manager->stop();
}
