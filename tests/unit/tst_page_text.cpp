/*
 * Checks how a channel id is taken from the raw bytes of a page. page_text writes the bytes in the
 * form of a Python bytes literal, and channel_id_in_page then cuts the id out of that text. The
 * identifier test runs both in turn, so the quoting and escaping of the first step show in the ids
 * of the second.
 */
#include "classes/channel_page.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestPageText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rendering_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");

        QTest::addRow("empty") << QByteArray() << u"b''"_s;
        QTest::addRow("plain") << QByteArray("abc") << u"b'abc'"_s;
        QTest::addRow("single quotes only: double quote chosen")
            << QByteArray("it's") << u"b\"it's\""_s;
        QTest::addRow("both quotes: single quote chosen and escaped")
            << QByteArray("it's \"x\"") << u"b'it\\'s \"x\"'"_s;
        QTest::addRow("double quotes only") << QByteArray("say \"hi\"") << u"b'say \"hi\"'"_s;
        QTest::addRow("backslash") << QByteArray("a\\b") << u"b'a\\\\b'"_s;
        QTest::addRow("backslash with double quote chosen") << QByteArray("'\\") << u"b\"'\\\\\""_s;
        QTest::addRow("tab, line feed, carriage return")
            << QByteArray("\t\n\r") << u"b'\\t\\n\\r'"_s;
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end and leave the array empty.
        QTest::addRow("other control bytes and high bytes")
            << QByteArray("\x00\x1f \x7f\x80\xff", 6) << u"b'\\x00\\x1f \\x7f\\x80\\xff'"_s;
        QTest::addRow("UTF-8 is not decoded") << QByteArray("\xc3\xa9") << u"b'\\xc3\\xa9'"_s;
    }

    void rendering() {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(kestrune::page_text(body), text);
    }

    void identifier_data() {
        QTest::addColumn<QByteArray>("body");
        // The optional keeps a page without the keyword apart from one whose id is empty.
        QTest::addColumn<std::optional<QString>>("id");

        QTest::addRow("quoted pair") << QByteArray("{\"externalId\":\"UCabc_-123\",\"x\":1}")
                                     << std::optional(u"UCabc_-123"_s);
        QTest::addRow("first occurrence counts")
            << QByteArray("\"externalId\":\"UCfirst\",\"externalId\":\"UCsecond\"")
            << std::optional(u"UCfirst"_s);
        QTest::addRow("empty value")
            << QByteArray("\"externalId\":\"\"") << std::optional(QString());
        // The page text here is b'"externalId":"UCabc', so with no double quote to stop at, the
        // literal's own closing quote becomes part of the id.
        QTest::addRow("no closing quote: to the end of the page text")
            << QByteArray("\"externalId\":\"UCabc") << std::optional(u"UCabc'"_s);
        QTest::addRow("high bytes stay escapes")
            << QByteArray("\"externalId\":\"UC\xc3\xa9x\"") << std::optional(u"UC\\xc3\\xa9x"_s);
        // Only the literal's closing quote follows the keyword, which gives an empty id and not a
        // missing one.
        QTest::addRow("keyword at the very end")
            << QByteArray("externalId") << std::optional(QString());
        QTest::addRow("no keyword")
            << QByteArray("{\"channelId\":\"UCabc\"}") << std::optional<QString>();
    }

    void identifier() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(kestrune::channel_id_in_page(kestrune::page_text(body)), id);
    }
};

QTEST_APPLESS_MAIN(TestPageText)
#include "tst_page_text.moc"
