/*
 * Checks how titles become file names, how numbered names and path stems are built, and how a
 * finished download is recognised on disk. The data-driven tests come in pairs: a slot ending in
 * _data fills a table, and Qt Test runs its partner once per row, which reads the columns back
 * with QFETCH. The naming tests compare strings without touching the disk. The completion tests
 * create real files with make_entries in a temporary directory, then ask about the stem that
 * target_path_stem returns. Where a "windows" column picks the rules, both rule sets run on
 * whichever system hosts the tests.
 */
#include "classes/naming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::FileNameRules;

namespace {

// Creates each entry below root: a name ending in "/" is a directory, anything
// else an empty file (parent directories are made as needed).
bool make_entries(const QString &root, const QStringList &entries) {
    // The root itself need not exist yet: creating an entry's parent path creates it too. With an
    // empty list nothing is made and the result is still true.
    QDir dir(root);
    for (const QString &entry : entries) {
        const QString path = dir.filePath(entry);
        if (entry.endsWith(u'/')) {
            // mkpath takes the entry relative to root and also succeeds when the directory is
            // already there, so repeated entries do no harm.
            if (!dir.mkpath(entry))
                return false;
            continue;
        }
        // Opening a file for writing does not create directories, so "sub/Intro.mp4" needs "sub"
        // first. If that fails, the open below fails and reports it.
        dir.mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

// Qt Test finds the slots by name through the meta-object, so a test and its _data partner must be
// renamed together, or QFETCH finds no data. No slot leaves state for another: the disk tests each
// make their own QTemporaryDir.
class TestNaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sanitize_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // Values are matched to the columns by order and type, hence the _s literals. The row name
        // is a printf-style format, so a literal percent sign in it would have to be doubled.
        QTest::addRow("colon and brackets")
            << u"My Video: Part 1 [HD]"_s << u"My_Video_Part_1_HD"_s;
        QTest::addRow("surrounding spaces") << u"  Hello World  "_s << u"Hello_World"_s;
        // The removed bar leaves the spaces on both its sides, and each turns into its own
        // underscore: "Roll | Live" gives "Roll__Live". Runs of underscores are not merged.
        QTest::addRow("other punctuation stays")
            << u"Rock & Roll | Live <2020>"_s << u"Rock_&_Roll__Live_2020"_s;
        QTest::addRow("removed between spaces") << u"A : B"_s << u"A__B"_s;
        QTest::addRow("pass-through") << u"It's #1 at 100%."_s << u"It's_#1_at_100%."_s;
        QTest::addRow("unicode white space trimmed")
            << u"\t\u00a0\u2003Title\u3000\n"_s << u"Title"_s;
        // Only the plain space becomes an underscore inside a title. A tab there is dropped as a
        // control character, so "b" and "c" close up, while the no-break space stays as it is.
        QTest::addRow("inner no-break space kept, tab removed")
            << u"a\u00a0b\tc d"_s << u"a\u00a0bc_d"_s;
        // What no folder listing should show: controls (C0, DEL, C1), the
        // marks and overrides that turn text around, and a byte order mark,
        // which a listing would drop from the front of a name.
        QTest::addRow("line breaks and controls removed")
            << u"One\nTwo\r\u0007Three\u007f\u0085\u009f"_s << u"OneTwoThree"_s;
        // U+202E makes the text after it display backwards, so this name would be shown as
        // "Holidayexe.jpg" although it ends in ".exe".
        QTest::addRow("right-to-left override cannot disguise an ending")
            << u"Holiday\u202Egpj.exe"_s << u"Holidaygpj.exe"_s;
        QTest::addRow("every bidirectional format character removed")
            << u"a\u200Eb\u200Fc\u202Ad\u202Be\u202Cf\u202Dg\u2066h\u2067i\u2068j\u2069k"_s
            << u"abcdefghijk"_s;
        QTest::addRow("byte order mark removed") << u"\uFEFFTitle\uFEFF"_s << u"Title"_s;
        // The "b" keeps the two halves apart; side by side, D800 and DC00 would form one valid
        // character and nothing would be replaced.
        QTest::addRow("lone surrogates become U+FFFD")
            << u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00) << u"a\uFFFDb\uFFFD"_s;
        // U+200D is a neighbour of the removed marks U+200E and U+200F, but it has to survive:
        // without it the joined emoji falls apart into two pictures.
        QTest::addRow("joiners and other scripts stay")
            << u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 👨\u200D👩"_s
            << u"\u05E9\u05DC\u05D5\u05DD_\u0645\u0631\u062D\u0628\u0627_👨\u200D👩"_s;
        // A reserved device name gets an underscore at its end and keeps its case. The comparison
        // sees the trimmed title, so the spaces around it do not hide it.
        QTest::addRow("reserved, any case") << u" con "_s << u"con_"_s;
        QTest::addRow("reserved with digit") << u"Lpt9"_s << u"Lpt9_"_s;
        // The reserved check must come after the removal: "C:ON" is harmless until the colon goes
        // and "CON" is left.
        QTest::addRow("reserved after removal") << u"C:ON"_s << u"CON_"_s;
        QTest::addRow("extension is not reserved") << u"CON.txt"_s << u"CON.txt"_s;
        QTest::addRow("COM0 is not reserved") << u"COM0"_s << u"COM0"_s;
        QTest::addRow("empty") << QString() << QString();
        QTest::addRow("white space only") << u" \t\u00a0 "_s << QString();
        QTest::addRow("removed characters only") << u"???"_s << QString();
        QTest::addRow("300 characters") << QString(300, u'x') << QString(250, u'x');
        const QString emoji = u"\U0001F600"_s;
        // The cap counts code points, not UTF-16 units: one emoji and 249 letters are 250 code
        // points but 251 units.
        QTest::addRow("emoji counts once")
            << emoji + QString(299, u'a') << emoji + QString(249, u'a');
        // Here the emoji is the 250th code point and takes units 250 and 251, so a cut after 250
        // units would leave half of it.
        QTest::addRow("emoji at the cut is kept whole")
            << QString(249, u'a') + emoji + QString(50, u'b') << QString(249, u'a') + emoji;
    }

