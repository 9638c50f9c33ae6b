// "Fetch": classifying the typed text, resolving a channel, and running the
// list worker whose result fills the table.

#include "classes/engine_options.h"
#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "classes/source_address.h"
#include "classes/sources_view.h"
#include "classes/translations.h"
#include "classes/video_source.h"
#include "classes/video_table_model.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "ui_form.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

const char *const CHECK_URL = QT_TRANSLATE_NOOP("MainWindow", "Please check your URL");

// Every showing of listed rows makes the view lay out all its rows again, so
// the time between two grows with the table: one more millisecond for every
// so many rows. However long the listing, its showings cost the window a
// bounded share of its time, and a short listing still shows its first rows
// at once.
constexpr int ROWS_PER_BATCH_MS = 200;

} // namespace

void MainWindow::show_vid_list() {
    ui->getVidListButton->setEnabled(false);
    fetch_error_shown = false;
    const kestrune::SourceAddress address = kestrune::classify_source(ui->chanUrlEdit->text());
    fetch_address = address.address;
    fetch_kind = address.kind;
    auto source = std::make_unique<VideoSource>();
    connect(source.get(), &VideoSource::showError, this, &MainWindow::display_error_dialog);

    switch (address.kind) {
    case kestrune::SourceKind::Empty:
        display_error_dialog(tr(CHECK_URL));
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
        display_error_dialog(tr(CHECK_URL));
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
    if (listing_job != 0) {
        add_every_listed_row();
        listed = listed_count;
        left_out = left_out_count;
        end_listing();
    }
    const bool checking = source_check.has_value();
    source_check.reset();
    waiting_checks.clear();
    // Before the first video, the table the last fetch left stays.
    if (listed == 0) {
        statusBar()->showMessage(tr("Fetch stopped."), 5000);
        return;
    }
    populate_window_list();
    if (!checking)
        remember_source(model->videos());
    QString text = tr("Listing stopped after %1 videos").arg(kestrune::count_text(listed));
    if (left_out > 0) {
        text += (left_out == 1 ? tr("; %1 unavailable video left out")
                               : tr("; %1 unavailable videos left out"))
                    .arg(kestrune::count_text(left_out));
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
    const quint64 job = ++last_job;
    begin_listing(job);
    connect(thread->source.get(), &VideoSource::videosListed, this,
            [this, job](const VideoList &entries) {
                for (const VideoEntry &entry : entries)
                    take_listed_video(job, entry);
            });
    connect(thread->source.get(), &VideoSource::videoLeftOut, this,
            [this, job] { take_left_out_video(job); });
    // The last videos found go in, and the listing ends, before the list is
    // handled. A worker that was stopped or replaced hands over nothing.
    connect(thread, &GetListThread::finished, this, [this, job, handler](const VideoList &list) {
        if (job != last_job || get_list_thread->isInterruptionRequested())
            return;
        const auto handle = [this, handler, list] {
            (this->*handler)(list);
            enable_get_vid_list_button();
        };
        if (job != listing_job) {
            handle();
            return;
        }
        // The rows still waiting go in first, slice by slice; the thread's
        // end may have come meanwhile.
        after_listed_rows = [this, handle] {
            end_listing();
            handle();
            if (get_list_thread && get_list_thread->isFinished())
                show_fetch_busy(false);
        };
        add_listed_rows();
    });
    connect(thread, &GetListThread::failed, this,
            [this, job](const QString &message, const QString &details) {
                if (job != last_job)
                    return;
                remind_tool_notice();
                // The videos found before the failure stay listed.
                if (job == listing_job) {
                    add_every_listed_row();
                    end_listing();
                }
                source_check.reset();
                waiting_checks.clear();
                display_failure_dialog(message, details);
            });
    // The end of the thread, whatever it handed over (nothing when stopped).
    connect(thread, &QThread::finished, this, [this, thread] {
        // A listing whose last rows are still going in ends with them.
        if (thread != get_list_thread || after_listed_rows)
            return;
        show_fetch_busy(false);
        enable_get_vid_list_button();
    });
    show_fetch_busy(true);
    thread->start();
}

void MainWindow::begin_listing(quint64 job) {
    listing_job = job;
    listing_replaced_table = false;
    listing_shown.invalidate();
    after_listed_rows = nullptr;
    // The download folder is read while the engine starts, and the rows
    // are named against it as they come.
    model->read_disk(kestrune::download_directory(settings_manager->settings()));
    listed_pending.clear();
    listed_count = 0;
    left_out_count = 0;
    statusBar()->showMessage(tr("Listing…"));
}

void MainWindow::take_listed_video(quint64 job, const VideoEntry &entry) {
    if (job != listing_job)
        return;
    if (source_check && source_check->seen.contains(entry.link)) {
        if (!source_check->newest_first)
            return;
        // Everything after this one was seen before: the listing can end.
        get_list_thread->interrupt();
        add_every_listed_row();
        end_listing();
        finish_check(false);
        return;
    }
    listed_pending.append(entry);
    // The rows are made as the videos come, while the engine still prints,
    // so that little is left to do after its last line; only their showing
    // waits for the batch time.
    if (!listing_batch_timer.isActive() || listing_batch_timer.interval() > 0)
        listing_batch_timer.start(0);
}

void MainWindow::take_left_out_video(quint64 job) {
    if (job != listing_job)
        return;
    ++left_out_count;
}

void MainWindow::add_listed_rows() {
    add_listed_slice(false);
}

void MainWindow::add_every_listed_row() {
    add_listed_slice(true);
}

void MainWindow::add_listed_slice(bool whole) {
    // The folder's reading ends with another call.
    if (!whole && !model->disk_ready())
        return;
    if (!listed_pending.isEmpty()) {
        // The first videos of a listing replace the table the last fetch
        // left.
        if (!listing_replaced_table) {
            listing_replaced_table = true;
            show_videos({});
            // A folder changed since the listing began is read again.
            if (!whole && !model->disk_ready())
                return;
        }
        // Only the new titles are named; one that clashes with a video
        // listed before gives that one a distinct name too.
        constexpr qsizetype ROWS_PER_STEP = 200;
        QElapsedTimer spent;
        spent.start();
        while (!listed_pending.isEmpty() && (whole || !spent.hasExpired(LISTING_SLICE_MS))) {
            const qsizetype step = std::min(ROWS_PER_STEP, listed_pending.size());
            model->stage_videos(listed_pending.first(step));
            listed_pending.remove(0, step);
            listed_count += step;
        }
        show_listing_count();
    }
    // The view lays out every row for each showing: the rows made are shown
    // once per batch time, a time that grows with the table, and the last
    // ones as soon as the listing ends.
    const bool ending = (whole || after_listed_rows) && listed_pending.isEmpty();
    const qint64 batch_ms = LISTING_BATCH_MS + model->rowCount() / ROWS_PER_BATCH_MS;
    if (model->has_staged() &&
        (ending || !listing_shown.isValid() || listing_shown.hasExpired(batch_ms))) {
        const int first_new_row = model->rowCount();
        model->show_staged();
        listing_shown.start();
        fit_listed_rows(first_new_row);
    }
    if (!listed_pending.isEmpty()) {
        listing_batch_timer.start(0);
        return;
    }
    if (model->has_staged()) {
        listing_batch_timer.start(int(batch_ms - listing_shown.elapsed()));
        return;
    }
    if (after_listed_rows)
        std::exchange(after_listed_rows, nullptr)();
}

void MainWindow::show_listing_count() {
    statusBar()->showMessage(tr("Listing… %1 videos").arg(kestrune::count_text(listed_count)));
}

void MainWindow::end_listing() {
    listing_batch_timer.stop();
    after_listed_rows = nullptr;
    listed_pending.clear();
    listing_job = 0;
    update_download_button_state();
    if (left_out_count > 0) {
        statusBar()->showMessage((left_out_count == 1 ? tr("%1 unavailable video left out")
                                                      : tr("%1 unavailable videos left out"))
                                     .arg(kestrune::count_text(left_out_count)));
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
    if (source_check) {
        // The rows the listing added are the new ones already.
        finish_check(true);
        return;
    }
    // Rows the listing added as it went are the list already: a channel of
    // thousands of videos is not built a second time.
    if (listed_count == 0 || list != model->videos())
        show_videos(list);
    remember_source(list);
    // A rejected text has had its message already.
    if (list.isEmpty() && !fetch_error_shown)
        statusBar()->showMessage(tr("No videos found at this address."), 10000);
}

void MainWindow::handle_single_video(const VideoList &list) {
    show_videos(list);
}

void MainWindow::enable_get_vid_list_button() {
    ui->getVidListButton->setEnabled(true);
}

bool MainWindow::fetching() const {
    return get_list_thread && !get_list_thread->isFinished() &&
           !get_list_thread->isInterruptionRequested();
}

void MainWindow::remember_source(const VideoList &videos) {
    QString kind;
    switch (fetch_kind) {
    case kestrune::SourceKind::Channel:
    case kestrune::SourceKind::ChannelPage:
        kind = u"channel"_s;
        break;
    case kestrune::SourceKind::Playlist:
        kind = u"playlist"_s;
        break;
    default:
        // A single video is no source to follow.
        return;
    }
    if (videos.isEmpty())
        return;
    // Written on the library's own thread; the Sources tab follows once it
    // is in the file.
    library->remember_listing(fetch_address, kind, QString(), model->directory(), videos);
}

void MainWindow::fetch_address_now(const QString &address) {
    if (fetching())
        return;
    ui->chanUrlEdit->setText(address);
    tabs->setCurrentIndex(0);
    show_vid_list();
}

void MainWindow::open_address(const QString &address) {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    if (address.isEmpty())
        return;
    if (fetching()) {
        ui->chanUrlEdit->setText(address);
        return;
    }
    fetch_address_now(address);
}

void MainWindow::check_source(const kestrune::LibrarySource &source) {
    waiting_checks.append(source);
    if (!source_check && !fetching())
        start_next_check();
}

void MainWindow::check_all_sources() {
    for (const kestrune::LibrarySource &source : library->sources())
        check_source(source);
}

void MainWindow::start_next_check() {
    while (!waiting_checks.isEmpty()) {
        const kestrune::LibrarySource source = waiting_checks.takeFirst();
        source_check =
            SourceCheck{source, library->seen_links(source.id), source.kind == u"channel"_s};
        ui->chanUrlEdit->setText(source.address);
        tabs->setCurrentIndex(0);
        show_vid_list();
        // A check that could not start (yt-dlp missing) ends here.
        if (fetching())
            return;
        source_check.reset();
    }
}

void MainWindow::finish_check(bool listed_whole) {
    if (!source_check)
        return;
    const SourceCheck check = *source_check;
    source_check.reset();
    // The new videos only, all ticked: a listing that stopped at the first
    // known video never showed the rest.
    VideoList fresh;
    for (const VideoEntry &entry : model->videos()) {
        if (listed_count > 0 && !check.seen.contains(entry.link))
            fresh.append(entry);
    }
    if (fresh != model->videos())
        show_videos(fresh);
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(row);
    model->set_ticks(rows, true);
    library->add_seen(check.source.id, fresh, int(fresh.size()));

    const QString name = check.source.title.isEmpty() ? check.source.address : check.source.title;
    QString text = fresh.isEmpty()     ? tr("No new videos in %1.").arg(name)
                   : fresh.size() == 1 ? tr("1 new video in %1.").arg(name)
                                       : tr("%1 new videos in %2.").arg(fresh.size()).arg(name);
    if (listed_whole && !check.newest_first)
        text += tr(" A playlist's order is not known, so it was listed whole.");
    statusBar()->showMessage(text);
    if (!fresh.isEmpty() && sources_view->download_new_at_once())
        dl_vids();
    if (!waiting_checks.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::start_next_check);
}
