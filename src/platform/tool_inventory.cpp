#include "platform/tool_inventory.h"

#include "platform/ytdlp_runner.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The runtimes yt-dlp can use, in the order they are preferred: Deno is
// yt-dlp's own default, the others must be enabled.
constexpr const char16_t *RUNTIMES[] = {u"deno", u"node", u"bun", u"qjs"};

// The numbers of a dotted version ("v20.11.1" -> 20, 11, 1), as far as they
// go.
QList<int> version_numbers(const QString &version) {
    static const QRegularExpression numbers(u"^v?(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const QRegularExpressionMatch match = numbers.match(version);
    QList<int> parts;
    for (int group = 1; group <= 3 && match.hasMatch(); ++group) {
        if (match.captured(group).isEmpty())
            break;
        parts.append(match.captured(group).toInt());
    }
    return parts;
}

bool at_least(const QList<int> &have, const QList<int> &need) {
    for (qsizetype i = 0; i < need.size(); ++i) {
        const int part = i < have.size() ? have.at(i) : 0;
        if (part != need.at(i))
            return part > need.at(i);
    }
    return true;
}

QString display_name(const QString &name) {
    if (name == u"deno")
        return u"Deno"_s;
    if (name == u"node")
        return u"Node.js"_s;
    if (name == u"bun")
        return u"Bun"_s;
    if (name == u"qjs")
        return u"QuickJS"_s;
    if (name == u"ffmpeg")
        return u"FFmpeg"_s;
    return name;
}

// What to ask a program for its version.
QStringList version_arguments(const QString &name) {
    if (name == u"ffmpeg")
        return {u"-version"_s};
    // QuickJS has no version option; its help text begins with the version.
    if (name == u"qjs")
        return {u"-h"_s};
    return {u"--version"_s};
}

} // namespace

