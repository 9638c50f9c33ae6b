#include "classes/video_table_model.h"

Qt::ItemFlags VideoTableModel::flags(const QModelIndex &index) const {
    const Qt::ItemFlags flags = QStandardItemModel::flags(index);
    if (!index.isValid() || index.column() == video_columns::CHECK)
        return flags;
    return flags & (Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QVariant VideoTableModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::ToolTipRole && index.column() == video_columns::TITLE) {
        const QVariant own = QStandardItemModel::data(index, role);
        return own.isValid() ? own : QStandardItemModel::data(index, Qt::DisplayRole);
    }
    return QStandardItemModel::data(index, role);
}
