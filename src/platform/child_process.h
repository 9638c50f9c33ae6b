#pragma once

#include <QIODevice>

class QProcess;

namespace kestrune {

// Starts a program that must not outlive Kestrune: yt-dlp, FFmpeg, a version
// probe. On Windows the program joins a job object that ends every process
// in it once the last handle to the job closes, which happens when Kestrune
// ends, a crash or a forced end included. It joins before it runs a single
// instruction, so that whatever it starts (FFmpeg under yt-dlp, Deno) is in
// the job too. Elsewhere this is a plain start: there the process group and
// the engine guard do that work.
void start_child_process(QProcess &process, QIODevice::OpenMode mode = QIODevice::ReadWrite);

} // namespace kestrune
