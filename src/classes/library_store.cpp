/*
 * Keeps the download queue, its history, the settings and the listed sources in an SQLite file, or
 * in memory when the file cannot be used. Changes to downloads and settings are first only marked;
 * a timer turns the marks into one batch, which a writer thread puts down in one transaction.
 * Listings pass through the same thread. Reads of the tables use the store's own connection and
 * wait for the writer first, so they see what was handed over before them, but not marks still
 * waiting for the timer. A batch that fails is marked again for a later commit.
 */
#include "classes/library_store.h"

#include "classes/download_manager.h"
#include "classes/settings_text.h"
#include "platform/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>

#include <array>
#include <deque>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// One entry per schema version: the statements that take a library from the
// version before to this one. A library is only ever moved forward, and each
// step commits with the version number it reaches, so a kill between steps
// leaves a library of an earlier version that the next start finishes.
const std::array<QStringList, LibraryStore::SCHEMA_VERSION> MIGRATIONS{
    QStringList{
        u"CREATE TABLE sources (id INTEGER PRIMARY KEY, address TEXT NOT NULL UNIQUE,"
        " kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', directory TEXT NOT NULL"
        " DEFAULT '', last_listed INTEGER NOT NULL DEFAULT 0, video_count INTEGER NOT"
        " NULL DEFAULT 0)"_s,
        u"CREATE TABLE source_videos (source INTEGER NOT NULL REFERENCES sources(id)"
        " ON DELETE CASCADE, link TEXT NOT NULL, title TEXT NOT NULL, position INTEGER"
        " NOT NULL, PRIMARY KEY (source, link)) WITHOUT ROWID"_s,
        u"CREATE TABLE downloads (link TEXT NOT NULL, stem TEXT NOT NULL, title TEXT"
        " NOT NULL, state TEXT NOT NULL, position INTEGER NOT NULL, settings TEXT NOT"
        " NULL, PRIMARY KEY (link, stem)) WITHOUT ROWID"_s,
        u"CREATE TABLE history (id INTEGER PRIMARY KEY, link TEXT NOT NULL, title TEXT"
        " NOT NULL, state TEXT NOT NULL, file TEXT NOT NULL DEFAULT '', size INTEGER"
        " NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '', at INTEGER NOT NULL)"_s,
    },
    QStringList{
        u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID"_s,
        u"ALTER TABLE sources ADD COLUMN new_count INTEGER NOT NULL DEFAULT 0"_s,
    },
    // A press queues thousands of downloads with one settings record: each
    // record is kept once, with the extras the downloads were queued with,
    // instead of a copy of its text in every download.
    QStringList{
        u"CREATE TABLE records (id INTEGER PRIMARY KEY, settings TEXT NOT NULL, extras TEXT"
        " NOT NULL DEFAULT '', UNIQUE (settings, extras))"_s,
        u"INSERT OR IGNORE INTO records (settings) SELECT DISTINCT settings FROM downloads"_s,
        u"ALTER TABLE downloads ADD COLUMN record INTEGER NOT NULL DEFAULT 0"_s,
        u"UPDATE downloads SET record = (SELECT id FROM records WHERE records.settings ="
        " downloads.settings AND records.extras = '')"_s,
        u"ALTER TABLE downloads DROP COLUMN settings"_s,
    },
};

// These words are stored in the downloads and history tables, and unfinished() selects by them in
// its SQL. Changing one here without a migration would make it miss the rows already saved.
QString state_name(DownloadState state) {
    switch (state) {
    case DownloadState::Queued:
        return u"queued"_s;
    case DownloadState::Running:
        return u"running"_s;
    case DownloadState::Complete:
        return u"complete"_s;
    case DownloadState::Failed:
        return u"failed"_s;
    case DownloadState::Cancelled:
        return u"cancelled"_s;
    case DownloadState::Paused:
        return u"paused"_s;
    }
    return {};
}

// `error`, when given, says why it failed.
bool exec_bound(const QSqlDatabase &database, const QString &statement, const QVariantList &values,
                QString *error = nullptr) {
    // Errors of a statement stay with its QSqlQuery and are lost when it goes out of scope, so the
    // text is copied out here for callers that want it.
    QSqlQuery query(database);
    const auto failed = [&query, error] {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    if (!query.prepare(statement))
        return failed();
    for (const QVariant &value : values) {
        // A null text would be SQL's NULL, which no column takes.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QString(u""_s));
        else
            query.addBindValue(value);
    }
    return query.exec() || failed();
}

// Runs one write in one transaction; returns what went wrong, or nothing.
QString in_transaction(QSqlDatabase &database, const std::function<bool(QSqlDatabase &)> &write) {
    if (!database.transaction())
        return database.lastError().text();
    if (write(database) && database.commit())
        return {};
    // Read before the rollback, which is an operation of its own on the connection and could
    // replace the error.
    QString error = database.lastError().text();
    database.rollback();
    // Callers take an empty text for success. A statement that failed leaves its error in its
    // query, not in the connection, so the text can be empty here and needs words of its own.
    return error.isEmpty()
               ? QCoreApplication::translate("kestrune::LibraryStore", "a write was refused")
               : error;
}

} // namespace

// The thread that writes listings, with a connection of its own (a
// connection belongs to the thread that opened it). Writes run in the order
// given; the store waits for them only where it reads what they write.
class LibraryWriter final : public QThread {
public:
    using Write = std::function<QString(QSqlDatabase &)>;
    using Done = std::function<void(const QString &error)>;

