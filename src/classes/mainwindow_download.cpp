// "Download": the queue of ticked videos, their workers, what the rows and
// the status bar show of them, and the context menu's steps.
//
// At most three downloads run, each in a worker thread of its own that is
// created when the download starts and released when it ends; waiting
// downloads are entries of the queue, not threads. The engine runner is
// synchronous, so a thread per running download keeps the window free while
// the number of threads stays independent of the number of ticked rows.

#include "classes/mainwindow.h"

#include "classes/download_thread.h"
#include "classes/engine_options.h"
#include "classes/settings_manager.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QUrl>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;
using kestrune::DownloadState;

namespace {

// The share of a progress text such as "45.3 %".
double percent_of(const QString &text) {
    QStringView number(text);
    if (number.endsWith(u'%'))
        number.chop(1);
    return number.trimmed().toDouble();
}

} // namespace

void MainWindow::dl_vids() {
    const SettingsRecord record = settings_manager->settings();
    // Settings saved since the last rebuild may have moved the downloads
    // elsewhere; the rows follow before anything is queued.
    const QString directory = kestrune::download_directory(record);
    if (directory != table_directory)
        retarget_rows(directory);
    const auto settings = std::make_shared<const SettingsRecord>(record);

    QList<int> queued;
    QList<DownloadKey> listed_twice;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->row(row).ticked)
            continue;
        const DownloadKey &key = row_keys.at(row);
        if (!downloads.enqueue(key, video_entries.at(row).title, settings))
            continue;
        queued.append(row);
        if (rows_of_key.count(key) > 1)
            listed_twice.append(key);
    }
    if (queued.isEmpty())
        return;
    // Thousands of rows may turn "Queued" at once: the view hears of them in
    // one change rather than one per row.
    model->set_looks(queued, {false, u"Queued"_s, {}});
    // A video listed twice is queued once; its other row shows it too.
    for (const DownloadKey &key : std::as_const(listed_twice))
        show_key_state(key);
    start_waiting_downloads();
    // The rows show their own failures; this says once why they all fail.
    tell_missing_programs(ProgramCheck::Download);
}

void MainWindow::start_waiting_downloads() {
    if (stopping_downloads)
        return;
    for (const DownloadKey &key : downloads.take_startable()) {
        const kestrune::DownloadJob *job = downloads.job(key);
        auto worker =
            std::make_unique<DownloadThread>(key.link, job->title, key.stem, job->settings);
        // Reports name no row: each is tied to its download here.
        connect(worker.get(), &DownloadThread::downloadProgressSignal, this,
                [this, key](const ProgressReport &report) { on_download_progress(key, report); });
        connect(worker.get(), &DownloadThread::downloadCompleteSignal, this,
                [this, key] { on_download_ended(key, DownloadState::Complete, {}); });
        connect(worker.get(), &DownloadThread::downloadFailedSignal, this,
                [this, key](const QString &, const QString &reason) {
                    on_download_ended(key, DownloadState::Failed, reason);
                    remind_tool_notice();
                });
        connect(worker.get(), &QThread::finished, this, [this, key] { on_worker_finished(key); });
        DownloadThread *started = worker.get();
        workers[key] = std::move(worker);
        started->start();
        show_key_state(key);
    }
    update_queue_summary();
}

void MainWindow::on_download_progress(const DownloadKey &key, const ProgressReport &report) {
    downloads.report_progress(key, percent_of(report.progress), report.progress,
                              report.tool_tip.value_or(QString()));
    // Only the progress cell changes, so the view repaints one cell and
    // measures nothing.
    show_key_state(key);
    update_queue_summary();
}

void MainWindow::on_download_ended(const DownloadKey &key, DownloadState ending,
                                   const QString &detail) {
    downloads.finish(key, ending, detail);
    show_key_state(key);
    update_queue_summary();
}

