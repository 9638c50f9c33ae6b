/*
 * Finds yt-dlp, FFmpeg and a JavaScript runtime, asks the programs it finds for their versions,
 * and turns the answers into verdicts, command-line arguments and texts for the user. yt-dlp is
 * judged first, because its release date decides which runtimes are good enough; its ToolStatus is
 * then handed to the functions that judge or describe the runtime. The free functions work on the
 * statuses they are given, while ToolInventory searches and probes and keeps probe results, day
 * and time limit under one mutex. ToolCheck runs release answer, engine and runtime in that order
 * on its own thread, then emits the result.
 */
#include "platform/tool_inventory.h"

#include "platform/ytdlp_runner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The runtimes yt-dlp can use, in the order they are preferred: Deno is
// yt-dlp's own default, the others must be enabled.
constexpr const char16_t *RUNTIMES[] = {u"deno", u"node", u"bun", u"qjs"};

// The numbers of a dotted version ("v20.11.1" -> 20, 11, 1), as far as they
// go.
QList<int> version_numbers(const QString &version) {
    // Anchored at the start but not at the end, so a suffix is ignored: "2.3.0-rc.1" gives 2, 3, 0
    // and "v22" gives 22.
    static const QRegularExpression numbers(u"^v?(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const QRegularExpressionMatch match = numbers.match(version);
    QList<int> parts;
    // Stops at the first part that is absent. Text that does not start with a number leaves the
    // list empty, which runtime_problem() reports as unreadable.
    for (int group = 1; group <= 3 && match.hasMatch(); ++group) {
        if (match.captured(group).isEmpty())
            break;
        parts.append(match.captured(group).toInt());
    }
    return parts;
}

// Compares part by part from the most significant; the first difference decides. Parts missing
// from `have` count as 0 and parts beyond `need` are ignored: 1.2 satisfies 1.0.31 because 2 > 0
// in the second place, and 22.5.1 satisfies 22.
bool at_least(const QList<int> &have, const QList<int> &need) {
    for (qsizetype i = 0; i < need.size(); ++i) {
        const int part = i < have.size() ? have.at(i) : 0;
        if (part != need.at(i))
            return part > need.at(i);
    }
    return true;
}

// For texts only: searches, comparisons and yt-dlp's arguments use the plain name. A name without
// an entry, such as yt-dlp, comes back unchanged.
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

// Takes "2025.11.12" and also "2025.11.12.123456", whose last number is dropped, so two builds of
// one day compare as equal. Any other form, or a day that does not exist such as "2025.02.30",
// gives nothing, and the engine then counts as undated.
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

// Empty when no line has the expected form, which callers take to mean that the program does not
// run or did not tell its version. "deno 2.3.1 (stable)" gives "2.3.1"; for Node.js the leading
// "v" is left out.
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
    // Lets ^ match at the start of each line, so a warning printed before the version does no
    // harm. The first matching line counts.
    pattern.setPatternOptions(QRegularExpression::MultilineOption);
    return pattern.match(output).captured(1);
}

namespace {

// The minimums of the runtimes an engine release accepts; QuickJS is judged
// by its release date alone, and QuickJS-ng by none.
struct RuntimeMinimums {
    // Most significant part first, as at_least() compares them and dotted() prints them.
    QList<int> deno;
    QList<int> node;
    QList<int> bun;
};

// {1, 0, 31} becomes "1.0.31".
QString dotted(const QList<int> &numbers) {
    QStringList parts;
    for (const int part : numbers)
        parts << QString::number(part);
    return parts.join(u'.');
}

const QDate QUICKJS_MINIMUM(2023, 12, 9);

// Nothing for an engine that takes no runtime. An engine that cannot be
// judged yet (missing, or a version that is no date) is judged as the newest
// one, which installing yt-dlp brings.
std::optional<RuntimeMinimums> runtime_minimums(const ToolStatus &yt_dlp) {
    // The date counts only together with usable, so a default ToolStatus gets the newest minimums.
    // Callers use that to have a number to show when the real engine gives none.
    const bool dated = yt_dlp.usable && yt_dlp.release_date;
    if (dated && *yt_dlp.release_date < js_runtimes_option_since())
        return std::nullopt;
    // Engines dated 2025-11-12 to 2026-06-08 get these lower minimums; one dated 2026-06-09
    // already gets the higher ones below.
    if (dated && *yt_dlp.release_date < QDate(2026, 6, 9))
        return RuntimeMinimums{{2, 0}, {20}, {1, 0, 31}};
    return RuntimeMinimums{{2, 3, 0}, {22}, {1, 2, 11}};
}

} // namespace

