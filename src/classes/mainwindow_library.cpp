// The library: the Downloads tab beside the video table, and what the
// program remembers across runs (unfinished downloads, a file it cannot use).

#include "classes/mainwindow.h"

#include "classes/cookie_settings.h"
#include "classes/cookies_dialog.h"
#include "classes/downloads_view.h"
#include "classes/extras_setting.h"
#include "classes/first_paint.h"
#include "classes/library_store.h"
#include "classes/notice_bar.h"
#include "classes/sources_view.h"
#include "ui_form.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

// Moves the video table out of the window's layout into a new tab widget, which takes the place
// the table had. The table must stay the first tab: fetch_address_now() and start_next_check()
// bring it forward with setCurrentIndex(0). This has to run before set_up_library(), which places
// its notices relative to the tabs and adds one more tab to them.
void MainWindow::set_up_tabs() {
    tabs = new QTabWidget(this);
    tabs->setObjectName(u"mainTabs"_s);
    // Tabs rather than a panel beside the table: titles keep the window's
    // whole width, which small screens need most.
    const int list_index = ui->verticalLayout->indexOf(ui->treeView);
    // The table's index had to be read before this call, since the layout no longer finds the view
    // afterwards.
    ui->verticalLayout->removeWidget(ui->treeView);
    tabs->addTab(ui->treeView, tr("Videos"));
    downloads_view = new DownloadsView(*download_manager, *library, tabs);
    tabs->addTab(downloads_view, tr("Downloads"));
    connect(downloads_view, &DownloadsView::told, this,
            [this](const QString &message) { statusBar()->showMessage(message, 10000); });
    // An index of -1, given when the layout did not hold the table directly, becomes 0 and puts
    // the tabs at the top.
    ui->verticalLayout->insertWidget(list_index < 0 ? 0 : list_index, tabs, 1);
    connect(download_manager.get(), &kestrune::DownloadManager::orderChanged, this,
            &MainWindow::show_downloads_tab_title);
}

// Runs on each orderChanged of the download manager. An order of 3 gives "Downloads (3)", and an
// empty one gives the bare word again. The tab is looked up by its widget, so its place among the
// tabs may change.
void MainWindow::show_downloads_tab_title() {
    const qsizetype count = download_manager->order_size();
    tabs->setTabText(tabs->indexOf(downloads_view),
                     count == 0 ? tr("Downloads") : tr("Downloads (%1)").arg(count));
}

// Needs the tabs, the download manager and the library to exist already. Both notices go in at the
// index of the tabs, which pushes the tabs down each time: with the tabs at 2, the library notice
// takes 2, the queue notice takes 3 and the tabs end at 4.
void MainWindow::set_up_library() {
    library_notice = new NoticeBar(u"libraryNotice"_s, this);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(tabs), library_notice);
    queue_notice = new NoticeBar(u"queueNotice"_s, this);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(tabs), queue_notice);
    connect(download_manager.get(), &kestrune::DownloadManager::holdChanged, this,
            &MainWindow::show_queue_hold);
    // Handed over before unfinished downloads are offered below, so that those resumed from there
    // already have the stored cookies.
    download_manager->set_cookies(kestrune::stored_cookie_source(*library));
    auto *cookies = new QAction(tr("&Cookies…"), this);
    cookies->setObjectName(u"actionCookies"_s);
    cookies->setShortcut(QKeySequence(u"Ctrl+K"_s));
    connect(cookies, &QAction::triggered, this, &MainWindow::show_cookies_dialog);
    ui->menuFile->insertAction(ui->actionExit, cookies);
    sources_view = new SourcesView(*library, tabs);
    tabs->addTab(sources_view, tr("Sources"));
    connect(sources_view, &SourcesView::checkRequested, this, &MainWindow::check_source);
    connect(sources_view, &SourcesView::checkAllRequested, this, &MainWindow::check_all_sources);
    connect(sources_view, &SourcesView::fetchRequested, this, &MainWindow::fetch_address_now);
    connect(library.get(), &kestrune::LibraryStore::sourcesChanged, sources_view,
            &SourcesView::refresh);
    // The automatic check: looked at every few minutes, so that a new
    // interval counts from when it was set.
    check_timer.setInterval(5 * 60 * 1000);
    // A source is due when it was never listed or its last listing is at least the chosen hours
    // old: with 6 hours and a listing at 08:00, the first tick from 14:00 on takes it.
    // check_source() starts the first one due, and the others wait in waiting_checks until
    // finish_check() goes on to them.
    connect(&check_timer, &QTimer::timeout, this, [this] {
        const int hours = sources_view->check_interval_hours();
        const QDateTime now = QDateTime::currentDateTime();
        // Zero hours or fewer turn the automatic check off. A tick that meets a fetch or a check
        // at work is dropped, and the next tick tests every source afresh, so no source is queued
        // twice from here.
        if (hours <= 0 || source_check || fetching() || !waiting_checks.isEmpty())
            return;
        for (const kestrune::LibrarySource &source : library->sources()) {
            if (!source.last_listed.isValid() || source.last_listed.addSecs(hours * 3600) <= now)
                check_source(source);
        }
    });
    check_timer.start();
    connect(library.get(), &kestrune::LibraryStore::problemOccurred, this,
            [this](const QString &message) { library_notice->show_notice(message, {}); });
    // A problem from before the connection above reached nobody, so it is asked for once. The
    // offer of unfinished downloads uses the same notice bar and is made only when there is no
    // problem to show.
    if (!library->problem().isEmpty())
        library_notice->show_notice(library->problem(), {});
    else
        kestrune::after_first_paint(this, [this] { offer_unfinished(); });
}

