// "Fetch": classifying the typed text, resolving a channel, and running the
// list worker whose result fills the table.

#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/source_address.h"
#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "ui_form.h"

#include <QLocale>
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
    // the end of the worker's thread then makes Fetch usable again. The
    // worker then reports nothing: the videos found so far make the list.
    get_list_thread->interrupt();
    ui->stopButton->setEnabled(false);
    qsizetype listed = 0;
    qsizetype left_out = 0;
    if (listing_thread == get_list_thread) {
        add_listed_rows();
        listed = listed_count;
        left_out = left_out_count;
        end_listing();
    }
    // Before the first video, the table the last fetch left stays.
    if (listed == 0) {
        statusBar()->showMessage(u"Fetch stopped."_s, 5000);
        return;
    }
    populate_window_list();
    QString text =
        u"Listing stopped after %1 videos"_s.arg(QLocale(QLocale::English).toString(listed));
    if (left_out > 0) {
        text += u"; %1 unavailable %2 left out"_s.arg(QLocale(QLocale::English).toString(left_out),
                                                      left_out == 1 ? u"video"_s : u"videos"_s);
    }
    statusBar()->showMessage(text);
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
    begin_listing(thread);
    connect(thread->source.get(), &VideoSource::videoListed, this,
            [this, thread](const VideoEntry &entry) { take_listed_video(thread, entry); });
    connect(thread->source.get(), &VideoSource::videoLeftOut, this,
            [this, thread] { take_left_out_video(thread); });
    // The last videos found go in, and the listing ends, before the list is
    // handled.
    connect(thread, &GetListThread::finished, this, [this, thread] {
        if (thread == listing_thread) {
            add_listed_rows();
            end_listing();
        }
    });
    connect(thread, &GetListThread::finished, this, handler);
    connect(thread, &GetListThread::finished, this, &MainWindow::enable_get_vid_list_button);
    connect(thread, &GetListThread::failed, this, &MainWindow::remind_tool_notice);
    connect(thread, &GetListThread::failed, this,
            [this, thread](const QString &message, const QString &details) {
                // The videos found before the failure stay listed.
                if (thread == listing_thread) {
                    add_listed_rows();
                    end_listing();
                }
                display_failure_dialog(message, details);
            });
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

void MainWindow::begin_listing(GetListThread *thread) {
    listing_thread = thread;
    listed_pending.clear();
    listed_count = 0;
    left_out_count = 0;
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
        video_entries.clear();
        populate_window_list();
    }
    const qsizetype first = video_entries.size();
    video_entries.append(listed_pending);
    // Only the new titles are named; one that clashes with a video listed
    // before gives that one a distinct name too.
    const QList<qsizetype> renamed = row_names.add(listed_pending);
    kestrune::CompletionSnapshot disk;
    for (const qsizetype row : renamed)
        rename_row(int(row), disk);
    QList<VideoRow> rows;
    rows.reserve(listed_pending.size());
    for (qsizetype i = first; i < video_entries.size(); ++i)
        rows.append(next_video_row(i, disk));
    model->append_rows(rows);
    listed_count += listed_pending.size();
    listed_pending.clear();
    fit_table_view();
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
    update_download_button_state();
    if (left_out_count > 0) {
        statusBar()->showMessage(
            u"%1 unavailable %2 left out"_s.arg(QLocale(QLocale::English).toString(left_out_count),
                                                left_out_count == 1 ? u"video"_s : u"videos"_s));
    } else {
        statusBar()->clearMessage();
    }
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
    // Rows the listing added as it went are the list already: a channel of
    // thousands of videos is not built a second time.
    if (listed_count == 0 || list != video_entries) {
        video_entries = list;
        populate_window_list();
    }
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
