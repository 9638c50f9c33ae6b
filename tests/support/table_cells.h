/*
 * Each helper turns a row and column into a model index and goes through data, flags or setData,
 * so a test sees what a view would see without building one.
 */
#pragma once

#include <QAbstractItemModel>
#include <QBrush>
#include <QString>

// The video table's cells read and ticked through the model, as a view reads
// and a click ticks them.

inline QString cell_text(const QAbstractItemModel &model, int row, int column) {
    return model.index(row, column).data().toString();
}

inline QString cell_tool_tip(const QAbstractItemModel &model, int row, int column) {
    return model.index(row, column).data(Qt::ToolTipRole).toString();
}

inline QBrush cell_foreground(const QAbstractItemModel &model, int row, int column) {
    return model.index(row, column).data(Qt::ForegroundRole).value<QBrush>();
}

inline Qt::ItemFlags cell_flags(const QAbstractItemModel &model, int row, int column) {
    return model.index(row, column).flags();
}

// Ticks live in column 0. A cell without a check state gives an invalid variant, which toInt turns
// into 0, the value of Qt::Unchecked.
inline Qt::CheckState tick_state(const QAbstractItemModel &model, int row) {
    return static_cast<Qt::CheckState>(model.index(row, 0).data(Qt::CheckStateRole).toInt());
}

inline void set_tick(QAbstractItemModel &model, int row, Qt::CheckState state = Qt::Checked) {
    model.setData(model.index(row, 0), static_cast<int>(state), Qt::CheckStateRole);
}
