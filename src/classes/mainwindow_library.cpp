// The library: the Downloads tab beside the video table, and what the
// program remembers across runs (unfinished downloads, a file it cannot use).

#include "classes/mainwindow.h"

#include "classes/downloads_view.h"
#include "classes/library_store.h"
#include "classes/notice_bar.h"
#include "classes/sources_view.h"
#include "ui_form.h"

#include <QStatusBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

void MainWindow::set_up_tabs() {
    tabs = new QTabWidget(this);
    tabs->setObjectName(u"mainTabs"_s);
    // Tabs rather than a panel beside the table: titles keep the window's
    // whole width, which small screens need most.
    const int list_index = ui->verticalLayout->indexOf(ui->treeView);
    ui->verticalLayout->removeWidget(ui->treeView);
    tabs->addTab(ui->treeView, u"Videos"_s);
    downloads_view = new DownloadsView(*download_manager, tabs);
    tabs->addTab(downloads_view, u"Downloads"_s);
    ui->verticalLayout->insertWidget(list_index < 0 ? 0 : list_index, tabs, 1);
    connect(download_manager.get(), &kestrune::DownloadManager::orderChanged, this,
            &MainWindow::show_downloads_tab_title);
}

void MainWindow::show_downloads_tab_title() {
    const qsizetype count = download_manager->order().size();
    tabs->setTabText(tabs->indexOf(downloads_view),
                     count == 0 ? u"Downloads"_s : u"Downloads (%1)"_s.arg(count));
}

void MainWindow::set_up_library() {
    library = std::make_unique<kestrune::LibraryStore>();
    library->follow(download_manager.get());
    library_notice = new NoticeBar(u"libraryNotice"_s, this);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(tabs), library_notice);
    sources_view = new SourcesView(*library, tabs);
    tabs->addTab(sources_view, u"Sources"_s);
    connect(sources_view, &SourcesView::checkRequested, this, &MainWindow::check_source);
    connect(sources_view, &SourcesView::checkAllRequested, this, &MainWindow::check_all_sources);
    connect(sources_view, &SourcesView::fetchRequested, this, &MainWindow::fetch_address_now);
    // The automatic check: looked at every few minutes, so that a new
    // interval counts from when it was set.
    check_timer.setInterval(5 * 60 * 1000);
    connect(&check_timer, &QTimer::timeout, this, [this] {
        const int hours = sources_view->check_interval_hours();
        const QDateTime now = QDateTime::currentDateTime();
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
    if (!library->problem().isEmpty())
        library_notice->show_notice(library->problem(), {});
    else
        offer_unfinished();
}

void MainWindow::offer_unfinished() {
    const QList<kestrune::UnfinishedDownload> left = library->unfinished();
    if (left.isEmpty())
        return;
    const auto restore = [this, left] {
        QList<kestrune::DownloadRequest> requests;
        QList<std::shared_ptr<const SettingsRecord>> settings;
        for (const kestrune::UnfinishedDownload &each : left) {
            requests.append({each.key, each.title});
            settings.append(each.settings);
        }
        download_manager->restore(requests, settings);
        QList<kestrune::DownloadKey> keys;
        for (const kestrune::DownloadRequest &request : std::as_const(requests))
            keys.append(request.key);
        return keys;
    };
    const QString text = left.size() == 1 ? u"1 download was not finished."_s
                                          : u"%1 downloads were not finished."_s.arg(left.size());
    library_notice->show_notice(
        text, {{u"Resume"_s, u"resumeUnfinishedButton"_s,
                [this, restore] { download_manager->resume(restore()); }},
               {u"Later"_s, u"laterUnfinishedButton"_s,
                [this, restore] {
                    restore();
                    tabs->setCurrentWidget(downloads_view);
                    statusBar()->showMessage(
                        u"The unfinished downloads wait in the Downloads tab."_s, 10000);
                }},
               {u"Forget"_s, u"forgetUnfinishedButton"_s, [this, left] {
                    QList<kestrune::DownloadKey> keys;
                    for (const kestrune::UnfinishedDownload &each : left)
                        keys.append(each.key);
                    library->forget_unfinished(keys);
                }}});
}
