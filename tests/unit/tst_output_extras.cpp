// The extras a download writes besides the media file: their engine
// arguments by engine release, checked against each release's recorded
// --help; their stored form; what the finished row says was written.

#include "platform/media_engine.h"
#include "platform/output_extras.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::OutputExtras;

// Gives the struct a metatype, by which addColumn and QFETCH store it in a test table cell and
// read it back.
Q_DECLARE_METATYPE(kestrune::OutputExtras)

namespace {

// Both dates also name a directory of recorded engine data, and they lie on either side of the
// release that brought the "hook" category. Moving one needs a matching recording and may change
// the expected categories.
const QDate OLD_ENGINE(2023, 3, 4);
const QDate NEW_ENGINE(2026, 8, 19);

// The date becomes a zero-padded directory name, so 4 March 2023 reads ytdlp-2023.03.04/help.txt.
// A file that cannot be opened gives a null string and no failure here; the callers notice it
// through their own checks.
QString help_of(const QDate &release) {
    QFile file(QStringLiteral(KESTRUNE_TEST_DATA_DIR) + u"/ytdlp-"_s +
               release.toString(u"yyyy.MM.dd"_s) + u"/help.txt"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The SponsorBlock categories a --help text lists, joined across its line
// breaks.
QStringList categories_in_help(const QString &help) {
    // The search for "Available" begins at the option itself, so a list printed earlier in the
    // help text is not taken by mistake.
    const qsizetype start = help.indexOf(u"Available"_s, help.indexOf(u"--sponsorblock-mark"_s));
    // Cutting before " and default" leaves "all" in the list and "default" out of it. The cut runs
    // on the raw text, so those two words have to stand on one line of the help.
    QString text = help.mid(start, help.indexOf(u" and default"_s, start) - start);
    // Line breaks and indentation are folded into single spaces first, because both the removal of
    // the lead-in and the split at ", " look for exactly one space. "Available categories\n  are
    // sponsor,\n  intro" thus gives "sponsor" and "intro".
    text = text.simplified().remove(u"Available categories are "_s);
    QStringList categories;
    for (const QString &each : text.split(u", "_s))
        categories << each.trimmed();
    return categories;
}

// Serves both the "everything" rows and the JSON round trip. A field left at its default here
// would pass the round trip even if it were never stored, so a new field needs a line here too.
OutputExtras everything() {
    OutputExtras extras;
    extras.subtitles = OutputExtras::Subtitles::Beside;
    extras.subtitle_languages = {u"en"_s, u"de"_s};
    extras.automatic_captions = true;
    extras.embed_metadata = true;
    extras.embed_thumbnail = true;
    extras.chapters = OutputExtras::Chapters::Split;
    extras.sponsorblock = OutputExtras::SponsorBlock::Remove;
    // "hook" stands in the middle so that leaving it out for the older engine also shows that the
    // order of the others is kept.
    extras.sponsorblock_categories = {u"sponsor"_s, u"hook"_s, u"selfpromo"_s};
    extras.file_date = OutputExtras::FileDate::UploadDate;
    extras.rate_limit = 512 * 1024;
    return extras;
}

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once for each row. Slots without a table run once.
class TestOutputExtras : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Engine release × choice: the arguments given, every option of which
    // the release's --help lists, so the engine never refuses the run.
    void arguments_by_engine_data() {
        QTest::addColumn<QDate>("release");
        QTest::addColumn<OutputExtras>("extras");
        QTest::addColumn<QStringList>("expected");

        // Has to match the staging name that arguments_by_engine passes in, since the expected
        // chapter template is built from it.
        const QString staging = u"kestrune-0123456789abcdef"_s;
        // Splitting also embeds the chapters and gives the pieces their own name template. Section
        // 7 of an mp4 would be written as kestrune-0123456789abcdef.chapter-007.mp4.
        const QStringList split{u"--embed-chapters"_s, u"--split-chapters"_s, u"-o"_s,
                                u"chapter:"_s + staging +
                                    u".chapter-%(section_number)03d.%(ext)s"_s};
        for (const QDate &release : {OLD_ENGINE, NEW_ENGINE}) {
            // The year goes in front of the row name to tell the two engines' rows apart. The
            // bytes are kept in a variable because the lambda hands out a pointer into them.
            const QByteArray engine = release.toString(u"yyyy"_s).toLatin1();
            const auto row = [&](const char *name, const OutputExtras &extras,
                                 const QStringList &expected) {
                QTest::addRow("%s %s", engine.constData(), name) << release << extras << expected;
            };
            row("all off", OutputExtras{}, {});

            OutputExtras extras;
            extras.subtitles = OutputExtras::Subtitles::Embedded;
            row("embedded subtitles, every language but chat replays", extras,
                {u"--embed-subs"_s, u"--sub-langs"_s, u"all,-live_chat"_s});

            // Starts from defaults again, or the subtitle choice would carry over into this row.
            // No categories are set, which is what makes "sponsor" the expected fallback.
            extras = OutputExtras{};
            extras.sponsorblock = OutputExtras::SponsorBlock::Mark;
            row("SponsorBlock marks sponsors by default", extras,
                {u"--sponsorblock-mark"_s, u"sponsor"_s});

            // The object is reused without a reset here, so SponsorBlock has to be switched off by
            // hand to leave the file date as the only choice.
            extras.file_date = OutputExtras::FileDate::DownloadTime;
            extras.sponsorblock = OutputExtras::SponsorBlock::Off;
            row("download time", extras, {u"--no-mtime"_s});

            // "hook" came with 2025.11.12; the 2023 engine refuses the whole
            // command line over it, so it is left out there.
            const QString categories =
                release == OLD_ENGINE ? u"sponsor,selfpromo"_s : u"sponsor,hook,selfpromo"_s;
            // Lists are compared in order, so this row also fixes the sequence in which the
            // options are given. The rate appears in plain bytes: 512 * 1024 is 524288.
            row("everything", everything(),
                QStringList{u"--write-subs"_s, u"--convert-subs"_s, u"srt"_s, u"--sub-langs"_s,
                            u"en,de"_s, u"--write-auto-subs"_s, u"--embed-metadata"_s,
                            u"--embed-thumbnail"_s}
                    << split
                    << QStringList{u"--sponsorblock-remove"_s, categories, u"--mtime"_s,
                                   u"--limit-rate"_s, u"524288"_s});
        }
        // A release the program could not read is taken for the oldest.
        OutputExtras hook;
        hook.sponsorblock = OutputExtras::SponsorBlock::Remove;
        hook.sponsorblock_categories = {u"hook"_s};
        // The invalid date stands for "unknown" and is turned into nullopt by the test. The oldest
        // engine lacks "hook", so the category list ends up empty and falls back to "sponsor".
        QTest::addRow("unknown release, only a newer category")
            << QDate() << hook << QStringList{u"--sponsorblock-remove"_s, u"sponsor"_s};
    }

    void arguments_by_engine() {
        QFETCH(QDate, release);
        QFETCH(OutputExtras, extras);
        QFETCH(QStringList, expected);
        const std::optional<QDate> known =
            release.isValid() ? std::optional(release) : std::nullopt;
        const QStringList arguments =
            kestrune::extras_arguments(extras, known, u"kestrune-0123456789abcdef"_s);
        QCOMPARE(arguments, expected);

        // An unknown release is checked against the old engine's help, in line with the arguments
        // it is expected to get.
        const QString help = help_of(release.isValid() ? release : OLD_ENGINE);
        QVERIFY(!help.isEmpty());
        const QStringList known_categories = categories_in_help(help);
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString &argument = arguments.at(i);
            // Only long options are looked up; values and the short "-o" are passed over.
            if (argument.startsWith(u"--"_s)) {
                // Whitespace before and whitespace or a comma after make this a whole-word match.
                // Without the last part, a misspelt "--embed-sub" would be found inside
                // "--embed-subs".
                const QRegularExpression listed(u"\\s"_s + QRegularExpression::escape(argument) +
                                                u"[\\s,]"_s);
                QVERIFY2(listed.match(help).hasMatch(), qPrintable(argument));
            }
            if (argument.startsWith(u"--sponsorblock-"_s)) {
                // Reading the next argument relies on the comparison above, which has ended the
                // test unless the arguments equal the expected ones, where a category list follows
                // each of these options.
                for (const QString &category : arguments.at(i + 1).split(u','))
                    QVERIFY2(known_categories.contains(category), qPrintable(category));
            }
        }
    }

    // The dialog greys out what the engine cannot do, and says why.
    void what_each_engine_can_do() {
        for (const QDate &release : {OLD_ENGINE, NEW_ENGINE}) {
            QStringList listed = categories_in_help(help_of(release));
            // "all" is a shorthand and not a category of its own. Requiring exactly one also
            // catches a help text that was missing or read wrongly, which would otherwise go on to
            // the comparison.
            QVERIFY(listed.removeAll(u"all"_s) == 1);
            // The program's own table has to agree with the recorded help in content and in order.
            QCOMPARE(kestrune::sponsorblock_categories(release), listed);
        }
        QCOMPARE(kestrune::sponsorblock_category_problem(u"hook"_s, OLD_ENGINE),
                 u"needs a newer yt-dlp"_s);
        QCOMPARE(kestrune::sponsorblock_category_problem(u"hook"_s, NEW_ENGINE), QString());
        // A name that is no category at all must be refused even by the newest engine; the wording
        // of the reason is left open.
        QVERIFY(!kestrune::sponsorblock_category_problem(u"sponsor;rm"_s, NEW_ENGINE).isEmpty());
        // Walks the enumeration by number, which takes its values to be consecutive from 0 and
        // RateLimit to be the last. An option added after RateLimit would not be visited.
        for (int option = 0; option <= int(kestrune::ExtraOption::RateLimit); ++option) {
            QCOMPARE(kestrune::extra_option_problem(kestrune::ExtraOption(option), OLD_ENGINE),
                     QString());
        }
    }

    void stored_as_one_json_text() {
        const OutputExtras extras = everything();
        const QString json = kestrune::extras_to_json(extras);
        QVERIFY(!json.contains(u'\n'));
        QCOMPARE(kestrune::extras_from_json(json), extras);

        // Keys of a later version, a value of the wrong type and a choice
        // that no longer exists keep their defaults; the rest is read.
        const OutputExtras read = kestrune::extras_from_json(
            uR"({"embed_thumbnail": true, "future_option": 3, "chapters": "sideways",)"
            uR"( "rate_limit": "fast", "subtitles": "embedded", "subtitle_languages": ["en", 4]})"_s);
        OutputExtras expected;
        expected.embed_thumbnail = true;
        expected.subtitles = OutputExtras::Subtitles::Embedded;
        // A list loses only its unusable elements: ["en", 4] is read as "en" alone, not dropped as
        // a whole.
        expected.subtitle_languages = {u"en"_s};
        QCOMPARE(read, expected);
        QCOMPARE(kestrune::extras_from_json(u"not json"_s), OutputExtras{});
    }

    // One table feeds two parsers. The 0 in the language rows is a real check, that such text is
    // not read as a rate, whereas an empty language list means the languages are not checked.
    void typed_values_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<qint64>("rate"); // 0: no rate

        QTest::addRow("two languages") << u"en, de"_s << QStringList{u"en"_s, u"de"_s} << 0ll;
        // Covers trimming, the empty piece between two commas and the order, which stays as typed.
        QTest::addRow("all, a pattern and an exclusion")
            << u"all,en.*, -live_chat,,en"_s
            << QStringList{u"all"_s, u"en.*"_s, u"-live_chat"_s, u"en"_s} << 0ll;
        // The open parenthesis makes "en(" an invalid pattern, so that piece is dropped and "de"
        // is kept.
        QTest::addRow("regex that could fail the engine")
            << u"en(, de"_s << QStringList{u"de"_s} << 0ll;
        QTest::addRow("kibibytes") << u"500K"_s << QStringList{} << 512000ll;
        // 4.2 * 1048576 is 4404019.2, and the fraction of a byte does not survive.
        QTest::addRow("fractional mebibytes") << u"4.2M"_s << QStringList{} << 4404019ll;
        QTest::addRow("plain bytes with a unit") << u"1000 B/s"_s << QStringList{} << 1000ll;
        QTest::addRow("zero") << u"0"_s << QStringList{} << 0ll;
        QTest::addRow("words") << u"fast"_s << QStringList{} << 0ll;
    }

