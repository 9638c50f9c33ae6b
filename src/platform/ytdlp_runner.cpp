#include "platform/ytdlp_runner.h"

#include "platform/child_process.h"
#include "platform/engine_guard.h"
#include "platform/failure_cause.h"
#include "platform/program_locator.h"
#include "platform/tool_inventory.h"
#include "platform/ytdlp_output.h"

#include <QEventLoop>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <exception>
#include <utility>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// How long a stopped yt-dlp gets to go before it is killed.
constexpr int TERMINATE_GRACE_MS = 3000;
constexpr qsizetype STDERR_TAIL_LINES = 20;

// The stop token of the innermost EngineStopScope of this thread.
thread_local std::stop_token thread_stop_token;

// Ends yt-dlp together with whatever it started (FFmpeg for a merge or an
// audio extraction): first politely, then for good. A .part file stays for
// the next run to resume.
void end_process(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = process.processId();
#ifdef Q_OS_UNIX
    // yt-dlp leads its own process group (see run()), so a negative pid
    // reaches its children too.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGTERM);
    if (process.waitForFinished(TERMINATE_GRACE_MS))
        return;
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#else
    // taskkill /T takes the child processes along; /F because yt-dlp has no
    // window to receive a polite close.
    if (pid > 0)
        QProcess::execute(u"taskkill"_s, {u"/T"_s, u"/F"_s, u"/PID"_s, QString::number(pid)});
    if (process.waitForFinished(TERMINATE_GRACE_MS))
        return;
#endif
    process.kill();
    process.waitForFinished(TERMINATE_GRACE_MS);
}

// Makes sure no yt-dlp outlives its run, whichever way run() is left. The
// process's signals go nowhere any more while it is being ended.
class ProcessGuard {
public:
    explicit ProcessGuard(QProcess &process)
        : process_(process) {}
    ~ProcessGuard() {
        QObject::disconnect(&process_, nullptr, nullptr, nullptr);
        end_process(process_);
    }
    ProcessGuard(const ProcessGuard &) = delete;
    ProcessGuard &operator=(const ProcessGuard &) = delete;

private:
    QProcess &process_;
};

// Queues the end of a run into the thread whose event loop runs it; the
// callback itself runs in the thread that asked for the stop.
struct QueueStop {
    QEventLoop *loop;
    std::function<void()> *stop;
    void operator()() const {
        QMetaObject::invokeMethod(
            loop, [stop = stop] { (*stop)(); }, Qt::QueuedConnection);
    }
};

} // namespace

void YtDlpResult::add_stderr_line(const QString &line) {
    if (std::optional<QString> error = error_line_text(line))
        error_lines.append(*error);
    // "-v" adds yt-dlp's set-up lines; they tell the user nothing.
    if (line.startsWith(u"[debug] "_s))
        return;
    stderr_tail.append(line);
    if (stderr_tail.size() > STDERR_TAIL_LINES)
        stderr_tail.removeFirst();
}

EngineStopScope::EngineStopScope(std::stop_token token)
    : previous_(std::exchange(thread_stop_token, std::move(token))) {}

EngineStopScope::~EngineStopScope() {
    thread_stop_token = std::move(previous_);
}

YtDlpRunner::YtDlpRunner() = default;
YtDlpRunner::~YtDlpRunner() = default;

QString YtDlpRunner::locate_program() {
    return ToolInventory::instance().yt_dlp_path();
}

void YtDlpRunner::stop() {
    stop_source_.request_stop();
}

