#pragma once

#include "platform/engine_worker.h"
#include "platform/failure_cause.h"
#include "platform/program_locator.h"
#include "platform/release_check.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrune {

// What the program knows about one outside tool: yt-dlp, the JavaScript
// runtime that yt-dlp needs for YouTube, or FFmpeg.
struct ToolStatus {
    // Managed: the program's own copy; BesideExecutable: unpacked beside
    // kestrune(.exe); Path: found on PATH (see program_locator.h).
    using Origin = ToolOrigin;

    // The program's name: "yt-dlp", "deno", "node", "bun", "qjs", "ffmpeg".
    QString name;
    QString path;
    // As the program reports it ("2026.08.19", "2.1.4", "20.20.2"); empty
    // when it could not be asked.
    QString version;
    // yt-dlp's versions are its release dates.
    std::optional<QDate> release_date;
    Origin origin = Origin::Missing;
    bool usable = false;
    // A yt-dlp with a newer release out (or, when the release list cannot
    // tell, one older than STALE_AFTER_DAYS): it runs, but the site has most
    // likely changed since.
    bool stale = false;
    // The newer release the release list named; empty when it named none.
    QString newer_release;
    // Why the tool is missing, unusable or stale, in one sentence for the
    // user; empty when all is well.
    QString problem;
};

// yt-dlp follows the site closely; a release older than this is likely to
// fail on it (yt-dlp itself warns from the same age on).
inline constexpr int STALE_AFTER_DAYS = 90;
// The release date of the first yt-dlp that takes --js-runtimes; older ones
// refuse the option.
QDate js_runtimes_option_since();

// --- pure rules ---

// The release date a yt-dlp version names ("2026.08.19", or a nightly's
// "2026.08.19.123456"); nothing for any other text.
std::optional<QDate> ytdlp_release_date(const QString &version);

// The version in what `name --version` printed (for qjs: its help text).
QString version_from_output(const QString &name, const QString &output);

// The lowest version of a JavaScript runtime that this yt-dlp accepts, as
// the user reads it ("22", "2.3.0", "2023-12-09"); empty for a yt-dlp that
// takes no runtime at all. The minimums rose with yt-dlp 2026.06.09.
QString runtime_minimum(const QString &name, const ToolStatus &yt_dlp);

// Why this JavaScript runtime at this version cannot serve this yt-dlp, in
// the words the Tools dialog shows ("Node.js 20.20.2: too old for this
// yt-dlp (needs 22)"); empty when it can.
QString runtime_problem(const QString &name, const QString &version, const ToolStatus &yt_dlp);

// The judgement of a yt-dlp found at a version, on a given day, with what the
// release list last said: usable, stale, and the problem in words. Stale
// when the list names a newer release; not stale when a recent answer names
// none, however old the release; by the calendar only when there is no
// trusted answer.
void judge_ytdlp(ToolStatus &status, const QDate &today,
                 const std::optional<ReleaseAnswer> &releases = std::nullopt);

// Whether this yt-dlp takes --js-runtimes.
bool takes_js_runtimes_option(const ToolStatus &yt_dlp);

// The options every run of this yt-dlp gets so that it uses the runtime:
// "--js-runtimes NAME:PATH" when the runtime is one yt-dlp would not find
// or enable by itself (Deno outside PATH; Node, Bun and QuickJS always), and
// only for a yt-dlp that knows the option. Empty otherwise.
QStringList runtime_arguments(const ToolStatus &yt_dlp, const ToolStatus &runtime);

// What the user is told about the tools at start-up: one sentence and the
// button that opens the Tools dialog ("Install…" or "Update…"). Nothing when
// yt-dlp is there, recent, and has a JavaScript runtime to use.
struct ToolNotice {
    QString text;
    QString action;

    bool operator==(const ToolNotice &) const = default;
};
std::optional<ToolNotice> tool_notice(const ToolStatus &yt_dlp, const ToolStatus &runtime);

// The sentence added to the message of a failed listing or download of the
// given cause when the tools are the likely cause: an out-of-date yt-dlp
// when nothing else explains it, no JavaScript runtime when nothing else or
// an engine that cannot read the site does. Empty otherwise.
QString likely_failure_cause(const ToolStatus &yt_dlp, const ToolStatus &runtime,
                             FailureCause cause);

// "--ffmpeg-location PATH" when FFmpeg was found where yt-dlp does not look
// by itself (it looks beside itself and on PATH): a managed yt-dlp would
// otherwise miss the ffmpeg.exe shipped beside kestrune.exe. Every release
// takes the option.
QStringList ffmpeg_arguments(const QString &yt_dlp_path, const FoundTool &ffmpeg);

// --- the inventory of this run ---

// Finds the tools and asks each for its version. Looking is cheap and done
// on every question, so that a tool installed or removed meanwhile counts;
// the version probe of one file runs once per run (again only when the file
// changed) and may take seconds, so the questions that probe are for worker
// threads. A probe that hangs is ended after probe_time_limit(). Thread-safe.
class ToolInventory {
public:
    static ToolInventory &instance();

    // The yt-dlp every engine run uses; empty when there is none. Does not
    // probe.
    QString yt_dlp_path();

    // Judged with the release list's last answer (see check_releases); asks
    // no server.
    ToolStatus yt_dlp();
    // The first runtime of deno, node, bun and qjs that the chosen yt-dlp
    // accepts; when it accepts none, the first one found (with its
    // problem), else a missing "deno".
    ToolStatus js_runtime();
    ToolStatus js_runtime(const ToolStatus &yt_dlp);
    ToolStatus ffmpeg();

    // The options every run of the chosen yt-dlp gets (see
    // runtime_arguments and ffmpeg_arguments); probes no runtime for an
    // engine that takes none.
    QStringList engine_arguments();
    // likely_failure_cause() for the tools found.
    QString likely_failure_cause(FailureCause cause);

    // Asks yt-dlp's release list for its newest release, at most once a day
    // (see refresh_release_answer); blocks, for worker threads. Quiet when
    // the list cannot be read.
    void check_releases();

    // Forgets every probe, for after an installation or update.
    void refresh();

    // For tests: the day the age of yt-dlp is measured on, and the probe's
    // time limit.
    void set_today(const QDate &today);
    void set_probe_time_limit(std::chrono::milliseconds limit);
    std::chrono::milliseconds probe_time_limit();

private:
    struct Probe {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QString version;
    };

    QString probed_version(const QString &name, const QString &path);
    ToolStatus status_of(const QString &name);

    std::mutex mutex_;
    std::vector<Probe> probes_;
    std::optional<QDate> today_;
    std::chrono::milliseconds probe_limit_{10'000};
};

// Asks the inventory about yt-dlp and the JavaScript runtime on a thread of
// its own, so that the window does not wait for the probes, and hands the
// answers over through checked(). Destroying it ends a probe under way.
class ToolCheck final : public EngineWorker {
    Q_OBJECT
public:
    using EngineWorker::EngineWorker;
    ~ToolCheck() override;

Q_SIGNALS:
    void checked(const kestrune::ToolStatus &yt_dlp, const kestrune::ToolStatus &runtime);

protected:
    void work() override;
};

} // namespace kestrune
