#include "platform/media_engine.h"

#include "platform/child_process.h"
#include "platform/download_failure_text.h"
#include "platform/program_locator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// A target path stem as the directory the engine runs in (with its trailing
// separator, so that "/" stays the root; empty for the current directory)
// and the name the finished file takes.
struct StemParts {
    QString directory;
    QString name;
};

StemParts split_stem(const QString &stem) {
    const qsizetype cut = QDir::fromNativeSeparators(stem).lastIndexOf(u'/') + 1;
    return {stem.first(cut), stem.sliced(cut)};
}

bool unfinished(const QString &entry) {
    return std::any_of(UNFINISHED_SUFFIXES.begin(), UNFINISHED_SUFFIXES.end(),
                       [&entry](QStringView suffix) { return entry.endsWith(suffix); });
}

// Renames every finished file the engine left under the staging name (the
// media file, or the extracted audio) to the real name with the same ending.
// Gives the reason for the user when nothing could be named.
QString give_final_names(const StemParts &stem, const QString &staging) {
    const QDir directory(stem.directory.isEmpty() ? u"."_s : stem.directory);
    const QStringList made =
        directory.entryList({staging + u".*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    bool named = false;
    for (const QString &entry : made) {
        if (unfinished(entry))
            continue;
        const QString target = directory.filePath(stem.name + entry.sliced(staging.size()));
        // The same name left by an earlier, unrecognised download is replaced.
        QFile::remove(target);
        QFile file(directory.filePath(entry));
        if (!file.rename(target)) {
            return u"The finished file could not be renamed to %1: %2"_s.arg(
                QDir::toNativeSeparators(target), file.errorString());
        }
        named = true;
    }
    if (!named)
        return u"yt-dlp ended without error but left no finished file."_s;
    return {};
}

// yt-dlp extracts audio straight into its final name inside the unfinished
// folder, and on the next run takes an extraction cut short there for a
// finished one and moves it out. Only what yt-dlp resumes by design (.part,
// .ytdl) is kept from an earlier run of an audio-only download; the rest is
// fetched or made again.
void drop_cut_extraction(const StemParts &stem, const QString &staging) {
    const QDir folder(QDir(stem.directory.isEmpty() ? u"."_s : stem.directory)
                          .filePath(UNFINISHED_FOLDER.toString()));
    for (const QString &entry :
         folder.entryList({staging + u".*"_s}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!unfinished(entry))
            QFile::remove(folder.filePath(entry));
    }
}

} // namespace

QString staging_name(const QString &file_name) {
    const QByteArray digest =
        QCryptographicHash::hash(file_name.toUtf8(), QCryptographicHash::Sha256);
    return u"kestrune-"_s + QString::fromLatin1(digest.first(8).toHex());
}

QString output_template(const QString &staging_name) {
    return staging_name + u".%(ext)s"_s;
}

QStringList download_arguments(const EngineRunOptions &options, const QString &url) {
    // One JSON record per line on standard output, whatever the terminal:
    // that is the only progress form parsed back.
    QStringList arguments{u"--newline"_s, u"--progress"_s, u"--progress-template"_s,
                          u"download:"_s + QString::fromLatin1(PROGRESS_MARKER) + u"%(progress)j"_s,
                          u"--no-playlist"_s};
    // Relative to the download directory, which the engine runs in.
    arguments << u"--paths"_s << u"temp:"_s + UNFINISHED_FOLDER;
    // Format choice and conversion; each option exists in every supported
    // engine version (2023.03.04 on).
    const auto add = [&arguments](const QString &option, const std::optional<QString> &value) {
        if (value)
            arguments << option << *value;
    };
    add(u"-f"_s, options.format);
    add(u"-S"_s, options.format_sort);
    add(u"--merge-output-format"_s, options.merge_output_format);
    add(u"--remux-video"_s, options.remux_video);
    add(u"--recode-video"_s, options.recode_video);
    for (const PostProcessor &step : options.postprocessors) {
        if (step.key != u"FFmpegExtractAudio")
            continue;
        arguments << u"-x"_s;
        if (!step.preferredcodec.isEmpty())
            arguments << u"--audio-format"_s << step.preferredcodec;
        if (!step.preferredquality.isEmpty())
            arguments << u"--audio-quality"_s << step.preferredquality;
    }
    // "-" is standard input, read once at start-up as a configuration file.
    if (!private_options(options).isEmpty())
        arguments << u"--config-locations"_s << u"-"_s;
    // The template is the value of "-o" even when it begins with "-".
    arguments << u"-o"_s << output_template(staging_name(split_stem(options.output_stem).name));
    arguments << u"--"_s << url;
    return arguments;
}

QByteArray private_options(const EngineRunOptions &options) {
    if (!options.proxy)
        return {};
    // The engine splits its configuration as a POSIX shell would, without
    // expanding anything: inside double quotes only a backslash and a double
    // quote need a backslash before them.
    QString quoted = *options.proxy;
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u"--proxy \"%1\"\n"_s.arg(quoted).toUtf8();
}

namespace {

// Runs FFmpeg to its end, or until the download is stopped; only success
// counts, so its output goes nowhere.
bool run_ffmpeg(const QStringList &arguments, const std::atomic<bool> &stopped) {
    const QString ffmpeg = locate_program(Program::FFmpeg);
    if (ffmpeg.isEmpty())
        return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(ffmpeg);
    process.setArguments(arguments);
    start_child_process(process);
    if (!process.waitForStarted())
        return false;
    while (!process.waitForFinished(100) && process.state() != QProcess::NotRunning) {
        if (stopped || QThread::currentThread()->isInterruptionRequested()) {
            process.kill();
            process.waitForFinished();
            return false;
        }
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

DownloadOutcome MediaEngine::convert_container() {
    const QString container = *options_.final_container;
    const QString target = options_.output_stem + u'.' + container;
    if (QFileInfo::exists(target))
        return {DownloadOutcome::Kind::Succeeded, {}}; // the site offers it
    const QString source = options_.output_stem + u".mp4"_s;
    if (!QFileInfo::exists(source)) {
        return {DownloadOutcome::Kind::Failed,
                u"yt-dlp left no MP4 file to convert to "_s + container + u'.'};
    }
    // Written under a name that the completion test takes for unfinished.
    const QString partial = target + u".part"_s;
    const QStringList input{u"-nostdin"_s, u"-v"_s,   u"error"_s,  u"-y"_s,   u"-i"_s,
                            source,        u"-map"_s, u"0:v:0?"_s, u"-map"_s, u"0:a:0?"_s};
    const QStringList output{u"-f"_s, container, partial};
    // The streams as they are where the container takes them (H.264 and
    // AAC), re-encoded into those where it does not.
    const bool converted =
        run_ffmpeg(input + QStringList{u"-c"_s, u"copy"_s} + output, stopped_) ||
        (!stopped_ &&
         run_ffmpeg(input + QStringList{u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"aac"_s} + output,
                    stopped_));
    if (!converted) {
        QFile::remove(partial);
        if (stopped_ || QThread::currentThread()->isInterruptionRequested())
            return {DownloadOutcome::Kind::Stopped, {}};
        return {DownloadOutcome::Kind::Failed,
                u"FFmpeg could not convert the video to "_s + container + u'.'};
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return {DownloadOutcome::Kind::Failed, u"The converted file could not be renamed."_s};
    }
    QFile::remove(source);
    return {DownloadOutcome::Kind::Succeeded, {}};
}

MediaEngine::MediaEngine(EngineRunOptions options)
    : options_(std::move(options)) {
    runner_.set_silence_limit(SILENCE_LIMIT);
}

DownloadOutcome MediaEngine::download(const QString &url) {
    // Program arguments are C strings, so a NUL would quietly end one early:
    // the engine would write its file under a shorter name than the one the
    // completion test looks for, or fetch another address than the row's.
    if (options_.output_stem.contains(QChar(0))) {
        return {DownloadOutcome::Kind::Failed,
                u"The title holds a NUL character, which no file name can hold."_s};
    }
    const QStringList arguments = download_arguments(options_, url);
    const QByteArray standard_input = private_options(options_);
    for (const QString &argument : arguments + QStringList{QString::fromUtf8(standard_input)}) {
        if (argument.contains(QChar(0))) {
            return {
                DownloadOutcome::Kind::Failed,
                u"The link or a setting holds a NUL character, which yt-dlp cannot be given."_s};
        }
    }

    const StemParts stem = split_stem(options_.output_stem);
    if (!stem.directory.isEmpty() && !QDir().mkpath(stem.directory)) {
        return {DownloadOutcome::Kind::Failed, u"The download folder %1 cannot be created."_s.arg(
                                                   QDir::toNativeSeparators(stem.directory))};
    }
    runner_.set_working_directory(stem.directory);
    const bool extracts_audio =
        std::any_of(options_.postprocessors.cbegin(), options_.postprocessors.cend(),
                    [](const PostProcessor &step) { return step.key == u"FFmpegExtractAudio"; });
    if (extracts_audio)
        drop_cut_extraction(stem, staging_name(stem.name));

    runner_.set_standard_input(standard_input);
    const YtDlpResult result = runner_.run(arguments, [this](const QByteArray &line) {
        const std::optional<ProgressRecord> record = parse_progress_line(line);
        if (!record)
            return;
        for (const ProgressHook &hook : options_.progress_hooks)
            hook(*record);
    });

    switch (result.outcome) {
    case YtDlpResult::Outcome::Succeeded:
        if (const QString problem = give_final_names(stem, staging_name(stem.name));
            !problem.isEmpty()) {
            return {DownloadOutcome::Kind::Failed, problem};
        }
        if (options_.final_container)
            return convert_container();
        return {DownloadOutcome::Kind::Succeeded, {}};
    case YtDlpResult::Outcome::Stopped:
        return {DownloadOutcome::Kind::Stopped, {}};
    case YtDlpResult::Outcome::Missing:
    case YtDlpResult::Outcome::Failed:
    case YtDlpResult::Outcome::TimedOut:
        break;
    }
    DownloadFailure failure;
    failure.engine_missing = result.outcome == YtDlpResult::Outcome::Missing;
    failure.proxy_used = options_.proxy.has_value();
    failure.exit_code = result.exit_code;
    failure.error_lines = result.error_lines;
    QString reason = readable_download_failure(failure);
    if (result.outcome == YtDlpResult::Outcome::TimedOut && result.error_lines.isEmpty())
        reason = u"yt-dlp stopped answering and was ended."_s;
    if (!result.likely_cause.isEmpty())
        reason += u' ' + result.likely_cause;
    return {DownloadOutcome::Kind::Failed, reason};
}

void MediaEngine::stop() {
    stopped_ = true;
    runner_.stop();
}

} // namespace kestrune
