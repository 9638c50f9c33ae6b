/*
 * Shows the manager's downloads as a read-only table of three columns, keeping no download data of
 * its own: each cell is looked up in the manager when the view asks for it. Only the row count is
 * stored, and it changes solely inside the reset that follows orderChanged, so the view never
 * meets a number of rows it was not told of. A jobChanged signal refreshes one progress cell and
 * leaves the rest alone.
 */
#include "classes/download_list_model.h"

#include "classes/readable_text.h"

#include "classes/video_table_model.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

DownloadListModel::DownloadListModel(const kestrune::DownloadManager &downloads, QObject *parent)
    : QAbstractTableModel(parent)
    , downloads_(downloads) {
    connect(&downloads_, &kestrune::DownloadManager::orderChanged, this,
            &DownloadListModel::on_order_changed);
    connect(&downloads_, &kestrune::DownloadManager::jobChanged, this,
            &DownloadListModel::on_job_changed);
    // A batch queued at once (jobsQueued) comes with a new order, whose
    // reset reads every row afresh.
    on_order_changed();
}

int DownloadListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_);
}

int DownloadListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : download_columns::COUNT;
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const {
    // Both bounds count: rows_ is what the view was told, while the queue may already be shorter.
    // With 5 rows told and 3 left in the queue, row 4 passes the first test and stops at the
    // second, before key_at is asked for it.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= downloads_.order_size())
        return {};
    const kestrune::DownloadKey &key = downloads_.key_at(index.row());
    const kestrune::DownloadJob *job = downloads_.job(key);
    if (!job)
        return {};
    switch (index.column()) {
    case download_columns::TITLE:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return job->title;
        return {};
    case download_columns::PROGRESS: {
        const RowLook look = look_of(*job);
        if (role == Qt::DisplayRole)
            return look.text;
        if (role == Qt::ToolTipRole && !look.tool_tip.isEmpty())
            return look.tool_tip;
        if (role == Qt::AccessibleTextRole)
            return kestrune::spoken_progress(look.text, look.tool_tip);
        if (role == Qt::AccessibleDescriptionRole && !look.tool_tip.isEmpty())
            return look.tool_tip;
        return {};
    }
    case download_columns::FOLDER:
        if (role == Qt::DisplayRole)
            return QDir::toNativeSeparators(QFileInfo(key.stem).absolutePath());
        // Until the job has a file, the stem stands in for it, so the tooltip still tells where
        // the download will go.
        if (role == Qt::ToolTipRole)
            return QDir::toNativeSeparators(job->file().isEmpty() ? key.stem : job->file());
        return {};
    default:
        return {};
    }
}

QVariant DownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case download_columns::TITLE:
        return tr("Title");
    case download_columns::PROGRESS:
        return tr("Progress");
    case download_columns::FOLDER:
        return tr("Folder");
    default:
        return {};
    }
}

void DownloadListModel::on_order_changed() {
    beginResetModel();
    // The count is taken between begin and end, since the view may ask for rows again as soon as
    // the reset ends.
    rows_ = downloads_.order_size();
    endResetModel();
}

int DownloadListModel::row_of(const kestrune::DownloadKey &key) const {
    // The queue knows each download's place in its order; a place beyond
    // the rows the view was told of is not shown yet.
    const kestrune::DownloadJob *job = downloads_.job(key);
    // An unknown download and one beyond the told rows both give -1, which on_job_changed takes as
    // nothing to redraw.
    return job && job->position < rows_ ? int(job->position) : -1;
}

void DownloadListModel::on_job_changed(const kestrune::DownloadKey &key) {
    const int row = row_of(key);
    if (row < 0)
        return;
    Q_EMIT dataChanged(index(row, download_columns::PROGRESS),
                       index(row, download_columns::PROGRESS));
}