    void typed_values() {
        QFETCH(QString, text);
        QFETCH(QStringList, languages);
        QFETCH(qint64, rate);
        if (!languages.isEmpty())
            QCOMPARE(kestrune::subtitle_languages_from_text(text), languages);
        QCOMPARE(kestrune::rate_from_text(text).value_or(0), rate);
        // The text shown for a rate has to parse back to the same number of bytes, so showing and
        // reading it again does not shift the limit. No rate, or zero, has no such text to check.
        if (rate)
            QCOMPARE(kestrune::rate_from_text(kestrune::rate_text(rate)), rate);
    }

    // What the engine's post-processors print, as both releases print it,
    // becomes the finished row's tool tip.
    void finished_row_lists_what_was_written() {
        kestrune::WrittenFiles written;
        written.files = {u"Clip.mp4"_s, u"Clip.de.srt"_s, u"Clip.en.srt"_s};
        // The first two lines must leave no note. The count comes from the "Found 3 segments"
        // line, and the later "Removing chapters" line decides that the segments are reported as
        // removed.
        for (const QByteArray &line : QList<QByteArray>{
                 "[info] abc: Downloading 1 format(s): 0",
                 "[SponsorBlock] Fetching SponsorBlock segments",
                 "[SponsorBlock] Found 3 segments in the SponsorBlock database",
                 "[Metadata] Adding metadata to \"kestrune-0123.mp4\"",
                 "[EmbedThumbnail] ffmpeg: Adding thumbnail to \"kestrune-0123.mp4\"",
                 "[ModifyChapters] Removing chapters from kestrune-0123.mp4",
             }) {
            kestrune::note_engine_line(written, line);
        }
        QCOMPARE(kestrune::finished_tool_tip(written),
                 u"Clip.mp4\nClip.de.srt\nClip.en.srt\nmetadata embedded\nthumbnail "
                 u"embedded\n3 sponsor segments removed"_s);

        // With no "Removing chapters" line the same kind of find is reported as marked, and a
        // count of 1 takes the singular.
        kestrune::WrittenFiles marked;
        marked.files = {u"Clip.mp4"_s};
        kestrune::note_engine_line(marked,
                                   "[SponsorBlock] Found 1 segments in the SponsorBlock database");
        // This line arrives after the SponsorBlock one, yet its note is expected first: the tool
        // tip has an order of its own, not that of arrival.
        kestrune::note_engine_line(marked, "[EmbedSubtitle] Embedding subtitles in \"x.mp4\"");
        QCOMPARE(kestrune::finished_tool_tip(marked),
                 u"Clip.mp4\nsubtitles embedded\n1 sponsor segment marked as chapters"_s);
    }

