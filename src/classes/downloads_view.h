#pragma once

#include "classes/download_manager.h"
#include "classes/lazy_page.h"
#include "classes/library_store.h"

#include <memory>

class DownloadListModel;
class ProgressDelegate;
class QAction;
class QTreeView;

// The Downloads tab: every download of this run, in the queue's order,
// whatever list the video table shows, with what can be done to each
// (pause, resume, cancel, retry, move, open, show in folder, remove). Its
// widgets and its model are made when the tab is first shown or asked for.
class DownloadsView final : public LazyPage {
    Q_OBJECT
public:
    // The number of downloads at once and the pacing are kept in the
    // library and given to the manager here.
    DownloadsView(kestrune::DownloadManager &downloads, kestrune::LibraryStore &library,
                  QWidget *parent = nullptr);

    static constexpr int MOST_AT_ONCE = 10;
    // Applies the settings the library holds to the manager.
    static void apply_settings(kestrune::DownloadManager &downloads,
                               const kestrune::LibraryStore &library);
    ~DownloadsView() override;

    DownloadListModel &model();
    QTreeView &view();
    // The downloads the menu's steps act on: the selected rows, or the
    // current one when none is selected, in the queue's order.
    QList<kestrune::DownloadKey> acted_on() const;

Q_SIGNALS:
    // What the user should be told of a step that could not be done; empty
    // when it was.
    void told(const QString &message);

protected:
    void build() override;

private:
    void show_menu(const QPoint &position);
    QString single_file() const;

    kestrune::DownloadManager &downloads_;
    kestrune::LibraryStore &library_;
    std::unique_ptr<DownloadListModel> model_;
    std::unique_ptr<ProgressDelegate> progress_delegate_;
    QTreeView *view_ = nullptr;
    QAction *pause_ = nullptr;
    QAction *resume_ = nullptr;
    QAction *cancel_ = nullptr;
    QAction *retry_ = nullptr;
    QAction *keep_both_ = nullptr;
    QAction *top_ = nullptr;
    QAction *bottom_ = nullptr;
    QAction *open_ = nullptr;
    QAction *folder_ = nullptr;
    QAction *remove_ = nullptr;
};