std::optional<QDate> ytdlp_release_date(const QString &version) {
    static const QRegularExpression date(u"^(\\d{4})\\.(\\d{2})\\.(\\d{2})(?:\\.\\d+)?$"_s);
    const QRegularExpressionMatch match = date.match(version.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString version_from_output(const QString &name, const QString &output) {
    QRegularExpression pattern;
    if (name == u"deno")
        pattern.setPattern(u"^deno (\\S+)"_s);
    else if (name == u"node")
        pattern.setPattern(u"^v(\\d\\S*)"_s);
    else if (name == u"qjs")
        pattern.setPattern(u"^QuickJS(?:-ng)? version (\\S+)"_s);
    else if (name == u"ffmpeg")
        pattern.setPattern(u"^ffmpeg version (\\S+)"_s);
    else
        pattern.setPattern(u"^(\\d\\S*)"_s); // yt-dlp, bun: the bare version
    pattern.setPatternOptions(QRegularExpression::MultilineOption);
    return pattern.match(output).captured(1);
}

QString runtime_problem(const QString &name, const QString &version) {
    const QString shown = display_name(name);
    if (version.isEmpty())
        return shown + u" did not say which version it is."_s;
    const auto too_old = [&](const QString &needed) -> QString {
        return shown + u" "_s + version + u" is too old for yt-dlp, which needs "_s + needed +
               u" or newer."_s;
    };
    if (name == u"qjs") {
        // QuickJS names its releases by date; QuickJS-ng counts versions.
        static const QRegularExpression date(u"^(\\d{4})-(\\d{2})-(\\d{2})$"_s);
        const QRegularExpressionMatch match = date.match(version);
        if (match.hasMatch() && QDate(match.captured(1).toInt(), match.captured(2).toInt(),
                                      match.captured(3).toInt()) < QDate(2023, 12, 9)) {
            return too_old(u"2023-12-09"_s);
        }
        return {};
    }
    const QList<int> numbers = version_numbers(version);
    if (numbers.isEmpty())
        return shown + u" reported a version that cannot be read: "_s + version;
    if (name == u"deno" && !at_least(numbers, {2}))
        return too_old(u"version 2"_s);
    if (name == u"node" && !at_least(numbers, {20}))
        return too_old(u"version 20"_s);
    if (name == u"bun" && !at_least(numbers, {1, 0, 31}))
        return too_old(u"version 1.0.31"_s);
    return {};
}

void judge_ytdlp(ToolStatus &status, const QDate &today) {
    status.usable = false;
    status.stale = false;
    status.problem.clear();
    if (status.origin == ToolStatus::Origin::Missing) {
        status.problem = u"yt-dlp was not found."_s;
        return;
    }
    if (status.version.isEmpty()) {
        status.problem = u"yt-dlp at "_s + status.path + u" does not run."_s;
        return;
    }
    status.usable = true;
    status.release_date = ytdlp_release_date(status.version);
    if (status.release_date && status.release_date->daysTo(today) > STALE_AFTER_DAYS) {
        status.stale = true;
        status.problem = u"yt-dlp "_s + status.version + u" is "_s +
                         QString::number(status.release_date->daysTo(today)) +
                         u" days old; the site has most likely changed since."_s;
    }
}

QDate js_runtimes_option_since() {
    return {2025, 11, 12};
}

bool takes_js_runtimes_option(const ToolStatus &yt_dlp) {
    return yt_dlp.usable && yt_dlp.release_date &&
           *yt_dlp.release_date >= js_runtimes_option_since();
}

QStringList runtime_arguments(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    if (!takes_js_runtimes_option(yt_dlp) || !runtime.usable)
        return {};
    // yt-dlp looks for Deno on PATH by itself and enables no other runtime
    // unless asked to.
    if (runtime.name == u"deno" && runtime.origin == ToolStatus::Origin::Path)
        return {};
    return {u"--js-runtimes"_s, runtime.name + u':' + runtime.path};
}

std::optional<ToolNotice> tool_notice(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    if (!yt_dlp.usable) {
        const QString text = yt_dlp.origin == ToolStatus::Origin::Missing
                                 ? u"yt-dlp was not found, so no video can be listed or "
                                   "downloaded."_s
                                 : u"yt-dlp at "_s + yt_dlp.path +
                                       u" does not run, so no video can be listed or "
                                       "downloaded."_s;
        return ToolNotice{text, u"Install…"_s};
    }
    if (yt_dlp.stale && !runtime.usable) {
        return ToolNotice{u"yt-dlp "_s + yt_dlp.version +
                              u" is out of date and no JavaScript runtime was found, so "
                              "YouTube will most likely not work."_s,
                          u"Update…"_s};
    }
    if (yt_dlp.stale) {
        return ToolNotice{u"yt-dlp "_s + yt_dlp.version +
                              u" is more than 90 days old, so YouTube has most likely "
                              "changed since."_s,
                          u"Update…"_s};
    }
    if (!runtime.usable) {
        return ToolNotice{u"No usable JavaScript runtime was found, which yt-dlp needs for "
                          "YouTube (Deno, or Node.js 20 or newer)."_s,
                          u"Install…"_s};
    }
    return std::nullopt;
}

QString likely_failure_cause(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    if (!yt_dlp.usable)
        return {};
    if (yt_dlp.stale) {
        return u"yt-dlp "_s + yt_dlp.version +
               u" is out of date, which is the likely cause; update it in the Tools dialog."_s;
    }
    if (!runtime.usable && takes_js_runtimes_option(yt_dlp)) {
        return u"No JavaScript runtime was found, which is the likely cause; install one in the "
               "Tools dialog."_s;
    }
    return {};
}

QStringList ffmpeg_arguments(const QString &yt_dlp_path, const FoundTool &ffmpeg) {
    if (ffmpeg.origin != ToolOrigin::Managed && ffmpeg.origin != ToolOrigin::BesideExecutable)
        return {};
    if (QFileInfo(ffmpeg.path).absolutePath() == QFileInfo(yt_dlp_path).absolutePath())
        return {};
    return {u"--ffmpeg-location"_s, ffmpeg.path};
}

ToolInventory &ToolInventory::instance() {
    static ToolInventory inventory;
    return inventory;
}

QString ToolInventory::yt_dlp_path() {
    return find_tool(u"yt-dlp"_s, default_search_places()).path;
}

QString ToolInventory::probed_version(const QString &name, const QString &path) {
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    std::lock_guard lock(mutex_);
    for (const Probe &probe : probes_) {
        if (probe.path == path && probe.modified == modified && probe.size == size)
            return probe.version;
    }
    // The probe is an engine run of its own: it ends with the worker that
    // waits for it, and a program that hangs is ended at the time limit.
    YtDlpRunner runner;
    runner.set_program(path);
    runner.set_silence_limit(probe_limit_);
    QString output;
    const YtDlpResult result = runner.run(version_arguments(name), [&](const QByteArray &line) {
        output += QString::fromUtf8(line) + u'\n';
    });
    if (result.outcome == YtDlpResult::Outcome::Stopped)
        return {}; // not an answer: asked again next time
    output += result.stderr_tail.join(u'\n');
    QString version = version_from_output(name, output);
    probes_.push_back({path, modified, size, version});
    return version;
}

ToolStatus ToolInventory::status_of(const QString &name) {
    ToolStatus status;
    status.name = name;
    const FoundTool found = find_tool(name, default_search_places());
    status.path = found.path;
    status.origin = found.origin;
    if (found.origin != ToolStatus::Origin::Missing)
        status.version = probed_version(name, found.path);
    return status;
}

ToolStatus ToolInventory::yt_dlp() {
    ToolStatus status = status_of(u"yt-dlp"_s);
    QDate today;
    {
        std::lock_guard lock(mutex_);
        today = today_.value_or(QDate::currentDate());
    }
    judge_ytdlp(status, today);
    return status;
}

ToolStatus ToolInventory::js_runtime() {
    std::optional<ToolStatus> first_found;
    for (const char16_t *name : RUNTIMES) {
        ToolStatus status = status_of(QString::fromUtf16(name));
        if (status.origin == ToolStatus::Origin::Missing)
            continue;
        status.problem = runtime_problem(status.name, status.version);
        status.usable = status.problem.isEmpty();
        if (status.usable)
            return status;
        if (!first_found)
            first_found = status;
    }
    if (first_found)
        return *first_found;
    ToolStatus missing;
    missing.name = u"deno"_s;
    missing.problem = u"No JavaScript runtime was found; yt-dlp needs one (Deno, or Node.js 20 or "
                      "newer) to read YouTube's pages."_s;
    return missing;
}

ToolStatus ToolInventory::ffmpeg() {
    ToolStatus status = status_of(u"ffmpeg"_s);
    if (status.origin == ToolStatus::Origin::Missing)
        status.problem = u"FFmpeg was not found."_s;
    else if (status.version.isEmpty())
        status.problem = u"FFmpeg at "_s + status.path + u" does not run."_s;
    status.usable = status.problem.isEmpty();
    return status;
}

QStringList ToolInventory::engine_arguments() {
    const ToolStatus engine = yt_dlp();
    QStringList arguments =
        ffmpeg_arguments(engine.path, find_tool(u"ffmpeg"_s, default_search_places()));
    if (takes_js_runtimes_option(engine))
        arguments += runtime_arguments(engine, js_runtime());
    return arguments;
}

QString ToolInventory::likely_failure_cause() {
    const ToolStatus engine = yt_dlp();
    return kestrune::likely_failure_cause(engine, engine.stale ? ToolStatus{} : js_runtime());
}

void ToolInventory::refresh() {
    std::lock_guard lock(mutex_);
    probes_.clear();
}

void ToolInventory::set_today(const QDate &today) {
    std::lock_guard lock(mutex_);
    today_ = today;
}

void ToolInventory::set_probe_time_limit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    probe_limit_ = limit;
}

std::chrono::milliseconds ToolInventory::probe_time_limit() {
    std::lock_guard lock(mutex_);
    return probe_limit_;
}

ToolCheck::~ToolCheck() {
    interrupt();
    wait();
}

void ToolCheck::work() {
    ToolInventory &inventory = ToolInventory::instance();
    const ToolStatus engine = inventory.yt_dlp();
    const ToolStatus runtime = inventory.js_runtime();
    if (!isInterruptionRequested())
        Q_EMIT checked(engine, runtime);
}

} // namespace kestrune
