/*
 * Checks how the external programs are found, asked for their version, judged, and turned into
 * notices and command-line arguments. The first and larger part feeds hand-built ToolStatus
 * records and fixed dates to the judging functions, so no program runs and the calendar does not
 * matter. The last tests write small answering programs into a managed directory and a PATH
 * directory and go through the shared ToolInventory. That instance, the environment and both
 * directories outlive a test, so cleanup puts them back after each one. An engine's version
 * decides much of the rest: which runtimes it accepts, and which options it may be given.
 */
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
    // The record is filled in by hand and no program is started. Judging it as of 1 September 2026
    // keeps the result independent of the real date: 2026.08.19 is 13 days old and current,
    // 2023.03.04 is stale.
    ToolStatus status;
    status.name = u"yt-dlp"_s;
    status.path = u"/opt/yt-dlp"_s;
    status.version = version;
    status.origin = origin;
    kestrune::judge_ytdlp(status, QDate(2026, 9, 1));
    return status;
}

// The path is derived from the name, which is why the expected arguments further down read like
// "node:/opt/node". No version is set; tests that depend on one fill it in themselves.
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
    // PATH as it was before any test replaced it.
    QByteArray saved_path;

    // Asked afresh on each call, so the answer follows the XDG_DATA_HOME that initTestCase sets.
    QString managed() const { return kestrune::managed_tools_directory(); }
    QString on_path() const { return root.filePath(u"bin"_s); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(root.isValid());
        // Must be set before anything asks for the managed tools directory, or the tests would
        // write into the real data folder and cleanup would not remove what they wrote.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(u"data"_s)));
        saved_path = qgetenv("PATH");
    }

    // Runs after every row. The inventory is refreshed once the programs are gone, so the next
    // test does not see their answers, and the time limit is set back because the hanging-probe
    // test shortens it.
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
        // A nightly carries a fourth part after the date, which is ignored.
        QTest::addRow("nightly") << u"2025.11.12.232937"_s << QDate(2025, 11, 12);
        QTest::addRow("line break") << u"2023.03.04\n"_s << QDate(2023, 3, 4);
        // The shape is right, but February has no 30th, so there is no date. The test uses an
        // invalid QDate to stand for that.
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
        // Deno prints three versions, one per line; the one after its own name counts, not those
        // of v8 or typescript.
        QTest::addRow("deno") << u"deno"_s
                              << u"deno 2.1.4 (stable, release, x86_64-unknown-linux-gnu)\n"
                                 "v8 13.0.245.12-rusty\ntypescript 5.6.2\n"_s
                              << u"2.1.4"_s;
        // The leading "v" is dropped, so that versions of different runtimes have the same form.
        QTest::addRow("node") << u"node"_s << u"v20.20.2\n"_s << u"20.20.2"_s;
        QTest::addRow("bun") << u"bun"_s << u"1.1.38\n"_s << u"1.1.38"_s;
        QTest::addRow("QuickJS") << u"qjs"_s
                                 << u"QuickJS version 2024-01-13\nusage: qjs [options]"_s
                                 << u"2024-01-13"_s;
        QTest::addRow("QuickJS-ng") << u"qjs"_s << u"QuickJS-ng version 0.10.1\n"_s << u"0.10.1"_s;
        // The distribution's suffix stays part of the version, and only the text after the next
        // space is cut off.
        QTest::addRow("ffmpeg") << u"ffmpeg"_s
                                << u"ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026\n"_s
                                << u"5.1.9-0+deb12u1"_s;
        // Output without a version gives an empty string, which runtime_problem later reports as a
        // program that did not say which version it is.
        QTest::addRow("not a version") << u"node"_s << u"Segmentation fault\n"_s << QString();
    }

    void version_from_output() {
        QFETCH(QString, name);
        QFETCH(QString, output);
        QFETCH(QString, version);
        QCOMPARE(kestrune::version_from_output(name, output), version);
    }

    // Each runtime at the versions around its minimum, judged for each
    // engine release: 2023.03.04 takes no runtime, 2025.11.12 the first
    // minimums, 2026.06.09 on the raised ones.
    void runtime_verdict_by_engine_data() {
        QTest::addColumn<QString>("engine_version");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("problem"); // empty: accepted

        const QString v2023 = u"2023.03.04"_s;
        const QString v2025 = u"2026.06.08"_s; // the last release with the first minimums
        const QString v2026 = u"2026.08.19"_s;
        // Builds the row's name from engine, runtime and version, so a failure names the exact
        // combination. An empty problem, written as {} below, means that the runtime is accepted.
        const auto row = [](const QString &engine_version, const QString &name,
                            const QString &version, const QString &problem) {
            QTest::addRow("%s %s %s", qPrintable(engine_version), qPrintable(name),
                          qPrintable(version))
                << engine_version << name << version << problem;
        };
        const QString unused = u": not used by this yt-dlp (needs yt-dlp 2025.11.12 or newer)"_s;
        // For an engine that takes no runtime, even recent versions are reported as not used. The
        // tuples pair the program's name with the one shown to the user, such as "qjs" with
        // "QuickJS".
        for (const auto &[name, version, shown] :
             {std::tuple{u"node"_s, u"20.20.2"_s, u"Node.js 20.20.2"_s},
              std::tuple{u"deno"_s, u"2.3.0"_s, u"Deno 2.3.0"_s},
              std::tuple{u"qjs"_s, u"2024-01-13"_s, u"QuickJS 2024-01-13"_s}})
            row(v2023, name, version, shown + unused);

        // The first minimums are Node.js 20, Deno 2.0, Bun 1.0.31 and QuickJS 2023-12-09. Bun
        // 1.0.30 misses by one in the last part.
        row(v2025, u"node"_s, u"18.19.0"_s,
            u"Node.js 18.19.0: too old for this yt-dlp (needs 20)"_s);
        row(v2025, u"node"_s, u"20.20.2"_s, {});
        row(v2025, u"node"_s, u"22.12.0"_s, {});
        row(v2025, u"deno"_s, u"1.46.3"_s, u"Deno 1.46.3: too old for this yt-dlp (needs 2.0)"_s);
        row(v2025, u"deno"_s, u"2.0.0"_s, {});
        row(v2025, u"deno"_s, u"2.3.0"_s, {});
        row(v2025, u"bun"_s, u"1.0.30"_s, u"Bun 1.0.30: too old for this yt-dlp (needs 1.0.31)"_s);
        row(v2025, u"bun"_s, u"1.1.38"_s, {});
        row(v2025, u"qjs"_s, u"2021-03-27"_s,
            u"QuickJS 2021-03-27: too old for this yt-dlp (needs 2023-12-09)"_s);
        row(v2025, u"qjs"_s, u"2024-01-13"_s, {});

        // One release later Node.js needs 22, Deno 2.3.0 and Bun 1.2.11, while QuickJS keeps its
        // date. Node.js 20.20.2 and Bun 1.1.38, accepted above, are now refused.
        row(v2026, u"node"_s, u"20.20.2"_s,
            u"Node.js 20.20.2: too old for this yt-dlp (needs 22)"_s);
        row(v2026, u"node"_s, u"22.0.0"_s, {});
        row(v2026, u"deno"_s, u"2.0.0"_s, u"Deno 2.0.0: too old for this yt-dlp (needs 2.3.0)"_s);
        row(v2026, u"deno"_s, u"2.2.9"_s, u"Deno 2.2.9: too old for this yt-dlp (needs 2.3.0)"_s);
        row(v2026, u"deno"_s, u"2.3.0"_s, {});
        row(v2026, u"bun"_s, u"1.1.38"_s, u"Bun 1.1.38: too old for this yt-dlp (needs 1.2.11)"_s);
        row(v2026, u"bun"_s, u"1.2.11"_s, {});
        // One day before the minimum date is refused, and the date itself is accepted.
        row(v2026, u"qjs"_s, u"2023-12-08"_s,
            u"QuickJS 2023-12-08: too old for this yt-dlp (needs 2023-12-09)"_s);
        row(v2026, u"qjs"_s, u"2023-12-09"_s, {});
        // QuickJS-ng counts releases where QuickJS uses dates, so its version must not be measured
        // against the minimum date: 0.5.0 would look far older than 2023-12-09.
        row(v2026, u"qjs"_s, u"0.5.0"_s, {}); // QuickJS-ng
        row(v2026, u"node"_s, QString(), u"Node.js: did not say which version it is"_s);
    }

    void runtime_verdict_by_engine() {
        QFETCH(QString, engine_version);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QString, problem);
        const ToolStatus yt_dlp = engine(engine_version);
        QCOMPARE(kestrune::runtime_problem(name, version, yt_dlp), problem);
        // What the engine refuses is not passed to it.
        ToolStatus chosen = runtime(name, Origin::Managed, problem.isEmpty());
        chosen.version = version;
        // The runtime is given a managed origin because a Deno on PATH yields no arguments even
        // when it is accepted. With this origin, empty arguments mean a refusal.
        QCOMPARE(kestrune::runtime_arguments(yt_dlp, chosen).isEmpty(),
                 !problem.isEmpty() || engine_version == u"2023.03.04");
    }

    // Age is counted from the release date in the version.
    void ytdlp_age_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("stale");
        QTest::addRow("Debian's, years old") << u"2023.03.04"_s << QDate(2026, 12, 14) << true;
        // From 19 August to 17 November is 12 + 30 + 31 + 17 = 90 days. Exactly 90 is still
        // current, and the next day is stale.
        QTest::addRow("90 days old") << u"2026.08.19"_s << QDate(2026, 11, 17) << false;
        QTest::addRow("91 days old") << u"2026.08.19"_s << QDate(2026, 11, 18) << true;
        // Without a date in the version there is no age to count, so the engine is not called
        // stale.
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
        // Being out of date is only a warning: the engine stays usable, and the problem text
        // carries the notice.
        QVERIFY(status.usable);
        QCOMPARE(status.stale, stale);
        QCOMPARE(!status.problem.isEmpty(), stale);
    }

    // The release list decides whether a newer yt-dlp exists; the calendar
    // only when there is no answer to trust.
    void staleness_from_release_list_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("latest"); // empty: the list never answered
        QTest::addColumn<int>("answer_age_days");
        QTest::addColumn<QString>("notice"); // part of it; empty: none

        const QString calendar = u"is more than 90 days old"_s;
        // By the calendar this release is almost a year old, but a fresh answer says nothing newer
        // exists, so there is no notice.
        QTest::addRow("newest installed, long ago")
            << u"2026.01.01"_s << u"2026.01.01"_s << 0 << QString();
        // The nightly's extra part does not make it differ from, or fall behind, the release of
        // the same day.
        QTest::addRow("a nightly of the newest")
            << u"2026.01.01.123456"_s << u"2026.01.01"_s << 3 << QString();
        QTest::addRow("newer release out")
            << u"2026.08.19"_s << u"2026.12.01"_s << 0
            << u"yt-dlp 2026.08.19 is out of date: a newer yt-dlp (2026.12.01) is available."_s;
        // An old answer still proves that a newer release exists, because a release that is out
        // stays out.
        QTest::addRow("newer release named a month ago")
            << u"2026.08.19"_s << u"2026.12.01"_s << 30 << u"a newer yt-dlp (2026.12.01)"_s;
        QTest::addRow("list never read") << u"2026.08.19"_s << QString() << 0 << calendar;
        // The same age of answer is not enough to prove that nothing newer has appeared. The
        // calendar decides instead: from 19 August to 14 December is 117 days, over the limit of
        // 90.
        QTest::addRow("answer too old to trust")
            << u"2026.08.19"_s << u"2026.08.19"_s << 30 << calendar;
        QTest::addRow("list never read, recent release")
            << u"2026.12.01"_s << QString() << 0 << QString();
    }

    void staleness_from_release_list() {
        QFETCH(QString, installed);
        QFETCH(QString, latest);
        QFETCH(int, answer_age_days);
        QFETCH(QString, notice);
        const QDate today(2026, 12, 14);
        // Left empty when the row has no latest release, which stands for a list that has never
        // answered.
        std::optional<kestrune::ReleaseAnswer> answer;
        if (!latest.isEmpty()) {
            const QDateTime read(today.addDays(-answer_age_days), QTime(8, 0));
            answer = kestrune::ReleaseAnswer{latest, read, read};
        }
        ToolStatus status;
        status.name = u"yt-dlp"_s;
        status.path = u"/opt/yt-dlp"_s;
        status.origin = Origin::Managed;
        status.version = installed;
        kestrune::judge_ytdlp(status, today, answer);
        // A healthy runtime, so any notice that appears must be about yt-dlp.
        ToolStatus deno = runtime(u"deno"_s, Origin::Path);
        deno.version = u"2.4.1"_s;
        const std::optional<kestrune::ToolNotice> shown = kestrune::tool_notice(status, deno);
        QCOMPARE(status.stale, !notice.isEmpty());
        QCOMPARE(shown.has_value(), !notice.isEmpty());
        if (shown) {
            QVERIFY2(shown->text.contains(notice), qPrintable(shown->text));
            QCOMPARE(shown->action, u"Update…"_s);
        }
    }

    // The list is asked at most once a day, and an answer it cannot give
    // leaves the last good one.
    void release_list_asked_once_a_day_data() {
        QTest::addColumn<int>("asked_hours_ago"); // -1: never; -2: in the future
        QTest::addColumn<QString>("list_says");   // empty: cannot be read
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("latest");
        QTest::addRow("first start") << -1 << u"2026.12.01"_s << true << u"2026.12.01"_s;
        // Three hours have passed since the last question, so the newer release on the list goes
        // unnoticed and the stored 2026.08.19 is returned.
        QTest::addRow("asked this morning") << 3 << u"2026.12.01"_s << false << u"2026.08.19"_s;
        QTest::addRow("asked yesterday") << 25 << u"2026.12.01"_s << true << u"2026.12.01"_s;
        QTest::addRow("offline") << 25 << QString() << true << u"2026.08.19"_s;
        // The stored question lies three days in the future. Waiting for a full day to pass from
        // there would silence the check until the clock caught up, so the list is asked at once.
        QTest::addRow("clock set back") << -2 << u"2026.12.01"_s << true << u"2026.12.01"_s;
    }

    void release_list_asked_once_a_day() {
        QFETCH(int, asked_hours_ago);
        QFETCH(QString, list_says);
        QFETCH(bool, asked);
        QFETCH(QString, latest);

        // Keeps the answer in memory, so the test can set what was stored before and see what was
        // saved afterwards.
        struct MemoryStore final : kestrune::ReleaseAnswerStore {
            std::optional<kestrune::ReleaseAnswer> kept;
            std::optional<kestrune::ReleaseAnswer> load() const override { return kept; }
            void save(const kestrune::ReleaseAnswer &answer) override { kept = answer; }
        } store;
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
        const QDateTime before = now.addDays(-2);
        if (asked_hours_ago != -1) {
            const QDateTime asked_at =
                asked_hours_ago == -2 ? now.addDays(3) : now.addSecs(-3600 * asked_hours_ago);
            // The last good reading is two days old in each of these rows, separate from the time
            // of the last question, so the checks can tell which of the two times moved.
            store.kept = kestrune::ReleaseAnswer{u"2026.08.19"_s, before, asked_at};
        }
        int questions = 0;
        const std::optional<kestrune::ReleaseAnswer> answer =
            kestrune::refresh_release_answer(store, now, [&] {
                // Counts the calls, since the number of questions is the point of the test and not
                // just the answer returned.
                ++questions;
                return list_says;
            });
        QCOMPARE(questions, asked ? 1 : 0);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->latest, latest);
        // What the caller gets and what is stored must agree, whether or not a question was asked.
        QCOMPARE(store.kept, answer);
        if (asked)
            QCOMPARE(answer->asked_at, now);
        // In the offline row asked_at moves to now while read_at and the release stay as they
        // were. A failed question therefore uses up the day's turn without making the old answer
        // look fresh.
        QCOMPARE(answer->read_at, asked && !list_says.isEmpty() ? now : before);
    }

    // The answer survives the program: written to and read back from the
    // JSON file in the data folder.
    void release_answer_kept_in_a_file() {
        QTemporaryDir dir;
        // The "kestrune" folder does not exist yet, so save has to create it, and the first load
        // has to treat a missing file as no answer.
        const QString path = dir.filePath(u"kestrune/release-check.json"_s);
        kestrune::JsonReleaseAnswerStore store(path);
        QVERIFY(!store.load());
        const QDateTime at(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
        // The two times differ by a minute, so storing them in each other's place would be
        // noticed.
        const kestrune::ReleaseAnswer answer{u"2026.12.01"_s, at, at.addSecs(60)};
        store.save(answer);
        // A second store object on the same path shows that the answer comes from the file and not
        // from the first object's memory.
        QCOMPARE(kestrune::JsonReleaseAnswerStore(path).load(), answer);
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write("{not json");
        // Closing flushes the bytes before the store reads them. The same store saved a good
        // answer earlier, so the empty result also shows that load goes back to the file.
        garbage.close();
        QVERIFY(!store.load());
    }

    // The hint that the tools are to blame goes only where the engine named
    // no cause of its own.
    void likely_cause_only_for_unknown_causes_data() {
        QTest::addColumn<QString>("engine_version");
        QTest::addColumn<QString>("runtime_version"); // node; empty: none found
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("hint"); // part of it; empty: none
        using kestrune::FailureCause;
        const QString stale = u"yt-dlp 2023.03.04 is out of date, which is the likely cause"_s;
        // In these rows the engine named the cause itself. The yt-dlp is stale throughout, so a
        // hint would appear if age alone were enough.
        for (const auto &[name, cause] : {std::pair{"private video", FailureCause::Unavailable},
                                          std::pair{"404", FailureCause::AddressRejected},
                                          std::pair{"folder removed", FailureCause::FileNotWritten},
                                          std::pair{"offline", FailureCause::NoConnection},
                                          std::pair{"rate limit", FailureCause::RateLimited}}) {
            QTest::addRow("stale, %s", name)
                << u"2023.03.04"_s << u"20.20.2"_s << int(cause) << QString();
        }
        // An engine of 2023 also takes no runtime, so two things are wrong here; the age of yt-dlp
        // is the one named.
        QTest::addRow("stale, unknown")
            << u"2023.03.04"_s << u"20.20.2"_s << int(FailureCause::Other) << stale;
        QTest::addRow("current, unknown, no runtime")
            << u"2026.08.19"_s << QString() << int(FailureCause::Other)
            << u"No JavaScript runtime was found, which is the likely cause"_s;
        // A site that the engine can no longer read counts as an unclear cause too, so the refused
        // runtime is named.
        QTest::addRow("current, site unreadable, node refused")
            << u"2026.08.19"_s << u"20.20.2"_s << int(FailureCause::EngineOutdated)
            << u"The JavaScript runtime Node.js 20.20.2 is too old for this yt-dlp (needs 22), "
               "which is the likely cause"_s;
        QTest::addRow("current, private video, no runtime")
            << u"2026.08.19"_s << QString() << int(FailureCause::Unavailable) << QString();
        QTest::addRow("current, unknown, node 22")
            << u"2026.08.19"_s << u"22.12.0"_s << int(FailureCause::Other) << QString();
    }

    void likely_cause_only_for_unknown_causes() {
        QFETCH(QString, engine_version);
        QFETCH(QString, runtime_version);
        QFETCH(int, cause);
        QFETCH(QString, hint);
        const ToolStatus yt_dlp = engine(engine_version);
        // An empty version stands for a runtime that was not found, so its origin is Missing and
        // it ends up unusable below.
        ToolStatus node =
            runtime(u"node"_s, runtime_version.isEmpty() ? Origin::Missing : Origin::Path);
        node.version = runtime_version;
        node.problem = kestrune::runtime_problem(u"node"_s, runtime_version, yt_dlp);
        node.usable = !runtime_version.isEmpty() && node.problem.isEmpty();
        const QString likely =
            kestrune::likely_failure_cause(yt_dlp, node, kestrune::FailureCause(cause));
        // Compared exactly, because startsWith with an empty hint would accept any text.
        if (hint.isEmpty())
            QCOMPARE(likely, QString());
        else
            QVERIFY2(likely.startsWith(hint), qPrintable(likely));
    }

    // A runtime the engine refuses is named as the problem in the notice.
    void notice_names_a_refused_runtime() {
        const ToolStatus yt_dlp = engine(u"2026.08.19"_s);
        // Marked unusable by hand, as the inventory would do after the engine refused this
        // version.
        ToolStatus node = runtime(u"node"_s, Origin::Path, false);
        node.version = u"20.20.2"_s;
        node.problem = kestrune::runtime_problem(u"node"_s, node.version, yt_dlp);
        const std::optional<kestrune::ToolNotice> notice = kestrune::tool_notice(yt_dlp, node);
        QVERIFY(notice);
        QCOMPARE(notice->text, u"The JavaScript runtime Node.js 20.20.2 is too old for this yt-dlp "
                               "(needs 22), so YouTube will most likely not work."_s);
        // The notice offers an installation here, where the one about an old yt-dlp offers an
        // update.
        QCOMPARE(notice->action, u"Install…"_s);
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
        // yt-dlp looks for Deno on PATH by itself, but any other runtime must be named to it,
        // wherever it was found.
        QTest::addRow("2026, node on PATH")
            << u"2026.08.19"_s << u"node"_s << int(Origin::Path) << true
            << QStringList{u"--js-runtimes"_s, u"node:/opt/node"_s};
        QTest::addRow("2026, managed deno")
            << u"2026.08.19"_s << u"deno"_s << int(Origin::Managed) << true
            << QStringList{u"--js-runtimes"_s, u"deno:/opt/deno"_s};
        // A Deno in a place yt-dlp does not search needs its path passed on, just like a managed
        // one.
        QTest::addRow("2026, deno beside")
            << u"2026.08.19"_s << u"deno"_s << int(Origin::BesideExecutable) << true
            << QStringList{u"--js-runtimes"_s, u"deno:/opt/deno"_s};
        QTest::addRow("2026, deno on PATH")
            << u"2026.08.19"_s << u"deno"_s << int(Origin::Path) << true << none;
        QTest::addRow("first release with the option")
            << u"2025.11.12"_s << u"bun"_s << int(Origin::Path) << true
            << QStringList{u"--js-runtimes"_s, u"bun:/opt/bun"_s};
        // An engine older than 2025.11.12 would stop at an unknown option, so it gets none, even
        // though that leaves it without the runtime.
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
        // The location is needed when ffmpeg lies next to kestrune while yt-dlp runs from
        // /data/tools and would not look there.
        QTest::addRow("beside kestrune, yt-dlp managed")
            << int(Origin::BesideExecutable) << u"/opt/kestrune/ffmpeg"_s
            << QStringList{u"--ffmpeg-location"_s, u"/opt/kestrune/ffmpeg"_s};
        // This ffmpeg shares yt-dlp's own folder, so no option is needed, nor is one for a copy on
        // PATH.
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
        // Each entry reads place/name=output: "path/node=v22.12.0" puts a program named node into
        // the PATH directory that prints v22.12.0.
        QTest::addColumn<QStringList>("programs"); // place/name=output
        QTest::addColumn<QString>("ytdlp_origin");
        QTest::addColumn<QString>("ytdlp_version");
        QTest::addColumn<QString>("runtime"); // name@place, or "" for none usable
        QTest::addColumn<QString>("runtime_version");

        QTest::addRow("managed wins over PATH")
            << QStringList{u"managed/yt-dlp=2026.08.19"_s, u"path/yt-dlp=2023.03.04"_s,
                           u"path/node=v22.12.0"_s}
            << u"managed"_s << u"2026.08.19"_s << u"node@path"_s << u"22.12.0"_s;
        QTest::addRow("only on PATH") << QStringList{u"path/yt-dlp=2023.03.04"_s} << u"path"_s
                                      << u"2023.03.04"_s << QString() << QString();
        QTest::addRow("none") << QStringList{} << u"missing"_s << QString() << QString()
                              << QString();
        QTest::addRow("node 18 refused")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v18.19.0"_s} << u"path"_s
            << u"2026.08.19"_s << QString() << QString();
        // Node.js 20.20.2 is below the 22 this engine needs, so the search goes on and takes Bun
        // 1.2.19, which is above 1.2.11.
        QTest::addRow("node 20 passed over for bun")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v20.20.2"_s,
                           u"path/bun=1.2.19"_s}
            << u"path"_s << u"2026.08.19"_s << u"bun@path"_s << u"1.2.19"_s;
        // The same Node.js passes here, since an engine of January 2026 still has the first
        // minimums.
        QTest::addRow("node 20 good enough for the first minimums")
            << QStringList{u"path/yt-dlp=2026.01.29"_s, u"path/node=v20.20.2"_s} << u"path"_s
            << u"2026.01.29"_s << u"node@path"_s << u"20.20.2"_s;
        // Deno comes before Node.js in the order of choice, but 2.1.4 is below 2.3.0, so being
        // first does not help it.
        QTest::addRow("deno 2.1 refused, node 22 taken")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v22.12.0"_s,
                           u"managed/deno=deno 2.1.4 (stable, release, x86_64)"_s}
            << u"path"_s << u"2026.08.19"_s << u"node@path"_s << u"22.12.0"_s;
        QTest::addRow("managed deno before node")
            << QStringList{u"path/yt-dlp=2026.08.19"_s, u"path/node=v22.12.0"_s,
                           u"managed/deno=deno 2.4.1 (stable, release, x86_64)"_s}
            << u"path"_s << u"2026.08.19"_s << u"deno@managed"_s << u"2.4.1"_s;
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
            // Takes everything after the first equals sign, so the output may contain spaces and
            // further signs.
            const QString output = program.section(u'=', 1);
            write_answering_program((place == u"managed" ? managed() : on_path()) + u'/' + name,
                                    output);
        }
        // PATH holds the row's programs and nothing else.
        qputenv("PATH", QFile::encodeName(on_path()));
        ToolInventory &inventory = ToolInventory::instance();
        // Fixes the date used for the engine's age, as the helpers above do for hand-built
        // records.
        inventory.set_today(QDate(2026, 9, 1));

        // Read in both directions: value() turns the row's word into an origin, and key() turns
        // the chosen runtime's origin back into the word.
        const QMap<QString, Origin> origins{{u"managed"_s, Origin::Managed},
                                            {u"path"_s, Origin::Path},
                                            {u"missing"_s, Origin::Missing}};
        const ToolStatus engine = inventory.yt_dlp();
        QCOMPARE(engine.origin, origins.value(ytdlp_origin));
        QCOMPARE(engine.version, ytdlp_version);
        // An engine that answered with a version is usable even when it is years old.
        QCOMPARE(engine.usable, !ytdlp_version.isEmpty());
        QCOMPARE(inventory.yt_dlp_path(), engine.path);

        const ToolStatus chosen = inventory.js_runtime();
        if (runtime.isEmpty()) {
            QVERIFY(!chosen.usable);
            // When no runtime will do, the result still has to say why, since the notices are
            // built from that text.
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
        // The extra line makes the program sleep for ten minutes. It calls sleep by its full path
        // because PATH is about to hold only the test's own directory.
        write_answering_program(on_path() + u"/ffmpeg"_s, u"ffmpeg version 5"_s,
                                u"/bin/sleep 600\n"_s);
        qputenv("PATH", QFile::encodeName(on_path()));
        // Shortened so that the test takes about a second instead of the usual limit.
        ToolInventory::instance().set_probe_time_limit(1s);
        const ToolStatus status = ToolInventory::instance().ffmpeg();
        QVERIFY(!status.usable);
        // The program was found even though it did not answer, so its origin is kept and the
        // problem is not reported as a missing tool.
        QCOMPARE(status.origin, Origin::Path);
        QVERIFY(status.problem.contains(u"does not run"_s));
    }

    // A probe answer is kept for the run; a changed file is asked again.
    void probe_is_cached_until_the_file_changes() {
        const QString program = managed() + u"/yt-dlp"_s;
        write_answering_program(program, u"2023.03.04"_s);
        ToolInventory &inventory = ToolInventory::instance();
        QCOMPARE(inventory.yt_dlp().version, u"2023.03.04"_s);
        // The added comment line changes the file's size, so the change can be seen even if both
        // writes get the same time stamp. No refresh is called in between: the inventory has to
        // notice by itself.
        write_answering_program(program, u"2026.08.19"_s, u"# a longer file\n"_s);
        QCOMPARE(inventory.yt_dlp().version, u"2026.08.19"_s);
    }
};

QTEST_GUILESS_MAIN(TestToolInventory)
#include "tst_tool_inventory.moc"
