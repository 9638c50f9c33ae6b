#pragma once

#include <QString>
#include <QThread>

// The worker that downloads one video. Its naming and completion rules are
// static so that the video table can ask them without a worker.
class DownloadThread final : public QThread {
    Q_OBJECT
public:
    static QString sanitize_filename(const QString &filename);
    static bool is_download_complete(const QString &filepath);
};
