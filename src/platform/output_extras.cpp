/*
 * Turns the user's choice of extras (subtitles, embedding, chapters, SponsorBlock, file date, rate
 * limit) into yt-dlp arguments, and saves and restores that choice as JSON. Each extra is checked
 * against the engine's release date before its arguments are added, so one the engine is too old
 * for is left out instead of failing the command line. An unknown release counts as the oldest
 * supported one. The text helpers turn typed languages and rates into values the arguments can
 * carry.
 */
#include "platform/output_extras.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The release that added each SponsorBlock category the oldest supported
// engine does not know; yt-dlp refuses the whole command line over an
// unknown one.
struct Category {
    QStringView name;
    // An invalid date means that every supported release knows the category.
    QDate since;
};
// The order here is the order in which the category lists are returned.
const std::array<Category, 11> CATEGORIES{{
    {u"sponsor", {}},
    {u"intro", {}},
    {u"outro", {}},
    {u"selfpromo", {}},
    {u"preview", {}},
    {u"filler", {}},
    {u"interaction", {}},
    {u"music_offtopic", {}},
    {u"hook", QDate(2025, 11, 12)},
    {u"poi_highlight", {}},
    {u"chapter", {}},
}};

const QString NEEDS_NEWER_ENGINE = u"needs a newer yt-dlp"_s;

// The first release that takes the option; invalid for one that every
// supported release takes. Since 2023.03.04 the engine has taken all of
// them; what a later release adds goes here, and only SponsorBlock
// categories have been added since.
QDate option_since(ExtraOption option) {
    // There is no default branch, so a compiler that warns about unhandled enumerators points out
    // an option added without a decision here.
    switch (option) {
    case ExtraOption::Subtitles:
    case ExtraOption::AutomaticCaptions:
    case ExtraOption::EmbedMetadata:
    case ExtraOption::EmbedThumbnail:
    case ExtraOption::Chapters:
    case ExtraOption::SplitChapters:
    case ExtraOption::SponsorBlock:
    case ExtraOption::FileDate:
    case ExtraOption::RateLimit:
        break;
    }
    return {};
}

QDate release_or_oldest(const std::optional<QDate> &engine_release) {
    // Assuming the oldest release errs towards leaving something out: with no known date, "hook"
    // is withheld.
    return engine_release.value_or(oldest_supported_engine());
}

// The categories to act on: those asked for that the engine knows, or
// "sponsor" when none of them is left.
QStringList categories_for(const OutputExtras &extras, const std::optional<QDate> &release) {
    // Keeps the order asked for and drops repeats. For an engine of 2025-11-01, "hook, intro,
    // intro" becomes "intro", while "hook" alone becomes "sponsor", so the option never gets an
    // empty list.
    QStringList chosen;
    for (const QString &category : extras.sponsorblock_categories) {
        if (sponsorblock_category_problem(category, release).isEmpty() &&
            !chosen.contains(category))
            chosen << category;
    }
    return chosen.isEmpty() ? QStringList{u"sponsor"_s} : chosen;
}

template <typename Enum, std::size_t N>
QString enum_text(Enum value, const std::array<std::pair<Enum, QStringView>, N> &names) {
    for (const auto &[each, name] : names) {
        if (each == value)
            return name.toString();
    }
    // Reached only for a value missing from the table; the empty text matches no name when read
    // back, so the default then applies.
    return {};
}

template <typename Enum, std::size_t N>
void read_enum(const QJsonValue &value, Enum &target,
               const std::array<std::pair<Enum, QStringView>, N> &names) {
    // A missing, non-string or unknown name matches nothing and leaves the target as it was, which
    // is how defaults survive damaged or foreign JSON.
    for (const auto &[each, name] : names) {
        if (value.toString() == name)
            target = each;
    }
}

