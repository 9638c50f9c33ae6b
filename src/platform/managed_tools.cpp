/*
 * Names the folder and files of the tools Kestrune installs for itself, and clears out what
 * earlier installations left there. The clean-up builds its patterns from installed_tool_name(),
 * so a changed name changes what it finds.
 */
#include "platform/managed_tools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kestrune {

QString managed_tools_directory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/kestrune/tools"_s;
}

QString installed_tool_name(ManagedTool tool) {
#ifdef Q_OS_WIN
    const QString suffix = u".exe"_s;
#else
    const QString suffix;
#endif
    switch (tool) {
    case ManagedTool::YtDlp:
        return u"yt-dlp"_s + suffix;
    case ManagedTool::Deno:
        return u"deno"_s + suffix;
    }
    return {};
}

QString tool_display_name(ManagedTool tool) {
    switch (tool) {
    case ManagedTool::YtDlp:
        return u"yt-dlp"_s;
    case ManagedTool::Deno:
        return u"Deno"_s;
    }
    return {};
}

void remove_replaced_tools(const QString &directory) {
    const QDir dir(directory);
    // The installer's temporary files are ".<tool>-XXXXXX.download" and
    // ".<tool>-XXXXXX.part"; one is left when the program ended while it
    // installed.
    QStringList leftovers{u"*.old"_s};
    for (const ManagedTool tool : {ManagedTool::YtDlp, ManagedTool::Deno}) {
        // For yt-dlp on Linux this gives ".yt-dlp-*.download" and ".yt-dlp-*.part"; the installed
        // "yt-dlp" matches neither.
        const QString temporary = u"."_s + installed_tool_name(tool) + u"-*"_s;
        leftovers << temporary + u".download"_s << temporary + u".part"_s;
    }
    // The leading dot makes the temporary files hidden on Unix, so without QDir::Hidden they would
    // not be listed. A missing folder gives an empty list.
    for (const QString &name : dir.entryList(leftovers, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

} // namespace kestrune
