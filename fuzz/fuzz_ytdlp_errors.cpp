// The engine's standard error is free text from the site and the network.
// Read as the runner reads it (lines, "ERROR: " taken off), a failed run must
// map to one of the failure kinds, an HTTP status must carry a three-digit
// code, and a failed download must get a reason the row can show.
#include "platform/download_failure_text.h"
#include "platform/failures.h"
#include "platform/ytdlp_errors.h"
#include "platform/ytdlp_output.h"
#include "platform/ytdlp_runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the exit code and whether a proxy was used.
    const int exit_code = (data[0] & 0x7f) == 0x7f ? -1 : data[0] & 0x7f;
    const bool proxy_used = (data[0] & 0x80) != 0;
    const QByteArray err(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    kestrune::YtDlpResult result;
    result.outcome = kestrune::YtDlpResult::Outcome::Failed;
    result.exit_code = exit_code;
    kestrune::LineBuffer lines;
    for (const QByteArray &line : lines.feed(err))
        result.add_stderr_line(QString::fromUtf8(line));
    if (const std::optional<QByteArray> last = lines.finish())
        result.add_stderr_line(QString::fromUtf8(*last));

    try {
        kestrune::throw_run_failure(result);
        std::abort(); // a failed run never passes for a good one
    } catch (const kestrune::HttpErrorStatus &status) {
        // Three digits as the line wrote them; yt-dlp never pads a status
        // with zeros, but a line that does ("051") still reads as a number.
        check(status.code() >= 0 && status.code() <= 999);
        check(result.error_lines.constLast().contains(u"HTTP Error "_s));
    } catch (const kestrune::VideoUnavailableFailure &) {
    } catch (const kestrune::MetadataClientFailure &) {
    } catch (const kestrune::EngineProblem &problem) {
        // Only causes that say nothing about the address travel this way.
        check(problem.cause() != kestrune::FailureCause::AddressRejected &&
              problem.cause() != kestrune::FailureCause::Unavailable &&
              problem.cause() != kestrune::FailureCause::Other);
    }

    kestrune::DownloadFailure failure;
    failure.proxy_used = proxy_used;
    failure.exit_code = exit_code;
    failure.error_lines = result.error_lines;
    check(!kestrune::readable_download_failure(failure).trimmed().isEmpty());
    return 0;
}
