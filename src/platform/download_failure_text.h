#pragma once

#include <QString>
#include <QStringList>

namespace kestrune {

// How a download run of the engine ended badly, as far as the reason for the
// user goes.
struct DownloadFailure {
    // The engine program could not be found or started at all.
    bool engine_missing = false;
    // The download went through a proxy, so a refused connection is the
    // proxy's.
    bool proxy_used = false;
    // The engine's exit status; -1 when it crashed or was killed.
    int exit_code = 1;
    // The engine's error lines ("ERROR: ..."), oldest first.
    QStringList error_lines;
};

// A short English sentence saying why the download failed, for the row's
// tool tip.
QString readable_download_failure(const DownloadFailure &failure);

} // namespace kestrune
