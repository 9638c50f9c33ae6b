#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One listed video: its title as the site gives it, and the address under
// which it is listed and downloaded.
struct VideoEntry {
    QString title;
    QString link;

    friend bool operator==(const VideoEntry &, const VideoEntry &) = default;
};

using VideoList = QList<VideoEntry>;

Q_DECLARE_METATYPE(VideoEntry)
