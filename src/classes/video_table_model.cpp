#include "classes/video_table_model.h"

#include "classes/download_archive.h"
#include "classes/readable_text.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;
using kestrune::DownloadState;

RowLook look_of(const kestrune::DownloadJob &job) {
    switch (job.state) {
    case DownloadState::Queued:
        return {false,
                job.note().isEmpty() ? QCoreApplication::translate("VideoTableModel", "Queued")
                                     : job.note(),
                {}};
    case DownloadState::Running:
        return {false,
                job.progress().isEmpty()
                    ? QCoreApplication::translate("VideoTableModel", "Starting")
                    : job.progress(),
                job.detail()};
    case DownloadState::Complete:
        return {true, QCoreApplication::translate("VideoTableModel", "Complete"), job.written()};
    case DownloadState::Failed:
        return {false, QCoreApplication::translate("VideoTableModel", "Failed"), job.detail()};
    case DownloadState::Cancelled:
        return {false, QCoreApplication::translate("VideoTableModel", "Cancelled"), {}};
    case DownloadState::Paused:
        return {false,
                job.note().isEmpty() ? QCoreApplication::translate("VideoTableModel", "Paused")
                                     : job.note(),
                job.detail()};
    }
    return {};
}

// The manager is borrowed, not owned, and is asked again at each look, so it must outlive the
// model's use of it. With null, videos are judged by the disk alone.
VideoTableModel::VideoTableModel(const kestrune::DownloadManager *downloads, QObject *parent)
    : QAbstractTableModel(parent)
    , downloads_(downloads) {}

// Destroying a QThread that still runs aborts the program, and reader_ is destroyed right after
// this body, so the thread has to end first.
VideoTableModel::~VideoTableModel() {
    if (reader_)
        reader_->wait();
}

namespace {

quint32 link_hash_of(const QString &link) {
    return quint32(qHash(link));
}

// Leaves out enabled, editable and user-checkable, so a user cannot toggle the box of a finished
// row.
const Qt::ItemFlags LOCKED_CHECK_FLAGS = Qt::ItemIsSelectable | Qt::ItemIsUserTristate;

// Roles under which data() answers with the tick; listing them lets the view skip the others.
const QList<int> TICK_ROLES{Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole};
const QList<int> PROGRESS_ROLES{Qt::DisplayRole, Qt::ToolTipRole};

} // namespace

// A valid index already has a row and column of at least 0, so only the upper bounds and the
// owning model are left to test.
bool VideoTableModel::holds(const QModelIndex &index) const {
    // Asked quietly: views ask about the root, which is no cell.
    return index.isValid() && index.model() == this && index.row() < rows_.size() &&
           index.column() < video_columns::COUNT;
}

// The table is flat: a cell used as a parent has no rows, and only the root reports them.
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
    // Settled before the column switch because the grey depends on the row's state. The progress
    // cell keeps the view's default colour even when the row is complete.
    if (role == Qt::ForegroundRole) {
        if (!row.look.complete || index.column() == video_columns::PROGRESS)
            return {};
        // Built once and shared, since views ask for the colour on each paint of a cell.
        static const QBrush grey(QColor::fromString(u"grey"));
        return grey;
    }
    switch (index.column()) {
    case video_columns::CHECK:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.ticked;
        if (role == Qt::CheckStateRole)
            return int(row.ticked ? Qt::Checked : Qt::Unchecked);
        // Read as a check box named for its video, not as "true".
        if (role == Qt::AccessibleTextRole)
            return row.title;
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
        // Screen readers read the state in words, with a failure's reason.
        if (role == Qt::AccessibleTextRole)
            return kestrune::spoken_progress(row.look.text, row.look.tool_tip);
        if (role == Qt::AccessibleDescriptionRole && !row.look.tool_tip.isEmpty())
            return row.look.tool_tip;
        return {};
    default:
        return {};
    }
}

