/*
 * Hands a downloaded file or its folder to the desktop and returns a sentence for the user when
 * that fails, an empty text otherwise; an empty path is taken as a file that is gone.
 */
#include "classes/file_actions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

QString open_downloaded_file(const QString &file) {
    if (file.isEmpty())
        return u"The file is not in the download folder any more."_s;
    // fromLocalFile keeps characters such as # or ? in a file name from being read as parts of an
    // address.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return u"No program is set up to open %1."_s.arg(QDir::toNativeSeparators(file));
    return {};
}

QString show_in_folder(const QString &file) {
    if (file.isEmpty())
        return u"The file is not in the download folder any more."_s;
#ifdef Q_OS_WIN
    // Explorer alone can open the folder with the file selected.
    if (QProcess::startDetached(u"explorer.exe"_s,
                                {u"/select,"_s + QDir::toNativeSeparators(file)}))
        return {};
#else
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath())))
        return {};
#endif
    return u"No program is set up to show the folder %1."_s.arg(
        QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}
