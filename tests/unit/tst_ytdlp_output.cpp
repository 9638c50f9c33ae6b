#include "platform/ytdlp_output.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::LineBuffer;

class TestYtDlpOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The chunks of a pipe end anywhere, also between the two bytes of a
    // "\r\n"; the lines that come out do not depend on where.
    void line_buffer_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("lines");

        using Lines = QList<QByteArray>;
        QTest::addRow("one chunk, LF") << Lines{"a\nbb\n"} << Lines{"a", "bb"};
        QTest::addRow("CRLF") << Lines{"a\r\nb\r\n"} << Lines{"a", "b"};
        QTest::addRow("CRLF split between chunks")
            << Lines{"a\r", "\nb\r", "\n"} << Lines{"a", "b"};
        QTest::addRow("lone CR ends a line")
            << Lines{"10%\r20%\r", "30%\n"} << Lines{"10%", "20%", "30%"};
        QTest::addRow("line across chunks")
            << Lines{"he", "ll", "o\nwor", "ld\n"} << Lines{"hello", "world"};
        QTest::addRow("empty lines kept") << Lines{"\n\r\n\n"} << Lines{"", "", ""};
        QTest::addRow("missing final newline") << Lines{"a\nlast"} << Lines{"a", "last"};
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
        if (const std::optional<QByteArray> last = buffer.finish())
            seen.append(*last);
        QCOMPARE(seen, lines);
        // Finishing empties the buffer.
        QVERIFY(!buffer.finish());
    }

    // Fed one byte at a time, a recording gives the lines it gives whole.
    void line_buffer_byte_by_byte() {
        const QByteArray text = "[info] x\r\nkestrune-progress:{}\r 50%\r100%\nend";
        LineBuffer whole;
        QList<QByteArray> expected = whole.feed(text);
        expected.append(*whole.finish());
        LineBuffer bytes;
        QList<QByteArray> seen;
        for (char c : text)
            seen += bytes.feed(QByteArrayView(&c, 1));
        seen.append(*bytes.finish());
        QCOMPARE(seen, expected);
        QCOMPARE(seen.size(), 5);
    }

    void error_line_text_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text"); // null: not an error line
        QTest::addRow("error") << u"ERROR: [generic] x: gone"_s << u"[generic] x: gone"_s;
        QTest::addRow("warning") << u"WARNING: old"_s << QString();
        QTest::addRow("error later in the line") << u"[x] ERROR: y"_s << QString();
        QTest::addRow("prefix without the space") << u"ERROR:y"_s << QString();
    }

    void error_line_text() {
        QFETCH(QString, line);
        QFETCH(QString, text);
        const std::optional<QString> read = kestrune::error_line_text(line);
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
        QTest::addRow("status with yt-dlp's additions")
            << u"[generic] a: Unable to download webpage: HTTP Error 404: File not found "
               "(caused by <HTTPError 404: File not found>)"_s
            << int(Kind::HttpStatus) << 404 << u"File not found"_s;
        QTest::addRow("status asking for a report")
            << u"HTTP Error 500: Oops; please report this issue"_s << int(Kind::HttpStatus) << 500
            << u"Oops"_s;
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
        QCOMPARE(error.http_code, code);
        QCOMPARE(error.http_reason, reason);
    }

    // A flat listing of one clip as each engine prints it.
    void recorded_listing_line_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("2023.03.04") << u"ytdlp-2023.03.04/flat-listing.txt"_s;
        QTest::addRow("2026.08.19") << u"ytdlp-2026.08.19/flat-listing.txt"_s;
    }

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
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.constFirst().value(u"id"_s).toString(), u"clip"_s);
        QCOMPARE(entries.constFirst().value(u"title"_s).toString(), u"clip"_s);
    }

    void listing_line_that_is_no_entry_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("chatter") << QByteArray("[youtube:tab] Downloading page 2");
        QTest::addRow("array") << QByteArray("[{\"id\": \"a\"}]");
        QTest::addRow("cut short") << QByteArray("{\"id\": \"a");
        QTest::addRow("empty") << QByteArray();
    }

    void listing_line_that_is_no_entry() {
        QFETCH(QByteArray, line);
        QVERIFY(!kestrune::parse_listing_line(line));
    }
};

QTEST_APPLESS_MAIN(TestYtDlpOutput)
#include "tst_ytdlp_output.moc"
