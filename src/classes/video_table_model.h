#pragma once

#include <QStandardItemModel>

// The columns of the video table.
namespace video_columns {
constexpr int CHECK = 0;
constexpr int TITLE = 1;
constexpr int LINK = 2;
constexpr int PROGRESS = 3;
} // namespace video_columns

// The model of the video table: rows of standard items, with the rules that
// hold for a whole column answered here instead of stored on each of
// thousands of items, which made every rebuild of a long table dearer.
class VideoTableModel final : public QStandardItemModel {
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;

    // Titles, links and progress are shown, never edited or dragged.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A title's tool tip is the whole title, which the view may elide.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
