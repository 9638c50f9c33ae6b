// The library file: what it keeps across runs, how it moves from an older
// schema, and what it does with a file it cannot use.

#include "classes/download_manager.h"
#include "classes/library_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;
using kestrune::LibraryStore;

namespace {

kestrune::DownloadRequest request(int n) {
    return {{u"https://127.0.0.1/v%1"_s.arg(n), u"/d/Video_%1"_s.arg(n)}, u"Video %1"_s.arg(n)};
}

// Keeps what follows the last slash of the link, so a whole queue compares as a short list such as
// v4, v1, v3, order included.
QStringList links(const QList<kestrune::UnfinishedDownload> &downloads) {
    QStringList result;
    for (const auto &each : downloads)
        result << each.key.link.section(u'/', -1);
    return result;
}

// The schema of the first version, as the first release wrote it.
void write_version_1(const QString &path) {
    {
        // The inner block ends the life of the handle and the query before removeDatabase(), which
        // must not meet a connection still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"v1"_s);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        QSqlQuery query(database);
        // Run one at a time, because the SQLite driver takes a single statement per exec(). In
        // this schema the settings sit in the downloads row itself, and there is no records table.
        // The version number is set last, once the tables and rows are in place.
        for (const QString &statement :
             {u"CREATE TABLE sources (id INTEGER PRIMARY KEY, address TEXT NOT NULL UNIQUE, "
              "kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', directory TEXT NOT NULL "
              "DEFAULT '', last_listed INTEGER NOT NULL DEFAULT 0, video_count INTEGER NOT NULL "
              "DEFAULT 0)"_s,
              u"CREATE TABLE source_videos (source INTEGER NOT NULL REFERENCES sources(id) ON "
              "DELETE CASCADE, link TEXT NOT NULL, title TEXT NOT NULL, position INTEGER NOT "
              "NULL, PRIMARY KEY (source, link)) WITHOUT ROWID"_s,
              u"CREATE TABLE downloads (link TEXT NOT NULL, stem TEXT NOT NULL, title TEXT NOT "
              "NULL, state TEXT NOT NULL, position INTEGER NOT NULL, settings TEXT NOT NULL, "
              "PRIMARY KEY (link, stem)) WITHOUT ROWID"_s,
              u"CREATE TABLE history (id INTEGER PRIMARY KEY, link TEXT NOT NULL, title TEXT NOT "
              "NULL, state TEXT NOT NULL, file TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL "
              "DEFAULT 0, reason TEXT NOT NULL DEFAULT '', at INTEGER NOT NULL)"_s,
              u"INSERT INTO sources (address, kind, title, video_count) VALUES "
              "('https://www.youtube.com/@old', 'channel', 'Old', 3)"_s,
              u"INSERT INTO downloads VALUES ('https://127.0.0.1/v7', '/d/Video_7', 'Video 7', "
              "'queued', 0, '{}')"_s,
              u"PRAGMA user_version=1"_s})
            QVERIFY2(query.exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(u"v1"_s);
}

// Runs a statement on the library file through a connection of its own, as
// another program could.
void run_on_file(const QString &path, const QString &statement) {
    {
        // The connection has a name of its own, so it can be opened while a LibraryStore has the
        // same file open, as the refused-write test does.
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"beside"_s);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        QSqlQuery query(database);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(u"beside"_s);
}

int count_on_file(const QString &path, const QString &table) {
    // Stays -1 when the file or the table cannot be read, so a missing table is not mistaken for
    // an empty one.
    int count = -1;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"beside"_s);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            // A bound value cannot stand for a table name, so the name is joined into the
            // statement; pass only fixed names here.
            if (query.exec(u"SELECT COUNT(*) FROM "_s + table) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(u"beside"_s);
    return count;
}

} // namespace

class TestLibraryStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"library.sqlite"_s); }
    // The leading :: is needed, since inside the class this member hides the free function of the
    // same name.
    void run_on_file(const QString &statement) const { ::run_on_file(path(), statement); }
    int count_rows(const QString &table) const { return count_on_file(path(), table); }