void MainWindow::on_worker_finished(const DownloadKey &key) {
    const auto found = workers.find(key);
    if (found == workers.end())
        return;
    // finished is the worker's last signal; once its thread has ended, the
    // object can go.
    std::unique_ptr<DownloadThread> worker = std::move(found->second);
    workers.erase(found);
    worker->wait();
    worker.reset();
    if (stopping_downloads)
        return;

    // A run that ended without a word was stopped: the user cancelled it.
    if (const kestrune::DownloadJob *job = downloads.job(key);
        job && job->state == DownloadState::Running) {
        downloads.finish(key, DownloadState::Cancelled);
        show_key_state(key);
    }
    start_waiting_downloads();
    if (downloads_idle())
        notify_batch_end();
}

void MainWindow::update_queue_summary() {
    const kestrune::QueueSummary summary = downloads.summary();
    const QString text =
        summary == kestrune::QueueSummary{} ? QString() : kestrune::summary_text(summary);
    if (queue_summary_label->text() != text)
        queue_summary_label->setText(text);

    // The overall share leads the title, so it shows in the task bar too.
    const std::optional<double> percent = downloads.overall_percent();
    const QString title =
        percent ? u"%1 % · %2"_s.arg(int(*percent)).arg(plain_window_title) : plain_window_title;
    if (windowTitle() != title)
        setWindowTitle(title);
}

void MainWindow::notify_batch_end() {
    const QString text = kestrune::batch_end_text(downloads.summary());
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

void MainWindow::cancel_selected_downloads() {
    bool dequeued = false;
    for (const int row : acted_on_rows()) {
        const DownloadKey &key = row_keys.at(row);
        switch (downloads.cancel(key)) {
        case kestrune::DownloadQueue::CancelResult::Dequeued:
            show_key_state(key);
            dequeued = true;
            break;
        case kestrune::DownloadQueue::CancelResult::MustStop:
            // The runner ends the engine and what it started (FFmpeg); the
            // .part file stays. The row says "Cancelled" once it has ended.
            if (const auto worker = workers.find(key); worker != workers.end())
                worker->second->interrupt();
            break;
        case kestrune::DownloadQueue::CancelResult::None:
            break;
        }
    }
    update_queue_summary();
    // With nothing running, cancelling the last waiting ones ends the batch.
    if (dequeued && downloads_idle())
        notify_batch_end();
}

void MainWindow::retry_selected_downloads() {
    for (const int row : acted_on_rows()) {
        if (downloads.retry(row_keys.at(row)))
            show_key_state(row_keys.at(row));
    }
    start_waiting_downloads();
}

QString MainWindow::downloaded_file(int row) const {
    if (row < 0 || row >= row_keys.size())
        return {};
    const DownloadKey &key = row_keys.at(row);
    if (const kestrune::DownloadJob *job = downloads.job(key);
        job && job->state != DownloadState::Complete)
        return {};
    const QFileInfo stem(key.stem);
    const QDir directory = stem.dir();
    const QStringList names =
        directory.entryList({stem.fileName() + u".*"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(u".part"_s) && !name.endsWith(u".ytdl"_s))
            return directory.filePath(name);
    }
    return {};
}

void MainWindow::open_selected_file() {
    const QList<int> rows = acted_on_rows();
    const QString file = rows.size() == 1 ? downloaded_file(rows.first()) : QString();
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void MainWindow::show_selected_in_folder() {
    const QList<int> rows = acted_on_rows();
    const QString file = rows.size() == 1 ? downloaded_file(rows.first()) : QString();
    if (file.isEmpty())
        return;
#ifdef Q_OS_WIN
    // Explorer alone can open the folder with the file selected.
    QProcess::startDetached(u"explorer.exe"_s, {u"/select,"_s + QDir::toNativeSeparators(file)});
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
#endif
}

bool MainWindow::downloads_idle() const {
    return !downloads.active() && workers.empty();
}

void MainWindow::stop_downloads() {
    stopping_downloads = true;
    downloads.drop_waiting();
    for (const auto &[key, worker] : workers)
        worker->interrupt();
    for (const auto &[key, worker] : workers)
        worker->wait();
    workers.clear();
}
