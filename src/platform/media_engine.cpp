#include "platform/media_engine.h"

#include "platform/download_failure_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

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
    return entry.endsWith(u".part"_s) || entry.endsWith(u".ytdl"_s);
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
    if (options.format)
        arguments << u"-f"_s << *options.format;
    for (const PostProcessor &step : options.postprocessors) {
        if (step.key == u"FFmpegExtractAudio")
            arguments << u"-x"_s << u"--audio-format"_s << step.preferredcodec;
    }
    if (options.proxy)
        arguments << u"--proxy"_s << *options.proxy;
    arguments << u"-o"_s << output_template(staging_name(split_stem(options.output_stem).name));
    arguments << u"--"_s << url;
    return arguments;
}

std::optional<ProgressRecord> parse_progress_line(QByteArrayView line) {
    const QByteArrayView marker(PROGRESS_MARKER);
    if (!line.startsWith(marker))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(line.sliced(marker.size()).trimmed().toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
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
    for (const QString &argument : arguments) {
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
    return {DownloadOutcome::Kind::Failed, reason};
}

void MediaEngine::stop() {
    runner_.stop();
}

} // namespace kestrune
