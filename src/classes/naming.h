#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace kestrune {

// How the file system compares and splits names. The functions below take it
// as a parameter so that the Windows rules can be exercised on any system.
struct FileNameRules {
    // Windows matches names without regard to case; other systems do not.
    Qt::CaseSensitivity case_sensitivity = Qt::CaseSensitive;
    // The separator put between a directory and a name.
    QChar separator = u'/';
    // On Windows both "\" and "/" end a directory part.
    bool backslash_separates = false;
    // How a name's length is measured against the file system's limit: in
    // UTF-8 bytes (ext4, APFS and most others) or in UTF-16 code units (NTFS).
    bool length_in_utf16_units = false;
    qsizetype max_name_length = 255;

    static FileNameRules posix();
    static FileNameRules windows();
    static FileNameRules native();

    bool is_separator(QChar c) const { return c == u'/' || (backslash_separates && c == u'\\'); }
};

// The longest ending put after a stem on disk, reserved when a name is cut to
// the file system's limit: as long as ".unknown_video" (yt-dlp's extension
// for a file of unknown type) and ".f137.mp4.part".
inline constexpr qsizetype NAME_SUFFIX_RESERVE = 14;

// The file-name stem of a title: trimmed of Unicode white space, spaces made
// underscores, the characters that no file system takes (and the brackets,
// which would be read as a wildcard class) removed, controls and
// bidirectional formatting characters removed (see is_hidden_or_broken),
// half a surrogate pair made U+FFFD, at most 250 code points,
// and a Windows device name given a trailing underscore. May be empty.
// A stem longer than the file system takes with NAME_SUFFIX_RESERVE after it
// is cut further, at the last whole character that fits; shorter stems are
// left exactly as they are, so files named before stay recognised.
QString sanitize_filename(const QString &title,
                          const FileNameRules &rules = FileNameRules::native());

// The name "keep both" gives a finished download whose own name is taken by
// another file: "Title (2).mp4" for stem name "Title", ending ".mp4" and
// number 2. The stem is cut further where the number would take the name
// past the file system's limit, as sanitize_filename cuts.
QString numbered_name(const QString &stem_name, const QString &ending, int number,
                      const FileNameRules &rules = FileNameRules::native());

// The download directory joined with a sanitised title. No separator is put
// after an empty directory text (the stem is then relative to the current
// directory) nor after one that already ends in a separator.
QString target_path_stem(const QString &directory, const QString &file_name,
                         const FileNameRules &rules = FileNameRules::native());

// Whether a file with this extension (without the dot, any case) is one the
// program could have written: a video container or audio format it
// produces. A "Notes.txt" beside the downloads finishes no video "Notes".
bool is_media_extension(QStringView extension);

// True when the stem's directory holds an entry named the stem's name, a dot
// and a media extension, and no entry beginning with the stem's name ends in
// ".part" or ".ytdl" (the engine's unfinished files). A missing or unreadable directory
// holds nothing. Lists the directory afresh on every call.
bool is_download_complete(const QString &stem,
                          const FileNameRules &rules = FileNameRules::native());

// The finished file written under a stem: the first entry, by name, that is
// the stem's name, a dot and anything, and is no unfinished file. Empty when
// there is none.
QString finished_file(const QString &stem);

// Answers is_download_complete for many stems from one listing per directory,
// taken the first time a stem in that directory is asked about. A table
// rebuild asks for thousands of stems in one directory; listing it once per
// stem is what made large channels freeze the window.
class CompletionSnapshot {
public:
    explicit CompletionSnapshot(FileNameRules rules = FileNameRules::native());

    bool is_download_complete(const QString &stem);
    // Lists the directory a stem lies in now, rather than at the first
    // question about it: a folder of a hundred thousand files is read on
    // another thread, and the snapshot moved to the one that asks.
    void read_directory_of(const QString &stem);

private:
    // The directory part of a stem, with its separator, and its name.
    std::pair<QStringView, QStringView> split_stem(const QString &stem) const;
    // Names of one directory, case-folded where case does not count.
    struct Listing {
        QStringList names;
        // The names of media files without their extension ("a.b.mp4" gives
        // "a.b"): a stem is on disk when it is one of them. The views point
        // into `names`, which is never changed once listed.
        QSet<QStringView> finished_stems;
        // The names ending in ".part" or ".ytdl", sorted, so that every one
        // beginning with a given text is one contiguous run.
        QStringList unfinished;
        bool visible_unfinished = false;
        bool any_hidden = false;
    };

    const Listing &listing_of(QStringView directory);
    bool complete_in(const Listing &listing, QStringView name) const;

    FileNameRules rules_;
    QHash<QString, Listing> listings_;
    // The directory asked last: a table's stems all lie in one, so most
    // questions need no lookup.
    QString last_directory_;
    const Listing *last_listing_ = nullptr;
};

} // namespace kestrune
