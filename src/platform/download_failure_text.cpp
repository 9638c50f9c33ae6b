#include "platform/download_failure_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

bool any_line_contains(const QStringList &lines, const QRegularExpression &pattern) {
    for (const QString &line : lines) {
        if (pattern.match(line).hasMatch())
            return true;
    }
    return false;
}

} // namespace

QString readable_download_failure(const DownloadFailure &failure) {
    if (failure.engine_missing)
        return u"yt-dlp is not installed or could not be started."_s;

    const QStringList &lines = failure.error_lines;
    static const QRegularExpression ffmpeg_missing(
        u"ffmpeg[^\\n]*not found|ffmpeg is not installed"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forbidden(u"HTTP Error 403\\b"_s);
    static const QRegularExpression too_many(u"HTTP Error 429\\b"_s);
    static const QRegularExpression sign_in(u"sign in|log ?in|cookies"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    // What the engine says when nothing answers at the proxy's address, in
    // the forms its HTTP and SOCKS code produce.
    static const QRegularExpression unreachable(
        u"Connection refused|Unable to connect to proxy|Tunnel connection failed|ProxyError|"
        "Network is unreachable|timed out|No route to host|Name or service not known|"
        "getaddrinfo failed|socks"_s,
        QRegularExpression::CaseInsensitiveOption);

    if (any_line_contains(lines, ffmpeg_missing))
        return u"FFmpeg is not installed; it is needed to extract the audio."_s;
    if (any_line_contains(lines, forbidden))
        return u"The site refused the download (HTTP 403 Forbidden)."_s;
    if (any_line_contains(lines, too_many))
        return u"The site is limiting requests (HTTP 429 Too Many Requests); try again later."_s;
    if (any_line_contains(lines, sign_in))
        return u"The site requires signing in (cookies) for this video."_s;
    if (failure.proxy_used && any_line_contains(lines, unreachable))
        return u"The proxy could not be reached."_s;

    if (!lines.isEmpty()) {
        QString line = lines.constLast().trimmed();
        static const QRegularExpression prefix(u"\\AERROR:\\s*"_s);
        line.remove(prefix);
        if (!line.isEmpty())
            return line;
    }
    if (failure.exit_code < 0)
        return u"yt-dlp stopped unexpectedly."_s;
    return u"yt-dlp failed with exit status %1."_s.arg(failure.exit_code);
}

} // namespace kestrune
