#include "classes/distinct_names.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Names are cut to this many characters, the suffix included, as the
// sanitised title is.
constexpr qsizetype max_name_length = 250;

} // namespace

std::optional<QString> youtube_id_of(const QString &link) {
    // "watch?v=ID", "youtu.be/ID", "/shorts/ID" or a bare identifier.
    static const QRegularExpression identifier(u"(?:^|[?&]v=|/)([0-9A-Za-z_-]{11})(?:$|[?&#/])"_s);
    const QRegularExpressionMatch match = identifier.match(link);
    if (match.hasMatch())
        return match.captured(1);
    return std::nullopt;
}

QString video_tag(const QString &link) {
    if (const std::optional<QString> id = youtube_id_of(link))
        return *id;
    return QString::fromLatin1(
        QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha1).toHex().left(11));
}

QStringList distinct_file_names(const VideoList &entries, const FileNameRules &rules) {
    DistinctNames names(rules);
    names.add(entries);
    return names.names();
}

DistinctNames::DistinctNames(FileNameRules rules)
    : rules_(std::move(rules)) {}

QString DistinctNames::folded(const QString &name) const {
    return rules_.case_sensitivity == Qt::CaseInsensitive ? name.toCaseFolded() : name;
}

void DistinctNames::give_suffix(qsizetype index) {
    const QString suffix = u"_"_s + video_tag(links_.at(index));
    QString name = plain_.at(index);
    if (name.size() + suffix.size() > max_name_length) {
        name.truncate(max_name_length - suffix.size());
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    names_[index] = name + suffix;
}

QList<qsizetype> DistinctNames::add(const VideoList &entries) {
    const qsizetype first = names_.size();
    QList<qsizetype> renamed;
    const auto give_suffix_to = [&](qsizetype index) {
        give_suffix(index);
        if (index < first)
            renamed.append(index);
    };
    if (first == 0) {
        // A whole table at once; a listing's later batches grow as usual
        // rather than reallocating exactly once per batch.
        plain_.reserve(entries.size());
        links_.reserve(entries.size());
        names_.reserve(entries.size());
        sharing_.reserve(entries.size());
    }
    for (const VideoEntry &entry : entries) {
        const qsizetype index = names_.size();
        plain_.append(sanitize_filename(entry.title));
        links_.append(entry.link);
        names_.append(plain_.constLast());
        Sharing &sharing = sharing_[folded(plain_.constLast())];
        if (sharing.first < 0) {
            sharing.first = index;
        } else if (sharing.clashed) {
            // Its suffix tells it from other videos, not from itself.
            repeats_ = true;
            give_suffix(index);
        } else if (links_.at(sharing.first) == entry.link) {
            // The same video listed twice is one download, not a clash.
            repeats_ = true;
            sharing.others.append(index);
        } else {
            // The first clash: every entry of the name takes its suffix.
            sharing.clashed = true;
            give_suffix_to(sharing.first);
            for (const qsizetype other : std::as_const(sharing.others))
                give_suffix_to(other);
            sharing.others.clear();
            give_suffix(index);
        }
    }
    return renamed;
}

} // namespace kestrune
