#include "classes/download_thread.h"

#include "classes/naming.h"

QString DownloadThread::sanitize_filename(const QString &filename) {
    return kestrune::sanitize_filename(filename);
}

bool DownloadThread::is_download_complete(const QString &filepath) {
    return kestrune::is_download_complete(filepath);
}