YtDlpResult YtDlpRunner::run(const QStringList &arguments, const LineHandler &on_line) {
    using Outcome = YtDlpResult::Outcome;
    YtDlpResult result;
    const std::stop_token own_token = stop_source_.get_token();
    const std::stop_token thread_token = thread_stop_token;
    if (own_token.stop_requested() || thread_token.stop_requested() ||
        QThread::currentThread()->isInterruptionRequested()) {
        result.outcome = Outcome::Stopped;
        return result;
    }
    const QString program = program_.isEmpty() ? locate_program() : program_;
    if (program.isEmpty()) {
        result.outcome = Outcome::Missing;
        return result;
    }
    // The engine gets what it needs from the tools found beside it (the
    // JavaScript runtime); another program runs with the arguments alone.
    const QStringList all_arguments =
        program_.isEmpty() ? ToolInventory::instance().engine_arguments() + arguments : arguments;

    // How the run ended, set once by whatever ended it first.
    enum class Ending { Running, Finished, Stopped, TimedOut, NotStarted, HandlerThrew };
    Ending ending = Ending::Running;
    std::exception_ptr handler_error;
    LineBuffer out_lines;
    LineBuffer err_lines;

    QEventLoop loop;
    const auto end_with = [&](Ending how) {
        if (ending != Ending::Running)
            return;
        ending = how;
        loop.quit();
    };
    std::function<void()> stop_run = [&] { end_with(Ending::Stopped); };

    const auto handle_out = [&](const QByteArray &line) {
        if (!on_line || handler_error)
            return;
        try {
            on_line(line);
        } catch (...) {
            // Nothing may be thrown through the event loop: kept until the
            // program has been ended, then thrown on.
            handler_error = std::current_exception();
            end_with(Ending::HandlerThrew);
        }
    };
    const auto handle_err = [&](const QByteArray &line) {
        result.add_stderr_line(QString::fromUtf8(line));
    };

    QProcess process;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(silence_limit_);

    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        silence.start();
        for (const QByteArray &line : out_lines.feed(process.readAllStandardOutput()))
            handle_out(line);
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        silence.start();
        for (const QByteArray &line : err_lines.feed(process.readAllStandardError()))
            handle_err(line);
    });
    QObject::connect(&process, &QProcess::finished, &loop, [&] { end_with(Ending::Finished); });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end_with(Ending::NotStarted);
    });
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { end_with(Ending::TimedOut); });

    process.setProgram(program);
    process.setArguments(all_arguments);
    if (environment_)
        process.setProcessEnvironment(*environment_);
    if (!working_directory_.isEmpty())
        process.setWorkingDirectory(working_directory_);
    if (standard_input_.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([parent = ::getpid()] {
        // Its own process group, so that ending it ends FFmpeg too.
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // Should the program be killed outright, yt-dlp goes with it. This
        // is not inherited by the FFmpeg that yt-dlp starts: the engine
        // guard ends the whole group for that.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
#endif
    });
#endif
    // Declared before the process guard, so that the note goes only once the
    // process has been ended.
    qint64 group = 0;
    const auto unnote = qScopeGuard([&group] { engine_guard::engine_ended(group); });
    const ProcessGuard guard(process);
    QObject::connect(&process, &QProcess::started, &loop, [&] {
        group = process.processId();
        engine_guard::engine_started(group);
        if (!standard_input_.isEmpty()) {
            // A few hundred bytes: the pipe takes them at once.
            process.write(standard_input_);
            process.closeWriteChannel();
        }
    });
    {
        // A stop asked for before this point is queued at once and ends the
        // loop as soon as it runs.
        const std::stop_callback own_stop(own_token, QueueStop{&loop, &stop_run});
        const std::stop_callback thread_stop(thread_token, QueueStop{&loop, &stop_run});
        start_child_process(process,
                            standard_input_.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
        silence.start();
        // A start that failed at once has already said so.
        if (ending == Ending::Running)
            loop.exec();
    }

    switch (ending) {
    case Ending::NotStarted:
        result.outcome = Outcome::Missing;
        return result;
    case Ending::Running: // the application quit the loop of its own thread
    case Ending::Stopped:
        end_process(process);
        result.outcome = Outcome::Stopped;
        return result;
    case Ending::TimedOut:
        end_process(process);
        result.outcome = Outcome::TimedOut;
        // Why it went quiet is unknown.
        if (program_.isEmpty())
            result.likely_cause =
                ToolInventory::instance().likely_failure_cause(FailureCause::Other);
        return result;
    case Ending::HandlerThrew:
        end_process(process);
        std::rethrow_exception(handler_error);
    case Ending::Finished:
        break;
    }

    // Whatever came after the last ready-read, then the unfinished last lines.
    for (const QByteArray &line : out_lines.feed(process.readAllStandardOutput()))
        handle_out(line);
    if (const std::optional<QByteArray> last = out_lines.finish())
        handle_out(*last);
    for (const QByteArray &line : err_lines.feed(process.readAllStandardError()))
        handle_err(line);
    if (const std::optional<QByteArray> last = err_lines.finish())
        handle_err(*last);
    if (handler_error)
        std::rethrow_exception(handler_error);

    if (process.exitStatus() == QProcess::NormalExit) {
        result.exit_code = process.exitCode();
        result.outcome = result.exit_code == 0 ? Outcome::Succeeded : Outcome::Failed;
    } else {
        result.outcome = Outcome::Failed;
    }
    // An old engine is no likely cause of a failure the engine could name.
    if (result.outcome == Outcome::Failed && program_.isEmpty()) {
        result.likely_cause = ToolInventory::instance().likely_failure_cause(
            result.error_lines.isEmpty() ? FailureCause::Other
                                         : failure_cause(result.error_lines.constLast()));
    }
    return result;
}

} // namespace kestrune
