/*
 * Works out where the program's files lie. The data files are looked for relative to the
 * executable, whose path comes straight from the system, and the certificate bundle's path is
 * built on that.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace kestrune {

QString executable_directory() {
#ifdef Q_OS_WIN
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    // A length equal to the buffer size means the path was cut short, so it counts as a failure
    // just as 0 does.
    if (length == 0 || length >= std::size(buffer))
        return {};
    return QFileInfo(QString::fromWCharArray(buffer, int(length))).absolutePath();
#elif defined(Q_OS_LINUX)
    const QString exe = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
#else
    return {};
#endif
}

// With /usr/bin and no icon.png there, the result is /usr/share/kestrune if that folder exists,
// otherwise /usr/bin.
QString application_root_for(const QString &executable_dir) {
    if (executable_dir.isEmpty())
        return QDir::currentPath();
    const QDir dir(executable_dir);
    if (dir.exists(u"icon.png"_s))
        return dir.absolutePath();
    const QString installed = dir.absoluteFilePath(u"../share/kestrune"_s);
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return dir.absolutePath();
}

QString application_root() {
    return application_root_for(executable_directory());
}

QString app_data_directory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/kestrune"_s;
}

QString ca_bundle_path() {
    return QDir(application_root()).absoluteFilePath(u"cacert.pem"_s);
}

} // namespace kestrune
