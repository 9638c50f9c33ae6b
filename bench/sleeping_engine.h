#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>

// Puts first on PATH a stand-in yt-dlp in `folder` that only sleeps until it
// is stopped, so downloads start and run while nothing is downloaded.
// Returns false when it cannot be written.
inline bool use_sleeping_engine(const QString &folder) {
    QFile engine(QDir(folder).filePath(QStringLiteral("yt-dlp")));
    if (!engine.open(QIODevice::WriteOnly))
        return false;
    engine.write("#!/bin/sh\nexec sleep 600\n");
    engine.close();
    engine.setPermissions(engine.permissions() | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(folder) + ":/usr/bin:/bin");
    return true;
}