    LibraryWriter(const QString &path, const QString &connection, LibraryStore *store)
        : path_(path)
        , connection_(connection)
        , store_(store) {
        // Started in the body, when all members are initialized, those with default values too:
        // run() reads them at once from the new thread.
        start();
    }

    // Writes what was given, then ends.
    ~LibraryWriter() override {
        {
            const QMutexLocker lock(&mutex_);
            stopping_ = true;
            changed_.wakeAll();
        }
        // Outside the lock, since run() needs mutex_ to take the remaining writes and to leave its
        // loop.
        wait();
    }

    // Returns at once. The write runs on this thread object's own thread, so it must own what it
    // captures; done runs later in the store's thread, through its event loop.
    void post(Write write, Done done) {
        const QMutexLocker lock(&mutex_);
        writes_.push_back({std::move(write), std::move(done)});
        changed_.wakeAll();
    }

    // Waits until the list is empty and no write is under way. The done calls of those writes may
    // still be waiting in the store's event loop when this returns, so their effects cannot be
    // counted on yet.
    void wait_idle() {
        QMutexLocker lock(&mutex_);
        while (!writes_.empty() || busy_)
            changed_.wait(&mutex_);
    }

protected:
    void run() override {
        {
            // The inner block ends the life of this handle before removeDatabase() below, which
            // expects no copy of the connection to be in use.
            QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection_);
            database.setDatabaseName(path_);
            // The window's own commits and this writer take turns at the
            // file; each waits for the other's transaction.
            database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
            // A null text stands for an opened connection, an empty one that is not null for a
            // failure without words. With a failed open, the writes given are not run; each gets
            // the error through its done.
            const QString unopened = database.open() ? QString() : database.lastError().text();
            // Held through the loop except while a write runs, so that the window can post more in
            // the meantime.
            QMutexLocker lock(&mutex_);
            for (;;) {
                // Checked again after each wake-up: the same condition also wakes for a finished
                // write, and may wake for nothing.
                while (writes_.empty() && !stopping_)
                    changed_.wait(&mutex_);
                // Reached with an empty list only when stopping. With three writes left at the
                // end, all three are run before the thread leaves.
                if (writes_.empty())
                    break;
                const Given given = std::move(writes_.front());
                writes_.pop_front();
                // Set before the lock is let go: the write has already left the list, and without
                // the flag wait_idle() would take the writer for idle while it still runs.
                busy_ = true;
                lock.unlock();
                const QString error =
                    unopened.isNull() ? given.write(database)
                    : unopened.isEmpty()
                        ? QCoreApplication::translate("kestrune::LibraryStore",
                                                      "the library cannot be opened")
                        : unopened;
                // Posted before busy_ is cleared, so the done is already in the store's event
                // queue when wait_idle() returns. The store is the context object: if it is
                // destroyed first, Qt drops the call.
                QMetaObject::invokeMethod(
                    store_, [done = given.done, error] { done(error); }, Qt::QueuedConnection);
                lock.relock();
                busy_ = false;
                changed_.wakeAll();
            }
            database.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }

private:
    const QString path_;
    const QString connection_;
    LibraryStore *const store_;
    // Guards writes_, busy_ and stopping_, which both threads touch. The members above it never
    // change after construction and need no lock.
    QMutex mutex_;
    // One condition for both directions: run() waits on it for work, wait_idle() for the end of
    // work. That is why it is signalled with wakeAll(); waking a single thread could pick the
    // wrong one.
    QWaitCondition changed_;
    struct Given {
        Write write;
        Done done;
    };
    std::deque<Given> writes_;
    bool busy_ = false;
    bool stopping_ = false;
};

// The generic data folder is shared by all programs, so the library gets a folder of its own below
// it; open_file() makes that folder when needed.
QString LibraryStore::default_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/kestrune/library.sqlite"_s;
}

void LibraryStore::load_driver() {
    // A connection made and removed again: the plugin stays loaded.
    const QString name = u"kestrune-driver-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The random name matters: addDatabase() with a name in use would replace that connection. The
    // returned handle is dropped at once, so the removal finds no copy in use.
    QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    QSqlDatabase::removeDatabase(name);
}

// The random connection name lets several stores live in one process without replacing each
// other's connection. The timer is made a child of the store, so it follows the store to another
// thread in open_for().
LibraryStore::LibraryStore(const QString &path, QObject *parent)
    : QObject(parent)
    , path_(path)
    , connection_(u"kestrune-library-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , commit_timer_(this) {
    commit_timer_.setSingleShot(true);
    commit_timer_.setInterval(COMMIT_DELAY_MS);
    connect(&commit_timer_, &QTimer::timeout, this, &LibraryStore::post_commit);
    // After this the store has tables either in the file or in memory. Only when even the memory
    // library fails do the queries below and elsewhere find nothing.
    if (!open_file())
        use_memory(problem_);
    // The few settings are read in one go: the window reads several of them
    // before its first paint, and a query each cost more than building some
    // of its widgets. Every later change passes through set_setting.
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (query.exec(u"SELECT key, value FROM settings"_s)) {
        while (query.next())
            given_settings_.insert(query.value(0).toString(), query.value(1).toString());
    }
}

