#include "platform/ytdlp_output.h"

#include "platform/failure_cause.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace kestrune {

QList<QByteArray> LineBuffer::feed(QByteArrayView chunk) {
    // What is pending holds no line break but perhaps a last "\r": a long
    // line coming in many chunks is scanned once, not once per chunk.
    qsizetype i = pending_.endsWith('\r') ? pending_.size() - 1 : pending_.size();
    pending_.append(chunk);
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (; i < pending_.size(); ++i) {
        const char c = pending_.at(i);
        if (c == '\n') {
            lines.append(pending_.mid(start, i - start));
            start = i + 1;
        } else if (c == '\r') {
            if (i + 1 == pending_.size())
                break; // the "\n" of a "\r\n" may still come
            lines.append(pending_.mid(start, i - start));
            if (pending_.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    pending_.remove(0, start);
    return lines;
}

std::optional<QByteArray> LineBuffer::finish() {
    QByteArray rest = std::exchange(pending_, {});
    if (rest.endsWith('\r'))
        rest.chop(1);
    else if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

std::optional<QString> error_line_text(QStringView line) {
    constexpr QStringView prefix = u"ERROR: ";
    if (!line.startsWith(prefix))
        return std::nullopt;
    return line.sliced(prefix.size()).toString();
}

EngineError classify_error_text(const QString &text) {
    // yt-dlp writes "HTTP Error 404: Not Found (caused by <HTTPError ...>); please
    // report ..."; the reason is whatever the server sent, up to yt-dlp's own
    // additions.
    static const QRegularExpression http_error(
        u"HTTP Error (\\d{3}): (.*?)(?: \\(caused by |; please report |$)"_s);
    const QRegularExpressionMatch match = http_error.match(text);
    if (match.hasMatch())
        return {EngineError::Kind::HttpStatus, match.captured(1).toInt(), match.captured(2)};
    if (failure_cause(text) == FailureCause::Unavailable)
        return {EngineError::Kind::Unavailable, 0, {}};
    return {};
}

namespace {

std::optional<QJsonObject> json_object(QByteArrayView text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<QJsonObject> parse_progress_line(QByteArrayView line) {
    const QByteArrayView marker(PROGRESS_MARKER);
    if (!line.startsWith(marker))
        return std::nullopt;
    return json_object(line.sliced(marker.size()).trimmed());
}

std::optional<QJsonObject> parse_listing_line(QByteArrayView line) {
    return json_object(line);
}

} // namespace kestrune
