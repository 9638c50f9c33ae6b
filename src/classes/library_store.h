#pragma once

#include "classes/download_queue.h"
#include "classes/video_entry.h"
#include "platform/file_lock.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

class QSqlDatabase;

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class DownloadManager;
class LibraryWriter;

// A channel or playlist the user fetched, as the library remembers it.
struct LibrarySource {
    qint64 id = 0;
    QString address;
    QString kind; // "channel", "playlist" or "video"
    QString title;
    QString directory;
    QDateTime last_listed;
    int video_count = 0;
    // Videos the last check found that earlier listings had not.
    int new_count = 0;
};

// A download an earlier run left unfinished.
struct UnfinishedDownload {
    DownloadKey key;
    QString title;
    std::shared_ptr<const SettingsRecord> settings;
    // The extras it was queued with; none when a library of an earlier
    // version did not keep them.
    std::shared_ptr<const OutputExtras> extras;
};

// What the program remembers across runs, in one SQLite file in the
// application's data folder: the sources the user fetched and the videos
// seen in each, the download queue with its order and states, a history of
// finished and failed downloads, and the settings that the settings file
// does not hold.
//
// Writes are gathered and committed together a moment later, in one
// transaction, so that a download's progress never costs a write and a kill
// leaves the file as of the last commit (SQLite's journal keeps it whole).
// They are written on a thread of the store's own, through a connection of
// its own, in the order given, so that recording a channel of tens of
// thousands of videos or a queue of as many downloads never holds the
// window; each is still one transaction. Reads wait for the writes given
// before them.
//
// When the file cannot be used (corrupt, from a newer version, read-only,
// held by another running Kestrune) the store says why once, keeps what it
// can in memory and the program goes on: a corrupt file is moved aside, never
// deleted.
class LibraryStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int SCHEMA_VERSION = 3;
    static constexpr int COMMIT_DELAY_MS = 500;

    // The library of this user: "library.sqlite" in the data folder.
    static QString default_path();

    // Loads the database driver, a plugin, on whatever thread calls it: a
    // store made after it has returned opens its file sooner.
    static void load_driver();

    explicit LibraryStore(const QString &path = default_path(), QObject *parent = nullptr);
    // Commits what is pending.
    ~LibraryStore() override;

    // Opens the store on the calling thread and hands it, with its
    // connection, to `user`, which alone uses it from then on: the window's
    // library is opened on another thread while the window's widgets are
    // built.
    static std::unique_ptr<LibraryStore> open_for(QThread *user,
                                                  const QString &path = default_path());

    // Whether what is recorded outlives this run.
    bool persistent() const { return persistent_; }
    // What went wrong with the file, in words for the user; empty when
    // nothing did.
    const QString &problem() const { return problem_; }
    const QString &path() const { return path_; }

    // Settings beyond the settings file: text by key, the fallback when
    // unset.
    QString setting(const QString &key, const QString &fallback = {}) const;
    void set_setting(const QString &key, const QString &value);

    // Records every change of the manager's downloads from now on.
    void follow(const DownloadManager *manager);
    // The downloads an earlier run left queued, running or paused, in their
    // order.
    QList<UnfinishedDownload> unfinished() const;
    // Drops the unfinished downloads of earlier runs from the record.
    void forget_unfinished(const QList<DownloadKey> &keys);

    struct HistoryEntry {
        QString link;
        QString title;
        QString state; // "complete" or "failed"
        QString file;
        qint64 size = 0;
        QString reason;
        QDateTime when;
    };
    QList<HistoryEntry> history(int limit = 1000) const;

    // Sources: remembered when fetched, with the videos seen.
    QList<LibrarySource> sources() const;
    std::optional<LibrarySource> source(const QString &address) const;
    // Records a listing of a source: its videos are added to those seen
    // before; the count is of this listing. Returns at once; sourcesChanged
    // follows once it is written.
    void remember_listing(const QString &address, const QString &kind, const QString &title,
                          const QString &directory, const VideoList &videos);
    // Adds videos a check found to those seen in the source, and records
    // that the check found `new_count` videos not seen before. Returns at
    // once, as remember_listing does.
    void add_seen(qint64 source, const VideoList &videos, int new_count);
    // The links of the videos seen in a source.
    QSet<QString> seen_links(qint64 source) const;
    void forget_source(qint64 source);

    // Commits what is pending now, and waits until it is written.
    void commit();

Q_SIGNALS:
    // A write failed (a full disk, a file gone read-only): said once per
    // kind of failure.
    void problemOccurred(const QString &message);
    // A listing or a check recorded on the writer is in the file now.
    void sourcesChanged();

private:
    friend class LibraryWriter;

    bool open_file();
    bool open_connection(const QString &file);
    // Brings the open file to the current schema. A file that cannot be read
    // at all says why in `unreadable`, when given.
    bool migrate(QString *unreadable);
    void use_memory(const QString &problem);
    void schedule();
    // Hands what is pending to the writer without waiting for it.
    void post_commit();
    void on_job_changed(const DownloadKey &key);
    void on_order_changed();
    bool run(const QString &statement, const QVariantList &values = {}) const;
    void write_failed(const QString &what);
    // Runs a write on the writer, or here when the library is only in
    // memory (another connection would see another database); `done` hears
    // how it went, on this object's thread.
    void write(std::function<QString(QSqlDatabase &)> write,
               std::function<void(const QString &error)> done);
    // A write of sources: the Sources list hears of it once it is written.
    void write_sources(std::function<QString(QSqlDatabase &)> write);
    // Waits until the writer has written everything given to it.
    void settle() const;

    QString path_;
    QString connection_;
    std::unique_ptr<FileLock> lock_;
    bool persistent_ = false;
    QString problem_;
    QString reported_;
    const DownloadManager *manager_ = nullptr;
    QTimer commit_timer_;

    // The ending each download was last entered in the history with, so
    // that an ending is entered once however often it is said.
    QHash<DownloadKey, DownloadState> in_history_;
    QSet<DownloadKey> dirty_;
    bool order_dirty_ = false;
    QHash<QString, QString> pending_settings_;
    // Every setting as the library held it when opened, and those handed to
    // the writer since: the latest value of each, readable before the writer
    // has written it.
    QHash<QString, QString> given_settings_;
    std::unique_ptr<LibraryWriter> writer_;
};

} // namespace kestrune