std::unique_ptr<LibraryStore> LibraryStore::open_for(QThread *user, const QString &path) {
    auto store = std::make_unique<LibraryStore>(path);
    // A connection belongs to the thread its driver lives in (what Qt 6.6's
    // QSqlDatabase::moveToThread moves); no query of it is open between two
    // calls of the store.
    if (QSqlDatabase::contains(store->connection_)) {
        // Fetched while the calling thread still owns the driver: Qt hands out a connection by
        // name only in the thread its driver lives in, and an object can only be pushed away from
        // its own thread.
        if (QSqlDriver *driver = QSqlDatabase::database(store->connection_, false).driver())
            driver->moveToThread(user);
    }
    // From here on the store belongs to the given thread, its destructor included, since that
    // commits and closes the connection there.
    store->moveToThread(user);
    return store;
}

LibraryStore::~LibraryStore() {
    // Everything given to the writer is written before the file is let go.
    commit();
    // Joins the writer thread, which closes its own connection, before this one is closed. The
    // file lock is a member and goes after this body, so no other Kestrune gets in while a
    // connection is open.
    writer_.reset();
    {
        QSqlDatabase database = QSqlDatabase::database(connection_, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// The same connection name serves the file, a fresh file and the memory library in turn. Callers
// that open a second time close and remove the earlier connection first.
bool LibraryStore::open_connection(const QString &file) {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection_);
    database.setDatabaseName(file);
    // Another process may hold the file for a moment (a backup tool); wait
    // rather than fail at once.
    database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=3000"_s);
    return database.open();
}

// Takes the steps in a fixed order: folder, lock, connection, migration. The lock comes before the
// first read, so that no second Kestrune can migrate the file or move it aside at the same time.
bool LibraryStore::open_file() {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        problem_ = tr("The library folder %1 cannot be made.").arg(info.absolutePath());
        return false;
    }
    // SQLite keeps one file whole under several writers, but two programs
    // each running their own queue from it would start the same downloads
    // twice: one Kestrune uses the library at a time.
    lock_ = std::make_unique<FileLock>(path_ + u".lock"_s);
    if (!lock_->try_lock(std::chrono::milliseconds(100))) {
        lock_.reset();
        problem_ = tr("Another Kestrune is running and uses the library; this window keeps "
                      "nothing after it closes.");
        return false;
    }
    if (!open_connection(path_)) {
        problem_ = tr("The library %1 cannot be opened.").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // Filled only when the first read of the file fails. Other failures of migrate(), such as a
    // newer version or a file that cannot be written, leave it empty and put their reason in
    // problem_; the file then stays where it is.
    QString unreadable;
    if (migrate(&unreadable))
        return true;
    if (unreadable.isEmpty())
        return false;
    // Not a database, or one too damaged to read its header: moved aside, so
    // that nothing the user had is lost and a fresh library can take its
    // place.
    QSqlDatabase::database(connection_, false).close();
    // Closed and removed before the renaming, because Windows refuses to rename an open database,
    // and because the name is needed again for the fresh file.
    QSqlDatabase::removeDatabase(connection_);
    const QString aside =
        path_ + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss"_s);
    // SQLite finds these files by the database's name plus the suffix. They get the new name with
    // the suffix at the end, so they still belong to the file moved aside, and none is left for
    // the fresh library to pick up.
    for (const QString &journal : {u"-wal"_s, u"-shm"_s}) {
        if (QFile::exists(path_ + journal))
            QFile::rename(path_ + journal, aside + journal);
    }
    if (!QFile::rename(path_, aside)) {
        problem_ = tr("The library %1 cannot be read: %2")
                       .arg(QDir::toNativeSeparators(path_), unreadable);
        return false;
    }
    // Null here means no second attempt at moving a file aside: a failed read now goes to problem_
    // and the store falls back to memory.
    if (!open_connection(path_) || !migrate(nullptr))
        return false;
    // Set although the file is usable: problem_ also carries news for the user, so its having text
    // does not mean that the store is without a file.
    problem_ = tr("The library could not be read (%1). It was moved aside as %2, and a new one "
                  "was started.")
                   .arg(unreadable, QDir::toNativeSeparators(aside));
    return true;
}

bool LibraryStore::migrate(QString *unreadable) {
    QSqlDatabase database = QSqlDatabase::database(connection_);
    QSqlQuery query(database);
    // The first read of the file: a file that is no database, or whose header
    // is damaged, fails here.
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next() ||
        !query.exec(u"SELECT count(*) FROM sqlite_schema"_s)) {
        // With a place given for it, the error goes to the caller, who can move the file aside;
        // otherwise it ends up in problem_.
        const QString error = query.lastError().text();
        if (unreadable)
            *unreadable = error.isEmpty() ? tr("unknown error") : error;
        else
            problem_ = tr("The library cannot be read: %1").arg(error);
        return false;
    }
    // Asked again, because the query has since been used for the schema count. A new, empty file
    // answers 0 and so runs all migrations.
    query.exec(u"PRAGMA user_version"_s);
    query.next();
    const int version = query.value(0).toInt();
    // Ends the read, so that no open statement stands in the way of the change of journal mode.
    query.finish();
    if (version > SCHEMA_VERSION) {
        problem_ = tr("The library was written by a newer Kestrune; it is left as it is, and "
                      "this window keeps nothing after it closes.");
        return false;
    }
    // Write-ahead logging: readers never wait for the writer, and a commit
    // is one append.
    if (!query.exec(u"PRAGMA journal_mode=WAL"_s)) {
        problem_ = tr("The library %1 cannot be written: %2")
                       .arg(QDir::toNativeSeparators(path_), query.lastError().text());
        return false;
    }
    // For a library in memory SQLite keeps its own journal mode and answers with that instead of
    // an error, so the same path serves both kinds.
    query.finish();
    // Holds for this connection only, and SQLite ignores it inside a transaction, so it has to
    // come before the steps below.
    query.exec(u"PRAGMA foreign_keys=ON"_s);
    // Entry N leads from version N to N + 1. A library at version 1 runs entry 1, which adds the
    // settings table, and is then marked 2; entry 0 is not run again.
    for (int step = version; step < SCHEMA_VERSION; ++step) {
        if (!database.transaction()) {
            problem_ = tr("The library %1 cannot be written: %2")
                           .arg(QDir::toNativeSeparators(path_), database.lastError().text());
            return false;
        }
        bool ok = true;
        // After the first failure the remaining statements are skipped, so the query still holds
        // the error of the one that failed.
        for (const QString &statement : MIGRATIONS.at(step))
            ok = ok && query.exec(statement);
        ok = ok && query.exec(u"PRAGMA user_version=%1"_s.arg(step + 1));
        if (!ok || !database.commit()) {
            const QString error = query.lastError().text();
            database.rollback();
            problem_ = tr("The library %1 cannot be written: %2")
                           .arg(QDir::toNativeSeparators(path_), error);
            return false;
        }
    }
    persistent_ = true;
    return true;
}

void LibraryStore::use_memory(const QString &problem) {
    diagnostic_line(u"Library: "_s + problem);
    // There is no connection yet when the folder or the lock already failed.
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    // Lets another Kestrune take the file, which this one no longer uses.
    lock_.reset();
    persistent_ = false;
    // The constructor passes problem_ itself by reference, so the parameter changes with it. The
    // copy keeps the first reason in case migrate() writes another one.
    const QString kept = problem_;
    // The same tables in memory: the program works the same, and forgets at
    // the end.
    if (!open_connection(u":memory:"_s) || !migrate(nullptr))
        diagnostic_line(u"Library: not even a library in memory could be made."_s);
    // migrate() has just set this for the tables in memory. Left true, it would make write() start
    // a writer on the file at path_.
    persistent_ = false;
    problem_ = kept;
}

bool LibraryStore::run(const QString &statement, const QVariantList &values) const {
    return exec_bound(QSqlDatabase::database(connection_, false), statement, values);
}

// With a file, the write goes to the writer thread and done comes later. In memory, both run
// before this returns, so a caller must have its own state in order before the call, as done may
// change it.
void LibraryStore::write(std::function<QString(QSqlDatabase &)> write,
                         std::function<void(const QString &error)> done) {
    if (persistent_) {
        // The thread is made at the first write, so a store that is only read has none.
        if (!writer_)
            writer_ = std::make_unique<LibraryWriter>(path_, connection_ + u"-writer"_s, this);
        writer_->post(std::move(write), std::move(done));
        return;
    }
    // A memory library exists only in the connection that opened it; a second connection from a
    // writer thread would see an empty database of its own.
    QSqlDatabase database = QSqlDatabase::database(connection_, false);
    done(write(database));
}

void LibraryStore::write_sources(std::function<QString(QSqlDatabase &)> write) {
    // The parameter hides the method of the same name, hence the explicit this. The signal follows
    // a failed write too, after the failure has been reported.
    this->write(std::move(write), [this](const QString &error) {
        if (!error.isEmpty())
            write_failed(error);
        Q_EMIT sourcesChanged();
    });
}

// Called before the table reads, which use another connection and would otherwise miss writes
// still in the list. It does not commit what is only marked; commit() does both.
void LibraryStore::settle() const {
    if (writer_)
        writer_->wait_idle();
}

void LibraryStore::write_failed(const QString &what) {
    const QString message = tr("The library could not be saved (%1). Downloads go on, but what "
                               "changed since may be forgotten when Kestrune closes.")
                                .arg(what);
    diagnostic_line(u"Library: "_s + message);
    // The same error in a row reaches the user once, though each is logged. A queue commit that
    // succeeds clears reported_, so the next failure is told again.
    if (reported_ == what)
        return;
    reported_ = what;
    Q_EMIT problemOccurred(message);
}

QString LibraryStore::setting(const QString &key, const QString &fallback) const {
    // A value not yet handed over wins over the older one in given_settings_. Neither lookup
    // touches the database, so no settle() is needed.
    if (const auto pending = pending_settings_.constFind(key); pending != pending_settings_.cend())
        return *pending;
    return given_settings_.value(key, fallback);
}

void LibraryStore::set_setting(const QString &key, const QString &value) {
    pending_settings_.insert(key, value);
    schedule();
}

// The manager's jobs are read again at commit time, not only when its signals arrive, including
// the last commit in the destructor.
void LibraryStore::follow(const DownloadManager *manager) {
    manager_ = manager;
    connect(manager, &DownloadManager::stateChanged, this, &LibraryStore::on_job_changed);
    connect(manager, &DownloadManager::jobsQueued, this, [this](qsizetype first) {
        // They came with a new order, and writing the order writes every
        // download in it: nothing is left to note one by one.
        if (order_dirty_)
            return;
        // New downloads stand at the end of the order. With 100 in it and first at 97, the ones at
        // 97, 98 and 99 are noted.
        for (qsizetype position = first; position < manager_->order_size(); ++position)
            on_job_changed(manager_->key_at(position));
    });
    connect(manager, &DownloadManager::orderChanged, this, &LibraryStore::on_order_changed);
}

// Only the key is noted here; title and state are read from the manager when the batch is made.
// Several changes to one download within the delay therefore become one row.
void LibraryStore::on_job_changed(const DownloadKey &key) {
    const DownloadJob *job = manager_->job(key);
    const bool ended =
        job && (job->state == DownloadState::Complete || job->state == DownloadState::Failed);
    if (ended && in_history_.value(key, DownloadState::Queued) == job->state)
        return;
    // Queued again or gone: its next ending is news for the history.
    if (!ended)
        in_history_.remove(key);
    // A new order writes every download in it; only those that left it,
    // and endings for the history, need noting one by one.
    if (order_dirty_ && job && !ended)
        return;
    // A download that has left the manager gets this far even with a new order pending: writing
    // the order adds and updates rows but deletes none, so departures have to be noted by key.
    dirty_.insert(key);
    schedule();
}

void LibraryStore::on_order_changed() {
    order_dirty_ = true;
    schedule();
}

void LibraryStore::schedule() {
    // A running timer is not restarted. A steady stream of changes would otherwise push the commit
    // back again and again; this way it comes one delay after the first change.
    if (!commit_timer_.isActive())
        commit_timer_.start();
}

namespace {

// A download as the writer records it. A position below 0 means its place in
// the order did not change.
struct QueueRow {
    DownloadKey key;
    QString title;
    DownloadState state = DownloadState::Queued;
    qsizetype position = -1;
    // Shared and const: the window's thread only copies the pointers, and the writer reads the
    // same records without a lock.
    std::shared_ptr<const SettingsRecord> settings;
    std::shared_ptr<const OutputExtras> extras;
};

struct HistoryRow {
    DownloadKey key;
    QString title;
    DownloadState state = DownloadState::Complete;
    QString file;
    QString reason;
    qint64 at = 0;
};

// One commit's worth, taken from the queue on the window's thread (copies
// of shared texts and records, nothing rendered) and written on the
// writer's.
struct QueueWrite {
    QHash<QString, QString> settings;
    QList<QueueRow> rows;
    bool whole_order = false;
    QList<DownloadKey> gone;
    QList<HistoryRow> history;
};

QueueRow row_of(const DownloadKey &key, const DownloadJob &job, qsizetype position) {
    return {key, job.title, job.state, position, job.settings, job.extras};
}

// The id of the record of these settings and extras, entered the first time.
// Jobs of one press share their record: asked once per commit.
class RecordIds {
public:
    explicit RecordIds(QSqlDatabase &database)
        : insert_(database)
        , select_(database) {
        insert_.prepare(u"INSERT OR IGNORE INTO records (settings, extras) VALUES (?, ?)"_s);
        select_.prepare(u"SELECT id FROM records WHERE settings = ? AND extras = ?"_s);
    }

    std::optional<qint64> of(const QueueRow &row, QString *error) {
        // Compared by address, not by content, which spares rendering the text. The batch owns
        // both objects during the write, so no address is reused. Equal records at different
        // addresses still get one id, through the UNIQUE constraint.
        const std::pair key{row.settings.get(), row.extras.get()};
        if (const auto known = ids_.constFind(key); known != ids_.cend())
            return *known;
        const QString settings =
            QString::fromUtf8(row.settings ? settings_to_text(*row.settings) : QByteArray("{}"));
        const QString extras = row.extras ? extras_to_json(*row.extras) : u""_s;
        insert_.addBindValue(settings);
        insert_.addBindValue(extras);
        select_.addBindValue(settings);
        select_.addBindValue(extras);
        // An insert that is ignored gives no new row id, so the id is read back by a query that
        // works for new and known records alike.
        if (!insert_.exec()) {
            *error = insert_.lastError().text();
            return std::nullopt;
        }
        if (!select_.exec() || !select_.next()) {
            *error = select_.lastError().text();
            return std::nullopt;
        }
        const qint64 id = select_.value(0).toLongLong();
        select_.finish();
        ids_.insert(key, id);
        return id;
    }

private:
    QSqlQuery insert_;
    QSqlQuery select_;
    QHash<std::pair<const SettingsRecord *, const OutputExtras *>, qint64> ids_;
};

// Writes the batch; `error` says why it failed.
bool write_queue(QSqlDatabase &database, const QueueWrite &batch, QString *error) {
    const auto failed = [error](const QSqlQuery &query) {
        *error = query.lastError().text();
        return false;
    };
    for (auto each = batch.settings.cbegin(); each != batch.settings.cend(); ++each) {
        if (!exec_bound(database,
                        u"INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO "
                        "UPDATE SET value = excluded.value"_s,
                        {each.key(), each.value()}, error))
            return false;
    }
    // Statements prepared once per commit and bound per download: a press
    // queues thousands, and parsing each again would cost more than the
    // insert itself.
    QSqlQuery upsert(database);
    // Three ways to write a row: upsert for a row with its place in a new order, update for one
    // that keeps its place, append for one of those that the table does not have yet.
    QSqlQuery update(database);
    QSqlQuery append(database);
    if (!upsert.prepare(u"INSERT INTO downloads (link, stem, title, state, position, record) "
                        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(link, stem) DO UPDATE SET title = "
                        "excluded.title, state = excluded.state, position = excluded.position, "
                        "record = excluded.record"_s))
        return failed(upsert);
    if (!update.prepare(u"UPDATE downloads SET title = ?, state = ? WHERE link = ? AND stem = ?"_s))
        return failed(update);
    // The place is worked out by the database: after a highest position of 41 the row gets 42, and
    // in an empty table 0.
    if (!append.prepare(u"INSERT INTO downloads (link, stem, title, state, position, record) "
                        "VALUES (?, ?, ?, ?, (SELECT COALESCE(MAX(position), -1) + 1 FROM "
                        "downloads), ?)"_s))
        return failed(append);
    RecordIds records(database);
    for (const QueueRow &row : batch.rows) {
        const QString title = row.title.isNull() ? u""_s : row.title;
        if (row.position < 0) {
            update.addBindValue(title);
            update.addBindValue(state_name(row.state));
            update.addBindValue(row.key.link);
            update.addBindValue(row.key.stem);
            if (!update.exec())
                return failed(update);
            // No row changed means that the download is new to the table, and it falls through to
            // be appended. Since the record is looked up after this, a mere change of state
            // renders no settings.
            if (update.numRowsAffected() > 0)
                continue;
        }
        const std::optional<qint64> record = records.of(row, error);
        if (!record)
            return false;
        // Values are bound in the order of the placeholders. The append statement has none for the
        // position, so that value is left out for it below.
        QSqlQuery &insert = row.position < 0 ? append : upsert;
        insert.addBindValue(row.key.link);
        insert.addBindValue(row.key.stem);
        insert.addBindValue(title);
        insert.addBindValue(state_name(row.state));
        if (row.position >= 0)
            insert.addBindValue(qint64(row.position));
        insert.addBindValue(*record);
        if (!insert.exec())
            return failed(insert);
    }
    for (const DownloadKey &key : batch.gone) {
        if (!exec_bound(database, u"DELETE FROM downloads WHERE link = ? AND stem = ?"_s,
                        {key.link, key.stem}, error))
            return false;
    }
    // Rows are only added here: a download that failed and later completed has two. The file's
    // size is read now, on the writer's thread; a file that no longer exists counts as 0.
    for (const HistoryRow &entry : batch.history) {
        if (!exec_bound(database,
                        u"INSERT INTO history (link, title, state, file, size, reason, at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                        {entry.key.link, entry.title, state_name(entry.state), entry.file,
                         entry.file.isEmpty() ? qint64(0) : QFileInfo(entry.file).size(),
                         entry.reason, entry.at},
                        error))
            return false;
    }
    // Records no download uses any more.
    if (batch.whole_order || !batch.gone.isEmpty())
        return exec_bound(database,
                          u"DELETE FROM records WHERE id NOT IN (SELECT record FROM downloads)"_s,
                          {}, error);
    // Here no download was deleted and no existing one got another record, so there is none to
    // clear away, and the search through the table is spared.
    return true;
}

} // namespace

