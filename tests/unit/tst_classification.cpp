#include "classes/video_source.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestClassification : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTest::addRow("v= after other parameters")
            << u"https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&list=PL1"_s << false
            << true << true;
        QTest::addRow("line break between the parts")
            << u"https://www.youtube.com/watch?\nv=dQw4w9WgXcQ&list=PL1"_s << false << true
            << false;
        QTest::addRow("playlist page")
            << u"https://www.youtube.com/playlist?list=PLabc"_s << false << true << false;
        QTest::addRow("list= without identifier characters")
            << u"https://www.youtube.com/playlist?list=&x=1"_s << false << false << false;
        QTest::addRow("channel with a list query")
            << u"https://www.youtube.com/channel/UCabc?list=PL1"_s << false << true << false;
        QTest::addRow("bare identifier") << u"dQw4w9WgXcQ"_s << true << false << false;
        QTest::addRow("any eleven characters") << u"hello world"_s << true << false << false;
        QTest::addRow("eleven characters with list=") << u"list=abcdef"_s << true << true << false;
        QTest::addRow("eleven code points, twelve UTF-16 units")
            << u"\U0001F600abcdefghij"_s << true << false << false;
        QTest::addRow("ten characters") << u"dQw4w9WgXc"_s << false << false << false;
        QTest::addRow("twelve characters") << u"dQw4w9WgXcQQ"_s << false << false << false;
        QTest::addRow("short link") << u"https://youtu.be/dQw4w9WgXcQ"_s << false << false << false;
        QTest::addRow("upper-case domain")
            << u"https://www.YOUTUBE.com/watch?v=dQw4w9WgXcQ"_s << false << false << false;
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
};

QTEST_APPLESS_MAIN(TestClassification)
#include "tst_classification.moc"