    // The engine copies a stream already in the target codec whatever its
    // bitrate: upward that adds nothing, downward the choice is honoured.
    void audio_bitrate_data() {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("step");

        using Step = kestrune::AudioBitrateStep;
        // 69 is far below the chosen 192, which gives a copied stream away; in the next row 256
        // lies above the chosen 128, so a conversion is wanted.
        QTest::addRow("AAC 69 copied for m4a 192")
            << u"aac"_s << 69 << u"m4a"_s << 192 << int(Step::CopiedBelow);
        QTest::addRow("AAC 256 copied for m4a 128")
            << u"aac"_s << 256 << u"m4a"_s << 128 << int(Step::ConvertDown);
        // An encoder rarely hits the chosen figure exactly, so 180 for 192 has to pass as a normal
        // result.
        QTest::addRow("AAC encoded near 192")
            << u"aac"_s << 180 << u"aac"_s << 192 << int(Step::Keep);
        QTest::addRow("MP3 encoded from AAC")
            << u"mp3"_s << 128 << u"mp3"_s << 128 << int(Step::Keep);
        // Opus's variable bitrate strays from the choice as far as a copy.
        QTest::addRow("Opus 48 for opus 128 is no sign of a copy")
            << u"opus"_s << 48 << u"opus"_s << 128 << int(Step::Keep);
        // A choice of 0 means best variable bitrate, which leaves no figure to compare the 69
        // with.
        QTest::addRow("best variable bitrate")
            << u"aac"_s << 69 << u"m4a"_s << 0 << int(Step::Keep);
        // By the numbers alone, 900 against 192 would ask for a conversion; a lossless target has
        // to be exempt from the comparison.
        QTest::addRow("lossless target") << u"flac"_s << 900 << u"flac"_s << 192 << int(Step::Keep);
        // An empty codec and 0 kbps mean nothing was learnt about the file, and must not pass for
        // a very low bitrate.
        QTest::addRow("unreadable file") << QString() << 0 << u"m4a"_s << 192 << int(Step::Keep);
    }

    void audio_bitrate() {
        QFETCH(QString, codec);
        QFETCH(int, kbps);
        QFETCH(QString, target);
        QFETCH(int, chosen);
        QFETCH(int, step);
        QCOMPARE(int(kestrune::audio_bitrate_step({codec, kbps}, target, chosen)), step);
    }
};

QTEST_GUILESS_MAIN(TestOutputExtras)
#include "tst_output_extras.moc"