// For callers that need the changes in the file on return. An error is still reported later,
// through the event loop, when a writer thread is in use.
void LibraryStore::commit() {
    post_commit();
    settle();
}

void LibraryStore::post_commit() {
    // commit() can come before the timer fires; a later change then starts a full delay.
    commit_timer_.stop();
    if (dirty_.isEmpty() && !order_dirty_ && pending_settings_.isEmpty())
        return;
    // Shared, so that the write can be copied into the writer's list.
    const auto batch = std::make_shared<QueueWrite>();
    batch->settings = std::exchange(pending_settings_, {});
    if (manager_) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Taken for the whole order, each download brings its position, and the marks below serve
        // only for departures and history.
        if (order_dirty_) {
            batch->whole_order = true;
            batch->rows.reserve(manager_->order_size());
            manager_->for_each_job([&batch](const DownloadKey &key, const DownloadJob &job) {
                batch->rows.append(row_of(key, job, job.position));
            });
        }
        for (const DownloadKey &key : std::as_const(dirty_)) {
            const DownloadJob *job = manager_->job(key);
            if (!job) {
                batch->gone.append(key);
                continue;
            }
            if (!order_dirty_)
                batch->rows.append(row_of(key, *job, -1));
            // The same test as in on_job_changed(), needed again because a key can be noted for
            // other reasons and the state is read only now.
            if ((job->state == DownloadState::Complete || job->state == DownloadState::Failed) &&
                in_history_.value(key, DownloadState::Queued) != job->state) {
                batch->history.append(
                    {key, job->title, job->state,
                     job->state == DownloadState::Complete ? job->file() : QString(), job->detail(),
                     now});
                // Noted before the write has landed, so that a second report in the meantime adds
                // no second row. The done below takes it back if the write fails.
                in_history_.insert(key, job->state);
            }
        }
    }
    // Cleared before write() is called: in memory its done runs inside that call, and clearing
    // afterwards would wipe out the marks that a failure sets again.
    dirty_.clear();
    order_dirty_ = false;
    // The values have left pending_settings_, so they move here at once; setting() would otherwise
    // return the old ones until the next start.
    for (auto each = batch->settings.cbegin(); each != batch->settings.cend(); ++each)
        given_settings_.insert(each.key(), each.value());
    write(
        [batch](QSqlDatabase &database) {
            // The failed statement's own words, which in_transaction() cannot see as it only knows
            // the connection. They are preferred below; an error without them came from the
            // transaction itself.
            QString failed;
            const QString error = in_transaction(
                database, [&](QSqlDatabase &db) { return write_queue(db, *batch, &failed); });
            return error.isEmpty() || failed.isEmpty() ? error : failed;
        },
        [this, batch](const QString &error) {
            // This part runs in the store's thread, so it may touch the members without a lock.
            if (error.isEmpty()) {
                reported_.clear();
                return;
            }
            // Kept pending: the next change writes the whole order again,
            // with the endings and departures this write held.
            order_dirty_ = true;
            for (const HistoryRow &entry : std::as_const(batch->history)) {
                // Forgotten again, so that the next commit sees these endings as new and adds them
                // to the history.
                in_history_.remove(entry.key);
                dirty_.insert(entry.key);
            }
            for (const DownloadKey &key : std::as_const(batch->gone))
                dirty_.insert(key);
            for (auto each = batch->settings.cbegin(); each != batch->settings.cend(); ++each) {
                // A value set while the write was under way is newer and stays.
                if (!pending_settings_.contains(each.key()))
                    pending_settings_.insert(each.key(), each.value());
            }
            write_failed(error);
        });
}

