#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace kestrune {

// The download folder's archive: what was downloaded, by video, in yt-dlp's
// own format (one line "EXTRACTOR ID" per video, as its --download-archive
// writes and reads), so that the command-line yt-dlp and Kestrune agree on
// what is there, and an archive a user already keeps counts.
inline constexpr QStringView ARCHIVE_FILE_NAME = u"archive.txt";

QString archive_path(const QString &directory);

// The archive line of a video: "youtube ID" for a YouTube address or bare
// identifier; for any other web address, "generic " and the address's last
// path segment without its extension, as yt-dlp's generic extractor names
// it. Empty when there is none.
QString archive_entry(const QString &link);

// The entries of an archive file, extractor names in lower case; empty when
// the file is missing or unreadable. Lines that are not "EXTRACTOR ID" are
// skipped.
QSet<QString> read_archive(const QString &path);

// Adds the entry at the end of the archive unless it is there already.
// Returns false when the file cannot be written.
bool record_in_archive(const QString &path, const QString &entry);

} // namespace kestrune