private Q_SLOTS:
    // Clears the whole directory and not just library.sqlite, because journals or copies moved
    // aside by one test would otherwise be there for the next.
    void init() {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }

    // The queue as it stood at the last commit comes back in its order, and
    // only unfinished downloads do; progress alone writes nothing.
    void queue_survives_a_restart() {
        {
            // The store is declared after the manager, so it is destroyed first and does not
            // outlive what it follows. Nothing here calls commit(): closing the store must write
            // what is still pending.
            kestrune::DownloadManager manager;
            LibraryStore store(path());
            QVERIFY(store.persistent());
            QVERIFY(store.problem().isEmpty());
            store.follow(&manager);
            // Traced through: the queue starts as 1, 2, 3, 4; removing 2 leaves 1, 3, 4; moving 4
            // to the top gives 4, 1, 3. Resuming 1 changes its state but must not change its
            // place.
            manager.restore({request(1), request(2), request(3), request(4)}, {});
            manager.resume({request(1).key});
            manager.remove({request(2).key});
            manager.move_to_top({request(4).key});
            store.set_setting(u"pacing"_s, u"sleep"_s);
        }
        LibraryStore again(path());
        QCOMPARE(links(again.unfinished()), QStringList({u"v4"_s, u"v1"_s, u"v3"_s}));
        QCOMPARE(again.unfinished().at(0).title, u"Video 4"_s);
        QCOMPARE(again.setting(u"pacing"_s), u"sleep"_s);
        QCOMPARE(again.setting(u"missing"_s, u"fallback"_s), u"fallback"_s);

        // Works on the keys alone; this store follows no manager.
        again.forget_unfinished({request(1).key});
        QCOMPARE(links(again.unfinished()), QStringList({u"v4"_s, u"v3"_s}));
    }

    // The window's library is opened on another thread and then read and
    // written on the window's own.
    void a_store_opened_on_another_thread_serves_the_one_it_is_given_to() {
        {
            LibraryStore store(path());
            store.remember_listing(u"https://www.youtube.com/@x"_s, u"channel"_s, u"X"_s, u"/d"_s,
                                   {{u"A"_s, u"la"_s}});
            store.set_setting(u"pacing"_s, u"sleep"_s);
        }
        std::unique_ptr<LibraryStore> store;
        const std::unique_ptr<QThread> opener(
            QThread::create([&store, user = QThread::currentThread(), file = path()] {
                store = LibraryStore::open_for(user, file);
            }));
        opener->start();
        QVERIFY(opener->wait(10'000));
        QVERIFY(store->persistent());
        QCOMPARE(store->thread(), QThread::currentThread());
        QCOMPARE(store->setting(u"pacing"_s), u"sleep"_s);
        QCOMPARE(store->sources().value(0).title, u"X"_s);
        store->set_setting(u"pacing"_s, u"none"_s);
        store.reset();
        QCOMPARE(LibraryStore(path()).setting(u"pacing"_s), u"none"_s);
    }

    // Sources remember the videos of every listing; a check asks which links
    // were seen.
    void sources_remember_their_videos() {
        LibraryStore store(path());
        // Each pair is the title and then the link; seen_links() gives back the links.
        const VideoList first{{u"A"_s, u"la"_s}, {u"B"_s, u"lb"_s}};
        // Listings are written on the store's own thread; reads wait for
        // what was given before them.
        QSignalSpy written(&store, &LibraryStore::sourcesChanged);
        store.remember_listing(u"https://www.youtube.com/@x"_s, u"channel"_s, u"X"_s, u"/d"_s,
                               first);
        const auto first_source = store.source(u"https://www.youtube.com/@x"_s);
        QVERIFY(first_source && first_source->id > 0);
        const qint64 id = first_source->id;
        // An empty title must not wipe out the stored X, and the links A and B had must stay seen
        // although this listing lacks them.
        store.remember_listing(u"https://www.youtube.com/@x"_s, u"channel"_s, QString(), u"/d"_s,
                               {{u"C"_s, u"lc"_s}});
        // lc is already known from the listing and ld is not, so the video count goes from 1 to 2
        // and not to 3.
        store.add_seen(id, {{u"C"_s, u"lc"_s}, {u"D"_s, u"ld"_s}}, 1);
        const auto source = store.source(u"https://www.youtube.com/@x"_s);
        QVERIFY(source);
        QCOMPARE(source->id, id);
        QCOMPARE(source->title, u"X"_s);
        // This listing's one video, and the one the check added.
        QCOMPARE(source->video_count, 2);
        QCOMPARE(source->new_count, 1);
        QVERIFY(source->last_listed.isValid());
        QCOMPARE(store.seen_links(id), (QSet<QString>{u"la"_s, u"lb"_s, u"lc"_s, u"ld"_s}));
        // One signal for each of the three writes. They may arrive after the reads above have had
        // their answers, hence the waiting compare.
        QTRY_COMPARE(written.size(), 3);
        QCOMPARE(store.sources().size(), 1);
        // Forgetting a source takes its seen links along, so a later check would start from
        // nothing.
        store.forget_source(id);
        QVERIFY(store.sources().isEmpty());
        QVERIFY(store.seen_links(id).isEmpty());
    }

    void migrates_from_the_first_version() {
        // The old file holds one source and one queued download, and both must come through.
        // new_count has no column in that schema and must start at 0.
        write_version_1(path());
        LibraryStore store(path());
        QVERIFY2(store.problem().isEmpty(), qPrintable(store.problem()));
        QVERIFY(store.persistent());
        QCOMPARE(links(store.unfinished()), QStringList{u"v7"_s});
        QCOMPARE(store.sources().value(0).title, u"Old"_s);
        QCOMPARE(store.sources().value(0).new_count, 0);
        // The first version had no table for settings, so this also tries out a part that the
        // migration has to add.
        store.set_setting(u"k"_s, u"v"_s);
        store.commit();
        QCOMPARE(store.setting(u"k"_s), u"v"_s);
    }

    // Each download comes back with the settings and extras it was queued
    // with, while a press of many keeps its record once; a record no
    // download uses any more goes.
    void downloads_keep_their_settings_and_extras() {
        // Two records that differ in one value, so the store has to keep them apart.
        SettingsRecord first_settings;
        first_settings["audio_only"] = true;
        SettingsRecord second_settings;
        second_settings["audio_only"] = false;
        kestrune::OutputExtras subtitles;
        subtitles.subtitles = kestrune::OutputExtras::Subtitles::Beside;
        subtitles.subtitle_languages = {u"en"_s, u"de"_s};
        {
            kestrune::DownloadManager manager;
            LibraryStore store(path());
            store.follow(&manager);
            // Shared pointers, so the fifty downloads below refer to one and the same settings
            // object, as they would after a press of many.
            const auto first = std::make_shared<const SettingsRecord>(first_settings);
            const auto second = std::make_shared<const SettingsRecord>(second_settings);
            const auto extras = std::make_shared<const kestrune::OutputExtras>(subtitles);
            QList<kestrune::DownloadRequest> requests;
            for (int i = 1; i <= 50; ++i)
                requests.append(request(i));
            // The three lists run side by side: the entry at a position belongs to the request at
            // that position.
            manager.restore(requests, QList<std::shared_ptr<const SettingsRecord>>(50, first),
                            QList<std::shared_ptr<const kestrune::OutputExtras>>(50, extras));
            // These two have other settings and no extras, which makes the second stored record.
            manager.restore({request(51), request(52)}, {second, second});
            store.commit();
            // Two records for 52 downloads. The count goes through another connection, which sees
            // only committed data, so commit() has to come first.
            QCOMPARE(count_rows(u"records"_s), 2);
            // Both users of the second record go, so the record must go with them, while the one
            // the fifty share stays.
            manager.remove({request(51).key, request(52).key});
            store.commit();
            QCOMPARE(count_rows(u"records"_s), 1);
            // The second settings now return together with the extras, a combination not stored
            // before. It is written when the block closes the store.
            manager.restore({request(53)}, {second}, {extras});
        }
        LibraryStore again(path());
        const QList<kestrune::UnfinishedDownload> left = again.unfinished();
        // The fifty of the first press and number 53.
        QCOMPARE(left.size(), 51);
        // The fallback is the opposite of what is expected, here and for the last download, so a
        // key that got lost fails the test instead of passing by default.
        QCOMPARE(left.first().settings->value("audio_only", false), true);
        // Extras are optional, so the pointer is checked before the next line follows it.
        QVERIFY(left.first().extras);
        QCOMPARE(*left.first().extras, subtitles);
        QCOMPARE(left.last().key, request(53).key);
        QCOMPARE(left.last().settings->value("audio_only", true), false);
        QCOMPARE(*left.last().extras, subtitles);
    }

    // A write the file refuses (a full disk) is said, and what it held is
    // written with the next change once the file takes writes again.
    void a_refused_write_is_said_and_kept() {
        { LibraryStore make(path()); }
        // The store just closed has created the tables, without which the trigger could not be
        // made. From here on each insert into downloads fails with the words SQLite uses for a
        // full disk, while other tables still take writes.
        run_on_file(u"CREATE TRIGGER refuse BEFORE INSERT ON downloads BEGIN SELECT "
                    "RAISE(ABORT, 'database or disk is full'); END"_s);
        {
            kestrune::DownloadManager manager;
            LibraryStore store(path());
            // Set up before anything is written, so that no report is missed.
            QSignalSpy said(&store, &LibraryStore::problemOccurred);
            store.follow(&manager);
            manager.restore({request(1), request(2)}, {});
            store.commit();
            // One report for the whole refused write, not one per download. It may come after
            // commit() has returned, so the test waits for it.
            QTRY_COMPARE(said.size(), 1);
            QVERIFY2(said.first().first().toString().contains(u"disk is full"_s),
                     qPrintable(said.first().first().toString()));
            // The file takes writes again, but that alone starts none. The setting, which has
            // nothing to do with downloads, is the next change, and the two downloads held back
            // must go out along with it.
            run_on_file(u"DROP TRIGGER refuse"_s);
            store.set_setting(u"k"_s, u"v"_s);
        }
        LibraryStore again(path());
        QCOMPARE(links(again.unfinished()), QStringList({u"v1"_s, u"v2"_s}));
        QCOMPARE(again.setting(u"k"_s), u"v"_s);
    }

    // A file that cannot be used never stops the program: it says why and
    // keeps what it can in memory; a damaged file is moved aside, whole.
    void unusable_files_data() {
        // The problem column holds just a part of the message. The persistent column tells whether
        // the store still writes to the file or only keeps things in memory.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("persistent");
        // The one row that stays persistent: once the damaged file is out of the way, a new one
        // can take its place.
        QTest::addRow("not a database") << u"garbage"_s << u"moved aside"_s << true;
        QTest::addRow("newer version") << u"newer"_s << u"newer Kestrune"_s << false;
        QTest::addRow("held by another Kestrune") << u"locked"_s << u"Another Kestrune"_s << false;
        // Root may write to a file whatever its permissions say, so the row would fail there.
        if (::geteuid() != 0)
            QTest::addRow("read-only") << u"read-only"_s << u"cannot be written"_s << false;
    }

    void unusable_files() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(bool, persistent);
        // 8192 bytes of x lack the header an SQLite file begins with, so the file cannot pass for
        // a database.
        QByteArray garbage(8192, 'x');
        // Declared out here so that it lives to the end of the test: in the "locked" case the
        // second store must meet a file that the first still has open.
        std::unique_ptr<LibraryStore> holder;
        if (kind == u"garbage"_s) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        } else if (kind == u"newer"_s) {
            { LibraryStore store(path()); }
            // Takes a valid library made by the store and only raises its version to 99, so
            // nothing but the number can be the reason for turning it down.
            QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"newer"_s);
            database.setDatabaseName(path());
            QVERIFY(database.open());
            QSqlQuery(database).exec(u"PRAGMA user_version=99"_s);
            database.close();
            // Lets go of the last handle, so that removeDatabase() does not find the connection in
            // use.
            database = {};
            QSqlDatabase::removeDatabase(u"newer"_s);
        } else if (kind == u"locked"_s) {
            holder = std::make_unique<LibraryStore>(path());
        } else {
            { LibraryStore store(path()); }
            QFile(path()).setPermissions(QFileDevice::ReadOwner);
        }

        LibraryStore store(path());
        QVERIFY2(store.problem().contains(problem), qPrintable(store.problem()));
        QCOMPARE(store.persistent(), persistent);
        // It works all the same.
        kestrune::DownloadManager manager;
        // The queue must work in each case: with no usable file, unfinished() has to answer from
        // memory.
        store.follow(&manager);
        manager.restore({request(1)}, {});
        store.commit();
        QCOMPARE(links(store.unfinished()), QStringList{u"v1"_s});
        if (kind == u"garbage"_s) {
            // Exactly one copy moved aside, and below it is compared byte for byte with what was
            // written.
            const QStringList aside =
                QDir(dir.path()).entryList({u"library.sqlite.corrupt-*"_s}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QFile kept(dir.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), garbage);
        }
        // Gives back the write permission that the "read-only" case took away, so that nothing
        // afterwards meets a locked file.
        QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A kill in the middle of writing leaves the file whole, with the queue
    // of the last commit.
    void a_kill_during_a_write_loses_nothing_committed() {
        // The child is this same program. The variable makes main() take the writer's branch
        // instead of running the tests, and it also carries the path of the file.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRUNE_LIBRARY_WRITER"_s, path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The writer says how many it committed before each next batch.
        QByteArray said;
        // The output is collected across reads, since one line may arrive in pieces. Once the
        // third line is in, at least three batches are committed and the child is busy with more.
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("committed 3"),
                                 30'000);
        ::kill(pid_t(child.processId()), SIGKILL);
        // Waits until the child is really gone, since a store opened while another still holds the
        // file would report that instead.
        QVERIFY(child.waitForFinished(10'000));

        LibraryStore store(path());
        QVERIFY2(store.problem().isEmpty(), qPrintable(store.problem()));
        // Three reported batches make at least 1500. The child may have committed more before the
        // kill, so only the lower bound is fixed, but a batch cut in half would leave a remainder:
        // 1750 gives 250.
        const qsizetype count = store.unfinished().size();
        // Whole batches of 500 only.
        QVERIFY2(count >= 1500 && count % 500 == 0, qPrintable(QString::number(count)));
    }
};

// The child of the kill test: commits batches of 500 queued downloads as
// fast as it can until it is killed.
static int write_until_killed(const QString &path) {
    kestrune::DownloadManager manager;
    LibraryStore store(path);
    store.follow(&manager);
    for (int batch = 1;; ++batch) {
        QList<kestrune::DownloadRequest> requests;
        for (int i = 0; i < 500; ++i)
            requests.append(request(batch * 1000 + i));
        // The numbers must not repeat, or a batch would add fewer than 500: the first takes 1000
        // to 1499 and the second 2000 to 2499. Each restore() adds to the queue, so the total
        // grows by 500 a time.
        manager.restore(requests, {});
        store.commit();
        // Printed only after commit(), because the parent takes the line as proof that the batch
        // is in the file.
        std::printf("committed %d\n", batch);
        // Output to a pipe is buffered, so without the flush the parent could wait in vain for its
        // line.
        std::fflush(stdout);
    }
}

// Written out instead of using a QTEST macro, because the program has two roles: test runner, or
// the child of the kill test when the variable is set. The application object comes first in both,
// and the kill test asks it for the path of this program.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString writer = qEnvironmentVariable("KESTRUNE_LIBRARY_WRITER");
    if (!writer.isEmpty())
        return write_until_killed(writer);
    TestLibraryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library_store.moc"
