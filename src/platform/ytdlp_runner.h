#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>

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

    bool succeeded() const { return outcome == Outcome::Succeeded; }
};

// The one way the program runs yt-dlp: an argument list (never a shell),
// synchronously in the calling thread, standard output handed over line by
// line as it arrives. A run can be stopped from any thread; so can every run
// of the process at once, and every run of a thread whose interruption was
// requested (QThread::requestInterruption) ends by itself.
class YtDlpRunner final {
public:
    using LineHandler = std::function<void(const QByteArray &line)>;

    static constexpr std::chrono::milliseconds DEFAULT_SILENCE_LIMIT{60'000};

    YtDlpRunner();
    ~YtDlpRunner();
    YtDlpRunner(const YtDlpRunner &) = delete;
    YtDlpRunner &operator=(const YtDlpRunner &) = delete;

    // yt-dlp beside the executable first, then on PATH; empty when neither.
    static QString locate_program();

    void set_silence_limit(std::chrono::milliseconds limit) { silence_limit_ = limit; }
    // The directory yt-dlp runs in; empty for the program's own.
    void set_working_directory(const QString &directory) { working_directory_ = directory; }

    // Runs yt-dlp with the arguments and returns once it has ended. Every
    // complete line of standard output (without its line break) goes to
    // on_line, in the calling thread; a last line without a line break is
    // handed over at the end.
    YtDlpResult run(const QStringList &arguments, const LineHandler &on_line = {});

    // Thread-safe. Ends the current run (and makes the next one on this
    // runner end at once); the run returns Outcome::Stopped.
    void stop();

    // Thread-safe. Stops every run of the process that is going on now.
    static void stop_all();

private:
    std::chrono::milliseconds silence_limit_ = DEFAULT_SILENCE_LIMIT;
    QString working_directory_;
    std::atomic<bool> stop_requested_{false};
};

} // namespace kestrune
