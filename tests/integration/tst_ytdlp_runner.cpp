#include "fakes/fake_ytdlp.h"
#include "platform/engine_worker.h"
#include "platform/failures.h"
#include "platform/ytdlp_errors.h"
#include "platform/ytdlp_runner.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kestrune::YtDlpResult;
using kestrune::YtDlpRunner;

namespace {

// Builds a script with a "default" entry alone: the steps in the order given, then the exit
// status.
QJsonObject scenario_of(const QJsonArray &steps, int exit_code = 0) {
    return {{u"default"_s, QJsonObject{{u"steps"_s, steps}, {u"exit"_s, exit_code}}}};
}

// A missing file counts as not alive, so a caller must first know that the program got as far as
// writing its id; otherwise the check passes without proving anything.
bool process_alive(const QString &pid_file) {
    QFile file(pid_file);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const int pid = file.readAll().trimmed().toInt();
    // toInt() gives 0 for empty or unreadable text, and kill(0, 0) would address the test's own
    // process group and succeed, so the test program aborts here instead.
    if (pid <= 0)
        qFatal("no process id in %s", qPrintable(pid_file));
    // Signal 0 delivers nothing and only asks whether the process exists. One that has ended but
    // has not been reaped still counts as alive.
    return ::kill(pid, 0) == 0;
}

// Runs one yt-dlp run on a worker thread of its own, so the test can stop it.
class RunThread : public kestrune::EngineWorker {
public:
    // The runner is held by reference and must outlive the thread; the tests declare it first, so
    // it is destroyed last.
    explicit RunThread(YtDlpRunner &runner)
        : runner_(runner) {}
    // Written by the worker thread without a lock, so read it only after wait() has returned true.
    YtDlpResult result;
    // Atomic because the test polls it while the worker is still counting.
    QAtomicInt lines;

protected:
    void work() override {
        result = runner_.run({u"--"_s, u"https://example.invalid/v"_s},
                             [this](const QByteArray &) { lines.ref(); });
    }

private:
    YtDlpRunner &runner_;
};

} // namespace

class TestYtDlpRunner : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeYtDlp> fake;