// Empty has two meanings: this engine takes no runtime at all, or the name is not one of the four
// runtimes. Callers that put the result into a text must handle the empty case first.
QString runtime_minimum(const QString &name, const ToolStatus &yt_dlp) {
    const std::optional<RuntimeMinimums> minimums = runtime_minimums(yt_dlp);
    if (!minimums)
        return {};
    if (name == u"deno")
        return dotted(minimums->deno);
    if (name == u"node")
        return dotted(minimums->node);
    if (name == u"bun")
        return dotted(minimums->bun);
    if (name == u"qjs")
        return QUICKJS_MINIMUM.toString(Qt::ISODate);
    return {};
}

// Why this engine cannot use the runtime, or empty when it can; js_runtime() derives `usable` from
// exactly that. The engine is looked at before the version, since no version helps with an engine
// that takes no runtime.
QString runtime_problem(const QString &name, const QString &version, const ToolStatus &yt_dlp) {
    const QString shown = display_name(name) + (version.isEmpty() ? QString() : u' ' + version);
    const std::optional<RuntimeMinimums> minimums = runtime_minimums(yt_dlp);
    if (!minimums) {
        return QCoreApplication::translate("ToolInventory",
                                           "%1: not used by this yt-dlp (needs yt-dlp %2 or newer)")
            .arg(shown, js_runtimes_option_since().toString(u"yyyy.MM.dd"_s));
    }
    if (version.isEmpty())
        return QCoreApplication::translate("ToolInventory", "%1: did not say which version it is")
            .arg(shown);
    const QString too_old =
        QCoreApplication::translate("ToolInventory", "%1: too old for this yt-dlp (needs %2)")
            .arg(shown, runtime_minimum(name, yt_dlp));
    // Must come before the numeric comparison: "2021-03-27" would be read there as the number
    // 2021. As a date it lies before 2023-12-09 and is refused, while a QuickJS-ng version such as
    // "0.8.0" does not match the pattern and is accepted.
    if (name == u"qjs") {
        // QuickJS names its releases by date; QuickJS-ng counts versions.
        static const QRegularExpression date(u"^(\\d{4})-(\\d{2})-(\\d{2})$"_s);
        const QRegularExpressionMatch match = date.match(version);
        if (match.hasMatch() && QDate(match.captured(1).toInt(), match.captured(2).toInt(),
                                      match.captured(3).toInt()) < QUICKJS_MINIMUM) {
            return too_old;
        }
        return {};
    }
    // With the newest minimums, Node.js "v20.11.1" becomes 20, 11, 1 and fails against 22 at the
    // first part.
    const QList<int> numbers = version_numbers(version);
    if (numbers.isEmpty())
        return QCoreApplication::translate("ToolInventory", "%1: a version that cannot be read")
            .arg(shown);
    if ((name == u"deno" && !at_least(numbers, minimums->deno)) ||
        (name == u"node" && !at_least(numbers, minimums->node)) ||
        (name == u"bun" && !at_least(numbers, minimums->bun)))
        return too_old;
    return {};
}

