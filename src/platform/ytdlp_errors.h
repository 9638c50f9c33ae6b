#pragma once

#include "platform/ytdlp_runner.h"

namespace kestrune {

// Throws the failure that a yt-dlp run stands for, read from how it ended and
// from its last "ERROR:" line; returns normally for a run that succeeded.
//   "HTTP Error <code>: <reason>"        -> HttpErrorStatus with that code and reason
//   YouTube's texts for a video that is gone, private or blocked
//                                        -> VideoUnavailableFailure
//   anything else                        -> MetadataClientFailure with the error text
//   program not found                    -> EngineMissing
//   stopped from outside                 -> RunStopped
void throw_run_failure(const YtDlpResult &result);

} // namespace kestrune
