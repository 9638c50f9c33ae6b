#pragma once

#include <QString>

namespace kestrune {

// The outside programs that Kestrune runs itself (yt-dlp) or that yt-dlp
// runs for it (FFmpeg, for audio extraction).
enum class Program { YtDlp, FFmpeg };

// The program's file name without any ".exe".
QString program_name(Program program);

// The program beside the running executable first, then on PATH; empty when
// neither has it. A Windows user unpacks yt-dlp.exe and ffmpeg.exe next to
// kestrune.exe, so that place wins over whatever PATH holds.
QString locate_program(Program program);

// Same rule with the directory to look in first given; an empty directory
// means PATH alone.
QString locate_program_in(const QString &name, const QString &beside);

// What the user is told when the program cannot be found: what it is needed
// for, the Debian command that installs it, and where it goes on Windows.
QString missing_program_text(Program program);

} // namespace kestrune