QList<UnfinishedDownload> LibraryStore::unfinished() const {
    settle();
    QList<UnfinishedDownload> downloads;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // Running ones are included: a row still in that state was cut off before its end was saved.
    // The left join keeps a download whose record is not found, which a plain join would drop.
    query.exec(u"SELECT d.link, d.stem, d.title, r.settings, r.extras FROM downloads d LEFT "
               "JOIN records r ON r.id = d.record WHERE d.state IN ('queued', 'running', "
               "'paused') ORDER BY d.position"_s);
    // Thousands of downloads of one press share one record.
    QHash<QString, std::shared_ptr<const SettingsRecord>> records;
    QHash<QString, std::shared_ptr<const OutputExtras>> extras;
    while (query.next()) {
        const QString text = query.value(3).toString();
        // A reference into the hash, valid only until the next insertion into it; the extras have
        // a hash of their own, so it holds to the end of the round.
        std::shared_ptr<const SettingsRecord> &record = records[text];
        if (!record) {
            QString reason;
            const std::optional<SettingsRecord> parsed = settings_from_text(text.toUtf8(), &reason);
            // A text that cannot be parsed gives default settings, so the download itself is not
            // lost. The result is kept under its text and parsed once per call.
            record = std::make_shared<const SettingsRecord>(parsed.value_or(SettingsRecord{}));
        }
        const QString extras_text = query.value(4).toString();
        std::shared_ptr<const OutputExtras> &kept = extras[extras_text];
        // Without extras the pointer stays null, which the writer turns back into an empty text.
        if (!kept && !extras_text.isEmpty())
            kept = std::make_shared<const OutputExtras>(extras_from_json(extras_text));
        downloads.append({{query.value(0).toString(), query.value(1).toString()},
                          query.value(2).toString(),
                          record,
                          kept});
    }
    return downloads;
}

