#include "platform/ytdlp_runner.h"

#include "platform/program_locator.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <mutex>
#include <set>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// How often a waiting run looks at its stop flags.
constexpr int POLL_MS = 100;
// How long a stopped yt-dlp gets to go before it is killed.
constexpr int TERMINATE_GRACE_MS = 3000;
constexpr qsizetype STDERR_TAIL_LINES = 20;

std::mutex &registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<YtDlpRunner *> &registry() {
    static std::set<YtDlpRunner *> runners;
    return runners;
}

// Keeps a runner in the process-wide registry while it runs.
class Registration {
public:
    explicit Registration(YtDlpRunner *runner)
        : runner_(runner) {
        const std::lock_guard lock(registry_mutex());
        registry().insert(runner_);
    }
    ~Registration() {
        const std::lock_guard lock(registry_mutex());
        registry().erase(runner_);
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    YtDlpRunner *runner_;
};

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

// Makes sure no yt-dlp outlives its run, even when a line handler throws.
class ProcessGuard {
public:
    explicit ProcessGuard(QProcess &process)
        : process_(process) {}
    ~ProcessGuard() { end_process(process_); }
    ProcessGuard(const ProcessGuard &) = delete;
    ProcessGuard &operator=(const ProcessGuard &) = delete;

private:
    QProcess &process_;
};

// Output arrives in chunks that need not end at a line break: complete lines
// are taken out, the unfinished tail waits in the buffer for the next chunk.
template <typename Handle>
void take_lines(QByteArray &buffer, const QByteArray &chunk, Handle handle) {
    buffer += chunk;
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        qsizetype length = end - start;
        if (length > 0 && buffer.at(end - 1) == '\r')
            --length;
        handle(buffer.mid(start, length));
        start = end + 1;
    }
    buffer.remove(0, start);
}

} // namespace

YtDlpRunner::YtDlpRunner() = default;
YtDlpRunner::~YtDlpRunner() = default;

QString YtDlpRunner::locate_program() {
    return kestrune::locate_program(Program::YtDlp);
}

void YtDlpRunner::stop() {
    stop_requested_ = true;
}

void YtDlpRunner::stop_all() {
    const std::lock_guard lock(registry_mutex());
    for (YtDlpRunner *runner : registry())
        runner->stop();
}

YtDlpResult YtDlpRunner::run(const QStringList &arguments, const LineHandler &on_line) {
    YtDlpResult result;
    const auto stop_wanted = [this] {
        return stop_requested_.load() || QThread::currentThread()->isInterruptionRequested();
    };

    const QString program = locate_program();
    if (program.isEmpty()) {
        result.outcome = YtDlpResult::Outcome::Missing;
        return result;
    }
    const Registration registration(this);
    if (stop_wanted()) {
        result.outcome = YtDlpResult::Outcome::Stopped;
        return result;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!working_directory_.isEmpty())
        process.setWorkingDirectory(working_directory_);
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    const ProcessGuard guard(process);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(30'000)) {
        result.outcome = YtDlpResult::Outcome::Missing;
        return result;
    }

    QByteArray out_buffer;
    QByteArray err_buffer;
    const auto handle_out = [&](const QByteArray &line) {
        if (on_line)
            on_line(line);
    };
    const auto handle_err = [&](const QByteArray &line) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(u"ERROR: "_s))
            result.error_lines.append(text.mid(7));
        // "-v" adds yt-dlp's set-up lines; they tell the user nothing.
        if (text.startsWith(u"[debug] "_s))
            return;
        result.stderr_tail.append(text);
        if (result.stderr_tail.size() > STDERR_TAIL_LINES)
            result.stderr_tail.removeFirst();
    };
    const auto drain = [&] {
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        take_lines(out_buffer, out, handle_out);
        take_lines(err_buffer, err, handle_err);
        return !out.isEmpty() || !err.isEmpty();
    };

    QElapsedTimer silence;
    silence.start();
    for (;;) {
        if (stop_wanted()) {
            end_process(process);
            result.outcome = YtDlpResult::Outcome::Stopped;
            return result;
        }
        // Returns as soon as standard output has something, or the program
        // has ended; standard error is read into its buffer meanwhile.
        process.waitForReadyRead(POLL_MS);
        if (drain())
            silence.restart();
        if (process.state() == QProcess::NotRunning)
            break;
        if (silence.hasExpired(silence_limit_.count())) {
            end_process(process);
            result.outcome = YtDlpResult::Outcome::TimedOut;
            return result;
        }
    }
    drain();
    if (!out_buffer.isEmpty())
        handle_out(out_buffer);
    if (!err_buffer.isEmpty())
        handle_err(err_buffer);

    if (process.exitStatus() == QProcess::NormalExit) {
        result.exit_code = process.exitCode();
        result.outcome =
            result.exit_code == 0 ? YtDlpResult::Outcome::Succeeded : YtDlpResult::Outcome::Failed;
    } else {
        result.outcome = YtDlpResult::Outcome::Failed;
    }
    return result;
}

} // namespace kestrune
