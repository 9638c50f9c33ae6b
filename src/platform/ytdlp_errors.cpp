/*
 * Turns the way a yt-dlp run ended into a typed exception. Only for a failed run is the text read:
 * its last error line goes through failure_cause(), then classify_error_text(), and becomes a
 * general failure when neither settles it. Except for a missing program or a stopped run, the
 * exception carries the tail of stderr as details.
 */
#include "platform/ytdlp_errors.h"

#include "platform/failures.h"
#include "platform/ytdlp_output.h"

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Takes the failure by value under its own type, so that the throw keeps that type for handlers; a
// base class parameter would slice it.
template <typename Kind>
[[noreturn]] void throw_with_details(Kind failure, const QString &details) {
    failure.set_details(details);
    throw failure;
}

[[noreturn]] void throw_error_line(const QString &line, const QString &details) {
    // Causes that say nothing about the address come first: a rate limit or
    // a bot check is no sign that the video or playlist does not exist.
    switch (const FailureCause cause = failure_cause(line)) {
    // A line with one of these causes is thrown here even when it holds "HTTP Error", so its
    // status code stays only in the text.
    case FailureCause::SignIn:
    case FailureCause::NoConnection:
    case FailureCause::RateLimited:
    case FailureCause::Forbidden:
    case FailureCause::ServerError:
    case FailureCause::FileNotWritten:
    case FailureCause::EngineOutdated:
        throw_with_details(EngineProblem(cause, line), details);
    default:
        break;
    }

    const EngineError error = classify_error_text(line);
    switch (error.kind) {
    case EngineError::Kind::HttpStatus:
        throw_with_details(HttpErrorStatus(error.http_code, error.http_reason), details);
    case EngineError::Kind::Unavailable:
        throw_with_details(VideoUnavailableFailure(line), details);
    case EngineError::Kind::Other:
        break;
    }
    throw_with_details(MetadataClientFailure(line), details);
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
        throw_with_details(EngineProblem(FailureCause::EngineTimedOut,
                                         u"yt-dlp printed nothing for too long and was stopped"_s),
                           result.stderr_tail.join(u'\n'));
    case Outcome::Failed:
        break;
    }
    if (!result.error_lines.isEmpty())
        throw_error_line(result.error_lines.constLast(), result.stderr_tail.join(u'\n'));
    // Without an error line the exit code has to speak: code 2 and a last stderr line "x" give
    // "yt-dlp ended with exit code 2: x"; a negative code counts as a crash.
    QString text = result.exit_code >= 0
                       ? u"yt-dlp ended with exit code "_s + QString::number(result.exit_code)
                       : u"yt-dlp crashed"_s;
    if (!result.stderr_tail.isEmpty())
        text += u": "_s + result.stderr_tail.constLast();
    throw_with_details(MetadataClientFailure(text), result.stderr_tail.join(u'\n'));
}

} // namespace kestrune
