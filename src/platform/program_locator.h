#pragma once

#include <QString>
#include <QStringList>

namespace kestrune {

// The outside programs that Kestrune runs itself (yt-dlp) or that yt-dlp
// runs for it (FFmpeg, for audio extraction).
enum class Program { YtDlp, FFmpeg };

// The program's file name without any ".exe".
QString program_name(Program program);

// Where a tool can be found, in order of precedence: the program's own
// managed copies (kept up to date by the program), the directory of the
// executable (where a Windows user unpacks yt-dlp.exe, ffmpeg.exe and
// deno.exe next to kestrune.exe), then PATH (the system's when `path` is
// empty).
struct SearchPlaces {
    QString managed;
    QString beside;
    QStringList path;
};
SearchPlaces default_search_places();

enum class ToolOrigin { Managed, BesideExecutable, Path, Missing };

// Where a program is found first; the path is empty when it is missing.
struct FoundTool {
    QString path;
    ToolOrigin origin = ToolOrigin::Missing;
};
FoundTool find_tool(const QString &name, const SearchPlaces &places);

// The program where default_search_places() finds it first; empty when none
// has it.
QString locate_program(Program program);

// The program in the directory, under its name or with ".exe"; an empty
// directory or none there falls back to PATH.
QString locate_program_in(const QString &name, const QString &beside);

// What the user is told when the program cannot be found: what it is needed
// for, the Debian command that installs it, and where it goes on Windows.
QString missing_program_text(Program program);

} // namespace kestrune
