#include "classes/naming.h"

#include "platform/media_engine.h"
#include "platform/ytdlp_output.h"

#include <QDir>
#include <QDirIterator>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Windows device names: a file named like one of these (in any case, with no
// extension) cannot be created there.
constexpr std::array<QStringView, 22> reserved_filenames{
    u"AUX",  u"CON",  u"NUL",  u"PRN",  u"COM1", u"COM2", u"COM3", u"COM4",
    u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
    u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};

constexpr QStringView removed_characters = u"\\/*?:\"<>|[]";
constexpr qsizetype max_code_points = 250;

constexpr qsizetype unfinished_suffix_length = UNFINISHED_SUFFIXES.front().size();
static_assert(UNFINISHED_SUFFIXES.back().size() == unfinished_suffix_length);

// UTF-16 length of the first `count` code points of `text`. A surrogate pair
// is one code point; a lone surrogate counts as one on its own.
qsizetype code_point_prefix_length(const QString &text, qsizetype count) {
    qsizetype pos = 0;
    for (qsizetype taken = 0; taken < count && pos < text.size(); ++taken) {
        const bool pair = text.at(pos).isHighSurrogate() && pos + 1 < text.size() &&
                          text.at(pos + 1).isLowSurrogate();
        pos += pair ? 2 : 1;
    }
    return pos;
}

// The length of `name` in UTF-8 as QString::toUtf8() encodes it (a lone
// surrogate becomes "?"), counted without encoding it.
qsizetype utf8_length(QStringView name) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
                   name.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

qsizetype name_length(QStringView name, const FileNameRules &rules) {
    return rules.length_in_utf16_units ? name.size() : utf8_length(name);
}

// The longest prefix of `name` that fits in `limit` and ends between two
// user-visible characters, so that neither a UTF-8 sequence nor a surrogate
// pair nor an emoji with its modifiers is torn apart. A character made of
// more code points than fit falls back to the last whole code point.
qsizetype fitting_prefix_length(const QString &name, qsizetype limit, const FileNameRules &rules) {
    if (name_length(name, rules) <= limit)
        return name.size();
    qsizetype best = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (name_length(QStringView(name).first(at), rules) > limit)
            break;
        best = at;
    }
    if (best > 0)
        return best;
    for (qsizetype count = 1;; ++count) {
        const qsizetype at = code_point_prefix_length(name, count);
        if (at == best || name_length(QStringView(name).first(at), rules) > limit)
            return best;
        best = at;
    }
}

bool starts_hidden(QStringView name) {
    return name.startsWith(u'.');
}

// Calls `take` with the name of every entry of `directory` but "." and "..":
// every kind of entry, hidden ones and broken links included. The directory
// is opened by name, never turned into a pattern, so a directory such as
// "Videos [HD]" is listed like any other.
template <typename Take> void for_each_entry_name(const QString &directory, Take &&take) {
#ifdef Q_OS_UNIX
    // Read directly: QDirIterator makes a QFileInfo of every entry, which
    // for a folder of thousands of files was most of the time a rebuild of
    // the table or a Select All took.
    DIR *dir = opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
#ifdef Q_OS_DARWIN
        take(QFile::decodeName(name)); // which also composes the name
#else
        // What QFile::decodeName does, without copying the name first.
        take(QString::fromLocal8Bit(QByteArrayView(name, qsizetype(std::strlen(name)))));
#endif
    }
    closedir(dir);
#else
    QDirIterator it(directory,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
        take(it.nextFileInfo().fileName());
#endif
}

} // namespace

FileNameRules FileNameRules::posix() {
    return {};
}

FileNameRules FileNameRules::windows() {
    FileNameRules rules;
    rules.case_sensitivity = Qt::CaseInsensitive;
    rules.separator = u'\\';
    rules.backslash_separates = true;
    rules.length_in_utf16_units = true;
    return rules;
}

FileNameRules FileNameRules::native() {
#ifdef Q_OS_WIN
    return windows();
#else
    return posix();
#endif
}