// Fills in the verdict on a status whose origin, path and version are already known. Being stale
// does not take away `usable`: an old engine still runs and is still given work, with a problem
// text beside it.
void judge_ytdlp(ToolStatus &status, const QDate &today,
                 const std::optional<ReleaseAnswer> &releases) {
    // Clears an earlier verdict first, because the paths below set only the fields that apply to
    // them.
    status.usable = false;
    status.stale = false;
    status.newer_release.clear();
    status.problem.clear();
    if (status.origin == ToolStatus::Origin::Missing) {
        status.problem = QCoreApplication::translate("ToolInventory", "yt-dlp was not found.");
        return;
    }
    if (status.version.isEmpty()) {
        status.problem = QCoreApplication::translate("ToolInventory", "yt-dlp at %1 does not run.")
                             .arg(status.path);
        return;
    }
    status.usable = true;
    status.release_date = ytdlp_release_date(status.version);
    // With 2026.01.05 installed and 2026.02.01 as the latest, the copy is stale after 27 days
    // already. The age of the answer does not matter here: a newer release, once seen, stays
    // newer. A latest version that is no date falls through to the rule by age.
    if (releases && status.release_date) {
        const std::optional<QDate> latest = ytdlp_release_date(releases->latest);
        if (latest && *latest > *status.release_date) {
            status.stale = true;
            status.newer_release = releases->latest;
            status.problem =
                QCoreApplication::translate("ToolInventory",
                                            "yt-dlp %1 is out of date: a newer yt-dlp (%2) is "
                                            "available.")
                    .arg(status.version, releases->latest);
            return;
        }
        // The newest release, or newer: however old, nothing is newer.
        if (latest && releases->read_at.isValid() &&
            releases->read_at.date().daysTo(today) <= RELEASE_ANSWER_TRUSTED_DAYS)
            return;
    }
    // Reached when there is no release answer, or none recent enough to vouch for this copy.
    // Exactly STALE_AFTER_DAYS days is not stale yet, and a version without a date is never stale.
    // newer_release stays empty, by which tool_notice() picks its text.
    if (status.release_date && status.release_date->daysTo(today) > STALE_AFTER_DAYS) {
        status.stale = true;
        status.problem =
            QCoreApplication::translate(
                "ToolInventory",
                "yt-dlp %1 is %2 days old; the site has most likely changed since.")
                .arg(status.version, QString::number(status.release_date->daysTo(today)));
    }
}

// The one boundary for both takes_js_runtimes_option() and runtime_minimums(), so that the two
// agree on which dated engines take a runtime.
QDate js_runtimes_option_since() {
    return {2025, 11, 12};
}

// Stricter than runtime_minimums(): an engine whose version is no date is measured by the newest
// minimums, yet is not given the option, since it might not know it.
bool takes_js_runtimes_option(const ToolStatus &yt_dlp) {
    return yt_dlp.usable && yt_dlp.release_date &&
           *yt_dlp.release_date >= js_runtimes_option_since();
}

// Empty when nothing needs to be said to the engine. Node.js on PATH still gives arguments, and so
// does a Deno found anywhere but on PATH.
QStringList runtime_arguments(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    if (!takes_js_runtimes_option(yt_dlp) || !runtime.usable)
        return {};
    // yt-dlp looks for Deno on PATH by itself and enables no other runtime
    // unless asked to.
    if (runtime.name == u"deno" && runtime.origin == ToolStatus::Origin::Path)
        return {};
    // Two arguments, the second in the form "node:/usr/bin/node". It takes the plain name, not the
    // one from display_name().
    return {u"--js-runtimes"_s, runtime.name + u':' + runtime.path};
}

namespace {

// The runtime the engine refuses, named as the problem.
QString refused_runtime(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    // Expects a runtime that was found but not accepted. Without a version or a minimum to quote,
    // the problem text from runtime_problem() stands in.
    const QString needed = runtime_minimum(runtime.name, yt_dlp);
    if (runtime.version.isEmpty() || needed.isEmpty())
        return QCoreApplication::translate("ToolInventory",
                                           "The JavaScript runtime cannot be used (%1)")
            .arg(runtime.problem);
    return QCoreApplication::translate("ToolInventory",
                                       "The JavaScript runtime %1 %2 is too old for this yt-dlp "
                                       "(needs %3)")
        .arg(display_name(runtime.name), runtime.version, needed);
}

// What the user reads about a runtime that is missing or refused.
QString runtime_notice(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    if (runtime.origin == ToolStatus::Origin::Missing) {
        // Empty for an engine too old to take a runtime. The text then quotes the minimum for the
        // newest engine, which is the one an update would bring.
        const QString node = runtime_minimum(u"node"_s, yt_dlp);
        return QCoreApplication::translate("ToolInventory",
                                           "No usable JavaScript runtime was found, which yt-dlp "
                                           "needs for YouTube (Deno, or Node.js %1 or newer).")
            .arg(node.isEmpty() ? runtime_minimum(u"node"_s, ToolStatus{}) : node);
    }
    return QCoreApplication::translate("ToolInventory", "%1, so YouTube will most likely not work.")
        .arg(refused_runtime(yt_dlp, runtime));
}

} // namespace

