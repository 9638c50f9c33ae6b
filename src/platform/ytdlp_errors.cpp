#include "platform/ytdlp_errors.h"

#include "platform/failures.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// What YouTube says, through yt-dlp, about a video that cannot be had at all.
// A video that needs a sign-in or an age check is not among them: it exists.
constexpr const char16_t *UNAVAILABLE_TEXTS[] = {
    u"Video unavailable",
    u"Private video",
    u"This video is private",
    u"This video has been removed",
    u"This video is no longer available",
    u"This video is unavailable",
    u"This video isn't available anymore",
    u"The uploader has not made this video available",
};

[[noreturn]] void throw_error_line(const QString &line) {
    // yt-dlp writes "HTTP Error 404: Not Found (caused by <HTTPError ...>); please
    // report ..."; the reason is whatever the server sent, up to yt-dlp's own
    // additions.
    static const QRegularExpression http_error(
        u"HTTP Error (\\d{3}): (.*?)(?: \\(caused by |; please report |$)"_s);
    const QRegularExpressionMatch match = http_error.match(line);
    if (match.hasMatch())
        throw HttpErrorStatus(match.captured(1).toInt(), match.captured(2));

    for (const char16_t *text : UNAVAILABLE_TEXTS) {
        if (line.contains(QStringView(text)))
            throw VideoUnavailableFailure(line);
    }
    throw MetadataClientFailure(line);
}

} // namespace

void throw_run_failure(const YtDlpResult &result) {
    using Outcome = YtDlpResult::Outcome;
    switch (result.outcome) {
    case Outcome::Succeeded:
        return;
    case Outcome::Missing:
        throw EngineMissing();
    case Outcome::Stopped:
        throw RunStopped();
    case Outcome::TimedOut:
        throw MetadataClientFailure(u"yt-dlp printed nothing for too long and was stopped"_s);
    case Outcome::Failed:
        break;
    }
    if (!result.error_lines.isEmpty())
        throw_error_line(result.error_lines.constLast());
    QString text = result.exit_code >= 0
                       ? u"yt-dlp ended with exit code "_s + QString::number(result.exit_code)
                       : u"yt-dlp crashed"_s;
    if (!result.stderr_tail.isEmpty())
        text += u": "_s + result.stderr_tail.constLast();
    throw MetadataClientFailure(text);
}

} // namespace kestrune
