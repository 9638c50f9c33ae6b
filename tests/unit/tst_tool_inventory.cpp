#include "platform/managed_tools.h"
#include "platform/tool_inventory.h"
#include "support/programs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kestrune::ToolInventory;
using kestrune::ToolStatus;
using Origin = kestrune::ToolStatus::Origin;

namespace {

// A stand-in program that prints the given text, whatever it is asked.
ToolStatus engine(const QString &version, Origin origin = Origin::Path) {
    ToolStatus status;
    status.name = u"yt-dlp"_s;
    status.path = u"/opt/yt-dlp"_s;
    status.version = version;
    status.origin = origin;
    kestrune::judge_ytdlp(status, QDate(2026, 9, 1));
    return status;
}

ToolStatus runtime(const QString &name, Origin origin, bool usable = true) {
    ToolStatus status;
    status.name = name;
    status.path = u"/opt/"_s + name;
    status.origin = origin;
    status.usable = usable;
    return status;
}

} // namespace

class TestToolInventory : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QByteArray saved_path;

    QString managed() const { return kestrune::managed_tools_directory(); }
    QString on_path() const { return root.filePath(u"bin"_s); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(root.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(u"data"_s)));
        saved_path = qgetenv("PATH");
    }

    void cleanup() {
        qputenv("PATH", saved_path);
        QDir(root.filePath(u"data"_s)).removeRecursively();
        QDir(on_path()).removeRecursively();
        ToolInventory::instance().refresh();
        ToolInventory::instance().set_probe_time_limit(10s);
    }

    void ytdlp_release_date_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QDate>("date");
        QTest::addRow("release") << u"2026.08.19"_s << QDate(2026, 8, 19);
        QTest::addRow("nightly") << u"2025.11.12.232937"_s << QDate(2025, 11, 12);
        QTest::addRow("line break") << u"2023.03.04\n"_s << QDate(2023, 3, 4);
        QTest::addRow("no such day") << u"2023.02.30"_s << QDate();
        QTest::addRow("not a date") << u"1.2.3"_s << QDate();
    }

    void ytdlp_release_date() {
        QFETCH(QString, version);
        QFETCH(QDate, date);
        QCOMPARE(kestrune::ytdlp_release_date(version).value_or(QDate()), date);
    }

    // What each program prints for its version, as the probe asks it.
    void version_from_output_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("version");
        QTest::addRow("yt-dlp") << u"yt-dlp"_s << u"2026.08.19\n"_s << u"2026.08.19"_s;
        QTest::addRow("deno") << u"deno"_s
                              << u"deno 2.1.4 (stable, release, x86_64-unknown-linux-gnu)\n"
                                 "v8 13.0.245.12-rusty\ntypescript 5.6.2\n"_s
                              << u"2.1.4"_s;
        QTest::addRow("node") << u"node"_s << u"v20.20.2\n"_s << u"20.20.2"_s;
        QTest::addRow("bun") << u"bun"_s << u"1.1.38\n"_s << u"1.1.38"_s;
        QTest::addRow("QuickJS") << u"qjs"_s
                                 << u"QuickJS version 2024-01-13\nusage: qjs [options]"_s
                                 << u"2024-01-13"_s;
        QTest::addRow("QuickJS-ng") << u"qjs"_s << u"QuickJS-ng version 0.10.1\n"_s << u"0.10.1"_s;
        QTest::addRow("ffmpeg") << u"ffmpeg"_s
                                << u"ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026\n"_s
                                << u"5.1.9-0+deb12u1"_s;
        QTest::addRow("not a version") << u"node"_s << u"Segmentation fault\n"_s << QString();
    }

    void version_from_output() {
        QFETCH(QString, name);
        QFETCH(QString, output);
        QFETCH(QString, version);
        QCOMPARE(kestrune::version_from_output(name, output), version);
    }

    void runtime_problem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("usable");
        QTest::addRow("node 18 refused") << u"node"_s << u"18.19.0"_s << false;
        QTest::addRow("node 20 accepted") << u"node"_s << u"20.0.0"_s << true;
        QTest::addRow("deno 1 refused") << u"deno"_s << u"1.46.3"_s << false;
        QTest::addRow("deno 2 accepted") << u"deno"_s << u"2.0.0"_s << true;
        QTest::addRow("bun before 1.0.31") << u"bun"_s << u"1.0.30"_s << false;
        QTest::addRow("bun 1.1") << u"bun"_s << u"1.1.0"_s << true;
        QTest::addRow("QuickJS 2021") << u"qjs"_s << u"2021-03-27"_s << false;
        QTest::addRow("QuickJS 2024") << u"qjs"_s << u"2024-01-13"_s << true;
        QTest::addRow("no version") << u"node"_s << QString() << false;
    }

    void runtime_problem() {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(bool, usable);
        const QString problem = kestrune::runtime_problem(name, version);
        QCOMPARE(problem.isEmpty(), usable);
    }

    // Age is counted from the release date in the version.
    void ytdlp_age_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("stale");
        QTest::addRow("Debian's, years old") << u"2023.03.04"_s << QDate(2026, 12, 14) << true;
        QTest::addRow("90 days old") << u"2026.08.19"_s << QDate(2026, 11, 17) << false;
        QTest::addRow("91 days old") << u"2026.08.19"_s << QDate(2026, 11, 18) << true;
        QTest::addRow("a version without a date") << u"1.0"_s << QDate(2026, 12, 14) << false;
    }

    void ytdlp_age() {
        QFETCH(QString, version);
        QFETCH(QDate, today);
        QFETCH(bool, stale);
        ToolStatus status;
        status.name = u"yt-dlp"_s;
        status.path = u"/usr/bin/yt-dlp"_s;
        status.origin = Origin::Path;
        status.version = version;
        kestrune::judge_ytdlp(status, today);
        QVERIFY(status.usable);
        QCOMPARE(status.stale, stale);
        QCOMPARE(!status.problem.isEmpty(), stale);
    }

    // The option goes only to an engine that knows it, and only for a
    // runtime yt-dlp would not use by itself.
    void runtime_arguments_data() {
        QTest::addColumn<QString>("engine_version");
        QTest::addColumn<QString>("runtime_name");
        QTest::addColumn<int>("runtime_origin");
        QTest::addColumn<bool>("runtime_usable");
        QTest::addColumn<QStringList>("arguments");
        const QStringList none;
        QTest::addRow("2026, node on PATH")
            << u"2026.08.19"_s << u"node"_s << int(Origin::Path) << true
            << QStringList{u"--js-runtimes"_s, u"node:/opt/node"_s};
        QTest::addRow("2026, managed deno")
            << u"2026.08.19"_s << u"deno"_s << int(Origin::Managed) << true
            << QStringList{u"--js-runtimes"_s, u"deno:/opt/deno"_s};
        QTest::addRow("2026, deno beside")
            << u"2026.08.19"_s << u"deno"_s << int(Origin::BesideExecutable) << true
            << QStringList{u"--js-runtimes"_s, u"deno:/opt/deno"_s};
        QTest::addRow("2026, deno on PATH")
            << u"2026.08.19"_s << u"deno"_s << int(Origin::Path) << true << none;
        QTest::addRow("first release with the option")
            << u"2025.11.12"_s << u"bun"_s << int(Origin::Path) << true
            << QStringList{u"--js-runtimes"_s, u"bun:/opt/bun"_s};
        QTest::addRow("release before the option")
            << u"2025.10.22"_s << u"node"_s << int(Origin::Path) << true << none;
        QTest::addRow("2023") << u"2023.03.04"_s << u"node"_s << int(Origin::Managed) << true
                              << none;
        QTest::addRow("runtime too old")
            << u"2026.08.19"_s << u"node"_s << int(Origin::Path) << false << none;
    }

    void runtime_arguments() {
        QFETCH(QString, engine_version);
        QFETCH(QString, runtime_name);
        QFETCH(int, runtime_origin);
        QFETCH(bool, runtime_usable);
        QFETCH(QStringList, arguments);
        QCOMPARE(kestrune::runtime_arguments(
                     engine(engine_version),
                     runtime(runtime_name, Origin(runtime_origin), runtime_usable)),
                 arguments);
    }

    void ffmpeg_arguments_data() {
        QTest::addColumn<int>("origin");
        QTest::addColumn<QString>("ffmpeg");
        QTest::addColumn<QStringList>("arguments");
        const QStringList none;
        QTest::addRow("beside kestrune, yt-dlp managed")
            << int(Origin::BesideExecutable) << u"/opt/kestrune/ffmpeg"_s
            << QStringList{u"--ffmpeg-location"_s, u"/opt/kestrune/ffmpeg"_s};
        QTest::addRow("beside yt-dlp") << int(Origin::Managed) << u"/data/tools/ffmpeg"_s << none;
        QTest::addRow("on PATH") << int(Origin::Path) << u"/usr/bin/ffmpeg"_s << none;
        QTest::addRow("missing") << int(Origin::Missing) << QString() << none;
    }

    void ffmpeg_arguments() {
        QFETCH(int, origin);
        QFETCH(QString, ffmpeg);
        QFETCH(QStringList, arguments);
        QCOMPARE(kestrune::ffmpeg_arguments(u"/data/tools/yt-dlp"_s,
                                            kestrune::FoundTool{ffmpeg, Origin(origin)}),
                 arguments);
    }

    // The inventory on a file system laid out by the row: where each tool is
    // found, which version it says, and which runtime is chosen.
    void detection_data() {
        QTest::addColumn<QStringList>("programs"); // place/name=output
        QTest::addColumn<QString>("ytdlp_origin");
        QTest::addColumn<QString>("ytdlp_version");
        QTest::addColumn<QString>("runtime"); // name@place, or "" for none usable
        QTest::addColumn<QString>("runtime_version");

        QTest::addRow("managed wins over PATH")
            << QStringList{u"managed/yt-dlp=2026.08.19"_s, u"path/yt-dlp=2023.03.04"_s,
                           u"path/node=v20.11.1"_s}
            << u"managed"_s << u"2026.08.19"_s << u"node@path"_s << u"20.11.1"_s;
        QTest::addRow("only on PATH") << QStringList{u"path/yt-dlp=2023.03.04"_s} << u"path"_s
                                      << u"2023.03.04"_s << QString() << QString();
        QTest::addRow("none") << QStringList{} << u"missing"_s << QString() << QString()
                              << QString();
        QTest::addRow("node 18 refused")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v18.19.0"_s} << u"path"_s
            << u"2026.08.19"_s << QString() << QString();
        QTest::addRow("node 18 passed over for bun")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v18.19.0"_s,
                           u"path/bun=1.1.38"_s}
            << u"path"_s << u"2026.08.19"_s << u"bun@path"_s << u"1.1.38"_s;
        QTest::addRow("managed deno before node")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v20.11.1"_s,
                           u"managed/deno=deno 2.1.4 (stable, release, x86_64)"_s}
            << u"path"_s << u"2026.08.19"_s << u"deno@managed"_s << u"2.1.4"_s;
    }

    void detection() {
        QFETCH(QStringList, programs);
        QFETCH(QString, ytdlp_origin);
        QFETCH(QString, ytdlp_version);
        QFETCH(QString, runtime);
        QFETCH(QString, runtime_version);

        for (const QString &program : programs) {
            const QString place = program.section(u'/', 0, 0);
            const QString name = program.section(u'/', 1).section(u'=', 0, 0);
            const QString output = program.section(u'=', 1);
            write_answering_program((place == u"managed" ? managed() : on_path()) + u'/' + name,
                                    output);
        }
        // PATH holds the row's programs and nothing else.
        qputenv("PATH", QFile::encodeName(on_path()));
        ToolInventory &inventory = ToolInventory::instance();
        inventory.set_today(QDate(2026, 9, 1));

        const QMap<QString, Origin> origins{{u"managed"_s, Origin::Managed},
                                            {u"path"_s, Origin::Path},
                                            {u"missing"_s, Origin::Missing}};
        const ToolStatus engine = inventory.yt_dlp();
        QCOMPARE(engine.origin, origins.value(ytdlp_origin));
        QCOMPARE(engine.version, ytdlp_version);
        QCOMPARE(engine.usable, !ytdlp_version.isEmpty());
        QCOMPARE(inventory.yt_dlp_path(), engine.path);

        const ToolStatus chosen = inventory.js_runtime();
        if (runtime.isEmpty()) {
            QVERIFY(!chosen.usable);
            QVERIFY(!chosen.problem.isEmpty());
        } else {
            QVERIFY2(chosen.usable, qPrintable(chosen.problem));
            QCOMPARE(chosen.name + u'@' + origins.key(chosen.origin), runtime);
            QCOMPARE(chosen.version, runtime_version);
        }
    }

    // A program that never answers is ended at the time limit and counts as
    // one that does not run.
    void hanging_probe_is_ended() {
        write_answering_program(on_path() + u"/ffmpeg"_s, u"ffmpeg version 5"_s,
                                u"/bin/sleep 600\n"_s);
        qputenv("PATH", QFile::encodeName(on_path()));
        ToolInventory::instance().set_probe_time_limit(1s);
        const ToolStatus status = ToolInventory::instance().ffmpeg();
        QVERIFY(!status.usable);
        QCOMPARE(status.origin, Origin::Path);
        QVERIFY(status.problem.contains(u"does not run"_s));
    }

    // A probe answer is kept for the run; a changed file is asked again.
    void probe_is_cached_until_the_file_changes() {
        const QString program = managed() + u"/yt-dlp"_s;
        write_answering_program(program, u"2023.03.04"_s);
        ToolInventory &inventory = ToolInventory::instance();
        QCOMPARE(inventory.yt_dlp().version, u"2023.03.04"_s);
        write_answering_program(program, u"2026.08.19"_s, u"# a longer file\n"_s);
        QCOMPARE(inventory.yt_dlp().version, u"2026.08.19"_s);
    }
};

QTEST_GUILESS_MAIN(TestToolInventory)
#include "tst_tool_inventory.moc"