// Takes a check state or a bool, depending on the role. Qt::Checked is 2, so a partially checked
// value of 1 counts as unticked.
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
    // A value that changes nothing sends no signal but still returns true, because it was
    // accepted.
    if (apply_tick(rows_[index.row()], tick))
        Q_EMIT dataChanged(index, index, TICK_ROLES);
    return true;
}

Qt::ItemFlags VideoTableModel::flags(const QModelIndex &index) const {
    if (!holds(index))
        return Qt::NoItemFlags;
    if (index.column() != video_columns::CHECK)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // The lock follows the look, so a row that turns complete needs its check cell signalled too;
    // apply_look reports that as a whole-row change.
    if (rows_.at(index.row()).look.complete)
        return LOCKED_CHECK_FLAGS;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

// Row headers and other roles go to the base class, which numbers the rows.
QVariant VideoTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case video_columns::CHECK:
        return QCoreApplication::translate("VideoTableModel", "Download?");
    case video_columns::TITLE:
        return QCoreApplication::translate("VideoTableModel", "Title");
    case video_columns::LINK:
        return QCoreApplication::translate("VideoTableModel", "Link");
    case video_columns::PROGRESS:
        return QCoreApplication::translate("VideoTableModel", "Progress");
    default:
        return {};
    }
}

void VideoTableModel::set_rows(QList<VideoRow> rows) {
    for (VideoRow &row : rows)
        row.link_hash = link_hash_of(row.key.link);
    beginResetModel();
    rows_.assign(std::move(rows));
    staged_.clear();
    added_widest_titles_.clear();
    added_widest_links_.clear();
    rows_named_ = false;
    // The reset tells the view of every row.
    followed_.first = followed_.last = -1;
    last_row_of_bucket_.clear();
    earlier_row_of_bucket_.clear();
    ticked_ =
        std::count_if(rows_.begin(), rows_.end(), [](const VideoRow &row) { return row.ticked; });
    endResetModel();
}

void VideoTableModel::append_rows(QList<VideoRow> rows) {
    for (VideoRow &row : rows)
        row.link_hash = link_hash_of(row.key.link);
    insert_rows(std::move(rows));
}

void VideoTableModel::insert_rows(QList<VideoRow> rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    for (const VideoRow &row : std::as_const(rows))
        ticked_ += row.ticked;
    rows_.append(std::move(rows));
    endInsertRows();
}

// Compares before overwriting and sends no signal, so it also serves staged rows, which the view
// does not know. The caller passes the result to tell_changed or merges it with others.
VideoTableModel::Change VideoTableModel::apply_look(VideoRow &row, const RowLook &look) {
    Change change;
    change.progress = row.look.text != look.text || row.look.tool_tip != look.tool_tip;
    change.whole_row = row.look.complete != look.complete;
    row.look = look;
    // Losing the tick alters the check cell as well, so it widens the change to the whole row.
    if (look.complete)
        change.whole_row |= apply_tick(row, false);
    return change;
}

// Changes to the tick of an existing row go through here or recount in full, because any_ticked
// trusts ticked_. The early return keeps a repeated tick from being counted twice.
bool VideoTableModel::apply_tick(VideoRow &row, bool tick) {
    if (row.ticked == tick)
        return false;
    row.ticked = tick;
    ticked_ += tick ? 1 : -1;
    return true;
}

void VideoTableModel::tell_changed(int first, int last, const Change &change) {
    // A whole-row change already covers the progress cell, so one signal is enough; it names no
    // roles, which tells the view that any may have changed.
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
    // The changes are merged, so one row needing a full repaint makes the whole range get one.
    Change all;
    for (const int row : rows) {
        const Change change = apply_look(rows_[row], look);
        all.progress |= change.progress;
        all.whole_row |= change.whole_row;
    }
    // The view takes a range, not a list: rows 3, 9 and 5 are told as 3 to 9, and the rows between
    // are merely read again.
    const auto [first, last] = std::minmax_element(rows.cbegin(), rows.cend());
    tell_changed(*first, *last, all);
}