// Either all the keys are deleted or, when one fails, none, as the transaction is rolled back.
// Records left without a download stay until a later commit writes the whole order or deletes a
// download.
void LibraryStore::forget_unfinished(const QList<DownloadKey> &keys) {
    write(
        [keys](QSqlDatabase &database) {
            return in_transaction(database, [&keys](QSqlDatabase &db) {
                bool ok = true;
                for (const DownloadKey &key : keys)
                    ok =
                        ok && exec_bound(db, u"DELETE FROM downloads WHERE link = ? AND stem = ?"_s,
                                         {key.link, key.stem});
                return ok;
            });
        },
        [this](const QString &error) {
            if (!error.isEmpty())
                write_failed(error);
        });
}

// Newest first, by the order of entry rather than by the clock, which can be set back. SQLite
// reads a negative limit as no limit.
QList<LibraryStore::HistoryEntry> LibraryStore::history(int limit) const {
    settle();
    QList<HistoryEntry> entries;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(u"SELECT link, title, state, file, size, reason, at FROM history ORDER BY id "
                  "DESC LIMIT ?"_s);
    query.addBindValue(limit);
    query.exec();
    while (query.next()) {
        entries.append({query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString(), query.value(3).toString(),
                        query.value(4).toLongLong(), query.value(5).toString(),
                        QDateTime::fromSecsSinceEpoch(query.value(6).toLongLong())});
    }
    return entries;
}

