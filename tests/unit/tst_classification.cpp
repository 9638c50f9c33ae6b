/*
 * Checks two readings of the text given as a source. VideoSource has three yes-or-no tests that do
 * not exclude one another, while classify_source settles on one kind and returns it with an
 * identifier and the address to go on with. Both are driven by tables: Qt Test runs the function
 * ending in _data first, then the test of the same name once for each row. A last test checks that
 * the message about accepted addresses mentions the main forms.
 */
#include "classes/constants.h"
#include "classes/source_address.h"
#include "classes/video_source.h"

#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::SourceKind;

// Lets addColumn and QFETCH carry the enum inside a QVariant; it has to stand before their first
// use with this type.
Q_DECLARE_METATYPE(kestrune::SourceKind)

namespace {

// WATCH is built from ID while the program starts, so ID has to stay above it: constants in one
// source file are initialised from top to bottom.
const QString ID = u"dQw4w9WgXcQ"_s;
const QString WATCH = u"https://www.youtube.com/watch?v="_s + ID;

} // namespace

class TestClassification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The three flags are expected separately, because a text can satisfy several tests at once: a
    // watch page with a list parameter satisfies all three.
    void three_tests_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("playlist");
        QTest::addColumn<bool>("video_with_playlist");

        QTest::addRow("watch page")
            << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s << true << false << false;
        QTest::addRow("watch page after a space")
            << u" https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s << true << false << false;
        QTest::addRow("watch page in a playlist")
            << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLx_-9"_s << true << true << true;
        // The video test wants v= directly after the question mark, so it fails here, while the
        // combined test finds v= further along in the query.
        QTest::addRow("v= after other parameters")
            << u"https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&list=PL1"_s << false
            << true << true;
        // The combined test does not reach across a line break between watch? and v=, but the
        // playlist test still finds its list= part.
        QTest::addRow("line break between the parts")
            << u"https://www.youtube.com/watch?\nv=dQw4w9WgXcQ&list=PL1"_s << false << true
            << false;
        QTest::addRow("playlist page")
            << u"https://www.youtube.com/playlist?list=PLabc"_s << false << true << false;
        // An ampersand follows list= at once, so there is no identifier character for the playlist
        // test to take.
        QTest::addRow("list= without identifier characters")
            << u"https://www.youtube.com/playlist?list=&x=1"_s << false << false << false;
        QTest::addRow("channel with a list query")
            << u"https://www.youtube.com/channel/UCabc?list=PL1"_s << false << true << false;
        QTest::addRow("bare identifier") << u"dQw4w9WgXcQ"_s << true << false << false;
        // The video test looks at the length of a bare text, not at its characters, so even a
        // space passes. The table for classify_source shows such a text ending up without an
        // identifier.
        QTest::addRow("any eleven characters") << u"hello world"_s << true << false << false;
        // Five characters of list= and six more make eleven, so this passes as a bare identifier
        // and as a playlist at once.
        QTest::addRow("eleven characters with list=") << u"list=abcdef"_s << true << true << false;
        // The emoji is one code point but a surrogate pair in UTF-16: 1 + 10 letters gives the
        // eleven that count, where QString::size would give 12.
        QTest::addRow("eleven code points, twelve UTF-16 units")
            << u"\U0001F600abcdefghij"_s << true << false << false;
        QTest::addRow("ten characters") << u"dQw4w9WgXc"_s << false << false << false;
        QTest::addRow("twelve characters") << u"dQw4w9WgXcQQ"_s << false << false << false;
        QTest::addRow("short link") << u"https://youtu.be/dQw4w9WgXcQ"_s << false << false << false;
        QTest::addRow("upper-case domain")
            << u"https://www.YOUTUBE.com/watch?v=dQw4w9WgXcQ"_s << false << false << false;
        // The playlist test does not look at the host and still passes; the other two need a real
        // dot in youtube.com.
        QTest::addRow("dot is literal")
            << u"https://www.youtubeXcom/watch?v=dQw4w9WgXcQ&list=PL1"_s << false << true << false;
        QTest::addRow("empty") << QString() << false << false << false;
        QTest::addRow("channel handle")
            << u"https://www.youtube.com/@somebody"_s << false << false << false;
    }

    void three_tests() {
        QFETCH(QString, text);
        QFETCH(bool, video);
        QFETCH(bool, playlist);
        QFETCH(bool, video_with_playlist);
        QCOMPARE(VideoSource::is_video_url(text), video);
        QCOMPARE(VideoSource::is_playlist_url(text), playlist);
        QCOMPARE(VideoSource::is_video_with_playlist_url(text), video_with_playlist);
    }

    // The forms people paste, with what each must be taken for. The address
    // is what the fetch then works with.
    void classify_source_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("address");

        const QString playlist = u"https://www.youtube.com/playlist?list="_s;
        const QString site = u"https://www.youtube.com/"_s;
        // Every row added through this helper expects ID as the identifier, so its text must
        // contain ID; only the text and the resulting address vary.
        const auto video = [](const char *name, const QString &text, const QString &address) {
            QTest::addRow("%s", name) << text << SourceKind::Video << ID << address;
        };

        // Watch pages the validation takes as typed stay as typed.
        video("watch page", WATCH, WATCH);
        video("watch page, time mark", WATCH + u"&t=42s"_s, WATCH + u"&t=42s"_s);
        video("watch page, http without www", u"http://youtube.com/watch?v="_s + ID,
              u"http://youtube.com/watch?v="_s + ID);
        // A missing scheme is not filled in here: the address stays exactly as typed.
        video("watch page without scheme", u"www.youtube.com/watch?v="_s + ID,
              u"www.youtube.com/watch?v="_s + ID);
        video("watch page, bare domain", u"youtube.com/watch?v="_s + ID,
              u"youtube.com/watch?v="_s + ID);
        // The identifier is the first eleven characters after v=, yet the address keeps the
        // twelfth, as it is handed on unchanged.
        video("watch page, twelfth character ignored", WATCH + u"X"_s, WATCH + u"X"_s);
        video("bare identifier", ID, ID);
        // White space around any form is no part of it.
        video("leading space", u" "_s + WATCH, WATCH);
        video("trailing space and line break", WATCH + u" \n"_s, WATCH);
        video("identifier between tabs", u"\t"_s + ID + u"\t"_s, ID);
        // Everything else goes by the watch-page address of the identifier.
        video("share link", u"https://youtu.be/"_s + ID, WATCH);
        video("share link without scheme", u"youtu.be/"_s + ID, WATCH);
        video("share link, si", u"https://youtu.be/"_s + ID + u"?si=AbCdEf123"_s, WATCH);
        video("share link, time", u"youtu.be/"_s + ID + u"?t=30"_s, WATCH);
        video("share link, www", u"https://www.youtu.be/"_s + ID, WATCH);
        video("mobile host", u"https://m.youtube.com/watch?v="_s + ID, WATCH);
        video("music host", u"https://music.youtube.com/watch?v="_s + ID + u"&feature=share"_s,
              WATCH);
        // The plain video test refuses v= in this place, as the first table shows, so the address
        // is rebuilt from the identifier. The upper-case host below is the same case.
        video("v after other parameters", u"https://www.youtube.com/watch?feature=share&v="_s + ID,
              WATCH);
        video("upper-case host", u"https://WWW.YouTube.COM/watch?v="_s + ID, WATCH);
        video("upper-case scheme", u"HTTPS://www.youtube.com/watch?v="_s + ID, WATCH);
        video("shorts", u"https://www.youtube.com/shorts/"_s + ID, WATCH);
        video("shorts, mobile, share parameter",
              u"https://m.youtube.com/shorts/"_s + ID + u"?feature=share"_s, WATCH);
        video("live", u"https://www.youtube.com/live/"_s + ID + u"?si=x"_s, WATCH);
        video("embed", u"https://www.youtube.com/embed/"_s + ID, WATCH);
        video("embed, no-cookie host", u"https://www.youtube-nocookie.com/embed/"_s + ID, WATCH);
        // Unlike its neighbours this one stays as typed, since the fragment comes after a watch
        // address that is already in the accepted form.
        video("watch page with a fragment", WATCH + u"#comments"_s, WATCH + u"#comments"_s);
        // A mix is what the site plays after a video: the video was meant.
        video("mix", WATCH + u"&list=RD"_s + ID + u"&start_radio=1"_s, WATCH);
        // The list identifier begins with RD, which marks a mix. The video wins wherever the list
        // parameter stands, and the list is dropped from the address.
        video("mix before the video", u"https://www.youtube.com/watch?list=RDMM&v="_s + ID, WATCH);
        video("mix on a share link", u"https://youtu.be/"_s + ID + u"?list=RDAMVM"_s + ID, WATCH);

        QTest::addRow("playlist page") << playlist + u"PLabc_-123"_s << SourceKind::Playlist
                                       << u"PLabc_-123"_s << playlist + u"PLabc_-123"_s;
        QTest::addRow("playlist page without scheme")
            << u"youtube.com/playlist?list=PLabc"_s << SourceKind::Playlist << u"PLabc"_s
            << u"youtube.com/playlist?list=PLabc"_s;
        // An ordinary list outranks the video beside it: the identifier is PLabc, not the eleven
        // characters after v=, and the address still holds both.
        QTest::addRow("video in a playlist: the playlist, as typed")
            << WATCH + u"&list=PLabc&index=3"_s << SourceKind::Playlist << u"PLabc"_s
            << WATCH + u"&list=PLabc&index=3"_s;
        // Another host cannot be kept as typed, so the address becomes the playlist page on the
        // main site with the same identifier.
        QTest::addRow("playlist on the music host")
            << u"https://music.youtube.com/playlist?list=OLAK5uy_x"_s << SourceKind::Playlist
            << u"OLAK5uy_x"_s << playlist + u"OLAK5uy_x"_s;
        // No video is named here, so the RD prefix does not turn the text into a video and the mix
        // is taken as a playlist.
        QTest::addRow("mix on its own playlist page")
            << playlist + u"RDCLAK5uy"_s << SourceKind::Playlist << u"RDCLAK5uy"_s
            << playlist + u"RDCLAK5uy"_s;
        // The share link also carries a video, but its list is no mix; the address is rebuilt as
        // the playlist page and the video is left out.
        QTest::addRow("share link in a playlist")
            << u"https://youtu.be/"_s + ID + u"?list=PLabc"_s << SourceKind::Playlist << u"PLabc"_s
            << playlist + u"PLabc"_s;

        QTest::addRow("channel identifier") << site + u"channel/UCabc_-9"_s << SourceKind::Channel
                                            << u"UCabc_-9"_s << site + u"channel/UCabc_-9"_s;
        // The identifier ends at the next slash, while the address keeps the tab and the query.
        QTest::addRow("channel identifier, videos tab, query")
            << site + u"channel/UCabc/videos?view=0"_s << SourceKind::Channel << u"UCabc"_s
            << site + u"channel/UCabc/videos?view=0"_s;
        QTest::addRow("channel path without host")
            << u"channel/UCabc"_s << SourceKind::Channel << u"UCabc"_s << u"channel/UCabc"_s;
        // The kind is decided by the channel/ part alone, so a caller can get a Channel with an
        // empty identifier and has to allow for it.
        QTest::addRow("nothing after channel/")
            << site + u"channel/"_s << SourceKind::Channel << QString() << site + u"channel/"_s;

        const auto page = [&](const char *name, const QString &text, const QString &identifier) {
            QTest::addRow("%s", name)
                << text << SourceKind::ChannelPage << identifier << site + identifier;
        };
        page("handle", site + u"@somebody"_s, u"@somebody"_s);
        page("handle, videos tab", site + u"@some.body-1/videos"_s, u"@some.body-1"_s);
        page("handle, shorts tab", u"youtube.com/@somebody/shorts"_s, u"@somebody"_s);
        page("handle, mobile host", u"https://m.youtube.com/@somebody?si=1"_s, u"@somebody"_s);
        page("handle alone", u"@somebody"_s, u"@somebody"_s);
        page("custom name", site + u"c/SomeName"_s, u"c/SomeName"_s);
        page("custom name, videos tab", u"www.youtube.com/c/SomeName/videos"_s, u"c/SomeName"_s);
        page("user name", site + u"user/someone"_s, u"user/someone"_s);
        // A single path part that is no known page counts as a channel name; the results page
        // further down shows one that does not.
        page("old custom address", u"https://youtube.com/SomeName"_s, u"SomeName"_s);

        // The validation turns these down with its own message.
        QTest::addRow("eleven characters, not an identifier")
            << u"hello world"_s << SourceKind::Video << QString() << u"hello world"_s;
        QTest::addRow("identifier with a character too many")
            << ID + u"!"_s << SourceKind::Unknown << QString() << QString();

        QTest::addRow("empty") << QString() << SourceKind::Empty << QString() << QString();
        QTest::addRow("only white space")
            << u" \t "_s << SourceKind::Empty << QString() << QString();
        // An unknown source is expected with neither identifier nor address, so nothing of the
        // typed text comes back in the result.
        const auto unknown = [](const char *name, const QString &text) {
            QTest::addRow("%s", name) << text << SourceKind::Unknown << QString() << QString();
        };
        unknown("other host", u"https://example.com/watch?v="_s + ID);
        unknown("other host without scheme", u"vimeo.com/12345"_s);
        // The host has to match as a whole; comparing only its ending with youtube.com would let
        // this one through.
        unknown("host ending like the site", u"https://notyoutube.com/@somebody"_s);
        unknown("other scheme", u"ftp://www.youtube.com/watch?v="_s + ID);
        unknown("site root", site);
        unknown("search results", site + u"results?search_query=cats"_s);
        // The path is a known form, but three characters are no identifier, and the text must not
        // fall through to a channel name either.
        unknown("short identifier", u"https://www.youtube.com/shorts/abc"_s);
        unknown("share link without identifier", u"https://youtu.be/"_s);
        unknown("words", u"some words here"_s);
        unknown("list= without identifier characters", playlist + u"&x=1"_s);
    }

    void classify_source() {
        QFETCH(QString, text);
        QFETCH(SourceKind, kind);
        QFETCH(QString, identifier);
        QFETCH(QString, address);
        const kestrune::SourceAddress source = kestrune::classify_source(text);
        // Compared as numbers, so that a mismatch prints both values.
        QCOMPARE(int(source.kind), int(kind));
        QCOMPARE(source.identifier, identifier);
        QCOMPARE(source.address, address);
    }

    void understood_addresses_are_named() {
        const QString message = kestrune::understood_addresses_message();
        // Only fragments are looked for, which leaves the wording of the message free; a failure
        // prints the fragment that is missing.
        for (const QString &form : {u"/watch?v="_s, u"youtu.be/"_s, u"/playlist?list="_s,
                                    u"/@name"_s, u"/channel/"_s, u"11-character"_s})
            QVERIFY2(message.contains(form), qPrintable(form));
    }
};

// Runs without an application object, so the functions tested here must not come to depend on one.
QTEST_APPLESS_MAIN(TestClassification)
#include "tst_classification.moc"
