#pragma once

#include "classes/column_fit.h"
#include "classes/distinct_names.h"
#include "classes/download_manager.h"
#include "classes/naming.h"
#include "classes/video_entry.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

class QThread;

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

// One row of the video table: the video, and the download it stands for
// (its link and the file stem it is written to).
struct VideoRow {
    QString title;
    QString link;
    RowLook look;
    bool ticked = false;
    // The hash of the key's link, made with the row (the model fills it
    // in for rows given from outside): the rows of a download are found
    // without reading every row's link again.
    quint32 link_hash = 0;
    kestrune::DownloadKey key = {};
};

// Strings and flags only: the table's rows grow by moving their block, as
// the videos do.
Q_DECLARE_TYPEINFO(VideoRow, Q_RELOCATABLE_TYPE);

// The rows of a table, kept in blocks: a table of a hundred thousand rows
// grows without moving the rows it has into a fresh block, whose every page
// the system would have to hand over at once, holding the window meanwhile.
class VideoRows {
public:
    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const VideoRow &at(qsizetype row) const { return rows_[std::size_t(row)]; }
    VideoRow &operator[](qsizetype row) { return rows_[std::size_t(row)]; }
    auto begin() { return rows_.begin(); }
    auto end() { return rows_.end(); }
    auto begin() const { return rows_.cbegin(); }
    auto end() const { return rows_.cend(); }
    void assign(QList<VideoRow> rows) {
        rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    void append(QList<VideoRow> rows) {
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
    }

private:
    std::deque<VideoRow> rows_;
};

// What a row shows of a download of this run.
RowLook look_of(const kestrune::DownloadJob &job);

// The model of the video table: one record per row, answered by column.
// A table of thousands of videos is rebuilt in one reset, with no object per
// cell to make and later destroy, and the count of ticked rows is kept as
// ticks change, so "Download" never scans the table to know whether it has
// anything to do.
//
// A complete row is grey and its tick is locked, unticked; titles, links and
// progress are shown, never edited; a title's tool tip is the whole title,
// which the view may elide.
//
// Above the rows, it knows the videos: each row's file name in the download
// directory (titles that clash are told apart), the download it stands for,
// and whether that download is queued, running or done (the download
// manager's word) or else on disk. It follows the manager by video, so a
// download shows in every row of its video whatever list is showing.
class VideoTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit VideoTableModel(const kestrune::DownloadManager *downloads = nullptr,
                             QObject *parent = nullptr);
    // Waits for a reading of the disk still under way.
    ~VideoTableModel() override;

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
    void append_rows(QList<VideoRow> rows);
    // Shows a row's download state; the view hears only of what differs. A
    // row that becomes complete loses its tick: nothing is left to download.
    void set_look(int row, const RowLook &look);
    // Gives many rows the same look, telling the view once for all of them.
    void set_looks(const QList<int> &rows, const RowLook &look);
    // Ticks or unticks rows, telling the view once for all of them.
    void set_ticks(const QList<int> &rows, bool tick);

    // The videos, row by row.
    const VideoList &videos() const { return videos_; }
    // The directory the rows' stems lie in.
    const QString &directory() const { return directory_; }
    // Replaces the table with the videos, named for the directory.
    void show_videos(const VideoList &videos, const QString &directory);
    // Adds videos after those shown, as a listing hands them over: only the
    // new titles are named, and a video listed before whose name now clashes
    // with a new one's is renamed.
    void add_videos(const VideoList &videos);
    // The same in two steps: the rows are made, named and judged, and only
    // shown with the next show_staged. Every rows shown makes the view lay
    // out the whole table again, so a listing that catches up shows the rows
    // of many slices at once.
    void stage_videos(const VideoList &videos);
    void show_staged();
    bool has_staged() const { return !staged_.isEmpty(); }
    // Of the rows staged since the table was last set or this was last
    // asked, those whose titles and links look widest: a listing fits its
    // columns to them alone, so that a batch costs what it holds.
    struct WidestAdded {
        QList<int> titles;
        QList<int> links;
    };
    WidestAdded take_widest_added();
    // Gives every row its stem in another directory, keeping ticks and rows.
    void retarget(const QString &directory);
    // Shows the download's state in every row of its video.
    void follow_job(const kestrune::DownloadKey &key);
    // The same for a batch just queued at once, every job alike: the
    // downloads of the order from `first` on.
    void follow_jobs(qsizetype first);
    QList<int> rows_of(const kestrune::DownloadKey &key) const;
    // Rows that Select All ticks: those whose video is neither on disk nor
    // queued, running or done in this run. The disk is read afresh.
    QList<int> tickable_rows();
    // Ticks the rows between two rows, both included, that are not finished.
    void tick_range(int from, int to, bool tick);
    // What a press of Download asks for: every ticked row, in table order,
    // handed to `take` one by one (a press of thousands makes no list).
    void each_ticked(
        const std::function<void(const kestrune::DownloadKey &, const QString &)> &take) const;
    qsizetype ticked_count() const { return ticked_; }
    // The file a finished row's download wrote, or empty.
    QString downloaded_file(int row) const;

