// Titles come from the site. Whatever a title holds, its file name must stay
// inside the download directory and within the length limit, and once a file
// of that name exists the completion test must find it, through one listing
// or many alike, while an unfinished ".part" beside it must hide it.
#include "classes/naming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool touch(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static QTemporaryDir directory;
    const QString title = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = kestrune::sanitize_filename(title);

    check(name.toUcs4().size() <= 254);
    for (const QChar c : u"\\/*?:\"<>|[]"_s)
        check(!name.contains(c));

    const QString stem = kestrune::target_path_stem(directory.path(), name);
    check(stem.startsWith(directory.path() + u'/'));
    check(!kestrune::is_download_complete(stem) || name.isEmpty());

    // Names the file system refuses (too long in bytes) prove nothing; a NUL
    // would silently cut the name short when the file is created.
    const QString finished = stem + u".mp4"_s;
    if (name.contains(QChar(0)) || !touch(finished))
        return 0;
    check(kestrune::is_download_complete(stem));
    kestrune::CompletionSnapshot snapshot;
    check(snapshot.is_download_complete(stem));

    // With an empty name the stem is the directory itself, and a hidden
    // ".part" entry is no sign of an unfinished download of it.
    const QString partial = stem + u".webm.part"_s;
    if (!name.isEmpty() && touch(partial)) {
        check(!kestrune::is_download_complete(stem));
        check(!kestrune::CompletionSnapshot().is_download_complete(stem));
        QFile::remove(partial);
    }
    QFile::remove(finished);
    check(!kestrune::is_download_complete(stem));
    return 0;
}
