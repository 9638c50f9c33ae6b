#include "classes/distinct_names.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Names are cut to this many characters, the suffix included, as the
// sanitised title is.
constexpr qsizetype max_name_length = 250;

} // namespace

QString video_tag(const QString &link) {
    // "watch?v=ID", "youtu.be/ID", "/shorts/ID" or a bare identifier.
    static const QRegularExpression identifier(u"(?:^|[?&]v=|/)([0-9A-Za-z_-]{11})(?:$|[?&#/])"_s);
    const QRegularExpressionMatch match = identifier.match(link);
    if (match.hasMatch())
        return match.captured(1);
    return QString::fromLatin1(
        QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha1).toHex().left(11));
}

QStringList distinct_file_names(const VideoList &entries, const FileNameRules &rules) {
    QStringList names;
    names.reserve(entries.size());
    // The links seen under each name as the file system compares it: the
    // same video listed twice is one download, not a clash.
    QHash<QString, QSet<QString>> links_of;
    const auto folded = [&rules](const QString &name) {
        return rules.case_sensitivity == Qt::CaseInsensitive ? name.toCaseFolded() : name;
    };
    for (const VideoEntry &entry : entries) {
        names.append(sanitize_filename(entry.title));
        links_of[folded(names.constLast())].insert(entry.link);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (links_of.value(folded(names.at(i))).size() < 2)
            continue;
        const QString suffix = u"_"_s + video_tag(entries.at(i).link);
        QString name = names.at(i);
        if (name.size() + suffix.size() > max_name_length) {
            name.truncate(max_name_length - suffix.size());
            if (!name.isEmpty() && name.back().isHighSurrogate())
                name.chop(1);
        }
        names[i] = name + suffix;
    }
    return names;
}

} // namespace kestrune
