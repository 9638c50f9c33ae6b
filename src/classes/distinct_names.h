#pragma once

#include "classes/naming.h"
#include "classes/video_entry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrune {

// The 11-character video identifier a link holds, if any.
std::optional<QString> youtube_id_of(const QString &link);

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

// The same names for a list that grows, as a listing hands it over: each
// entry's title is sanitised once, and adding entries costs what they add,
// not the whole list again. names() always equals distinct_file_names() of
// every entry added so far.
class DistinctNames {
public:
    explicit DistinctNames(FileNameRules rules = FileNameRules::native());

    // Adds the entries after those added before. Returns the indexes of
    // entries added before whose name changed, because a new entry's title
    // gives the same name for another video.
    QList<qsizetype> add(const VideoList &entries);
    const QStringList &names() const { return names_; }
    // Whether two entries may have one name for one video (a video listed
    // twice), and so one download: false only when no two can.
    bool repeats() const { return repeats_; }

private:
    QString folded(const QString &name) const;
    void give_suffix(qsizetype index);

    FileNameRules rules_;
    QStringList plain_; // the sanitised titles
    QStringList links_;
    QStringList names_;
    // The entries that share one name as the file system compares it. Most
    // names have one entry, so a clash costs its bookkeeping only when it
    // happens, and naming a long list allocates little per entry.
    struct Sharing {
        qsizetype first = -1;    // the first entry of the name, once there is one
        QList<qsizetype> others; // later entries of the same video, before a clash
        bool clashed = false;    // two different videos have the name
    };
    QHash<QString, Sharing> sharing_;
    bool repeats_ = false;
};

} // namespace kestrune
