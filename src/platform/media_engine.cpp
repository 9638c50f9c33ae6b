#include "platform/media_engine.h"

#include "platform/download_failure_text.h"

using namespace Qt::StringLiterals;

namespace kestrune {

QString output_template(const QString &output_stem) {
    QString escaped = output_stem;
    escaped.replace(u'%', u"%%"_s);
    return escaped + u".%(ext)s"_s;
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
    // The template is the value of "-o" even when it begins with "-".
    arguments << u"-o"_s << output_template(options.output_stem);
    arguments << u"--"_s << url;
    return arguments;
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

    const YtDlpResult result = runner_.run(arguments, [this](const QByteArray &line) {
        const std::optional<ProgressRecord> record = parse_progress_line(line);
        if (!record)
            return;
        for (const ProgressHook &hook : options_.progress_hooks)
            hook(*record);
    });

    switch (result.outcome) {
    case YtDlpResult::Outcome::Succeeded:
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
    runner_.stop();
}

} // namespace kestrune