void VideoTableModel::set_ticks(const QList<int> &rows, bool tick) {
    // -1 means no row has changed yet. For rows 4, 2 and 7 where 7 already has the wanted tick,
    // the signal covers 2 to 4.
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

// Blocks until a reading under way is finished. If no reading was ever started, an empty snapshot
// is made so that there is something to refer to. The reference holds only until read_disk drops
// the snapshot.
kestrune::CompletionSnapshot &VideoTableModel::disk() {
    if (reader_)
        take_reading();
    if (!disk_)
        disk_.emplace();
    return *disk_;
}

// Needs reader_ to be set. Waiting first ensures that the worker has finished writing before this
// thread moves the results out.
void VideoTableModel::take_reading() {
    reader_->wait();
    reader_.reset();
    const std::shared_ptr<DiskReading> reading = std::exchange(reading_, {});
    disk_ = std::move(reading->snapshot);
    archive_ = std::move(reading->archive);
}

// True as well when a reading is finished but not yet taken over, since disk() then has nothing to
// wait for.
bool VideoTableModel::disk_ready() const {
    return !reader_ || reader_->isFinished();
}

RowLook VideoTableModel::look_of_key(const DownloadKey &key) {
    // A download of this run decides; only a video with none is judged by
    // the disk, so a file whose audio is still being extracted is never
    // taken for a finished one.
    if (const kestrune::DownloadJob *job = downloads_ ? downloads_->job(key) : nullptr)
        return look_of(*job);
    // disk() must come before archive_ is looked at, because taking over a reading fills both.
    if (disk().is_download_complete(key.stem))
        return {
            true, QCoreApplication::translate("VideoTableModel", "Complete"),
            QCoreApplication::translate("VideoTableModel", "The file is in the download folder.")};
    // Empty only when no reading has been taken over, in which case the archive is read here on
    // the calling thread.
    if (!archive_)
        archive_ = kestrune::read_archive(kestrune::archive_path(directory_));
    // The archive is searched by link and not by stem, so a video stays complete after its name
    // changes.
    if (!archive_->isEmpty() && archive_->contains(kestrune::archive_entry(key.link)))
        return {true, QCoreApplication::translate("VideoTableModel", "Complete"),
                QCoreApplication::translate(
                    "VideoTableModel",
                    "Downloaded before: the folder's archive.txt lists this video, though no file "
                    "has its name now.")};
    return {};
}

void VideoTableModel::refresh_disk() {
    read_disk(directory_);
}

void VideoTableModel::read_disk(const QString &directory) {
    // A folder's time of change moves when an entry is added, removed or
    // renamed, which is all a completion test reads; reading a folder of a
    // hundred thousand files again costs a good part of a second. A change
    // within the clock's resolution of the last reading may not move the
    // time, so a folder changed that recently is read again all the same:
    // within two seconds where times are kept in whole seconds (FAT), and
    // within a tenth of a second, far above the few milliseconds of a
    // coarse kernel clock, where they carry a fraction. A folder written
    // into a moment before a listing is then read once, not twice.
    const QFileInfo archive(kestrune::archive_path(directory));
    DiskStamp stamp{directory, QFileInfo(directory).lastModified(), archive.lastModified(),
                    archive.exists() ? archive.size() : -1};
    const auto settled = [this](const QDateTime &changed) {
        const qint64 unsure_ms = changed.time().msec() == 0 ? 2000 : 100;
        return changed.msecsTo(disk_read_at_) > unsure_ms;
    };
    // A reading under way started a moment ago, after the stamp was taken.
    if (reader_ && stamp == disk_stamp_)
        return;
    if (!reader_ && disk_ && stamp == disk_stamp_ && stamp.changed.isValid() &&
        settled(stamp.changed) &&
        (!stamp.archive_changed.isValid() || settled(stamp.archive_changed)))
        return;
    // A reading of the folder as it was is of no use any more.
    if (reader_)
        take_reading();
    disk_.reset();
    archive_.reset();
    disk_stamp_ = std::move(stamp);
    disk_read_at_ = QDateTime::currentDateTimeUtc();
    reading_ = std::make_shared<DiskReading>();
    reader_.reset(QThread::create([reading = reading_, directory] {
        // The directory part of any stem in it.
        reading->snapshot.read_directory_of(kestrune::target_path_stem(directory, u"-"_s));
        reading->archive = kestrune::read_archive(kestrune::archive_path(directory));
    }));
    const quint64 current = ++readings_;
    connect(reader_.get(), &QThread::finished, this, [this, current] {
        if (current != readings_ || !reader_)
            return;
        take_reading();
        Q_EMIT diskRead();
    });
    reader_->start();
}

VideoRow VideoTableModel::row_for(qsizetype index) {
    const VideoEntry &entry = videos_.at(index);
    DownloadKey key{entry.link, kestrune::target_path_stem(directory_, names_.names().at(index))};
    RowLook look = look_of_key(key);
    const quint32 hash = link_hash_of(key.link);
    return {entry.title, entry.link, std::move(look), false, hash, std::move(key)};
}

// The cheap test for shared data comes first; only lists with separate storage are compared video
// by video.
void VideoTableModel::show_videos(const VideoList &videos, const QString &directory) {
    // The same videos again (the table rebuilt after a change of settings):
    // their names stand, and so do the rows, which are only given their
    // state afresh rather than made again and the old ones freed.
    const bool same_videos = videos.isSharedWith(videos_) || videos == videos_;
    // Existing rows can stay only if they came from the videos, cover them to the end and have
    // stems in this directory. With rows still staged, the shown ones stop short, so they are made
    // anew.
    const bool same_rows =
        same_videos && rows_named_ && staged_.isEmpty() && directory == directory_;
    if (!same_videos) {
        videos_ = videos;
        names_ = kestrune::DistinctNames();
        names_.add(videos_);
    }
    // Must precede refresh_disk and row_for, which both read it.
    directory_ = directory;
    // The disk as it stands at this rebuild answers every row.
    refresh_disk();
    if (same_rows) {
        // Links and positions do not change here, so the link index stays valid. Ticks are
        // cleared, as they would be with newly made rows.
        beginResetModel();
        for (VideoRow &row : rows_) {
            row.ticked = false;
            row.look = look_of_key(row.key);
        }
        ticked_ = 0;
        followed_.first = followed_.last = -1;
        endResetModel();
        return;
    }
    QList<VideoRow> rows;
    rows.reserve(videos_.size());
    for (qsizetype i = 0; i < videos_.size(); ++i)
        rows.append(row_for(i));
    set_rows(std::move(rows));
    // Set after set_rows, which clears it.
    rows_named_ = true;
}

// Rows staged earlier and not yet shown appear along with the new ones.
void VideoTableModel::add_videos(const VideoList &videos) {
    stage_videos(videos);
    show_staged();
}

void VideoTableModel::stage_videos(const VideoList &videos) {
    if (videos.isEmpty())
        return;
    const qsizetype first = videos_.size();
    videos_.append(videos);
    const QList<qsizetype> renamed = names_.add(videos);
    for (const qsizetype index : renamed) {
        const bool shown = index < rows_.size();
        VideoRow &row = shown ? rows_[index] : staged_[index - rows_.size()];
        row.key.stem = kestrune::target_path_stem(directory_, names_.names().at(index));
        if (shown)
            set_look(int(index), look_of_key(row.key));
        else
            apply_look(row, look_of_key(row.key));
    }
    for (qsizetype i = first; i < videos_.size(); ++i) {
        // Each text is looked at once, as it comes.
        added_widest_titles_.add(int(i), videos_.at(i).title);
        added_widest_links_.add(int(i), videos_.at(i).link);
        staged_.append(row_for(i));
    }
}

void VideoTableModel::show_staged() {
    // Made here, their links hashed with them.
    insert_rows(std::exchange(staged_, {}));
}

VideoTableModel::WidestAdded VideoTableModel::take_widest_added() {
    WidestAdded widest{added_widest_titles_.rows(), added_widest_links_.rows()};
    added_widest_titles_.clear();
    added_widest_links_.clear();
    return widest;
}

// Relies on the shown rows being those of the videos, in the same order. A tick survives unless
// the row proves complete under its new stem.
void VideoTableModel::retarget(const QString &directory) {
    directory_ = directory;
    refresh_disk();
    for (int index = 0; index < rows_.size(); ++index) {
        VideoRow &row = rows_[index];
        row.key.stem = kestrune::target_path_stem(directory_, names_.names().at(index));
        set_look(index, look_of_key(row.key));
    }
}

qsizetype VideoTableModel::bucket_of(quint32 link_hash) const {
    // A power of two of buckets.
    return qsizetype(link_hash & quint32(last_row_of_bucket_.size() - 1));
}

void VideoTableModel::index_rows() const {
    qsizetype indexed = earlier_row_of_bucket_.size();
    if (indexed == rows_.size())
        return;
    if (rows_.size() > last_row_of_bucket_.size()) {
        // Grown past a row a bucket: indexed anew in at least twice the
        // buckets, so that a table growing row by row is indexed a few times
        // in all.
        qsizetype buckets = 1024;
        while (buckets < rows_.size())
            buckets *= 2;
        last_row_of_bucket_.fill(0, buckets);
        earlier_row_of_bucket_.clear();
        indexed = 0;
    }
    earlier_row_of_bucket_.reserve(rows_.size());
    for (qsizetype row = indexed; row < rows_.size(); ++row) {
        const VideoRow &each = rows_.at(row);
        int &last = last_row_of_bucket_[bucket_of(each.link_hash)];
        earlier_row_of_bucket_.append(last - 1);
        last = int(row) + 1;
    }
}

template <typename Each>
void VideoTableModel::for_rows_of(const DownloadKey &key, Each each) const {
    index_rows();
    if (last_row_of_bucket_.isEmpty())
        return;
    const quint32 hash = link_hash_of(key.link);
    for (int row = last_row_of_bucket_.at(bucket_of(hash)) - 1; row >= 0;
         row = earlier_row_of_bucket_.at(row)) {
        const VideoRow &candidate = rows_.at(row);
        if (candidate.link_hash == hash && candidate.key == key)
            each(row);
    }
}

// The row itself is updated at once, and only the signal may be held back, so data() gives the new
// state in the meantime.
void VideoTableModel::follow_job(const DownloadKey &key) {
    const kestrune::DownloadJob *job = downloads_ ? downloads_->job(key) : nullptr;
    std::optional<RowLook> look;
    for_rows_of(key, [&](int row) {
        // A download removed from the list shows what the disk says again.
        if (!look)
            look = job ? look_of(*job) : look_of_key(key);
        const Change change = apply_look(rows_[row], *look);
        // If rows 10, 40 and 12 change in one burst, 10 is told immediately, and 12 to 40 follow
        // as one range.
        if (!followed_.waiting) {
            tell_changed(row, row, change);
            followed_.waiting = true;
            // Queued, so it runs once control is back in the event loop, after the rest of the
            // burst has been gathered.
            QMetaObject::invokeMethod(this, &VideoTableModel::tell_followed, Qt::QueuedConnection);
            return;
        }
        if (!change.progress && !change.whole_row)
            return;
        followed_.first = followed_.first < 0 ? row : std::min(followed_.first, row);
        followed_.last = std::max(followed_.last, row);
        followed_.change.progress |= change.progress;
        followed_.change.whole_row |= change.whole_row;
    });
}

void VideoTableModel::follow_jobs(qsizetype from) {
    // A press queues thousands, all alike (queued, nothing else to say yet):
    // one look serves them all, and the view hears of the rows once.
    if (!downloads_ || from >= downloads_->order_size())
        return;
    const RowLook look = look_of(*downloads_->job(downloads_->key_at(from)));
    int first = -1;
    int last = -1;
    Change changed;
    const auto follow = [&](int row) {
        const Change change = apply_look(rows_[row], look);
        if (!change.progress && !change.whole_row)
            return;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
        changed.progress |= change.progress;
        changed.whole_row |= change.whole_row;
    };
    const qsizetype end = downloads_->order_size();
    qsizetype position = from;
    // A press queues ticked rows in the table's order, and where no video
    // is listed twice under one name a download has one row: a walk down
    // the ticked rows finds them in turn, without indexing every row's link.
    // Whatever the walk does not find (downloads queued from rows in
    // another order or unticked) is looked up.
    if (rows_named_ && !names_.repeats()) {
        for (qsizetype row = 0; row < rows_.size() && position < end; ++row) {
            const VideoRow &each = rows_.at(row);
            if (each.ticked && each.key == downloads_->key_at(position)) {
                follow(int(row));
                ++position;
            }
        }
    }
    for (; position < end; ++position)
        for_rows_of(downloads_->key_at(position), follow);
    if (first >= 0)
        tell_changed(first, last, changed);
}

void VideoTableModel::tell_followed() {
    // Resets waiting along with the range, so the next change is told at once again. After a model
    // reset the range is -1 and nothing is sent.
    const Followed followed = std::exchange(followed_, {});
    if (followed.first >= 0 && followed.first < rows_.size())
        tell_changed(followed.first, std::min(followed.last, int(rows_.size()) - 1),
                     followed.change);
}

QList<int> VideoTableModel::rows_of(const DownloadKey &key) const {
    QList<int> rows;
    for_rows_of(key, [&rows](int row) { rows.append(row); });
    // The walk yields the last row first, and callers get table order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns the rows without ticking them. The first video without a job may have to wait for the
// disk reading.
QList<int> VideoTableModel::tickable_rows() {
    // The disk decides for a video with no download of this run, not the
    // row's grey: a file finished since the last rebuild is skipped, and a
    // greyed row whose file is gone gets ticked. A queued, running, paused
    // or finished download is not ticked again.
    refresh_disk();
    QList<int> rows;
    rows.reserve(rows_.size());
    for (int row = 0; row < rows_.size(); ++row) {
        const DownloadKey &key = rows_.at(row).key;
        if (const kestrune::DownloadJob *job = downloads_ ? downloads_->job(key) : nullptr) {
            // A failed or cancelled download can be asked for again, and the disk is not consulted
            // for it.
            if (job->state != DownloadState::Failed && job->state != DownloadState::Cancelled)
                continue;
        } else if (look_of_key(key).complete) {
            continue;
        }
        rows.append(row);
    }
    return rows;
}

// The ends may come in either order and may lie outside the table: 7 and 3 cover 3 to 7, -1 starts
// at 0, and an end past the last row stops there.
void VideoTableModel::tick_range(int from, int to, bool tick) {
    QList<int> rows;
    for (int each = std::max(0, std::min(from, to));
         each <= std::max(from, to) && each < rows_.size(); ++each) {
        // Goes by the look the row shows now, without reading the disk again as tickable_rows
        // does.
        if (!rows_.at(each).look.complete)
            rows.append(each);
    }
    set_ticks(rows, tick);
}

void VideoTableModel::each_ticked(
    const std::function<void(const DownloadKey &, const QString &)> &take) const {
    for (const VideoRow &row : rows_) {
        if (row.ticked)
            take(row.key, row.title);
    }
}

QString VideoTableModel::downloaded_file(int row) const {
    if (row < 0 || row >= rows_.size())
        return {};
    const DownloadKey &key = rows_.at(row).key;
    // A job that is not complete yields no file, even if something already lies at its stem. With
    // a complete job, or none, finished_file decides.
    if (const kestrune::DownloadJob *job = downloads_ ? downloads_->job(key) : nullptr;
        job && job->state != DownloadState::Complete)
        return {};
    return kestrune::finished_file(key.stem);
}