    void sanitize() {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // Room enough that only the 250 code points count.
        FileNameRules roomy;
        // The 250 code points with an emoji need 251 UTF-16 units or 253 UTF-8 bytes, so the
        // length limit must lie well above 250 for the other cap to decide the result.
        roomy.max_name_length = 2000;
        QCOMPARE(kestrune::sanitize_filename(title, roomy), expected);
    }

    // Cut to 255 bytes (UTF-8) or 255 UTF-16 units, less the reserve for the
    // ending, at a boundary between whole characters.
    void cut_to_file_system_limit_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // Derived from the constant, so the expected values follow when the reserve changes. The
        // rows still need fit to be at least 88, as the 88-character title must pass uncut under
        // the UTF-16 rules.
        const qsizetype fit = 255 - kestrune::NAME_SUFFIX_RESERVE;
        const QString japanese = QString(88, QChar(0x65E5));
        // The character takes three bytes in UTF-8 but one UTF-16 unit: 88 of them are 264 bytes,
        // over 255 even without a reserve. Integer division gives the whole characters that fit; a
        // fit of 200 would keep 66, or 198 bytes.
        QTest::addRow("88 Japanese, bytes") << false << japanese << QString(fit / 3, QChar(0x65E5));
        QTest::addRow("88 Japanese, UTF-16") << true << japanese << japanese;
        QString emoji;
        for (int i = 0; i < 200; ++i)
            emoji += u"😀"_s;
        // An emoji is four bytes but two UTF-16 units, and first() counts units. Dividing before
        // multiplying rounds down to whole emoji: a fit of 205 would give 51 emoji, 102 units.
        QTest::addRow("200 emoji, bytes") << false << emoji << emoji.first(fit / 4 * 2);
        QTest::addRow("200 emoji, UTF-16 units") << true << emoji << emoji.first(fit / 2 * 2);
        QTest::addRow("within the limit stays")
            << false << QString(fit, u'a') << QString(fit, u'a');
        // Together with the row above this pins the limit exactly: fit bytes pass, and one more is
        // cut.
        QTest::addRow("one byte over") << false << QString(fit + 1, u'a') << QString(fit, u'a');
        QTest::addRow("two-byte letter not split")
            << false << QString(fit - 1, u'a') + u"é"_s << QString(fit - 1, u'a');
        // The thumb alone would fit, but without its skin tone it is another
        // picture: the whole character goes.
        QTest::addRow("emoji modifier kept with its emoji")
            << false << QString(fit - 4, u'a') + u"👍🏽"_s << QString(fit - 4, u'a');
        // A lone surrogate becomes U+FFFD, three bytes: neither fits in two.
        const QString lone = QString(fit - 2, u'a') + QChar(0xDC00) + QChar(0xD800);
        // The low half stands before the high half on purpose: in the usual order they would be
        // one valid four-byte character instead of two lone surrogates.
        QTest::addRow("lone surrogates count as U+FFFD") << false << lone << QString(fit - 2, u'a');
        QTest::addRow("surrogate pair not split, UTF-16")
            << true << QString(fit - 1, u'a') + u"😀"_s << QString(fit - 1, u'a');
    }

    void cut_to_file_system_limit() {
        QFETCH(bool, windows);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const FileNameRules rules = windows ? FileNameRules::windows() : FileNameRules::posix();
        QCOMPARE(kestrune::sanitize_filename(title, rules), expected);
    }

    // "Keep both": the number goes before the ending, and the stem gives
    // way where the name would grow past the limit.
    void numbered_name_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        const qsizetype fit = 255 - kestrune::NAME_SUFFIX_RESERVE;
        QTest::addRow("second") << false << u"Title"_s << u".mp4"_s << 2 << u"Title (2).mp4"_s;
        // The ending is passed in whole, so the number goes before ".en.vtt" and not just before
        // the last dot.
        QTest::addRow("tenth, two endings")
            << false << u"My_Video"_s << u".en.vtt"_s << 10 << u"My_Video (10).en.vtt"_s;
        // Stem and number share the fit, and the ending lives in the reserve: " (3)" takes four
        // places, so four letters go and ".mp4" costs none.
        QTest::addRow("full stem cut for the number")
            << false << QString(fit, u'a') << u".mp4"_s << 3
            << QString(fit - 4, u'a') + u" (3).mp4"_s;
        QTest::addRow("no half character, bytes")
            << false << QString(fit / 3, QChar(0x65E5)) << u".mp4"_s << 2
            << QString((fit - 4) / 3, QChar(0x65E5)) + u" (2).mp4"_s;
        // The same stem as in the row above, counted in units: a third of the fit plus four is far
        // below the limit, so nothing is cut.
        QTest::addRow("UTF-16 units on Windows")
            << true << QString(fit / 3, QChar(0x65E5)) << u".mp4"_s << 2
            << QString(fit / 3, QChar(0x65E5)) + u" (2).mp4"_s;
    }

    void numbered_name() {
        QFETCH(bool, windows);
        QFETCH(QString, stem);
        QFETCH(QString, ending);
        QFETCH(int, number);
        QFETCH(QString, expected);
        const FileNameRules rules = windows ? FileNameRules::windows() : FileNameRules::posix();
        QCOMPARE(kestrune::numbered_name(stem, ending, number, rules), expected);
    }

    void stem_join_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addRow("posix") << false << u"/dl"_s << u"a"_s << u"/dl/a"_s;
        QTest::addRow("posix trailing slash") << false << u"/dl/"_s << u"a"_s << u"/dl/a"_s;
        // Under posix rules only "/" separates, so a directory ending in a backslash still gets a
        // slash added.
        QTest::addRow("posix backslash is a name character")
            << false << u"dl\\"_s << u"a"_s << u"dl\\/a"_s;
        // No separator is added to an empty directory; "/a" would point to the root instead of the
        // current directory.
        QTest::addRow("empty directory") << false << QString() << u"a"_s << u"a"_s;
        QTest::addRow("empty name") << false << u"/dl"_s << QString() << u"/dl/"_s;
        QTest::addRow("windows") << true << u"C:\\dl"_s << u"a"_s << u"C:\\dl\\a"_s;
        QTest::addRow("windows trailing backslash")
            << true << u"C:\\dl\\"_s << u"a"_s << u"C:\\dl\\a"_s;
        // Windows rules accept either slash as an existing separator, but add a backslash when
        // there is none.
        QTest::addRow("windows trailing slash") << true << u"C:/dl/"_s << u"a"_s << u"C:/dl/a"_s;
        QTest::addRow("windows empty directory") << true << QString() << u"a"_s << u"a"_s;
    }

    void stem_join() {
        QFETCH(bool, windows);
        QFETCH(QString, directory);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const FileNameRules rules = windows ? FileNameRules::windows() : FileNameRules::posix();
        QCOMPARE(kestrune::target_path_stem(directory, name, rules), expected);
    }

    void completion_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<bool>("complete");
        QTest::addRow("finished") << QStringList{u"Intro.mp4"_s} << u"Intro"_s << false << true;
        QTest::addRow("only .part")
            << QStringList{u"Intro.mp4.part"_s} << u"Intro"_s << false << false;
        QTest::addRow(".ytdl beside the file")
            << QStringList{u"Intro.mp4"_s, u"Intro.mp4.ytdl"_s} << u"Intro"_s << false << false;
        // The two checks differ in width: a finished file must match the title exactly, while a
        // .part file blocks every title that its name begins with.
        QTest::addRow(".part of a longer title")
            << QStringList{u"Intro.mp4"_s, u"Intro_Part_2.webm.part"_s} << u"Intro"_s << false
            << false;
        QTest::addRow("longer title finished")
            << QStringList{u"Intro_Part_2.webm"_s} << u"Intro"_s << false << false;
        // Only the name before a media file's extension counts: another
        // video's file that merely begins with the title finishes nothing.
        QTest::addRow("dot after the title")
            << QStringList{u"Mr._Smith.mp4"_s} << u"Mr"_s << false << false;
        QTest::addRow("a note beside the downloads")
            << QStringList{u"Notes.txt"_s} << u"Notes"_s << false << false;
        // The media extension is matched without regard to case even under posix rules, unlike the
        // title, as the "case differs" row shows.
        QTest::addRow("extension in capitals") << QStringList{u"Clip.MKV"_s} << u"Clip"_s << false
                                               << true;
        QTest::addRow("dots inside the title")
            << QStringList{u"v1.2.mp4"_s} << u"v1.2"_s << false << true;
        QTest::addRow("title ending in a dot")
            << QStringList{u"Mr..mp4"_s} << u"Mr."_s << false << true;
        QTest::addRow("shorter title with dots")
            << QStringList{u"v1.mp4"_s} << u"v1.2"_s << false << false;
        QTest::addRow(".part right after the title")
            << QStringList{u"x.mp4"_s, u"x.part"_s} << u"x"_s << false << false;
        QTest::addRow("suffix may not overlap the title")
            << QStringList{u"a.part"_s} << u"a.part"_s << false << false;
        QTest::addRow("no extension") << QStringList{u"Intro"_s} << u"Intro"_s << false << false;
        QTest::addRow("a sub-directory does not count")
            << QStringList{u"Intro.d/"_s} << u"Intro"_s << false << false;
        QTest::addRow("entries below a sub-directory do not")
            << QStringList{u"sub/Intro.mp4"_s} << u"Intro"_s << false << false;
        QTest::addRow(".part below a sub-directory ignored")
            << QStringList{u"Intro.mp4"_s, u"sub/Intro.mp4.part"_s} << u"Intro"_s << false << true;
        QTest::addRow("case differs")
            << QStringList{u"INTRO.mp4"_s} << u"Intro"_s << false << false;
        QTest::addRow("case differs, windows")
            << QStringList{u"INTRO.mp4"_s} << u"Intro"_s << true << true;
        QTest::addRow(".PART, windows")
            << QStringList{u"intro.mp4"_s, u"INTRO.MP4.PART"_s} << u"Intro"_s << true << false;
        QTest::addRow("hidden title")
            << QStringList{u".hidden.mp4"_s} << u".hidden"_s << false << true;
        QTest::addRow("empty title, hidden file")
            << QStringList{u".mp4"_s, u"other.mp4"_s} << QString() << false << true;
        QTest::addRow("empty title, nothing hidden")
            << QStringList{u"other.mp4"_s} << QString() << false << false;
        // Every name begins with an empty title, so the .part file of another video blocks it. A
        // hidden one does not, as the next row shows.
        QTest::addRow("empty title, visible .part")
            << QStringList{u".mp4"_s, u"other.mp4.part"_s} << QString() << false << false;
        QTest::addRow("empty title, hidden .part ignored")
            << QStringList{u".mp4"_s, u".other.ytdl"_s} << QString() << false << true;
        QTest::addRow("empty directory") << QStringList{} << u"Intro"_s << false << false;
    }

    void completion() {
        QFETCH(QStringList, entries);
        QFETCH(QString, name);
        QFETCH(bool, windows);
        QFETCH(bool, complete);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(make_entries(dir.path(), entries));
        // A trailing "/" ends the directory under both rules, so the stem is
        // one that the real system can list.
        const FileNameRules rules = windows ? FileNameRules::windows() : FileNameRules::posix();
        const QString stem = kestrune::target_path_stem(dir.path() + u'/', name, rules);
        QCOMPARE(kestrune::is_download_complete(stem, rules), complete);
        // Created after the entries are on disk. The snapshot must give the same answer as the
        // free function for every row.
        kestrune::CompletionSnapshot snapshot(rules);
        QCOMPARE(snapshot.is_download_complete(stem), complete);
    }

    void completion_follows_the_disk() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString stem = kestrune::target_path_stem(dir.path(), u"Intro"_s);
        QVERIFY(make_entries(dir.path(), {u"Intro.mp4.part"_s}));
        QVERIFY(!kestrune::is_download_complete(stem));
        // The rename does both things a finished download needs: it takes the .part file away and
        // puts the media file in place. The same stem must then give a new answer.
        QVERIFY(QFile::rename(dir.filePath(u"Intro.mp4.part"_s), dir.filePath(u"Intro.mp4"_s)));
        QVERIFY(kestrune::is_download_complete(stem));
    }

    void directory_is_never_a_pattern() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Brackets, star and question mark are wildcards in a name filter; were the directory read
        // as a pattern, the file inside would not be found.
        const QString videos = dir.filePath(u"Videos [HD] *?"_s);
        QVERIFY(make_entries(videos, {u"Intro.mp4"_s}));
        QVERIFY(kestrune::is_download_complete(kestrune::target_path_stem(videos, u"Intro"_s)));
    }

    void missing_directory_means_not_downloaded() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath(u"missing"_s);
        QVERIFY(!kestrune::is_download_complete(kestrune::target_path_stem(missing, u"a"_s)));
        kestrune::CompletionSnapshot snapshot;
        // With an empty name the stem is the directory and a separator, which must also give false
        // when that directory does not exist.
        QVERIFY(!snapshot.is_download_complete(kestrune::target_path_stem(missing, QString())));
    }

    void empty_directory_text_means_current_directory() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(make_entries(dir.path(), {u"Intro.mp4"_s}));
        // The current directory belongs to the whole process, so it is saved here and put back for
        // the tests that follow.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const bool complete =
            kestrune::is_download_complete(kestrune::target_path_stem(QString(), u"Intro"_s));
        // Restored before the result is checked, because a failing QVERIFY returns at once and
        // would skip this. It also takes the process out of the temporary directory before that is
        // deleted.
        QDir::setCurrent(previous);
        QVERIFY(complete);
    }
};

// Creates a QCoreApplication only, so the tests run without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestNaming)
#include "tst_naming.moc"
