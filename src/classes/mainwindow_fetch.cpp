// "Fetch": classifying the typed text, resolving a channel, and running the
// list worker whose result fills the table.

#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "ui_form.h"

#include <QLocale>
#include <QPushButton>
#include <QStatusBar>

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
    begin_listing(thread);
    connect(thread->source.get(), &VideoSource::videoListed, this,
            [this, thread](const VideoEntry &entry) { take_listed_video(thread, entry); });
    connect(thread->source.get(), &VideoSource::videoLeftOut, this,
            [this, thread] { take_left_out_video(thread); });
    // The listing ends before the list is handled, so that the rebuild is
    // the last word on the table.
    connect(thread, &GetListThread::finished, this, [this, thread] {
        if (thread == listing_thread)
            end_listing();
    });
    connect(thread, &GetListThread::finished, this, handler);
    connect(thread, &GetListThread::finished, this, &MainWindow::enable_get_vid_list_button);
    connect(thread, &GetListThread::failed, this,
            [this, thread](const QString &message, const QString &details) {
                // The videos found before the failure stay listed.
                if (thread == listing_thread) {
                    add_listed_rows();
                    end_listing();
                }
                display_failure_dialog(message, details);
            });
    thread->start();
}

void MainWindow::begin_listing(GetListThread *thread) {
    listing_thread = thread;
    listed_pending.clear();
    listed_count = 0;
    left_out_count = 0;
    stopButton->show();
    statusBar()->showMessage(u"Listing…"_s);
}

void MainWindow::take_listed_video(GetListThread *thread, const VideoEntry &entry) {
    if (thread != listing_thread)
        return;
    listed_pending.append(entry);
    if (!listing_batch_timer.isActive())
        listing_batch_timer.start(LISTING_BATCH_MS);
}

void MainWindow::take_left_out_video(GetListThread *thread) {
    if (thread != listing_thread)
        return;
    ++left_out_count;
}

void MainWindow::add_listed_rows() {
    if (listed_pending.isEmpty())
        return;
    // The first videos of a listing replace the table the last fetch left.
    if (listed_count == 0) {
        reinit_model();
        video_entries.clear();
        dl_path_correspondences.clear();
    }
    const QString directory =
        kestrune::record_text(settings_manager->settings(), "download_directory").value_or(u"./"_s);
    kestrune::CompletionSnapshot disk;
    for (const VideoEntry &entry : std::as_const(listed_pending)) {
        video_entries.append(entry);
        append_video_row(entry, directory, disk);
    }
    listed_count += listed_pending.size();
    listed_pending.clear();
    show_listing_count();
}

void MainWindow::show_listing_count() {
    statusBar()->showMessage(
        u"Listing… %1 videos"_s.arg(QLocale(QLocale::English).toString(listed_count)));
}

void MainWindow::end_listing() {
    listing_batch_timer.stop();
    listed_pending.clear();
    listing_thread = nullptr;
    stopButton->hide();
    if (left_out_count > 0) {
        statusBar()->showMessage(
            u"%1 unavailable %2 left out"_s.arg(QLocale(QLocale::English).toString(left_out_count),
                                                left_out_count == 1 ? u"video"_s : u"videos"_s));
    } else {
        statusBar()->clearMessage();
    }
}

void MainWindow::stop_listing() {
    if (!listing_thread)
        return;
    // The worker's yt-dlp run ends within a moment and the worker then
    // reports nothing; the videos found so far make the list.
    listing_thread->requestInterruption();
    add_listed_rows();
    const qsizetype listed = listed_count;
    const qsizetype left_out = left_out_count;
    end_listing();
    if (listed > 0)
        populate_window_list();
    QString text =
        u"Listing stopped after %1 videos"_s.arg(QLocale(QLocale::English).toString(listed));
    if (left_out > 0) {
        text += u"; %1 unavailable %2 left out"_s.arg(QLocale(QLocale::English).toString(left_out),
                                                      left_out == 1 ? u"video"_s : u"videos"_s);
    }
    statusBar()->showMessage(text);
    enable_get_vid_list_button();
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
    // The yt-dlp run of an interrupted thread ends within a poll, so the
    // waits are short.
    for (GetListThread *thread : threads)
        thread->requestInterruption();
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