// Brings the queue notice in line with the manager's hold: hidden without one, only its text
// renewed while the same hold is on view, and otherwise shown anew with its buttons.
void MainWindow::show_queue_hold() {
    using Hold = kestrune::DownloadManager::Hold;
    const Hold hold = download_manager->hold();
    QString text;
    switch (hold) {
    case Hold::None:
        queue_notice->hide();
        shown_hold = hold;
        return;
    case Hold::RateLimited:
        // The countdown relies on hold_left() having a value for as long as the hold is
        // RateLimited.
        text = tr("YouTube is limiting the downloads of this computer for a while. The queue "
                  "waits and goes on by itself in %1; no video is marked failed for it.")
                   .arg(kestrune::countdown_text(*download_manager->hold_left()));
        break;
    case Hold::SignIn:
        text = tr("YouTube asks to sign in (\"%1\"). Give yt-dlp the cookies of a browser "
                  "in which you are signed in to YouTube, then resume the queue.")
                   .arg(download_manager->hold_reason());
        break;
    }
    // A notice that was hidden meanwhile fails this test, so the next holdChanged shows it again
    // in full even for the same hold.
    if (hold == shown_hold && !queue_notice->isHidden()) {
        queue_notice->set_text(text);
        return;
    }
    shown_hold = hold;
    QList<NoticeBar::Choice> choices;
    if (hold == Hold::SignIn)
        choices.append(
            {tr("Cookies…"), u"cookiesButton"_s, [this] { show_cookies_dialog(); }, false});
    choices.append(
        {tr("Resume Now"), u"resumeQueueButton"_s, [this] { download_manager->resume_queue(); }});
    queue_notice->show_notice(text, choices);
}

// Leaving the dialog without accepting changes nothing. An accepted choice goes both to the
// library, for the next start, and to the manager, which got the stored cookies only once, in
// set_up_library().
void MainWindow::show_cookies_dialog() {
    CookiesDialog dialog(kestrune::stored_cookie_source(*library), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    kestrune::store_cookie_source(*library, dialog.source());
    download_manager->set_cookies(dialog.source());
}

void MainWindow::offer_unfinished() {
    const QList<kestrune::UnfinishedDownload> left = library->unfinished();
    if (left.isEmpty())
        return;
    // Captures its own copy of the list, because the buttons are pressed long after this method
    // has returned.
    const auto restore = [this, left] {
        QList<kestrune::DownloadRequest> requests;
        QList<std::shared_ptr<const SettingsRecord>> settings;
        QList<std::shared_ptr<const kestrune::OutputExtras>> extras;
        // A library of an earlier version kept no extras with its downloads:
        // those take them as they are now.
        const auto current = std::make_shared<const kestrune::OutputExtras>(
            kestrune::stored_output_extras(*library));
        // The three lists run in step: the same index in each means the same download, so every
        // pass must append to all of them.
        for (const kestrune::UnfinishedDownload &each : left) {
            requests.append({each.key, each.title});
            settings.append(each.settings);
            extras.append(each.extras ? each.extras : current);
        }
        download_manager->restore(requests, settings, extras);
        QList<kestrune::DownloadKey> keys;
        for (const kestrune::DownloadRequest &request : std::as_const(requests))
            keys.append(request.key);
        // Resume passes these keys on to start the downloads; Later ignores them and leaves the
        // downloads restored but not resumed.
        return keys;
    };
    const QString text = left.size() == 1 ? tr("1 download was not finished.")
                                          : tr("%1 downloads were not finished.").arg(left.size());
    library_notice->show_notice(
        text, {{tr("Resume"), u"resumeUnfinishedButton"_s,
                [this, restore] { download_manager->resume(restore()); }},
               {tr("Later"), u"laterUnfinishedButton"_s,
                [this, restore] {
                    restore();
                    tabs->setCurrentWidget(downloads_view);
                    statusBar()->showMessage(
                        tr("The unfinished downloads wait in the Downloads tab."), 10000);
                }},
               {tr("Forget"), u"forgetUnfinishedButton"_s, [this, left] {
                    // Nothing is restored here, and only the downloads named in this offer are
                    // forgotten.
                    QList<kestrune::DownloadKey> keys;
                    for (const kestrune::UnfinishedDownload &each : left)
                        keys.append(each.key);
                    library->forget_unfinished(keys);
                }}});
}
