#include "platform/media_engine.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace kestrune {

QString output_template(const QString &output_stem) {
    QString escaped = output_stem;
    escaped.replace(u'%', u"%%"_s);
    return escaped + u".%(ext)s"_s;
}

QStringList download_arguments(const EngineOptions &options, const QString &url) {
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

} // namespace kestrune
