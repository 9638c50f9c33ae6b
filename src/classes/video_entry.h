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

// Two strings, which move in memory as they are: a list of a hundred
// thousand grows by moving its block rather than by building every entry
// anew in fresh pages.
Q_DECLARE_TYPEINFO(VideoEntry, Q_RELOCATABLE_TYPE);

using VideoList = QList<VideoEntry>;

Q_DECLARE_METATYPE(VideoEntry)