// At most one notice, the gravest first: an engine that does not run, a stale engine without a
// runtime, a stale engine, then the runtime alone. Nothing when all is well.
std::optional<ToolNotice> tool_notice(const ToolStatus &yt_dlp, const ToolStatus &runtime) {
    if (!yt_dlp.usable) {
        const QString text =
            yt_dlp.origin == ToolStatus::Origin::Missing
                ? QCoreApplication::translate(
                      "ToolInventory",
                      "yt-dlp was not found, so no video can be listed or downloaded.")
                : QCoreApplication::translate(
                      "ToolInventory",
                      "yt-dlp at %1 does not run, so no video can be listed or downloaded.")
                      .arg(yt_dlp.path);
        return ToolNotice{text, QCoreApplication::translate("ToolInventory", "Install…")};
    }
    const bool runtime_missing = runtime.origin == ToolStatus::Origin::Missing;
    // Ahead of the plain stale case, so that both findings share one sentence. It does not ask
    // whether this engine takes a runtime, because the updated one will.
    if (yt_dlp.stale && runtime_missing) {
        return ToolNotice{QCoreApplication::translate(
                              "ToolInventory",
                              "yt-dlp %1 is out of date and no JavaScript runtime was found, so "
                              "YouTube will most likely not work.")
                              .arg(yt_dlp.version),
                          QCoreApplication::translate("ToolInventory", "Update…")};
    }
    // A missing runtime has returned above, so one that is not usable here was found and refused.
    if (yt_dlp.stale) {
        QString text =
            yt_dlp.newer_release.isEmpty()
                ? QCoreApplication::translate("ToolInventory",
                                              "yt-dlp %1 is more than 90 days old, so YouTube has "
                                              "most likely changed since.")
                      .arg(yt_dlp.version)
                : QCoreApplication::translate(
                      "ToolInventory",
                      "yt-dlp %1 is out of date: a newer yt-dlp (%2) is available.")
                      .arg(yt_dlp.version, yt_dlp.newer_release);
        // An engine that takes no runtime has no use for one yet.
        if (!runtime.usable && takes_js_runtimes_option(yt_dlp))
            text += u' ' + runtime_notice(yt_dlp, runtime);
        return ToolNotice{text, QCoreApplication::translate("ToolInventory", "Update…")};
    }
    // A missing runtime is told for any usable engine, a refused one only where the engine takes
    // the option: an older engine refuses whatever is found, and no other runtime would change
    // that.
    if (!runtime.usable && (takes_js_runtimes_option(yt_dlp) || runtime_missing))
        return ToolNotice{runtime_notice(yt_dlp, runtime),
                          QCoreApplication::translate("ToolInventory", "Install…")};
    return std::nullopt;
}

// A sentence to add to a failure, or empty when the tools are not the likely cause. A stale engine
// is blamed before the runtime, but only for a failure without a named cause.
QString likely_failure_cause(const ToolStatus &yt_dlp, const ToolStatus &runtime,
                             FailureCause cause) {
    if (!yt_dlp.usable)
        return {};
    // A cause the engine named (a private video, a missing folder, a 404)
    // is the cause, whatever the age of the engine.
    if (yt_dlp.stale && cause == FailureCause::Other) {
        return QCoreApplication::translate("ToolInventory",
                                           "yt-dlp %1 is out of date, which is the likely cause; "
                                           "update it in the Tools dialog.")
            .arg(yt_dlp.version);
    }
    // EngineOutdated reaches this point even with a stale engine, so there the runtime is what
    // gets named, if it is at fault.
    if (runtime.usable || !takes_js_runtimes_option(yt_dlp) ||
        (cause != FailureCause::Other && cause != FailureCause::EngineOutdated))
        return {};
    if (runtime.origin == ToolStatus::Origin::Missing) {
        return QCoreApplication::translate("ToolInventory",
                                           "No JavaScript runtime was found, which is the likely "
                                           "cause; install one in the Tools dialog.");
    }
    return QCoreApplication::translate(
               "ToolInventory", "%1, which is the likely cause; install Deno in the Tools dialog.")
        .arg(refused_runtime(yt_dlp, runtime));
}

