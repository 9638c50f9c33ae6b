// The library file: what it keeps across runs, how it moves from an older
// schema, and what it does with a file it cannot use.

#include "classes/download_manager.h"
#include "classes/library_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;
using kestrune::LibraryStore;

namespace {

kestrune::DownloadRequest request(int n) {
    return {{u"https://127.0.0.1/v%1"_s.arg(n), u"/d/Video_%1"_s.arg(n)}, u"Video %1"_s.arg(n)};
}

QStringList links(const QList<kestrune::UnfinishedDownload> &downloads) {
    QStringList result;
    for (const auto &each : downloads)
        result << each.key.link.section(u'/', -1);
    return result;
}

// The schema of the first version, as the first release wrote it.
void write_version_1(const QString &path) {
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"v1"_s);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        QSqlQuery query(database);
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

} // namespace

class TestLibraryStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(u"library.sqlite"_s); }

private Q_SLOTS:
    void init() {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }

    // The queue as it stood at the last commit comes back in its order, and
    // only unfinished downloads do; progress alone writes nothing.
    void queue_survives_a_restart() {
        {
            kestrune::DownloadManager manager;
            LibraryStore store(path());
            QVERIFY(store.persistent());
            QVERIFY(store.problem().isEmpty());
            store.follow(&manager);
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

        again.forget_unfinished({request(1).key});
        QCOMPARE(links(again.unfinished()), QStringList({u"v4"_s, u"v3"_s}));
    }

    // Sources remember the videos of every listing; a check asks which links
    // were seen.
    void sources_remember_their_videos() {
        LibraryStore store(path());
        const VideoList first{{u"A"_s, u"la"_s}, {u"B"_s, u"lb"_s}};
        const qint64 id = store.remember_listing(u"https://www.youtube.com/@x"_s, u"channel"_s,
                                                 u"X"_s, u"/d"_s, first);
        QVERIFY(id > 0);
        QCOMPARE(store.remember_listing(u"https://www.youtube.com/@x"_s, u"channel"_s, QString(),
                                        u"/d"_s, {{u"C"_s, u"lc"_s}}),
                 id);
        store.set_new_count(id, 1);
        const auto source = store.source(u"https://www.youtube.com/@x"_s);
        QVERIFY(source);
        QCOMPARE(source->title, u"X"_s);
        QCOMPARE(source->video_count, 1);
        QCOMPARE(source->new_count, 1);
        QVERIFY(source->last_listed.isValid());
        QCOMPARE(store.seen_links(id), (QSet<QString>{u"la"_s, u"lb"_s, u"lc"_s}));
        QCOMPARE(store.sources().size(), 1);
        store.forget_source(id);
        QVERIFY(store.sources().isEmpty());
        QVERIFY(store.seen_links(id).isEmpty());
    }

    void migrates_from_the_first_version() {
        write_version_1(path());
        LibraryStore store(path());
        QVERIFY2(store.problem().isEmpty(), qPrintable(store.problem()));
        QVERIFY(store.persistent());
        QCOMPARE(links(store.unfinished()), QStringList{u"v7"_s});
        QCOMPARE(store.sources().value(0).title, u"Old"_s);
        QCOMPARE(store.sources().value(0).new_count, 0);
        store.set_setting(u"k"_s, u"v"_s);
        store.commit();
        QCOMPARE(store.setting(u"k"_s), u"v"_s);
    }

    // A file that cannot be used never stops the program: it says why and
    // keeps what it can in memory; a damaged file is moved aside, whole.
    void unusable_files_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("persistent");
        QTest::addRow("not a database") << u"garbage"_s << u"moved aside"_s << true;
        QTest::addRow("newer version") << u"newer"_s << u"newer Kestrune"_s << false;
        QTest::addRow("held by another Kestrune") << u"locked"_s << u"Another Kestrune"_s << false;
        if (::geteuid() != 0)
            QTest::addRow("read-only") << u"read-only"_s << u"cannot be written"_s << false;
    }

    void unusable_files() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(bool, persistent);
        QByteArray garbage(8192, 'x');
        std::unique_ptr<LibraryStore> holder;
        if (kind == u"garbage"_s) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        } else if (kind == u"newer"_s) {
            { LibraryStore store(path()); }
            QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"newer"_s);
            database.setDatabaseName(path());
            QVERIFY(database.open());
            QSqlQuery(database).exec(u"PRAGMA user_version=99"_s);
            database.close();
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
        store.follow(&manager);
        manager.restore({request(1)}, {});
        store.commit();
        QCOMPARE(links(store.unfinished()), QStringList{u"v1"_s});
        if (kind == u"garbage"_s) {
            const QStringList aside =
                QDir(dir.path()).entryList({u"library.sqlite.corrupt-*"_s}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QFile kept(dir.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), garbage);
        }
        QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A kill in the middle of writing leaves the file whole, with the queue
    // of the last commit.
    void a_kill_during_a_write_loses_nothing_committed() {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KESTRUNE_LIBRARY_WRITER"_s, path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The writer says how many it committed before each next batch.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("committed 3"),
                                 30'000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10'000));

        LibraryStore store(path());
        QVERIFY2(store.problem().isEmpty(), qPrintable(store.problem()));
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
        manager.restore(requests, {});
        store.commit();
        std::printf("committed %d\n", batch);
        std::fflush(stdout);
    }
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString writer = qEnvironmentVariable("KESTRUNE_LIBRARY_WRITER");
    if (!writer.isEmpty())
        return write_until_killed(writer);
    TestLibraryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library_store.moc"