// The names in these four tables are the saved form. Changing one makes JSON saved earlier fall
// back to the default for that field.
constexpr std::array<std::pair<OutputExtras::Subtitles, QStringView>, 3> SUBTITLE_NAMES{{
    {OutputExtras::Subtitles::Off, u"off"},
    {OutputExtras::Subtitles::Beside, u"beside"},
    {OutputExtras::Subtitles::Embedded, u"embedded"},
}};
constexpr std::array<std::pair<OutputExtras::Chapters, QStringView>, 3> CHAPTER_NAMES{{
    {OutputExtras::Chapters::Off, u"off"},
    {OutputExtras::Chapters::Embedded, u"embedded"},
    {OutputExtras::Chapters::Split, u"split"},
}};
constexpr std::array<std::pair<OutputExtras::SponsorBlock, QStringView>, 3> SPONSORBLOCK_NAMES{{
    {OutputExtras::SponsorBlock::Off, u"off"},
    {OutputExtras::SponsorBlock::Mark, u"mark"},
    {OutputExtras::SponsorBlock::Remove, u"remove"},
}};
constexpr std::array<std::pair<OutputExtras::FileDate, QStringView>, 3> FILE_DATE_NAMES{{
    {OutputExtras::FileDate::EngineDefault, u"engine default"},
    {OutputExtras::FileDate::DownloadTime, u"download time"},
    {OutputExtras::FileDate::UploadDate, u"upload date"},
}};

QStringList strings_of(const QJsonValue &value) {
    QStringList strings;
    // A value that is not an array counts as an empty one, and elements that are not strings are
    // skipped.
    for (const QJsonValue &each : value.toArray()) {
        if (each.isString())
            strings << each.toString();
    }
    return strings;
}

} // namespace

QDate oldest_supported_engine() {
    // The baseline for every date check here: raising it also changes what an unknown release is
    // assumed to support.
    return QDate(2023, 3, 4);
}

QString extra_option_problem(ExtraOption option, const std::optional<QDate> &engine_release) {
    // An invalid date, as option_since() gives for each option so far, means no release is too
    // old.
    const QDate since = option_since(option);
    if (since.isValid() && release_or_oldest(engine_release) < since)
        return NEEDS_NEWER_ENGINE;
    return {};
}

QStringList sponsorblock_categories(const std::optional<QDate> &engine_release) {
    QStringList known;
    for (const Category &category : CATEGORIES) {
        // For a release before 2025-11-12, or an unknown one, this leaves out "hook" and gives the
        // other ten.
        if (sponsorblock_category_problem(category.name.toString(), engine_release).isEmpty())
            known << category.name.toString();
    }
    return known;
}

QStringList all_sponsorblock_categories() {
    QStringList all;
    for (const Category &category : CATEGORIES)
        all << category.name.toString();
    return all;
}

// Empty means usable. The name must match exactly, case included, and an unknown name gets a
// different text from one that only needs a newer engine.
QString sponsorblock_category_problem(const QString &category,
                                      const std::optional<QDate> &engine_release) {
    for (const Category &each : CATEGORIES) {
        if (each.name != category)
            continue;
        if (each.since.isValid() && release_or_oldest(engine_release) < each.since)
            return NEEDS_NEWER_ENGINE;
        return {};
    }
    return u"is not a SponsorBlock category"_s;
}

QStringList subtitle_languages_from_text(const QString &text) {
    // A language code, a simple pattern of one, or one excluded with "-";
    // nothing that could make the engine's regular expression fail.
    static const QRegularExpression code(u"^-?[A-Za-z0-9_-]+(\\.\\*)?$"_s);
    // Parts that do not fit are dropped without notice, as are empty ones and repeats: "en, en.*,
    // , e(n, en" gives "en" and "en.*". An empty result is later taken as every language.
    QStringList languages;
    for (const QString &part : text.split(u',')) {
        const QString trimmed = part.trimmed();
        if (code.match(trimmed).hasMatch() && !languages.contains(trimmed))
            languages << trimmed;
    }
    return languages;
}