QString sanitize_filename(const QString &title, const FileNameRules &rules) {
    // Every removed character is ASCII.
    static const std::array<bool, 0x80> removed = [] {
        std::array<bool, 0x80> table{};
        for (const QChar each : removed_characters)
            table[each.unicode()] = true;
        for (char16_t control = 0; control < 0x20; ++control)
            table[control] = true;
        table[0x7F] = true;
        return table;
    }();
    // One pass over the trimmed title: a table of thousands of titles names
    // each of them on every rebuild.
    const QStringView trimmed = QStringView(title).trimmed();
    QString name(trimmed.size(), Qt::Uninitialized);
    QChar *out = name.data();
    for (qsizetype at = 0; at < trimmed.size(); ++at) {
        const QChar c = trimmed.at(at);
        if (c.unicode() < 0x80) {
            if (!removed[c.unicode()])
                *out++ = c == u' ' ? u'_' : c;
            continue;
        }
        // A control or a character that turns the text around has no place
        // in a name a folder listing shows; half a surrogate pair cannot be
        // written at all.
        if (is_hidden_or_broken(trimmed, at)) {
            if (c.isSurrogate())
                *out++ = QChar::ReplacementCharacter;
            continue;
        }
        *out++ = c;
    }
    name.truncate(out - name.constData());
    name.truncate(code_point_prefix_length(name, max_code_points));
    name.truncate(fitting_prefix_length(name, rules.max_name_length - NAME_SUFFIX_RESERVE, rules));
    const bool reserved = (name.size() == 3 || name.size() == 4) &&
                          std::any_of(reserved_filenames.begin(), reserved_filenames.end(),
                                      [&name](QStringView device) {
                                          return name.compare(device, Qt::CaseInsensitive) == 0;
                                      });
    if (reserved)
        name += u'_';
    return name;
}

QString numbered_name(const QString &stem_name, const QString &ending, int number,
                      const FileNameRules &rules) {
    const QString mark = u" ("_s + QString::number(number) + u')';
    QString stem = stem_name;
    stem.truncate(fitting_prefix_length(
        stem, rules.max_name_length - NAME_SUFFIX_RESERVE - name_length(mark, rules), rules));
    return stem + mark + ending;
}

QString target_path_stem(const QString &directory, const QString &file_name,
                         const FileNameRules &rules) {
    if (directory.isEmpty() || rules.is_separator(directory.back()))
        return directory + file_name;
    return directory + rules.separator + file_name;
}

bool is_download_complete(const QString &stem, const FileNameRules &rules) {
    return CompletionSnapshot(rules).is_download_complete(stem);
}

bool is_media_extension(QStringView extension) {
    // What the engine and FFmpeg write for the formats the settings offer,
    // and what yt-dlp names a file whose type it cannot tell.
    static const QSet<QString> extensions{
        u"mp4"_s, u"m4v"_s,  u"webm"_s, u"mkv"_s, u"mov"_s, u"avi"_s,
        u"flv"_s, u"3gp"_s,  u"ogv"_s,  u"m4a"_s, u"mp3"_s, u"ogg"_s,
        u"oga"_s, u"opus"_s, u"flac"_s, u"wav"_s, u"aac"_s, u"unknown_video"_s};
    return extensions.contains(extension.toString().toLower());
}

