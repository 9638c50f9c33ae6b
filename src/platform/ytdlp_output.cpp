#include "platform/ytdlp_output.h"

#include "platform/failure_cause.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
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

bool is_bidi_format_or_bom(char16_t c) {
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool is_control(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_lone_surrogate(QStringView text, qsizetype at) {
    const QChar c = text.at(at);
    if (c.isHighSurrogate())
        return at + 1 >= text.size() || !text.at(at + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return at == 0 || !text.at(at - 1).isHighSurrogate();
    return false;
}

std::optional<QJsonObject> json_object(QByteArrayView text) {
    QJsonParseError error{};
    // Parsed where it lies: the parser copies what it keeps, and a listing
    // of a hundred thousand lines should not copy each line first.
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    // A line that is not UTF-8 throughout is read as UTF-8 with U+FFFD in
    // place of the bytes that are not, so that its entry still shows.
    if (error.error == QJsonParseError::IllegalUTF8String)
        document = QJsonDocument::fromJson(QString::fromUtf8(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

bool is_hidden_or_broken(QStringView text, qsizetype at) {
    const char16_t c = text.at(at).unicode();
    // Most titles are plain text: it passes after a comparison or two.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x200E))
        return false;
    return is_control(c) || is_bidi_format_or_bom(c) || is_lone_surrogate(text, at);
}

QString neutral_title(QStringView title) {
    qsizetype length = std::min(title.size(), MAX_TITLE_LENGTH);
    if (length < title.size() && title.at(length - 1).isHighSurrogate() &&
        title.at(length).isLowSurrogate())
        --length;
    const QStringView kept = title.first(length);
    qsizetype first = 0;
    while (first < kept.size() && !is_hidden_or_broken(kept, first))
        ++first;
    if (first == kept.size())
        return kept.toString();

    QString shown;
    shown.reserve(kept.size());
    shown.append(kept.first(first));
    for (qsizetype at = first; at < kept.size(); ++at) {
        const QChar c = kept.at(at);
        if (!is_hidden_or_broken(kept, at))
            shown.append(c);
        else if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f')
            shown.append(u' ');
        else if (!is_bidi_format_or_bom(c.unicode()))
            shown.append(QChar::ReplacementCharacter);
    }
    return shown;
}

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
