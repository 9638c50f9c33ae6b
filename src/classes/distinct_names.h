#pragma once

#include "classes/naming.h"
#include "classes/video_entry.h"

#include <QString>
#include <QStringList>

namespace kestrune {

// The short text that tells one video from another: its 11-character
// identifier when the link holds one, otherwise a digest of the link.
QString video_tag(const QString &link);

// The file name of every entry of a list, in order: its sanitised title, and
// where titles of different videos sanitise to the same name (as the file
// system compares names), that name followed by "_" and the video's tag, so
// that no two videos of the list share one file. A name that clashes with no
// other stays exactly as it was.
QStringList distinct_file_names(const VideoList &entries,
                                const FileNameRules &rules = FileNameRules::native());

} // namespace kestrune
