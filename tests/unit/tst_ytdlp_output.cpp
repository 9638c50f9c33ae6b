/*
 * Checks the steps that turn the raw output of yt-dlp into data, mostly on short handwritten
 * input. Bytes go through LineBuffer, which keeps an unfinished line between calls of feed until
 * finish hands it over. From there an error line passes through error_line_text and
 * classify_error_text, and a listing line through parse_listing_line and neutral_title. The tests
 * take these steps one by one or in short chains, and share no state between rows.
 */
#include "platform/ytdlp_output.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::LineBuffer;

class TestYtDlpOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The chunks of a pipe end anywhere, also between the two bytes of a
    // "\r\n"; the lines that come out do not depend on where.
    void line_buffer_data() {
        // One element is one call of feed.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("lines");

        using Lines = QList<QByteArray>;
        QTest::addRow("one chunk, LF") << Lines{"a\nbb\n"} << Lines{"a", "bb"};
        QTest::addRow("CRLF") << Lines{"a\r\nb\r\n"} << Lines{"a", "b"};
        // The "\n" that opens the second chunk belongs to the "\r" that closed the first. Without
        // remembering that, the buffer would give an empty line after "a" and another after "b".
        QTest::addRow("CRLF split between chunks")
            << Lines{"a\r", "\nb\r", "\n"} << Lines{"a", "b"};
        // Progress output overwrites itself with a bare "\r", so waiting for "\n" would hold it
        // back. The "\r" at the end of the first chunk is followed by "3", so it counts as a line
        // ending of its own.
        QTest::addRow("lone CR ends a line")
            << Lines{"10%\r20%\r", "30%\n"} << Lines{"10%", "20%", "30%"};
        QTest::addRow("line across chunks")
            << Lines{"he", "ll", "o\nwor", "ld\n"} << Lines{"hello", "world"};
        // The endings are LF, CRLF and LF, which makes three empty lines and not four.
        QTest::addRow("empty lines kept") << Lines{"\n\r\n\n"} << Lines{"", "", ""};
        QTest::addRow("missing final newline") << Lines{"a\nlast"} << Lines{"a", "last"};
        // The input stops where a "\n" could still follow. "last" must come out once, with no
        // empty line after it.
        QTest::addRow("final lone CR") << Lines{"a\nlast\r"} << Lines{"a", "last"};
        QTest::addRow("nothing") << Lines{"", ""} << Lines{};
    }

    void line_buffer() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, lines);
        LineBuffer buffer;
        QList<QByteArray> seen;
        for (const QByteArray &chunk : chunks)
            seen += buffer.feed(chunk);
        // Collecting from both calls leaves open which of them delivers the last line; the table
        // fixes just the lines and their order.
        if (const std::optional<QByteArray> last = buffer.finish())
            seen.append(*last);
        QCOMPARE(seen, lines);
        // Finishing empties the buffer.
        QVERIFY(!buffer.finish());
    }

    // Fed one byte at a time, a recording gives the lines it gives whole.
    void line_buffer_byte_by_byte() {
        // Mixes the three line endings. The lines are "[info] x", "kestrune-progress:{}", " 50%",
        // "100%" and "end".
        const QByteArray text = "[info] x\r\nkestrune-progress:{}\r 50%\r100%\nend";
        LineBuffer whole;
        QList<QByteArray> expected = whole.feed(text);
        // Read without a check, so the text must not finish with a line ending; "end" is what
        // remains for finish.
        expected.append(*whole.finish());
        LineBuffer bytes;
        QList<QByteArray> seen;
        // The view points at the loop variable, so the buffer has to copy the byte before feed
        // returns.
        for (char c : text)
            seen += bytes.feed(QByteArrayView(&c, 1));
        seen.append(*bytes.finish());
        QCOMPARE(seen, expected);
        // Two lists that are wrong in the same way would still be equal, so the number of lines is
        // checked as well.
        QCOMPARE(seen.size(), 5);
    }

    void error_line_text_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text"); // null: not an error line
        // Just "ERROR: " is taken off; the extractor and the id stay in the text.
        QTest::addRow("error") << u"ERROR: [generic] x: gone"_s << u"[generic] x: gone"_s;
        QTest::addRow("warning") << u"WARNING: old"_s << QString();
        QTest::addRow("error later in the line") << u"[x] ERROR: y"_s << QString();
        QTest::addRow("prefix without the space") << u"ERROR:y"_s << QString();
    }

    void error_line_text() {
        QFETCH(QString, line);
        QFETCH(QString, text);
        const std::optional<QString> read = kestrune::error_line_text(line);
        // A null text in the table stands for no result, which is not the same as an error line
        // with empty text.
        QCOMPARE(read.has_value(), !text.isNull());
        if (read)
            QCOMPARE(*read, text);
    }

    void classify_error_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        using Kind = kestrune::EngineError::Kind;
        // The reason is cut before " (caused by", and the status is found although other text
        // stands in front of it.
        QTest::addRow("status with yt-dlp's additions")
            << u"[generic] a: Unable to download webpage: HTTP Error 404: File not found "
               "(caused by <HTTPError 404: File not found>)"_s
            << int(Kind::HttpStatus) << 404 << u"File not found"_s;
        // Here the reason ends at the semicolon, before the request to report.
        QTest::addRow("status asking for a report")
            << u"HTTP Error 500: Oops; please report this issue"_s << int(Kind::HttpStatus) << 500
            << u"Oops"_s;
        // "Private video" decides, although the text also mentions signing in.
        QTest::addRow("unavailable")
            << u"[youtube] a: Private video. Sign in"_s << int(Kind::Unavailable) << 0 << QString();
        QTest::addRow("other") << u"Unsupported URL: http://127.0.0.1/"_s << int(Kind::Other) << 0
                               << QString();
    }

    void classify_error_text() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, reason);
        const kestrune::EngineError error = kestrune::classify_error_text(text);
        QCOMPARE(int(error.kind), kind);
        // Checked for the other kinds too: without an HTTP status the code has to be 0 and the
        // reason empty.
        QCOMPARE(error.http_code, code);
        QCOMPARE(error.http_reason, reason);
    }

    // A flat listing of one clip as each engine prints it.
    void recorded_listing_line_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("2023.03.04") << u"ytdlp-2023.03.04/flat-listing.txt"_s;
        QTest::addRow("2026.08.19") << u"ytdlp-2026.08.19/flat-listing.txt"_s;
    }

    // finish is not called, so the entry has to end with a line ending in the recording; otherwise
    // feed would keep it back and the count would be 0.
    void recorded_listing_line() {
        QFETCH(QString, file);
        QFile recording(QStringLiteral(KESTRUNE_TEST_DATA_DIR "/") + file);
        QVERIFY(recording.open(QIODevice::ReadOnly));
        LineBuffer buffer;
        QList<QJsonObject> entries;
        for (const QByteArray &line : buffer.feed(recording.readAll())) {
            if (const std::optional<QJsonObject> entry = kestrune::parse_listing_line(line))
                entries.append(*entry);
        }
        // Also guards constFirst below, which needs a list that is not empty.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.constFirst().value(u"id"_s).toString(), u"clip"_s);
        QCOMPARE(entries.constFirst().value(u"title"_s).toString(), u"clip"_s);
    }

    // A title is data: bytes that are not UTF-8 and escapes of half a
    // surrogate pair still give an entry, and its title arrives neutral.
    void hostile_listing_title_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("title");
        // The three bad bytes are replaced one by one, and the space and "!" around them survive.
        QTest::addRow("bytes that are not UTF-8")
            << QByteArray("{\"id\": \"a\", \"title\": \"caf\xe9 \xff\xfe!\"}")
            << u"caf\uFFFD \uFFFD\uFFFD!"_s;
        // In a raw string the backslash reaches the JSON parser, so the escape is decoded there
        // and not by the compiler.
        QTest::addRow("escaped lone surrogate")
            << QByteArray(R"({"id": "a", "title": "x\ud800y"})") << u"x\uFFFDy"_s;
        QTest::addRow("escaped pair stays")
            << QByteArray(R"({"id": "a", "title": "x\ud83d\ude00y"})") << u"x😀y"_s;
        // U+202E vanishes while the line break turns into a space: "a", mark, "b", break, "c"
        // becomes "ab c".
        QTest::addRow("override and line break")
            << QByteArray(R"({"id": "a", "title": "a\u202Eb\nc"})") << u"ab c"_s;
    }

    void hostile_listing_title() {
        QFETCH(QByteArray, line);
        QFETCH(QString, title);
        const std::optional<QJsonObject> entry = kestrune::parse_listing_line(line);
        QVERIFY(entry);
        // Checks the two functions as a chain, without saying which of them replaces the bad
        // parts.
        QCOMPARE(kestrune::neutral_title(entry->value(u"title"_s).toString()), title);
    }

    void neutral_title_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // The Hebrew letters show that right-to-left text is kept; it is the formatting marks that
        // go.
        QTest::addRow("ordinary title unchanged")
            << u"Rock & Roll | Live <2020> \u00e9\u65e5 😀 \u05E9\u05DC\u05D5\u05DD"_s
            << u"Rock & Roll | Live <2020> \u00e9\u65e5 😀 \u05E9\u05DC\u05D5\u05DD"_s;
        QTest::addRow("white space controls become spaces")
            << u"a\tb\nc\rd\ve\ff"_s << u"a b c d e f"_s;
        // The literal knows its length, so U+0000 does not end the title. U+0085 is a line break
        // in Unicode, but is replaced here like the other controls and does not become a space.
        QTest::addRow("other controls become U+FFFD")
            << u"a\u0000b\u0007c\u007fd\u0085e\u009f"_s << u"a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFD"_s;
        QTest::addRow("bidirectional formatting removed")
            << u"\u200Ea\u200Fb\u202Ac\u202Bd\u202Ce\u202Df\u202Eg\u2066h\u2067i\u2068j\u2069"_s
            << u"abcdefghij"_s;
        QTest::addRow("byte order mark removed") << u"\uFEFFtitle"_s << u"title"_s;
        // Put together from QChar because a string literal cannot hold half a surrogate pair.
        QTest::addRow("lone surrogates at both ends")
            << QString(QChar(0xDC00)) + u"mid"_s + QChar(0xD800) << u"\uFFFDmid\uFFFD"_s;
        QTest::addRow("long title cut")
            << QString(10'000, u'x') << QString(kestrune::MAX_TITLE_LENGTH, u'x');
        // The first emoji takes two UTF-16 units and just one is left, so a plain cut would keep
        // half of it. The whole emoji is dropped, and the result is one unit shorter than the
        // limit.
        QTest::addRow("cut never parts a pair")
            << QString(kestrune::MAX_TITLE_LENGTH - 1, u'x') + u"😀😀"_s
            << QString(kestrune::MAX_TITLE_LENGTH - 1, u'x');
    }

    void neutral_title() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(kestrune::neutral_title(title), shown);
    }

    void listing_line_that_is_no_entry_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("chatter") << QByteArray("[youtube:tab] Downloading page 2");
        // Valid JSON, but an entry has to be an object.
        QTest::addRow("array") << QByteArray("[{\"id\": \"a\"}]");
        QTest::addRow("cut short") << QByteArray("{\"id\": \"a");
        QTest::addRow("empty") << QByteArray();
    }

    void listing_line_that_is_no_entry() {
        QFETCH(QByteArray, line);
        // A line that is no entry gives an empty optional, so a caller can skip it and read on, as
        // recorded_listing_line does.
        QVERIFY(!kestrune::parse_listing_line(line));
    }
};

QTEST_APPLESS_MAIN(TestYtDlpOutput)
#include "tst_ytdlp_output.moc"
