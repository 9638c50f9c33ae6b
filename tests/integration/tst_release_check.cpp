// Whether a newer yt-dlp exists, as the release list says it: the start-up
// check asks a release server on 127.0.0.1 (standing in for GitHub) which
// release "latest" leads to, at most once a day, and the notice follows its
// answer; the calendar decides only when the list cannot be read. The fake
// yt-dlp answers "--version" as the row's release.

#include "fakes/fake_ytdlp.h"
#include "fakes/local_release_server.h"
#include "platform/managed_tools.h"
#include "platform/release_check.h"
#include "platform/tool_installer.h"
#include "platform/tool_inventory.h"
#include "support/programs.h"
#include "support/temporary_home.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::ToolStatus;

class TestReleaseCheck : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir bin;
    std::unique_ptr<FakeYtDlp> fake;
    std::unique_ptr<LocalReleaseServer> server;
    QByteArray saved_path;
    QByteArray saved_cert_file;

    // The start-up check as the window runs it: the notice it leads to, or
    // empty for none.
    QString notice_at_start() {
        kestrune::ToolCheck check;
        QSignalSpy checked(&check, &kestrune::ToolCheck::checked);
        check.start();
        if (!checked.wait(60'000))
            return u"(no answer)"_s;
        const auto notice = kestrune::tool_notice(checked.at(0).at(0).value<ToolStatus>(),
                                                  checked.at(0).at(1).value<ToolStatus>());
        return notice ? notice->text : QString();
    }

    void publish_latest(const QString &tag) {
        server->publish(u"yt-dlp/yt-dlp"_s, tag,
                        kestrune::release_files(kestrune::ManagedTool::YtDlp).checksums,
                        QByteArray("0000  yt-dlp\n"));
    }

    qsizetype list_questions() const {
        qsizetype count = 0;
        for (const QString &path : server->requests())
            count += path.contains(u"/releases/latest/"_s);
        return count;
    }

private Q_SLOTS:
    void initTestCase() {
        if (const QString missing = LocalReleaseServer::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(home.isValid() && bin.isValid());
        qRegisterMetaType<ToolStatus>();
        server = std::make_unique<LocalReleaseServer>();
        qputenv("KESTRUNE_RELEASES_BASE", server->base().toUtf8());
        use_temporary_home(home);
        fake = std::make_unique<FakeYtDlp>();
        // A runtime that every engine accepts, so that only yt-dlp is judged.
        write_answering_program(bin.filePath(u"deno"_s), u"deno 2.4.1 (stable, release)"_s);
        QFile::link(u"/usr/bin/python3"_s, bin.filePath(u"python3"_s));
        saved_path = qgetenv("PATH");
        qputenv("PATH", QByteArray(KESTRUNE_FAKES_DIR ":") + QFile::encodeName(bin.path()));
        saved_cert_file = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QFile::encodeName(server->certificate()));
        // Long past 90 days after 2026.08.19: the calendar alone calls it old.
        kestrune::ToolInventory::instance().set_today(QDate(2026, 12, 14));
    }

    void cleanupTestCase() {
        qputenv("PATH", saved_path);
        qputenv("SSL_CERT_FILE", saved_cert_file);
        qunsetenv("KESTRUNE_RELEASES_BASE");
        qunsetenv("KESTRUNE_FAKE_VERSION");
    }

    void init() {
        if (server)
            server->clear();
        QFile::remove(kestrune::JsonReleaseAnswerStore::default_path());
        kestrune::ToolInventory::instance().refresh();
    }

    void read_the_newest_tag() {
        publish_latest(u"2026.12.01"_s);
        QCOMPARE(kestrune::read_latest_ytdlp_release(std::chrono::seconds(10)), u"2026.12.01"_s);
        server->clear();
        QCOMPARE(kestrune::read_latest_ytdlp_release(std::chrono::seconds(10)), QString());
    }

    void notice_follows_the_list_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("latest"); // empty: the list cannot be read
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::addRow("newer release out")
            << u"2026.08.19"_s << u"2026.12.01"_s
            << u"yt-dlp 2026.08.19 is out of date: a newer yt-dlp (2026.12.01) is available."_s;
        QTest::addRow("newest installed, 117 days old")
            << u"2026.08.19"_s << u"2026.08.19"_s << QString();
        QTest::addRow("list unreadable: by the calendar")
            << u"2026.08.19"_s << QString()
            << u"yt-dlp 2026.08.19 is more than 90 days old, so YouTube has most likely changed "
               "since."_s;
    }

    void notice_follows_the_list() {
        QFETCH(QString, installed);
        QFETCH(QString, latest);
        QFETCH(QString, notice);
        qputenv("KESTRUNE_FAKE_VERSION", installed.toUtf8());
        if (!latest.isEmpty())
            publish_latest(latest);
        QCOMPARE(notice_at_start(), notice);
        QCOMPARE(list_questions(), 1);
    }

    // Asked once a day: a second start the same day keeps the answer, even
    // when a newer release came out meanwhile; the answer outlives the run.
    void asked_at_most_once_a_day() {
        qputenv("KESTRUNE_FAKE_VERSION", "2026.08.19");
        publish_latest(u"2026.08.19"_s);
        QCOMPARE(notice_at_start(), QString());
        publish_latest(u"2026.12.01"_s);
        QCOMPARE(notice_at_start(), QString());
        QCOMPARE(list_questions(), 1);
        const std::optional<kestrune::ReleaseAnswer> kept =
            kestrune::JsonReleaseAnswerStore().load();
        QVERIFY(kept);
        QCOMPARE(kept->latest, u"2026.08.19"_s);
    }
};

QTEST_GUILESS_MAIN(TestReleaseCheck)
#include "tst_release_check.moc"
