/*
 * Keeps a plain-text record of downloaded videos in the download folder. A link is turned into one
 * line, and reading and recording put lines through the same normalisation, so entries match
 * whatever the case of the extractor name. Each recording reads the file afresh, because no state
 * is kept between calls.
 */
#include "classes/download_archive.h"

#include "classes/distinct_names.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kestrune {

QString archive_path(const QString &directory) {
    return QDir(directory).filePath(ARCHIVE_FILE_NAME.toString());
}

QString archive_entry(const QString &link) {
    if (const std::optional<QString> id = youtube_id_of(link))
        return u"youtube "_s + *id;
    const QUrl url(link);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
        return {};
    QString name = url.fileName(QUrl::FullyDecoded);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot counts as part of the name: ".mp4" stays whole, while "talk.part1.mp4" becomes
    // "talk.part1".
    if (dot > 0)
        name.truncate(dot);
    return name.isEmpty() ? QString() : u"generic "_s + name;
}

namespace {

// yt-dlp lower-cases the extractor name and keeps the identifier as it is.
QString normalised(const QString &line) {
    const QString trimmed = line.trimmed();
    const qsizetype space = trimmed.indexOf(u' ');
    if (space <= 0 || space == trimmed.size() - 1)
        return {};
    // "YouTube   aB3" becomes "youtube aB3": the second trim drops the extra spaces.
    return trimmed.left(space).toLower() + u' ' + trimmed.mid(space + 1).trimmed();
}

} // namespace

QSet<QString> read_archive(const QString &path) {
    QSet<QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!file.atEnd()) {
        const QString entry = normalised(QString::fromUtf8(file.readLine()));
        if (!entry.isEmpty())
            entries.insert(entry);
    }
    return entries;
}

bool record_in_archive(const QString &path, const QString &entry) {
    if (entry.isEmpty())
        return false;
    if (read_archive(path).contains(normalised(entry)))
        return true;
    QFile file(path);
    // Opened for reading too, because the last byte is looked at before anything is added.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // A file that a user edited by hand may lack its last newline.
    QByteArray text;
    if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n")
        text += '\n';
    text += entry.toUtf8() + '\n';
    // The check above leaves the position on the last byte, so without this seek that byte would
    // be overwritten.
    return file.seek(file.size()) && file.write(text) == text.size() && file.flush();
}

} // namespace kestrune
