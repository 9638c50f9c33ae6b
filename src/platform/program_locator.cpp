#include "platform/program_locator.h"

#include "platform/app_paths.h"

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

QString locate_program_in(const QString &name, const QString &beside) {
    if (!beside.isEmpty()) {
        const QDir dir(beside);
        // Both spellings, so that a folder copied between systems works.
        for (const QString &file : {name, QString(name + u".exe"_s)}) {
            const QFileInfo candidate(dir.filePath(file));
            if (candidate.isFile() && candidate.isExecutable())
                return candidate.absoluteFilePath();
        }
    }
    return QStandardPaths::findExecutable(name);
}

QString locate_program(Program program) {
    return locate_program_in(program_name(program), executable_directory());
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
