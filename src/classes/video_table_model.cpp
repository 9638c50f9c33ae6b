#include "classes/video_table_model.h"

#include <QBrush>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const Qt::ItemFlags LOCKED_CHECK_FLAGS = Qt::ItemIsSelectable | Qt::ItemIsUserTristate;

const QList<int> TICK_ROLES{Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole};
const QList<int> PROGRESS_ROLES{Qt::DisplayRole, Qt::ToolTipRole};

} // namespace

bool VideoTableModel::holds(const QModelIndex &index) const {
    // Asked quietly: views ask about the root, which is no cell.
    return index.isValid() && index.model() == this && index.row() < rows_.size() &&
           index.column() < video_columns::COUNT;
}

int VideoTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int VideoTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : video_columns::COUNT;
}

QVariant VideoTableModel::data(const QModelIndex &index, int role) const {
    if (!holds(index))
        return {};
    const VideoRow &row = rows_.at(index.row());
    if (role == Qt::ForegroundRole) {
        if (!row.look.complete || index.column() == video_columns::PROGRESS)
            return {};
        static const QBrush grey(QColor::fromString(u"grey"));
        return grey;
    }
    switch (index.column()) {
    case video_columns::CHECK:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.ticked;
        if (role == Qt::CheckStateRole)
            return int(row.ticked ? Qt::Checked : Qt::Unchecked);
        return {};
    case video_columns::TITLE:
        return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole
                   ? QVariant(row.title)
                   : QVariant();
    case video_columns::LINK:
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(row.link) : QVariant();
    case video_columns::PROGRESS:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.look.text;
        if (role == Qt::ToolTipRole && !row.look.tool_tip.isEmpty())
            return row.look.tool_tip;
        return {};
    default:
        return {};
    }
}

bool VideoTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!holds(index) || index.column() != video_columns::CHECK)
        return false;
    bool tick = false;
    if (role == Qt::CheckStateRole)
        tick = value.toInt() == Qt::Checked;
    else if (role == Qt::DisplayRole || role == Qt::EditRole)
        tick = value.toBool();
    else
        return false;
    if (apply_tick(rows_[index.row()], tick))
        Q_EMIT dataChanged(index, index, TICK_ROLES);
    return true;
}

Qt::ItemFlags VideoTableModel::flags(const QModelIndex &index) const {
    if (!holds(index))
        return Qt::NoItemFlags;
    if (index.column() != video_columns::CHECK)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (rows_.at(index.row()).look.complete)
        return LOCKED_CHECK_FLAGS;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

QVariant VideoTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case video_columns::CHECK:
        return u"Download?"_s;
    case video_columns::TITLE:
        return u"Title"_s;
    case video_columns::LINK:
        return u"Link"_s;
    case video_columns::PROGRESS:
        return u"Progress"_s;
    default:
        return {};
    }
}

void VideoTableModel::set_rows(QList<VideoRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    ticked_ =
        std::count_if(rows_.cbegin(), rows_.cend(), [](const VideoRow &row) { return row.ticked; });
    endResetModel();
}

void VideoTableModel::append_rows(const QList<VideoRow> &rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_.append(rows);
    for (const VideoRow &row : rows)
        ticked_ += row.ticked;
    endInsertRows();
}

VideoTableModel::Change VideoTableModel::apply_look(VideoRow &row, const RowLook &look) {
    Change change;
    change.progress = row.look.text != look.text || row.look.tool_tip != look.tool_tip;
    change.whole_row = row.look.complete != look.complete;
    row.look = look;
    if (look.complete)
        change.whole_row |= apply_tick(row, false);
    return change;
}

bool VideoTableModel::apply_tick(VideoRow &row, bool tick) {
    if (row.ticked == tick)
        return false;
    row.ticked = tick;
    ticked_ += tick ? 1 : -1;
    return true;
}

void VideoTableModel::tell_changed(int first, int last, const Change &change) {
    if (change.whole_row) {
        // Grey, the lock and the tick change with the progress.
        Q_EMIT dataChanged(index(first, 0), index(last, video_columns::COUNT - 1));
    } else if (change.progress) {
        Q_EMIT dataChanged(index(first, video_columns::PROGRESS),
                           index(last, video_columns::PROGRESS), PROGRESS_ROLES);
    }
}

void VideoTableModel::set_look(int row, const RowLook &look) {
    tell_changed(row, row, apply_look(rows_[row], look));
}

void VideoTableModel::set_looks(const QList<int> &rows, const RowLook &look) {
    if (rows.isEmpty())
        return;
    Change all;
    for (const int row : rows) {
        const Change change = apply_look(rows_[row], look);
        all.progress |= change.progress;
        all.whole_row |= change.whole_row;
    }
    const auto [first, last] = std::minmax_element(rows.cbegin(), rows.cend());
    tell_changed(*first, *last, all);
}

void VideoTableModel::set_ticks(const QList<int> &rows, bool tick) {
    int first = -1;
    int last = -1;
    for (const int row : rows) {
        if (!apply_tick(rows_[row], tick))
            continue;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, video_columns::CHECK), index(last, video_columns::CHECK),
                           TICK_ROLES);
}
