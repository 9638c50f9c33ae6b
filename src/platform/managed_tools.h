#pragma once

#include <QString>

namespace kestrune {

// The outside programs that Kestrune can download and keep up to date itself.
enum class ManagedTool { YtDlp, Deno };

// Where Kestrune keeps its own copies of the tools, per user:
// <generic data location>/kestrune/tools. Found there before anything beside
// the executable or on PATH, so that an update wins over a bundled copy.
QString managed_tools_directory();

// The name a tool is installed under, whatever its release asset is called:
// "yt-dlp" and "deno", with ".exe" on Windows.
QString installed_tool_name(ManagedTool tool);

// What the user calls the tool in texts: "yt-dlp", "Deno".
QString tool_display_name(ManagedTool tool);

// Removes what earlier runs left in the tools folder: the copies that a
// Windows update moved aside because they were running at the time
// ("yt-dlp.exe.old"; one still running stays for the next start), and the
// temporary files of an installation cut short by the program's end. A
// listing of one small folder: cheap enough for start-up.
void remove_replaced_tools(const QString &directory = managed_tools_directory());

} // namespace kestrune