namespace {

// Reads by index, so it depends on the order in SOURCE_COLUMNS: a new column belongs at the end of
// both.
LibrarySource source_of(const QSqlQuery &query) {
    LibrarySource source;
    source.id = query.value(0).toLongLong();
    source.address = query.value(1).toString();
    source.kind = query.value(2).toString();
    source.title = query.value(3).toString();
    source.directory = query.value(4).toString();
    const qint64 listed = query.value(5).toLongLong();
    // The column's default is 0, which stands for never listed; last_listed is then left as the
    // type makes it instead of becoming the start of 1970.
    if (listed > 0)
        source.last_listed = QDateTime::fromSecsSinceEpoch(listed);
    source.video_count = query.value(6).toInt();
    source.new_count = query.value(7).toInt();
    return source;
}

const QString SOURCE_COLUMNS =
    u"id, address, kind, title, directory, last_listed, video_count, new_count"_s;

} // namespace

QList<LibrarySource> LibraryStore::sources() const {
    settle();
    QList<LibrarySource> sources;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // SQLite compares text by its bytes unless told otherwise, so "Zebra" comes before "apple".
    // The address settles the order of equal titles.
    query.exec(u"SELECT "_s + SOURCE_COLUMNS + u" FROM sources ORDER BY title, address"_s);
    while (query.next())
        sources.append(source_of(query));
    return sources;
}

