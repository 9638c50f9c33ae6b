#pragma once

#include "classes/download_manager.h"

#include <QAbstractTableModel>
#include <QHash>

namespace download_columns {
constexpr int TITLE = 0;
constexpr int PROGRESS = 1;
constexpr int FOLDER = 2;
constexpr int COUNT = 3;
} // namespace download_columns

// Every download of this run, in the queue's order, as the Downloads view
// shows it: title, state or progress, and the folder it goes to. It follows
// the manager, whatever list the video table shows.
class DownloadListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DownloadListModel(const kestrune::DownloadManager &downloads,
                               QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The download a row shows.
    kestrune::DownloadKey key(int row) const {
        return row >= 0 && row < downloads_.order_size() ? downloads_.key_at(row)
                                                          : kestrune::DownloadKey();
    }
    int row_of(const kestrune::DownloadKey &key) const;

private:
    void on_order_changed();
    void on_job_changed(const kestrune::DownloadKey &key);

    const kestrune::DownloadManager &downloads_;
    // How many rows the view was last told of.
    qsizetype rows_ = 0;
};
