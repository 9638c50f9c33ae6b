#include "classes/file_actions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

void open_downloaded_file(const QString &file) {
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void show_in_folder(const QString &file) {
    if (file.isEmpty())
        return;
#ifdef Q_OS_WIN
    // Explorer alone can open the folder with the file selected.
    QProcess::startDetached(u"explorer.exe"_s, {u"/select,"_s + QDir::toNativeSeparators(file)});
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
#endif
}
