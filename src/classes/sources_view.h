#pragma once

#include "classes/lazy_page.h"
#include "classes/library_store.h"

#include <QAbstractTableModel>

class QAction;
class QCheckBox;
class QSpinBox;
class QTreeView;

namespace source_columns {
constexpr int NAME = 0;
constexpr int VIDEOS = 1;
constexpr int NEW = 2;
constexpr int LISTED = 3;
constexpr int COUNT = 4;
} // namespace source_columns

// The channels and playlists the user fetched, as the library remembers
// them.
class SourceListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void set_sources(QList<kestrune::LibrarySource> sources);
    const kestrune::LibrarySource &source(int row) const { return sources_.at(row); }

private:
    QList<kestrune::LibrarySource> sources_;
};

// The Sources tab: the followed channels and playlists with their new-video
// counts, and the commands that check them. The window does the listing;
// this only asks for it. Its widgets are made, and the sources read, when the
// tab is first shown or asked for.
class SourcesView final : public LazyPage {
    Q_OBJECT
public:
    explicit SourcesView(kestrune::LibraryStore &library, QWidget *parent = nullptr);

    // Reads the sources from the library again (once the page is made).
    void refresh();
    SourceListModel &model() { return model_; }
    // The hours between automatic checks of every source; 0 for none.
    int check_interval_hours() const;
    // Whether a check downloads what it finds at once.
    bool download_new_at_once() const;

Q_SIGNALS:
    void checkRequested(const kestrune::LibrarySource &source);
    void checkAllRequested();
    void fetchRequested(const QString &address);

protected:
    void build() override;
    void showEvent(QShowEvent *event) override;

private:
    void fit_columns();
    QList<kestrune::LibrarySource> chosen() const;
    void show_menu(const QPoint &position);

    kestrune::LibraryStore &library_;
    SourceListModel model_;
    QTreeView *view_ = nullptr;
    QAction *check_ = nullptr;
    QAction *fetch_ = nullptr;
    QAction *forget_ = nullptr;
    bool columns_fitted_ = false;
};
