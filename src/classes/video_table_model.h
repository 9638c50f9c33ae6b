#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The columns of the video table.
namespace video_columns {
constexpr int CHECK = 0;
constexpr int TITLE = 1;
constexpr int LINK = 2;
constexpr int PROGRESS = 3;
constexpr int COUNT = 4;
} // namespace video_columns

// What a row's "Progress" cell says, and whether the row is finished.
struct RowLook {
    bool complete = false;
    QString text;
    QString tool_tip;
};

// One row of the video table.
struct VideoRow {
    QString title;
    QString link;
    RowLook look;
    bool ticked = false;
};

// The model of the video table: one record per row, answered by column.
// A table of thousands of videos is rebuilt in one reset, with no object per
// cell to make and later destroy, and the count of ticked rows is kept as
// ticks change, so "Download" never scans the table to know whether it has
// anything to do.
//
// A complete row is grey and its tick is locked, unticked; titles, links and
// progress are shown, never edited; a title's tool tip is the whole title,
// which the view may elide.
class VideoTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the tick column takes data: a bool or a check state.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const VideoRow &row(int row) const { return rows_.at(row); }
    bool any_ticked() const { return ticked_ > 0; }

    // Replaces every row.
    void set_rows(QList<VideoRow> rows);
    void append_rows(const QList<VideoRow> &rows);
    // Shows a row's download state; the view hears only of what differs. A
    // row that becomes complete loses its tick: nothing is left to download.
    void set_look(int row, const RowLook &look);
    // Gives many rows the same look, telling the view once for all of them.
    void set_looks(const QList<int> &rows, const RowLook &look);
    // Ticks or unticks rows, telling the view once for all of them.
    void set_ticks(const QList<int> &rows, bool tick);

private:
    bool holds(const QModelIndex &index) const;
    // Changes a row without telling the view; returns whether it changed
    // what the row shows and whether that includes its tick or its grey.
    struct Change {
        bool progress = false;
        bool whole_row = false;
    };
    Change apply_look(VideoRow &row, const RowLook &look);
    bool apply_tick(VideoRow &row, bool tick);
    void tell_changed(int first, int last, const Change &change);

    QList<VideoRow> rows_;
    qsizetype ticked_ = 0;
};
