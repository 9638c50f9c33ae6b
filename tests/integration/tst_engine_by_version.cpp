// What every engine run gets from the tools found beside yt-dlp, by the
// engine's release: the fake yt-dlp answers "--version" as the row's release
// and logs the arguments of every run, a listing and a download alike.

#include "fakes/fake_ytdlp.h"
#include "platform/failures.h"
#include "platform/managed_tools.h"
#include "platform/media_engine.h"
#include "platform/metadata_client.h"
#include "platform/tool_inventory.h"
#include "support/programs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs a playlist listing and then a download against a fake engine for each data row, and checks
// that both get the same JavaScript runtime option and that the failure names the expected cause.
// A row sets the engine's release, may plant a runtime program, and narrows PATH. PATH, the
// version variable and the tool inventory are shared by the whole process, so the cleanup after
// each row has to put them back before the next one starts.
class TestEngineByVersion : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeYtDlp> fake;
    QTemporaryDir bin;
    QByteArray saved_path;

private Q_SLOTS:
    void initTestCase() {
        fake = std::make_unique<FakeYtDlp>();
        QVERIFY(bin.isValid());
        // The rows replace PATH with the fakes and this folder alone, so python3 has to be
        // reachable from here. The link is made once and outlives the cleanup between rows.
        QFile::link(u"/usr/bin/python3"_s, bin.filePath(u"python3"_s));
        saved_path = qgetenv("PATH");
        // A day within 90 days of the 2026.08.19 release.
        kestrune::ToolInventory::instance().set_today(QDate(2026, 9, 1));
    }

    // Runs after each row, failed ones included. The managed Deno of one row would otherwise still
    // be there for the row that expects no runtime. The refresh comes last, when the environment
    // and both folders are back in their starting state.
    void cleanup() {
        qputenv("PATH", saved_path);
        qunsetenv("KESTRUNE_FAKE_VERSION");
        QDir(kestrune::managed_tools_directory()).removeRecursively();
        QFile::remove(bin.filePath(u"node"_s));
        kestrune::ToolInventory::instance().refresh();
    }

    void runs_by_engine_release_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("runtime");        // place/name=answer, or empty
        QTest::addColumn<QString>("runtime_option"); // the value of --js-runtimes, or empty
        QTest::addColumn<QString>("cause");          // part of the likely cause, or empty

        QTest::addRow("2023, Node.js 20") << u"2023.03.04"_s << u"path/node=v20.11.1"_s << QString()
                                          << u"2023.03.04 is out of date"_s;
        // The engine refuses Node.js 20 since 2026.06.09: it is not passed,
        // and named as the likely cause.
        QTest::addRow("2026, Node.js 20 on PATH")
            << u"2026.08.19"_s << u"path/node=v20.11.1"_s << QString()
            << u"The JavaScript runtime Node.js 20.11.1 is too old for this yt-dlp (needs 22)"_s;
        // One day before the limit, so the same Node.js 20 is passed. The release is 85 days old
        // on the day set above, still within 90, so no cause is expected.
        QTest::addRow("2026.06.08, Node.js 20 on PATH")
            << u"2026.06.08"_s << u"path/node=v20.11.1"_s << u"node:{path}/node"_s << QString();
        QTest::addRow("2026, Node.js 22 on PATH")
            << u"2026.08.19"_s << u"path/node=v22.12.0"_s << u"node:{path}/node"_s << QString();
        QTest::addRow("2026, managed Deno")
            << u"2026.08.19"_s << u"managed/deno=deno 2.4.1 (stable, release, x86_64)"_s
            << u"deno:{managed}/deno"_s << QString();
        QTest::addRow("2026, no runtime")
            << u"2026.08.19"_s << QString() << QString() << u"No JavaScript runtime was found"_s;
    }

    void runs_by_engine_release() {
        QFETCH(QString, engine);
        QFETCH(QString, runtime);
        QFETCH(QString, runtime_option);
        QFETCH(QString, cause);

        qputenv("KESTRUNE_FAKE_VERSION", engine.toUtf8());
        const QString managed = kestrune::managed_tools_directory();
        if (!runtime.isEmpty()) {
            // "path/node=v20.11.1" splits into the place "path", the name "node" and the answer
            // "v20.11.1".
            const QString place = runtime.section(u'/', 0, 0);
            const QString name = runtime.section(u'/', 1).section(u'=', 0, 0);
            write_answering_program((place == u"managed" ? managed : bin.path()) + u'/' + name,
                                    runtime.section(u'=', 1));
        }
        // Replaces PATH instead of extending it, so that a Node.js or Deno installed elsewhere on
        // the machine cannot change a row's result.
        qputenv("PATH", QByteArray(KESTRUNE_FAKES_DIR ":") + QFile::encodeName(bin.path()));
        runtime_option.replace(u"{path}"_s, bin.path()).replace(u"{managed}"_s, managed);
        fake->set_scenario(QJsonObject{
            {u"default"_s,
             QJsonObject{{u"steps"_s, QJsonArray{err_step(u"ERROR: [youtube] abcdefghijk: "
                                                          "Something unexpected happened"_s)}},
                         {u"exit"_s, 1}}}});

        kestrune::YtDlpMetadataClient client;
        // The listing reports its failure by throwing, the download below by its outcome.
        QVERIFY_THROWS_EXCEPTION(kestrune::Failure,
                                 client.playlist(u"https://www.youtube.com/playlist?list=PL1"_s));
        kestrune::EngineRunOptions options;
        options.output_stem = bin.filePath(u"Clip"_s);
        kestrune::MediaEngine media_engine(options);
        const kestrune::DownloadOutcome outcome =
            media_engine.download(u"https://www.youtube.com/watch?v=abcdefghijk"_s);

        // The listing and the download get the same options.
        const QList<QStringList> calls = fake->calls();
        // One listing and one download: a repeated attempt or a logged version query would break
        // this count.
        QCOMPARE(calls.size(), 2);
        for (const QStringList &call : calls) {
            if (runtime_option.isEmpty()) {
                QVERIFY2(!call.contains(u"--js-runtimes"_s), qPrintable(call.join(u' ')));
            } else {
                // The option and its value must be the first two arguments, not merely present.
                QCOMPARE(call.mid(0, 2), (QStringList{u"--js-runtimes"_s, runtime_option}));
            }
        }
        QCOMPARE(outcome.kind, kestrune::DownloadOutcome::Kind::Failed);
        // An empty cause is a check too: the reason must then suggest no likely cause at all.
        if (cause.isEmpty())
            QVERIFY2(!outcome.reason.contains(u"likely cause"_s), qPrintable(outcome.reason));
        else
            QVERIFY2(outcome.reason.contains(cause), qPrintable(outcome.reason));
    }
};

QTEST_GUILESS_MAIN(TestEngineByVersion)
#include "tst_engine_by_version.moc"