// Tells yt-dlp where FFmpeg is when it lies in a place the application knows of. One found on PATH
// needs no argument, as yt-dlp searches there itself.
QStringList ffmpeg_arguments(const QString &yt_dlp_path, const FoundTool &ffmpeg) {
    if (ffmpeg.origin != ToolOrigin::Managed && ffmpeg.origin != ToolOrigin::BesideExecutable)
        return {};
    // yt-dlp also looks beside its own program. The folders are compared as text without resolving
    // links, so a linked folder counts as another one and the argument is passed.
    if (QFileInfo(ffmpeg.path).absolutePath() == QFileInfo(yt_dlp_path).absolutePath())
        return {};
    return {u"--ffmpeg-location"_s, ffmpeg.path};
}

// Created at first use, which the language makes safe across threads. The callers share one set of
// probe results.
ToolInventory &ToolInventory::instance() {
    static ToolInventory inventory;
    return inventory;
}

// Searches only; no program is started, so this does not wait for a probe.
QString ToolInventory::yt_dlp_path() {
    return find_tool(u"yt-dlp"_s, default_search_places()).path;
}

// Results are kept by path, modification time and size, so a program replaced in place is asked
// again without a call to refresh().
QString ToolInventory::probed_version(const QString &name, const QString &path) {
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    // Held until the end, also while the program runs: a second caller for the same file waits and
    // then finds the answer instead of starting it again. refresh() and the setters wait as well,
    // so calling them from a thread that must not block can stall it.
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
    // Added after the standard output, so a version there is found before one on the error output.
    // How the program ended is not asked; the text alone decides.
    output += result.stderr_tail.join(u'\n');
    QString version = version_from_output(name, output);
    // An empty version is kept too, so a program that gives no answer is not run again until its
    // file changes or refresh() is called.
    probes_.push_back({path, modified, size, version});
    return version;
}

// Search and version only; judging `usable` and `problem` is left to the caller, as the rules
// differ by tool.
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
        // In a block of its own, so that the lock is free again before the release answer is
        // loaded. status_of() above takes the same lock itself when it probes.
        std::lock_guard lock(mutex_);
        today = today_.value_or(QDate::currentDate());
    }
    // Uses the answer stored earlier; renewing it is left to check_releases().
    judge_ytdlp(status, today, JsonReleaseAnswerStore().load());
    return status;
}

ToolStatus ToolInventory::js_runtime() {
    return js_runtime(yt_dlp());
}

