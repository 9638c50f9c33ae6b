// Telling the user which outside program is missing, before a Fetch or a
// Download runs into it.

#include "classes/dialogs.h"
#include "classes/engine_options.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "classes/settings_text.h"
#include "platform/program_locator.h"

#include <QStringList>

using namespace Qt::StringLiterals;

bool MainWindow::tell_missing_programs(ProgramCheck check) {
    using kestrune::Program;
    const bool yt_dlp_found = !kestrune::locate_program(Program::YtDlp).isEmpty();
    const bool ffmpeg_missing = kestrune::needs_ffmpeg(settings_manager->settings()) &&
                                kestrune::locate_program(Program::FFmpeg).isEmpty();

    QStringList texts;
    if (!yt_dlp_found && (check == ProgramCheck::Fetch || !told_missing_yt_dlp)) {
        texts << kestrune::missing_program_text(Program::YtDlp);
        told_missing_yt_dlp = true;
    }
    if (ffmpeg_missing && !told_missing_ffmpeg) {
        texts << kestrune::missing_program_text(Program::FFmpeg);
        told_missing_ffmpeg = true;
    }
    if (!texts.isEmpty()) {
        CustomDialog dialog(texts.size() > 1 ? u"Missing programs"_s : u"Missing program"_s,
                            texts.join(u"\n\n"_s));
        dialog.exec();
    }
    return yt_dlp_found;
}
