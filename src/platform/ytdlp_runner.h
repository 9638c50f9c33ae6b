#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace kestrune {

// How one yt-dlp run ended.
struct YtDlpResult {
    enum class Outcome {
        Succeeded, // exit code 0
        Failed,    // another exit code, or a crash
        Stopped,   // stopped from outside (quitting)
        TimedOut,  // printed nothing for longer than the silence limit
        Missing,   // the program could not be found or started
    };

    Outcome outcome = Outcome::Missing;
    int exit_code = -1;
    // Every "ERROR:" line of standard error, in order, without the prefix.
    QStringList error_lines;
    // The last lines of standard error, whatever they say, for runs that die
    // without an ERROR line.
    QStringList stderr_tail;
    // For a failed or silent engine run: the sentence naming the tools as
    // the likely cause (see likely_failure_cause), or empty.
    QString likely_cause;

    bool succeeded() const { return outcome == Outcome::Succeeded; }
    // Takes in one line of standard error.
    void add_stderr_line(const QString &line);
};

// The one way the program runs yt-dlp: an argument list (never a shell),
// synchronously in the calling thread, standard output handed over line by
// line as it arrives. While it runs, the calling thread runs a local event
// loop driven by the process's signals and a silence timer. A run ends early
// when stop() is called from any thread, or when the stop token of its
// thread (see EngineStopScope) asks for it.
class YtDlpRunner final {
public:
    using LineHandler = std::function<void(const QByteArray &line)>;

    static constexpr std::chrono::milliseconds DEFAULT_SILENCE_LIMIT{60'000};

    YtDlpRunner();
    ~YtDlpRunner();
    YtDlpRunner(const YtDlpRunner &) = delete;
    YtDlpRunner &operator=(const YtDlpRunner &) = delete;

    // The yt-dlp every run uses (see ToolInventory); empty when there is
    // none.
    static QString locate_program();

    // How long the program may print nothing before it is ended.
    void set_silence_limit(std::chrono::milliseconds limit) { silence_limit_ = limit; }
    // What yt-dlp reads on its standard input; nothing (end of file at once)
    // when empty.
    void set_standard_input(QByteArray bytes) { standard_input_ = std::move(bytes); }
    // The environment of the program; the process's own when never set.
    void set_environment(const QProcessEnvironment &environment) { environment_ = environment; }
    // The program to run instead of the located yt-dlp; it gets the
    // arguments alone, without the engine's own options.
    void set_program(const QString &program) { program_ = program; }
    // The directory yt-dlp runs in; empty for the program's own.
    void set_working_directory(const QString &directory) { working_directory_ = directory; }

    // Runs yt-dlp with the engine's own options (ToolInventory::
    // engine_arguments) and the arguments, and returns once it has ended. Every
    // complete line of standard output (without its line break) goes to
    // on_line, in the calling thread; a last line without a line break is
    // handed over at the end. An exception thrown by on_line ends the run
    // and leaves run() once the program is gone.
    YtDlpResult run(const QStringList &arguments, const LineHandler &on_line = {});

    // Thread-safe. Ends the current run with a queued call into its thread
    // (and makes the next run on this runner end at once); the run returns
    // Outcome::Stopped.
    void stop();

private:
    std::chrono::milliseconds silence_limit_ = DEFAULT_SILENCE_LIMIT;
    QByteArray standard_input_;
    QString working_directory_;
    std::optional<QProcessEnvironment> environment_;
    QString program_;
    std::stop_source stop_source_;
};

// While one lives, every engine run of the thread that made it ends once the
// token's source asks for a stop, and a run started after that ends at once.
// A worker thread opens one around its work, so that whoever owns the worker
// can end the runs deep inside it without knowing their runners.
class EngineStopScope {
public:
    explicit EngineStopScope(std::stop_token token);
    ~EngineStopScope();
    EngineStopScope(const EngineStopScope &) = delete;
    EngineStopScope &operator=(const EngineStopScope &) = delete;

private:
    std::stop_token previous_;
};

} // namespace kestrune