// Takes the engine already judged, so that callers holding one do not have it looked up again and
// get a verdict that fits it.
ToolStatus ToolInventory::js_runtime(const ToolStatus &yt_dlp) {
    // The first usable runtime wins, not the first one found: with Deno 1.46 and Node.js 22
    // installed the result is Node.js. With Deno 1.46 alone, that Deno is returned with its
    // problem, which says more than "not found".
    std::optional<ToolStatus> first_found;
    for (const char16_t *name : RUNTIMES) {
        ToolStatus status = status_of(QString::fromUtf16(name));
        if (status.origin == ToolStatus::Origin::Missing)
            continue;
        status.problem = runtime_problem(status.name, status.version, yt_dlp);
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
    const QString node = runtime_minimum(u"node"_s, yt_dlp);
    missing.problem = QCoreApplication::translate("ToolInventory",
                                                  "No JavaScript runtime was found; yt-dlp needs "
                                                  "one (Deno, or Node.js %1 or newer) to read "
                                                  "YouTube's pages.")
                          .arg(node.isEmpty() ? runtime_minimum(u"node"_s, ToolStatus{}) : node);
    return missing;
}

ToolStatus ToolInventory::ffmpeg() {
    ToolStatus status = status_of(u"ffmpeg"_s);
    if (status.origin == ToolStatus::Origin::Missing)
        status.problem = QCoreApplication::translate("ToolInventory", "FFmpeg was not found.");
    else if (status.version.isEmpty())
        status.problem = QCoreApplication::translate("ToolInventory", "FFmpeg at %1 does not run.")
                             .arg(status.path);
    // There is no minimum version for FFmpeg: one that tells its version is good enough.
    status.usable = status.problem.isEmpty();
    return status;
}

// The extra arguments for a yt-dlp run. FFmpeg is only searched for, not probed, and runtimes are
// probed only if the engine takes the option.
QStringList ToolInventory::engine_arguments() {
    const ToolStatus engine = yt_dlp();
    QStringList arguments =
        ffmpeg_arguments(engine.path, find_tool(u"ffmpeg"_s, default_search_places()));
    // A runtime this engine refuses is not passed: it would only warn.
    if (takes_js_runtimes_option(engine))
        arguments += runtime_arguments(engine, js_runtime(engine));
    return arguments;
}

QString ToolInventory::likely_failure_cause(FailureCause cause) {
    const ToolStatus engine = yt_dlp();
    // No runtime is probed where it cannot be the likely cause.
    const bool runtime_matters =
        takes_js_runtimes_option(engine) && !(engine.stale && cause == FailureCause::Other) &&
        (cause == FailureCause::Other || cause == FailureCause::EngineOutdated);
    // The qualifier is needed: inside the class the plain name means this method.
    return kestrune::likely_failure_cause(
        engine, runtime_matters ? js_runtime(engine) : ToolStatus{}, cause);
}

void ToolInventory::check_releases() {
    using namespace std::chrono_literals;
    QDateTime now = QDateTime::currentDateTimeUtc();
    {
        // The same day the age of yt-dlp is measured on.
        std::lock_guard lock(mutex_);
        // Replaces the day and keeps the time of day.
        if (today_)
            now.setDate(*today_);
    }
    JsonReleaseAnswerStore store;
    // The request is passed as a function, leaving it to refresh_release_answer() whether to make
    // it. The lock is no longer held, so a slow server does not hold up probes.
    refresh_release_answer(store, now, [] { return read_latest_ytdlp_release(10s); });
}

// Makes the next question run the programs again. It waits for a probe under way and then drops
// that result too. The stored release answer stays.
void ToolInventory::refresh() {
    std::lock_guard lock(mutex_);
    probes_.clear();
}

// Replaces the system's date in yt_dlp() and check_releases(), so that ages can be measured from a
// fixed day.
void ToolInventory::set_today(const QDate &today) {
    std::lock_guard lock(mutex_);
    today_ = today;
}

// Applies to probes that start afterwards; one under way is waited for and keeps its old limit.
void ToolInventory::set_probe_time_limit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    probe_limit_ = limit;
}

std::chrono::milliseconds ToolInventory::probe_time_limit() {
    std::lock_guard lock(mutex_);
    return probe_limit_;
}

// Interrupts first, so that the wait does not last for the whole check. The wait belongs in this
// destructor, as work() must not go on using an object whose own part is already gone.
ToolCheck::~ToolCheck() {
    interrupt();
    wait();
}

void ToolCheck::work() {
#ifdef Q_OS_LINUX
    // The check runs while the user starts to work in the window: it yields
    // to that, and so do the version probes it starts, which take the nice
    // value of the thread that starts them.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
#endif
    // The release answer is renewed before yt_dlp() reads it from the store; the other way round,
    // the verdict would rest on the previous answer.
    ToolInventory &inventory = ToolInventory::instance();
    inventory.check_releases();
    if (isInterruptionRequested())
        return;
    // The runtime is judged against this same status, so the two results sent together fit each
    // other.
    const ToolStatus engine = inventory.yt_dlp();
    const ToolStatus runtime = inventory.js_runtime(engine);
    // Asked again because a probe that was stopped gives an empty version, which would be shown as
    // a program that does not run.
    if (!isInterruptionRequested())
        Q_EMIT checked(engine, runtime);
}

} // namespace kestrune
