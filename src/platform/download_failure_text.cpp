/*
 * Chooses the one sentence that explains a failed download, going from the most definite reason to
 * the vaguest: the engine missing, FFmpeg missing, a recognised cause in the last error line, that
 * line's own words, and finally the exit status.
 */
#include "platform/download_failure_text.h"

#include "platform/failure_cause.h"

#include <QCoreApplication>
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
        return QCoreApplication::translate("FailureCause",
                                           "yt-dlp is not installed or could not be started.");

    const QStringList &lines = failure.error_lines;
    static const QRegularExpression ffmpeg_missing(
        u"ffmpeg[^\\n]*not found|ffmpeg is not installed"_s,
        QRegularExpression::CaseInsensitiveOption);
    // All the lines are searched here, while the steps below read only the last one, so a missing
    // FFmpeg is still named when another error follows it.
    if (any_line_contains(lines, ffmpeg_missing))
        return QCoreApplication::translate(
            "FailureCause", "FFmpeg is not installed; it is needed to extract the audio.");

    if (!lines.isEmpty()) {
        const QString &line = lines.constLast();
        const FailureCause cause = failure_cause(line);
        // Through a proxy, a connection that fails is the proxy's.
        if (failure.proxy_used && cause == FailureCause::NoConnection)
            return QCoreApplication::translate("FailureCause", "The proxy could not be reached.");
        if (const QString text = cause_text(cause); !text.isEmpty())
            return text;
        // Reached for causes without a fixed sentence, Other and AddressRejected. If stripping
        // leaves nothing of the line, the exit status has to serve.
        if (const QString text = without_boilerplate(line); !text.isEmpty())
            return as_sentence(text);
    }
    if (failure.exit_code < 0)
        return QCoreApplication::translate("FailureCause", "yt-dlp stopped unexpectedly.");
    return QCoreApplication::translate("FailureCause", "yt-dlp failed with exit status %1.")
        .arg(failure.exit_code);
}

} // namespace kestrune