std::optional<qint64> rate_from_text(const QString &text) {
    // Accepts a number with an optional K, M or G in either case, and an optional "i", "B" and
    // "/s", so "2M", "2 MiB/s" and "2mb" mean the same.
    static const QRegularExpression form(u"^\\s*(\\d+(?:\\.\\d+)?)\\s*([KMG]?)i?B?(?:/s)?\\s*$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(2).toUpper();
    // Units are powers of 1024, with or without the "i": "1.5M" is 1.5 * 1048576 = 1572864 bytes
    // per second.
    const double factor = unit == u"K"_s   ? 1024.0
                          : unit == u"M"_s ? 1024.0 * 1024.0
                          : unit == u"G"_s ? 1024.0 * 1024.0 * 1024.0
                                           : 1.0;
    const double bytes = match.captured(1).toDouble() * factor;
    // The lower bound turns away "0" and "0.5", since 0 stands for no limit in the extras; the
    // upper one keeps the rounding below well inside 64 bits.
    if (bytes < 1 || bytes > 1e15)
        return std::nullopt;
    return static_cast<qint64>(std::llround(bytes));
}

// Uses the largest of M and K that divides the rate exactly, so that rate_from_text() reads back
// the same number: 2097152 gives "2M", 1572864 gives "1536K" and 1500 stays "1500".
QString rate_text(qint64 bytes_per_second) {
    if (bytes_per_second >= 1024 * 1024 && bytes_per_second % (1024 * 1024) == 0)
        return QString::number(bytes_per_second / (1024 * 1024)) + u'M';
    if (bytes_per_second >= 1024 && bytes_per_second % 1024 == 0)
        return QString::number(bytes_per_second / 1024) + u'K';
    return QString::number(bytes_per_second);
}

QStringList extras_arguments(const OutputExtras &extras, const std::optional<QDate> &engine_release,
                             const QString &staging_name) {
    QStringList arguments;
    // An extra the engine is too old for is skipped silently; a caller that wants to tell the user
    // asks extra_option_problem() itself.
    const auto can = [&](ExtraOption option) {
        return extra_option_problem(option, engine_release).isEmpty();
    };

    if (extras.subtitles != OutputExtras::Subtitles::Off && can(ExtraOption::Subtitles)) {
        // No languages chosen means all of them, which becomes "all,-live_chat" below. A list that
        // already mentions live_chat, wanted or excluded, is left as it is.
        QStringList languages =
            extras.subtitle_languages.isEmpty() ? QStringList{u"all"_s} : extras.subtitle_languages;
        // A live stream's chat replay counts as a subtitle language and can
        // be larger than the video; "all" means every real language.
        if (languages.contains(u"all"_s) && languages.filter(u"live_chat"_s).isEmpty())
            languages << u"-live_chat"_s;
        // Subtitles beside the video are converted to SRT, while embedded ones are left to the
        // engine's choice of format.
        if (extras.subtitles == OutputExtras::Subtitles::Beside)
            arguments << u"--write-subs"_s << u"--convert-subs"_s << u"srt"_s;
        else
            arguments << u"--embed-subs"_s;
        arguments << u"--sub-langs"_s << languages.join(u',');
        // Automatic captions only add to a subtitle request: with subtitles off, this setting has
        // no effect.
        if (extras.automatic_captions && can(ExtraOption::AutomaticCaptions))
            arguments << u"--write-auto-subs"_s;
    }
    if (extras.embed_metadata && can(ExtraOption::EmbedMetadata))
        arguments << u"--embed-metadata"_s;
    if (extras.embed_thumbnail && can(ExtraOption::EmbedThumbnail))
        arguments << u"--embed-thumbnail"_s;
    if (extras.chapters != OutputExtras::Chapters::Off && can(ExtraOption::Chapters)) {
        // Splitting includes embedding, so the whole file carries chapter marks too.
        arguments << u"--embed-chapters"_s;
        if (extras.chapters == OutputExtras::Chapters::Split && can(ExtraOption::SplitChapters)) {
            // The engine's own chapter template holds the title; this one
            // holds the staging name, which the finished files are renamed
            // from ("Title.chapter-001.mp4").
            arguments << u"--split-chapters"_s << u"-o"_s
                      << u"chapter:"_s + staging_name + u".chapter-%(section_number)03d.%(ext)s"_s;
        }
    }
    // One choice is passed on, mark or remove, and the same filtered categories follow either.
    if (extras.sponsorblock != OutputExtras::SponsorBlock::Off && can(ExtraOption::SponsorBlock)) {
        arguments << (extras.sponsorblock == OutputExtras::SponsorBlock::Mark
                          ? u"--sponsorblock-mark"_s
                          : u"--sponsorblock-remove"_s)
                  << categories_for(extras, engine_release).join(u',');
    }
    // The engine default adds neither flag and so leaves the decision to yt-dlp.
    if (extras.file_date != OutputExtras::FileDate::EngineDefault && can(ExtraOption::FileDate)) {
        arguments << (extras.file_date == OutputExtras::FileDate::UploadDate ? u"--mtime"_s
                                                                             : u"--no-mtime"_s);
    }
    // Zero means no limit. The rate goes out as plain bytes per second, without a unit to round
    // it.
    if (extras.rate_limit > 0 && can(ExtraOption::RateLimit))
        arguments << u"--limit-rate"_s << QString::number(extras.rate_limit);
    return arguments;
}

// The keys must stay in step with extras_from_json(), which treats a key it does not find as
// missing.
QString extras_to_json(const OutputExtras &extras) {
    const QJsonObject object{
        {u"subtitles"_s, enum_text(extras.subtitles, SUBTITLE_NAMES)},
        {u"subtitle_languages"_s, QJsonArray::fromStringList(extras.subtitle_languages)},
        {u"automatic_captions"_s, extras.automatic_captions},
        {u"embed_metadata"_s, extras.embed_metadata},
        {u"embed_thumbnail"_s, extras.embed_thumbnail},
        {u"chapters"_s, enum_text(extras.chapters, CHAPTER_NAMES)},
        {u"sponsorblock"_s, enum_text(extras.sponsorblock, SPONSORBLOCK_NAMES)},
        {u"sponsorblock_categories"_s, QJsonArray::fromStringList(extras.sponsorblock_categories)},
        {u"file_date"_s, enum_text(extras.file_date, FILE_DATE_NAMES)},
        {u"rate_limit"_s, extras.rate_limit},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

OutputExtras extras_from_json(const QString &json) {
    OutputExtras extras;
    // Text that is not a JSON object gives an empty object, so the reads below fall back field by
    // field and nothing is thrown.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    read_enum(object[u"subtitles"_s], extras.subtitles, SUBTITLE_NAMES);
    // Unlike the enum fields, lists and switches are always overwritten: a missing key gives an
    // empty list or false.
    extras.subtitle_languages = strings_of(object[u"subtitle_languages"_s]);
    extras.automatic_captions = object[u"automatic_captions"_s].toBool();
    extras.embed_metadata = object[u"embed_metadata"_s].toBool();
    extras.embed_thumbnail = object[u"embed_thumbnail"_s].toBool();
    read_enum(object[u"chapters"_s], extras.chapters, CHAPTER_NAMES);
    read_enum(object[u"sponsorblock"_s], extras.sponsorblock, SPONSORBLOCK_NAMES);
    extras.sponsorblock_categories = strings_of(object[u"sponsorblock_categories"_s]);
    read_enum(object[u"file_date"_s], extras.file_date, FILE_DATE_NAMES);
    // A negative, missing or non-integer rate becomes 0, no limit.
    extras.rate_limit = std::max<qint64>(0, object[u"rate_limit"_s].toInteger());
    return extras;
}

} // namespace kestrune
