/*
 * Finds the executables the program runs by looking at the file system on every call, with nothing
 * cached, so a tool installed or removed meanwhile is noticed. find_tool tries the managed folder,
 * the folder beside the executable and then PATH, and reports which of them matched;
 * locate_program feeds it the default places and keeps only the path. A tool that is not found is
 * an empty path, not an error.
 */
#include "platform/program_locator.h"

#include "platform/app_paths.h"
#include "platform/managed_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kestrune {

QString program_name(Program program) {
    switch (program) {
    case Program::YtDlp:
        return u"yt-dlp"_s;
    case Program::FFmpeg:
        return u"ffmpeg"_s;
    }
    return {};
}

namespace {

QString executable_in(const QString &directory, const QString &name) {
    // QDir takes an empty path for the working directory, so without this test an unset folder
    // would search wherever the program was started.
    if (directory.isEmpty())
        return {};
    const QDir dir(directory);
    // Both spellings, so that a folder copied between systems works.
    for (const QString &file : {name, QString(name + u".exe"_s)}) {
        const QFileInfo candidate(dir.filePath(file));
        // isFile() keeps out a folder that bears the tool's name, since folders on Unix usually
        // have the executable bit too.
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

} // namespace

SearchPlaces default_search_places() {
    return {managed_tools_directory(), executable_directory(), {}};
}

FoundTool find_tool(const QString &name, const SearchPlaces &places) {
    if (QString path = executable_in(places.managed, name); !path.isEmpty())
        return {path, ToolOrigin::Managed};
    if (QString path = executable_in(places.beside, name); !path.isEmpty())
        return {path, ToolOrigin::BesideExecutable};
    if (QString path = QStandardPaths::findExecutable(name, places.path); !path.isEmpty())
        return {path, ToolOrigin::Path};
    return {};
}

QString locate_program_in(const QString &name, const QString &beside) {
    const QString path = executable_in(beside, name);
    // Unlike find_tool, this never looks in the managed folder.
    return path.isEmpty() ? QStandardPaths::findExecutable(name) : path;
}

QString locate_program(Program program) {
    return find_tool(program_name(program), default_search_places()).path;
}

QString missing_program_text(Program program) {
    switch (program) {
    case Program::YtDlp:
        return u"yt-dlp was not found. Kestrune needs it to list and download videos.\n"
               "On Debian or Ubuntu, install it with: sudo apt install yt-dlp\n"
               "On Windows, put yt-dlp.exe beside kestrune.exe."_s;
    case Program::FFmpeg:
        return u"FFmpeg was not found. Kestrune needs it to extract the audio, and to join "
               "or convert videos into the chosen format.\n"
               "On Debian or Ubuntu, install it with: sudo apt install ffmpeg\n"
               "On Windows, put ffmpeg.exe beside kestrune.exe."_s;
    }
    return {};
}

} // namespace kestrune