QString finished_file(const QString &stem) {
    const QFileInfo info(stem);
    const QDir directory = info.dir();
    const QStringList names =
        directory.entryList({info.fileName() + u".*"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const bool unfinished =
            std::any_of(UNFINISHED_SUFFIXES.cbegin(), UNFINISHED_SUFFIXES.cend(),
                        [&name](QStringView suffix) { return name.endsWith(suffix); });
        const qsizetype dot = name.lastIndexOf(u'.');
        if (!unfinished && dot == info.fileName().size() &&
            is_media_extension(QStringView(name).sliced(dot + 1)))
            return directory.filePath(name);
    }
    return {};
}

CompletionSnapshot::CompletionSnapshot(FileNameRules rules)
    : rules_(rules) {}

std::pair<QStringView, QStringView> CompletionSnapshot::split_stem(const QString &stem) const {
    qsizetype split = stem.size() - 1;
    while (split >= 0 && !rules_.is_separator(stem.at(split)))
        --split;
    // The directory part keeps its separator, so that "/x" lists "/" and
    // "C:\x" lists the root of C: rather than the drive's current directory.
    const QStringView view(stem);
    return {view.first(split + 1), view.sliced(split + 1)};
}

bool CompletionSnapshot::is_download_complete(const QString &stem) {
    const auto [directory, name] = split_stem(stem);
    return complete_in(listing_of(directory), name);
}

void CompletionSnapshot::read_directory_of(const QString &stem) {
    listing_of(split_stem(stem).first);
}

const CompletionSnapshot::Listing &CompletionSnapshot::listing_of(QStringView directory) {
    if (last_listing_ && directory == last_directory_)
        return *last_listing_;
    last_directory_ = directory.toString();
    auto found = listings_.constFind(last_directory_);
    if (found != listings_.cend()) {
        last_listing_ = &*found;
        return *found;
    }

    Listing listing;
    for_each_entry_name(directory.isEmpty() ? u"."_s : last_directory_, [&](QString name) {
        // The engine's own working folder is no download, whatever title
        // the pattern is made of (an empty title matches every hidden name).
        if (name.compare(UNFINISHED_FOLDER, rules_.case_sensitivity) == 0)
            return;
        if (rules_.case_sensitivity == Qt::CaseInsensitive)
            name = name.toCaseFolded();
        const bool hidden = starts_hidden(name);
        listing.any_hidden = listing.any_hidden || hidden;
        for (QStringView suffix : UNFINISHED_SUFFIXES) {
            if (name.endsWith(suffix, rules_.case_sensitivity)) {
                listing.unfinished.append(name);
                listing.visible_unfinished = listing.visible_unfinished || !hidden;
                break;
            }
        }
        listing.names.append(std::move(name));
    });
    // One stem per finished file, in a set: sorting thousands of names cost
    // more than the lookups it served.
    listing.finished_stems.reserve(listing.names.size());
    for (const QString &name : std::as_const(listing.names)) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0 && is_media_extension(QStringView(name).sliced(dot + 1)))
            listing.finished_stems.insert(QStringView(name).first(dot));
    }
    std::sort(listing.unfinished.begin(), listing.unfinished.end());
    // A hash keeps its values in place only until it grows: the pointer is
    // taken after the insertion and dropped with the next one.
    last_listing_ = &*listings_.insert(last_directory_, std::move(listing));
    return *last_listing_;
}

bool CompletionSnapshot::complete_in(const Listing &listing, QStringView stem_name) const {
    // A name beginning with "." is matched only by a pattern beginning with
    // ".", which for "<name>*.part" and "<name>.*" matters only when the name
    // is empty: then any visible unfinished entry, or else any hidden entry,
    // decides.
    if (stem_name.isEmpty())
        return !listing.visible_unfinished && listing.any_hidden;

    // Case-folded where case does not count, as the names are.
    const QString folded = rules_.case_sensitivity == Qt::CaseInsensitive
                               ? stem_name.toString().toCaseFolded()
                               : QString();
    const QStringView key = folded.isNull() ? stem_name : QStringView(folded);
    // "<name>*.part": the name, then anything, then the suffix; the two may not
    // overlap, so "a.part" alone does not match "a.part*.part".
    const auto before = [](const QString &name, QStringView text) {
        return QStringView(name) < text;
    };
    for (auto it =
             std::lower_bound(listing.unfinished.cbegin(), listing.unfinished.cend(), key, before);
         it != listing.unfinished.cend() && it->startsWith(key); ++it) {
        if (it->size() >= key.size() + unfinished_suffix_length)
            return false;
    }
    return listing.finished_stems.contains(key);
}

} // namespace kestrune
