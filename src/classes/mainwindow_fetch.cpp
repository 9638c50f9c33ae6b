// "Fetch": classifying the typed text, resolving a channel, and running the
// list worker whose result fills the table.

#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/source_address.h"
#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "ui_form.h"

#include <QProgressBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

const QString CHECK_URL = u"Please check your URL"_s;

} // namespace

void MainWindow::show_vid_list() {
    ui->getVidListButton->setEnabled(false);
    fetch_error_shown = false;
    const kestrune::SourceAddress address = kestrune::classify_source(ui->chanUrlEdit->text());
    auto source = std::make_unique<VideoSource>();
    connect(source.get(), &VideoSource::showError, this, &MainWindow::display_error_dialog);

    switch (address.kind) {
    case kestrune::SourceKind::Empty:
        display_error_dialog(CHECK_URL);
        return;
    case kestrune::SourceKind::Unknown:
        display_error_dialog(kestrune::understood_addresses_message());
        return;
    case kestrune::SourceKind::Playlist:
        start_list_worker(new GetListThread(u"playlist"_s, std::move(source), address.address),
                          &MainWindow::handle_video_list);
        return;
    case kestrune::SourceKind::Video:
        start_list_worker(new GetListThread(std::nullopt, std::move(source), address.address),
                          &MainWindow::handle_single_video);
        return;
    case kestrune::SourceKind::ChannelPage:
        // The page is read on the worker: a slow or endless page must not
        // hold the window.
        start_list_worker(GetListThread::for_channel_page(address.address, std::move(source)),
                          &MainWindow::handle_video_list);
        return;
    case kestrune::SourceKind::Channel:
        break;
    }
    // An empty identifier or the playlist marker would put the worker in
    // another mode with nothing to look up.
    if (address.identifier.isEmpty() || address.identifier == u"playlist"_s) {
        kestrune::diagnostic_line(u"No usable channel identifier in: "_s + address.address);
        display_error_dialog(CHECK_URL);
        return;
    }
    source->channelId = address.identifier;
    start_list_worker(new GetListThread(address.identifier, std::move(source)),
                      &MainWindow::handle_video_list);
}

void MainWindow::stop_fetch() {
    if (!get_list_thread || get_list_thread->isFinished())
        return;
    // The engine run ends at once and a page fetch notices within a poll;
    // the end of the worker's thread then makes Fetch usable again.
    get_list_thread->interrupt();
    ui->stopButton->setEnabled(false);
    statusBar()->showMessage(u"Fetch stopped."_s, 5000);
}

void MainWindow::show_fetch_busy(bool busy) {
    ui->fetchBusyIndicator->setVisible(busy);
    ui->stopButton->setEnabled(busy);
}

void MainWindow::start_list_worker(GetListThread *thread,
                                   void (MainWindow::*handler)(const VideoList &)) {
    // Every list is read through yt-dlp: without it the worker could only
    // fail, so the user is told how to get it instead.
    if (!tell_missing_programs(ProgramCheck::Fetch)) {
        delete thread;
        enable_get_vid_list_button();
        return;
    }
    if (get_list_thread)
        retired_list_threads.append(get_list_thread);
    release_finished_list_workers();
    get_list_thread = thread;
    connect(thread, &GetListThread::finished, this, handler);
    connect(thread, &GetListThread::finished, this, &MainWindow::enable_get_vid_list_button);
    connect(thread, &GetListThread::failed, this, &MainWindow::remind_tool_notice);
    connect(thread, &GetListThread::failed, this, &MainWindow::display_error_dialog);
    // The end of the thread, whatever it handed over (nothing when stopped).
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread != get_list_thread)
            return;
        show_fetch_busy(false);
        enable_get_vid_list_button();
    });
    show_fetch_busy(true);
    thread->start();
}

void MainWindow::release_finished_list_workers() {
    // A replaced worker may still be leaving run() after its last signal; it
    // is only released once its thread has ended.
    for (qsizetype i = retired_list_threads.size() - 1; i >= 0; --i) {
        GetListThread *thread = retired_list_threads.at(i);
        if (thread->isFinished()) {
            thread->wait();
            delete thread;
            retired_list_threads.removeAt(i);
        }
    }
}

void MainWindow::stop_list_workers() {
    QList<GetListThread *> threads = retired_list_threads;
    if (get_list_thread)
        threads.append(get_list_thread);
    // The yt-dlp run of an interrupted thread ends at once, so the waits
    // are short.
    for (GetListThread *thread : threads)
        thread->interrupt();
    for (GetListThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    retired_list_threads.clear();
    get_list_thread = nullptr;
}

void MainWindow::handle_video_list(const VideoList &list) {
    video_entries = list;
    populate_window_list();
    // A rejected text has had its message already.
    if (list.isEmpty() && !fetch_error_shown)
        statusBar()->showMessage(u"No videos found at this address."_s, 10000);
}

void MainWindow::handle_single_video(const VideoList &list) {
    video_entries = list;
    populate_window_list();
}

void MainWindow::enable_get_vid_list_button() {
    ui->getVidListButton->setEnabled(true);
}