    // Reads a download directory and its archive on a thread of their own,
    // unless they are read already as they stand; diskRead follows. A
    // listing reads ahead of its first rows, so that a folder of a hundred
    // thousand files never holds the window: a row added before the reading
    // is in waits for it.
    void read_disk(const QString &directory);
    // Whether no reading of the disk is under way.
    bool disk_ready() const;

Q_SIGNALS:
    void diskRead();

private:
    bool holds(const QModelIndex &index) const;
    // Adds rows whose links are hashed already.
    void insert_rows(QList<VideoRow> rows);
    // Changes a row without telling the view; returns whether it changed
    // what the row shows and whether that includes its tick or its grey.
    struct Change {
        bool progress = false;
        bool whole_row = false;
    };
    Change apply_look(VideoRow &row, const RowLook &look);
    bool apply_tick(VideoRow &row, bool tick);
    void tell_changed(int first, int last, const Change &change);
    // Tells the view of the rows the downloads changed since the last time.
    void tell_followed();

    // What is known of a video: its download's state, or else whether the
    // disk holds it.
    RowLook look_of_key(const kestrune::DownloadKey &key);
    kestrune::CompletionSnapshot &disk();
    // The next look at the disk reads the directory and its archive again
    // if either changed since they were last read.
    void refresh_disk();
    VideoRow row_for(qsizetype index);
    // Brings the rows-by-link index up to the last row.
    void index_rows() const;
    qsizetype bucket_of(quint32 link_hash) const;
    // The rows of a download, in no particular order.
    template <typename Each> void for_rows_of(const kestrune::DownloadKey &key, Each each) const;

    VideoRows rows_;
    // Rows made for the videos after those of rows_, not shown yet.
    QList<VideoRow> staged_;
    kestrune::WidestRows added_widest_titles_{kestrune::WIDTH_CANDIDATES};
    kestrune::WidestRows added_widest_links_{kestrune::WIDTH_CANDIDATES};
    qsizetype ticked_ = 0;

    const kestrune::DownloadManager *downloads_ = nullptr;
    VideoList videos_;
    kestrune::DistinctNames names_;
    QString directory_;
    // Whether the rows are those of the videos, named for the directory (and
    // not rows set from outside).
    bool rows_named_ = false;
    // The rows downloads changed that the view has yet to hear of. A press
    // of Download changes thousands of downloads at once: the first change
    // is told at once, the rest together when the program is next idle, so
    // that the view works through one change rather than one per row.
    struct Followed {
        bool waiting = false;
        int first = -1;
        int last = -1;
        Change change;
    };
    Followed followed_;
    // The rows of each link, made when a download first asks for its rows
    // rather than on every rebuild: links are put in buckets by their hash,
    // at most one row a bucket on average; for each bucket its last row
    // (counted from 1, so that 0 is none), and for each row the row before
    // it in the same bucket (-1 for none). Four bytes a row and a bucket,
    // where a hash of the links took ten times that in fresh memory at the
    // first press. The links stay with their rows whatever the names
    // become, so only new rows are indexed; a download's rows are those of
    // its bucket with its link and its stem.
    mutable QList<int> last_row_of_bucket_;
    mutable QList<int> earlier_row_of_bucket_;
    // One reading of the download directory, kept for as long as the
    // directory and its archive stay as they were.
    std::optional<kestrune::CompletionSnapshot> disk_;
    std::optional<QSet<QString>> archive_;
    struct DiskStamp {
        QString directory;
        QDateTime changed;
        QDateTime archive_changed;
        qint64 archive_size = -1;
        friend bool operator==(const DiskStamp &, const DiskStamp &) = default;
    };
    DiskStamp disk_stamp_;
    QDateTime disk_read_at_;
    // The reading under way, for the stamp above; the first look at the
    // disk takes it over, waiting for it if need be.
    struct DiskReading {
        kestrune::CompletionSnapshot snapshot;
        QSet<QString> archive;
    };
    std::unique_ptr<QThread> reader_;
    std::shared_ptr<DiskReading> reading_;
    quint64 readings_ = 0;
    void take_reading();
};
