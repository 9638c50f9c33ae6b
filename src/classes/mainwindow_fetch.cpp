// "Fetch": classifying the typed text, resolving a channel, and running the
// list worker whose result fills the table.

#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "ui_form.h"

using namespace Qt::StringLiterals;

namespace {

const QString CHECK_URL = u"Please check your URL"_s;
const QString URL_REJECTED = u"The URL is incorrect or unreachable."_s;

} // namespace

void MainWindow::show_vid_list() {
    ui->getVidListButton->setEnabled(false);
    const QString text = ui->chanUrlEdit->text();
    auto source = std::make_unique<VideoSource>();
    connect(source.get(), &VideoSource::showError, this, &MainWindow::display_error_dialog);

    if (VideoSource::is_video_with_playlist_url(text) || VideoSource::is_playlist_url(text)) {
        start_list_worker(new GetListThread(u"playlist"_s, std::move(source), text),
                          &MainWindow::handle_video_list);
        return;
    }
    if (VideoSource::is_video_url(text)) {
        start_list_worker(new GetListThread(std::nullopt, std::move(source), text),
                          &MainWindow::handle_single_video);
        return;
    }

    QString channel_id;
    try {
        channel_id = source->get_channel_id(text);
    } catch (const kestrune::ValueFailure &) {
        display_error_dialog(CHECK_URL);
        return;
    } catch (const kestrune::AddressFailure &) {
        display_error_dialog(CHECK_URL);
        return;
    } catch (const std::exception &failure) {
        kestrune::diagnostic_line(u"Channel resolution failed: "_s +
                                  QString::fromUtf8(failure.what()));
        display_error_dialog(URL_REJECTED);
        return;
    }
    // An empty identifier or the playlist marker would put the worker in
    // another mode with nothing to look up.
    if (channel_id.isEmpty() || channel_id == u"playlist"_s) {
        kestrune::diagnostic_line(u"No usable channel identifier in: "_s + text);
        display_error_dialog(CHECK_URL);
        return;
    }
    start_list_worker(new GetListThread(channel_id, std::move(source)),
                      &MainWindow::handle_video_list);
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
}

void MainWindow::handle_single_video(const VideoList &list) {
    video_entries = list;
    populate_window_list();
}

void MainWindow::enable_get_vid_list_button() {
    ui->getVidListButton->setEnabled(true);
}
