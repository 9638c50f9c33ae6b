#include "platform/ytdlp_errors.h"

#include "platform/failures.h"
#include "platform/ytdlp_output.h"

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

[[noreturn]] void throw_error_line(const QString &line) {
    const EngineError error = classify_error_text(line);
    switch (error.kind) {
    case EngineError::Kind::HttpStatus:
        throw HttpErrorStatus(error.http_code, error.http_reason);
    case EngineError::Kind::Unavailable:
        throw VideoUnavailableFailure(line);
    case EngineError::Kind::Other:
        break;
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