private Q_SLOTS:
    void initTestCase() { fake = std::make_unique<FakeYtDlp>(); }

    void lines_arrive_split_and_in_order() {
        // The second line is only printed once the runner has handed over the
        // first: a runner that collected everything until the end would wait
        // for the silence limit here instead.
        const QString go = fake->dir() + u"/go"_s;
        // The wait of 60 s is longer than the silence limit of 30 s, so a runner that holds the
        // first line back ends as TimedOut, not Succeeded.
        fake->set_scenario(
            scenario_of({out_step(u"first"_s), QJsonObject{{u"wait_for"_s, go}, {u"timeout"_s, 60}},
                         QJsonObject{{u"out"_s, u"second\r"_s}}, out_step(u"{\"id\": \"x\"}"_s)}));
        YtDlpRunner runner;
        runner.set_silence_limit(30s);
        QList<QByteArray> lines;
        const YtDlpResult result = runner.run({u"-j"_s, u"--"_s, u"https://example.invalid/a b"_s},
                                              [&](const QByteArray &line) {
                                                  lines.append(line);
                                                  // Creating the file releases the fake's second step;
                                                  // this happens inside the handler, while the program
                                                  // is still running.
                                                  if (lines.size() == 1)
                                                      QFile(go).open(QIODevice::WriteOnly);
                                              });
        QCOMPARE(result.outcome, YtDlpResult::Outcome::Succeeded);
        QCOMPARE(result.exit_code, 0);
        // The carriage return printed after "second" is not part of the line handed over.
        QCOMPARE(lines, (QList<QByteArray>{"first", "second", "{\"id\": \"x\"}"}));
        // The address with a space must arrive as a single argument.
        QCOMPARE(fake->calls(),
                 (QList<QStringList>{{u"-j"_s, u"--"_s, u"https://example.invalid/a b"_s}}));
    }

    void exit_status_and_error_lines_data() {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("error_lines");
        QTest::addColumn<QString>("last_stderr");

        QTest::addRow("success with warnings")
            << QJsonArray{err_step(u"WARNING: slow"_s), out_step(u"{}"_s)} << 0
            << int(YtDlpResult::Outcome::Succeeded) << QStringList() << u"WARNING: slow"_s;
        // The expected error lines lose their "ERROR: " prefix and skip the warning between them,
        // while the last stderr line keeps its prefix.
        QTest::addRow("error lines kept in order")
            << QJsonArray{err_step(u"ERROR: [generic] one"_s), err_step(u"WARNING: w"_s),
                          err_step(u"ERROR: two"_s)}
            << 1 << int(YtDlpResult::Outcome::Failed) << QStringList{u"[generic] one"_s, u"two"_s}
            << u"ERROR: two"_s;
        QTest::addRow("failure without an ERROR line")
            << QJsonArray{err_step(u"Traceback"_s)} << 2 << int(YtDlpResult::Outcome::Failed)
            << QStringList() << u"Traceback"_s;
    }

    void exit_status_and_error_lines() {
        QFETCH(QJsonArray, steps);
        QFETCH(int, exit_code);
        QFETCH(int, outcome);
        QFETCH(QStringList, error_lines);
        QFETCH(QString, last_stderr);

        fake->set_scenario(scenario_of(steps, exit_code));
        YtDlpRunner runner;
        const YtDlpResult result = runner.run({u"--"_s, u"x"_s});
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(result.error_lines, error_lines);
        // constLast() needs a non-empty list, so every data row must print something to stderr.
        QCOMPARE(result.stderr_tail.constLast(), last_stderr);
    }

    void silence_limit_ends_a_quiet_run_and_its_children() {
        const QString pid_file = fake->dir() + u"/pid"_s;
        const QString child_pid_file = fake->dir() + u"/child_pid"_s;
        fake->set_scenario(
            scenario_of({QJsonObject{{u"write"_s, pid_file}, {u"text"_s, u"{pid}"_s}},
                         QJsonObject{{u"spawn"_s, QJsonArray{u"sleep"_s, u"600"_s}},
                                     {u"pid_file"_s, child_pid_file}},
                         out_step(u"listing starts"_s), QJsonObject{{u"hang"_s, true}}}));
        YtDlpRunner runner;
        // Far above the fake's own start-up time on a busy machine.
        runner.set_silence_limit(5s);
        int lines = 0;
        const YtDlpResult result =
            runner.run({u"--"_s, u"x"_s}, [&](const QByteArray &) { ++lines; });
        QCOMPARE(result.outcome, YtDlpResult::Outcome::TimedOut);
        // The one line comes after both id files in the script, so the checks below cannot pass
        // merely because a file is missing.
        QCOMPARE(lines, 1);
        // The engine and what it started (FFmpeg, for real) are gone.
        QTRY_VERIFY_WITH_TIMEOUT(!process_alive(pid_file), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!process_alive(child_pid_file), 10000);
    }

    void a_printing_run_outlives_the_silence_limit() {
        // Six seconds of output in all, never more than two without a line.
        fake->set_scenario(scenario_of(
            {out_step(u"started"_s),
             QJsonObject{{u"out_many"_s, u"line {i}"_s}, {u"count"_s, 3}, {u"interval"_s, 2}}}));
        YtDlpRunner runner;
        // Longer than any gap of 2 s but shorter than the 6 s in all: a limit counted from the
        // start of the run would end it early.
        runner.set_silence_limit(5s);
        int lines = 0;
        const YtDlpResult result =
            runner.run({u"--"_s, u"x"_s}, [&](const QByteArray &) { ++lines; });
        QCOMPARE(result.outcome, YtDlpResult::Outcome::Succeeded);
        // One "started" and three numbered lines.
        QCOMPARE(lines, 4);
    }

    void stop_from_another_thread_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("runner") << u"runner"_s;
        QTest::addRow("worker") << u"worker"_s;
    }

    void stop_from_another_thread() {
        QFETCH(QString, how);
        // Each row has its own file, so the second cannot read the id left by the first.
        const QString pid_file = fake->dir() + u"/pid_" + how;
        fake->set_scenario(
            scenario_of({QJsonObject{{u"write"_s, pid_file}, {u"text"_s, u"{pid}"_s}},
                         out_step(u"started"_s), QJsonObject{{u"hang"_s, true}}}));
        YtDlpRunner runner;
        RunThread thread(runner);
        thread.start();
        // Stopping before the first line could end the run before the program had started or
        // written its id.
        QTRY_COMPARE_WITH_TIMEOUT(thread.lines.loadRelaxed(), 1, 30000);
        // The run's own silence limit is far away: only the stop ends it.
        if (how == u"runner"_s)
            runner.stop();
        else
            thread.interrupt();
        QVERIFY(thread.wait(30000));
        QCOMPARE(thread.result.outcome, YtDlpResult::Outcome::Stopped);
        // Checked once, without retrying: the program must already be gone when run() returns.
        QVERIFY(!process_alive(pid_file));
    }

    void stopped_runner_starts_nothing_more() {
        fake->set_scenario(scenario_of({out_step(u"started"_s)}));
        YtDlpRunner runner;
        // A stop that comes before run() must still hold when run() is called.
        runner.stop();
        QCOMPARE(runner.run({u"--"_s, u"x"_s}).outcome, YtDlpResult::Outcome::Stopped);
        // Earlier tests have already run the shared fake, so an empty list relies on
        // set_scenario() starting the record afresh.
        QVERIFY(fake->calls().isEmpty());
    }

    void interrupted_worker_starts_nothing_more() {
        fake->set_scenario(scenario_of({out_step(u"started"_s)}));
        YtDlpRunner runner;
        RunThread thread(runner);
        // The interruption comes before start(), so starting the thread must not clear it.
        thread.interrupt();
        thread.start();
        QVERIFY(thread.wait(30000));
        QCOMPARE(thread.result.outcome, YtDlpResult::Outcome::Stopped);
        QVERIFY(fake->calls().isEmpty());
    }

    // A line handler that throws ends the run; the exception comes out of
    // run() only once the program is gone.
    void throwing_line_handler_ends_the_program() {
        const QString pid_file = fake->dir() + u"/pid_throw"_s;
        fake->set_scenario(
            scenario_of({QJsonObject{{u"write"_s, pid_file}, {u"text"_s, u"{pid}"_s}},
                         out_step(u"bad"_s), QJsonObject{{u"hang"_s, true}}}));
        YtDlpRunner runner;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runner.run({u"--"_s, u"x"_s}, [](const QByteArray &) {
                                     throw std::runtime_error("unreadable line");
                                 }));
        QVERIFY(!process_alive(pid_file));
    }

    void program_missing() {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        YtDlpRunner runner;
        const YtDlpResult result = runner.run({u"--"_s, u"x"_s});
        // PATH is restored before the checks, because a failing QCOMPARE returns at once and would
        // leave later code with the empty directory.
        qputenv("PATH", path);
        QCOMPARE(result.outcome, YtDlpResult::Outcome::Missing);
        // The same result, passed to throw_run_failure(), must surface as EngineMissing and not as
        // a general failure.
        QVERIFY_THROWS_EXCEPTION(kestrune::EngineMissing, kestrune::throw_run_failure(result));
    }
};

QTEST_GUILESS_MAIN(TestYtDlpRunner)
#include "tst_ytdlp_runner.moc"