// The address is unique in the table, so there is one row at most. A failed query also gives
// nothing, the same as an unknown address.
std::optional<LibrarySource> LibraryStore::source(const QString &address) const {
    settle();
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(u"SELECT "_s + SOURCE_COLUMNS + u" FROM sources WHERE address = ?"_s);
    query.addBindValue(address);
    if (query.exec() && query.next())
        return source_of(query);
    return std::nullopt;
}

void LibraryStore::remember_listing(const QString &address, const QString &kind,
                                    const QString &title, const QString &directory,
                                    const VideoList &videos) {
    // Taken here, not in the write, so that it is the time of the listing even when the writer is
    // behind.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Captured by value, since the write outlives this call on another thread. An empty title
    // leaves the stored one in place, and new_count is not touched for a known source.
    write_sources([=](QSqlDatabase &database) {
        return in_transaction(database, [&](QSqlDatabase &db) {
            bool ok = exec_bound(
                db,
                u"INSERT INTO sources (address, kind, title, directory, last_listed, "
                "video_count) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(address) DO UPDATE SET "
                "kind = excluded.kind, title = CASE WHEN excluded.title = '' THEN title ELSE "
                "excluded.title END, directory = excluded.directory, last_listed = "
                "excluded.last_listed, video_count = excluded.video_count"_s,
                {address, kind, title, directory, now, qint64(videos.size())});
            // Asked for by address, because an insert that turned into an update gives no reliable
            // last row id.
            qint64 id = 0;
            if (ok) {
                QSqlQuery query(db);
                query.prepare(u"SELECT id FROM sources WHERE address = ?"_s);
                query.addBindValue(address);
                ok = query.exec() && query.next();
                if (ok)
                    id = query.value(0).toLongLong();
            }
            if (ok && !videos.isEmpty()) {
                // One prepared statement, bound per row: a channel of
                // thousands of videos is one transaction of plain inserts.
                QSqlQuery insert(db);
                ok = insert.prepare(
                    u"INSERT INTO source_videos (source, link, title, position) VALUES "
                    "(?, ?, ?, ?) ON CONFLICT(source, link) DO UPDATE SET title = "
                    "excluded.title, position = excluded.position"_s);
                // Positions count from 0 in the order listed. A link that appears at 2 and again
                // at 5 ends as one row at 5, while video_count counts both. Videos of earlier
                // listings that are missing from this one stay in the table.
                for (qsizetype i = 0; ok && i < videos.size(); ++i) {
                    insert.bindValue(0, id);
                    insert.bindValue(1, videos.at(i).link);
                    insert.bindValue(2, videos.at(i).title);
                    insert.bindValue(3, qint64(i));
                    ok = insert.exec();
                }
            }
            return ok;
        });
    });
}

void LibraryStore::add_seen(qint64 source, const VideoList &videos, int new_count) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    write_sources([=](QSqlDatabase &database) {
        return in_transaction(database, [&](QSqlDatabase &db) {
            QSqlQuery insert(db);
            // Known videos keep their title and place, unlike in remember_listing(). A new one
            // goes after the last: with positions 0 to 2 taken it gets 3; the first of a source
            // without videos gets 1.
            bool ok = insert.prepare(
                u"INSERT OR IGNORE INTO source_videos (source, link, title, position) VALUES "
                "(?, ?, ?, (SELECT coalesce(max(position), 0) + 1 FROM source_videos WHERE "
                "source = ?))"_s);
            int added = 0;
            for (const VideoEntry &video : videos) {
                if (!ok)
                    break;
                insert.bindValue(0, source);
                insert.bindValue(1, video.link);
                insert.bindValue(2, video.title);
                insert.bindValue(3, source);
                ok = insert.exec();
                // An ignored insert changes no row and is not counted. Of five videos with three
                // known, video_count grows by 2, while new_count is replaced by the number given.
                added += insert.numRowsAffected() > 0;
            }
            return ok && exec_bound(db,
                                    u"UPDATE sources SET video_count = video_count + ?, "
                                    "last_listed = ?, new_count = ? WHERE id = ?"_s,
                                    {added, now, new_count, source});
        });
    });
}

// Waits for the writer, so that a listing handed over just before is already included when new
// videos are told from known ones.
QSet<QString> LibraryStore::seen_links(qint64 source) const {
    settle();
    QSet<QString> links;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(u"SELECT link FROM source_videos WHERE source = ?"_s);
    query.addBindValue(source);
    query.exec();
    while (query.next())
        links.insert(query.value(0).toString());
    return links;
}

void LibraryStore::forget_source(qint64 source) {
    // Needed although this deletes: a listing of the same source still in the writer's list would
    // otherwise bring it back afterwards.
    settle();
    // Runs on the store's own connection and is done on return. The videos go first, so that a
    // stop between the two leaves a source without videos rather than videos without a source.
    run(u"DELETE FROM source_videos WHERE source = ?"_s, {source});
    run(u"DELETE FROM sources WHERE id = ?"_s, {source});
}

} // namespace kestrune
