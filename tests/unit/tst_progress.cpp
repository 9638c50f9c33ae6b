/*
 * Checks the way from the engine's raw output to the progress shown in the table. LineBuffer cuts
 * the output into lines, parse_progress_line turns the marked ones into records, and progress_text
 * and progress_tool_tip word them. The helpers for escapes, percentages and number formatting have
 * tables of their own. Recorded downloads from two engine releases then go through the whole
 * chain.
 */
#include "classes/progress_text.h"
#include "platform/media_engine.h"
#include "platform/ytdlp_output.h"

#include <QFile>
#include <QJsonValue>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString ESC = QString(QChar(0x1B));
// Stands for "no value" in the tables, so that a plain QString column can express an empty
// optional. It has to be a text that the functions under test do not produce.
const QString NONE = u"<none>"_s;

kestrune::ProgressRecord downloading(const QString &percent) {
    return {{u"status"_s, u"downloading"_s}, {u"_percent_str"_s, percent}};
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progress_text_data() {
        QTest::addColumn<kestrune::ProgressRecord>("record");
        QTest::addColumn<QString>("expected");

        // The colour codes go first, then " 45.3%" is read as a number and written anew with a
        // space before the percent sign.
        QTest::addRow("coloured") << downloading(ESC + u"[0;94m 45.3%"_s + ESC + u"[0m"_s)
                                  << u"45.3 %"_s;
        // The number passes through a double and is written out again, which is why a whole 100
        // gains its ".0".
        QTest::addRow("whole hundred") << downloading(u"100%"_s) << u"100.0 %"_s;
        QTest::addRow("too small for a double") << downloading(u"1E-400%"_s) << u"0.0 %"_s;
        QTest::addRow("padded zero") << downloading(u"  0.0%"_s) << u"0.0 %"_s;
        QTest::addRow("two decimals") << downloading(u"  7.25%"_s) << u"7.25 %"_s;
        // Repeated percent signs at either end are dropped; one between digits is refused, as the
        // "percent inside" row of parse_percent shows.
        QTest::addRow("several percent signs") << downloading(u"%%12.5%%"_s) << u"12.5 %"_s;
        QTest::addRow("single-character escape") << downloading(ESC + u"M3%"_s) << u"3.0 %"_s;
        // Only a record that is still downloading yields a percentage, even though this one
        // carries a readable "100%".
        QTest::addRow("finished") << kestrune::ProgressRecord{{u"status"_s, u"finished"_s},
                                                              {u"_percent_str"_s, u"100%"_s}}
                                  << NONE;
        QTest::addRow("no status")
            << kestrune::ProgressRecord{{u"_percent_str"_s, u"5%"_s}} << NONE;
        // A lone ESC begins no sequence, stays, and spoils the number.
        QTest::addRow("unfinished escape") << downloading(ESC + u"[0;94 45.3%"_s) << NONE;
        QTest::addRow("unknown") << downloading(u"Unknown %"_s) << NONE;
        // The percentage must be a string; the JSON number 45.3 is not converted.
        QTest::addRow("not a string")
            << kestrune::ProgressRecord{{u"status"_s, u"downloading"_s}, {u"_percent_str"_s, 45.3}}
            << NONE;
        QTest::addRow("missing") << kestrune::ProgressRecord{{u"status"_s, u"downloading"_s}}
                                 << NONE;
        // Many number parsers accept "nan", so its refusal is checked on its own.
        QTest::addRow("nan") << downloading(u"nan%"_s) << NONE;
        QTest::addRow("two numbers") << downloading(u"1 2%"_s) << NONE;
    }

    void progress_text() {
        QFETCH(kestrune::ProgressRecord, record);
        QFETCH(QString, expected);
        QCOMPARE(kestrune::progress_text(record).value_or(NONE), expected);
    }

    void progress_tool_tip_data() {
        QTest::addColumn<QJsonValue>("speed");
        QTest::addColumn<QJsonValue>("eta");
        QTest::addColumn<QString>("expected");

        // Null is a key present without a value, Undefined a key that the test leaves out of the
        // record; both must count as unknown.
        const QJsonValue null(QJsonValue::Null);
        const QJsonValue absent(QJsonValue::Undefined);
        const double mib = 1024.0 * 1024.0;
        QTest::addRow("both") << QJsonValue(2.4 * mib) << QJsonValue(12)
                              << u"2.4 MiB/s, 00:12 left"_s;
        QTest::addRow("both null") << null << null << NONE;
        QTest::addRow("both absent") << absent << absent << NONE;
        QTest::addRow("speed only") << QJsonValue(2.4 * mib) << null << u"2.4 MiB/s"_s;
        QTest::addRow("time only") << null << QJsonValue(75) << u"01:15 left"_s;
        // Zero is a valid figure for speed and time alike and is shown, unlike a missing one.
        QTest::addRow("bytes") << QJsonValue(512) << QJsonValue(0) << u"512 B/s, 00:00 left"_s;
        QTest::addRow("zero speed") << QJsonValue(0) << null << u"0 B/s"_s;
        QTest::addRow("just below a kibibyte") << QJsonValue(1023.4) << null << u"1023 B/s"_s;
        // The unit is chosen after rounding: 1023.6 would round to 1024 B/s and so moves up to 1.0
        // KiB/s, while 1023.4 stays at 1023 B/s.
        QTest::addRow("rounds up to a kibibyte") << QJsonValue(1023.6) << null << u"1.0 KiB/s"_s;
        QTest::addRow("kibibytes") << QJsonValue(1536) << null << u"1.5 KiB/s"_s;
        // 1023.96 KiB/s would read "1024.0 KiB/s".
        QTest::addRow("rounds up to a mebibyte")
            << QJsonValue(1023.96 * 1024) << null << u"1.0 MiB/s"_s;
        QTest::addRow("gibibytes") << QJsonValue(3.4 * mib * 1024) << null << u"3.4 GiB/s"_s;
        QTest::addRow("just under an hour") << null << QJsonValue(3599) << u"59:59 left"_s;
        QTest::addRow("an hour") << null << QJsonValue(3600) << u"1:00:00 left"_s;
        // 36 * 3600 + 61 seconds are 36 hours, one minute and one second; hours run on past 24
        // instead of turning into days.
        QTest::addRow("many hours") << null << QJsonValue(36 * 3600 + 61) << u"36:01:01 left"_s;
        QTest::addRow("fractional seconds") << null << QJsonValue(11.6) << u"00:12 left"_s;
        QTest::addRow("negative figures") << QJsonValue(-1) << QJsonValue(-5) << NONE;
        QTest::addRow("text figures") << QJsonValue(u"fast"_s) << QJsonValue(u"12"_s) << NONE;
        // 1e300 seconds fits no integer type, so it has to be refused before any conversion to
        // whole seconds.
        QTest::addRow("absurd time") << null << QJsonValue(1e300) << NONE;
    }

    void progress_tool_tip() {
        QFETCH(QJsonValue, speed);
        QFETCH(QJsonValue, eta);
        QFETCH(QString, expected);
        // Starts from a record that is downloading, so that only speed and time differ from row to
        // row.
        kestrune::ProgressRecord record = downloading(u"5%"_s);
        if (!speed.isUndefined())
            record.insert(u"speed"_s, speed);
        if (!eta.isUndefined())
            record.insert(u"eta"_s, eta);
        QCOMPARE(kestrune::progress_tool_tip(record).value_or(NONE), expected);
    }

    void strip_ansi_escapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::addRow("csi") << ESC + u"[1;31mred"_s + ESC + u"[0m"_s << u"red"_s;
        // The space is an intermediate byte and "q" the final one, so the sequence ends there and
        // the "b" after it is kept.
        QTest::addRow("intermediate byte") << u"a"_s + ESC + u"[ qb"_s << u"ab"_s;
        // After ESC, a single character from "@" to "_" completes a sequence. Just that character
        // is removed, which leaves "x" and "y".
        QTest::addRow("fe range") << ESC + u"_x"_s + ESC + u"@y"_s << u"xy"_s;
        // "[" opens a control sequence, so it is not a single-character one.
        QTest::addRow("bare bracket") << ESC + u"["_s << ESC + u"["_s;
        // "a" lies beyond that range, so ESC and the letter both stay.
        QTest::addRow("lowercase stays") << ESC + u"a"_s << ESC + u"a"_s;
    }

    void strip_ansi_escapes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(kestrune::strip_ansi_escapes(text), expected);
    }

    void parse_percent_data() {
        QTest::addColumn<QString>("text");
        // The parsed number is compared as text from shortest_round_trip, which shows each digit
        // that matters and lets NONE stand for a refusal.
        QTest::addColumn<QString>("expected");

        QTest::addRow("spaces around") << u" 45.3 %"_s << u"45.3"_s;
        QTest::addRow("tabs and newline") << u"\t3.5\n%"_s << u"3.5"_s;
        QTest::addRow("plus sign") << u"+2%"_s << u"2.0"_s;
        QTest::addRow("trailing point") << u"4.%"_s << u"4.0"_s;
        QTest::addRow("leading point") << u".5%"_s << u"0.5"_s;
        QTest::addRow("exponent") << u"1e2%"_s << u"100.0"_s;
        QTest::addRow("empty") << u"%"_s << NONE;
        QTest::addRow("comma") << u"45,3%"_s << NONE;
        QTest::addRow("infinity") << u"inf%"_s << NONE;
        // Too large a number is refused, as it would become infinite, while one too small, two
        // rows on, counts as 0.0.
        QTest::addRow("overflow") << u"1e999%"_s << NONE;
        QTest::addRow("underflow") << u"1E-400%"_s << u"0.0"_s;
        // A 1 with 400 zeros times 1e-10 is 1e390, still beyond the range of a double. The sign of
        // the exponent alone therefore cannot tell overflow from underflow.
        QTest::addRow("too large despite a negative exponent")
            << u"1"_s + QString(400, u'0') + u"e-10%"_s << NONE;
        QTest::addRow("percent inside") << u"4%5"_s << NONE;
    }

    void parse_percent() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<double> value = kestrune::parse_percent(text);
        QCOMPARE(value ? kestrune::shortest_round_trip(*value) : NONE, expected);
    }

    // The expected texts are those of Python's repr for floats: the fewest digits that read back
    // as the same double, and ".0" after a whole number.
    void shortest_round_trip_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        QTest::addRow("zero") << 0.0 << u"0.0"_s;
        // The sign of a negative zero is kept, though the two zeros compare equal as numbers.
        QTest::addRow("negative zero") << -0.0 << u"-0.0"_s;
        QTest::addRow("tenth") << 0.1 << u"0.1"_s;
        QTest::addRow("sum is not a tenth") << 0.1 + 0.2 << u"0.30000000000000004"_s;
        QTest::addRow("whole") << 7.0 << u"7.0"_s;
        QTest::addRow("negative") << -45.25 << u"-45.25"_s;
        QTest::addRow("smallest plain") << 0.0001 << u"0.0001"_s;
        // Exponent form begins below 1e-4 and has at least two exponent digits, hence "1e-05".
        QTest::addRow("below 1e-4") << 0.00001 << u"1e-05"_s;
        QTest::addRow("below 1e-4 with digits") << 0.000015 << u"1.5e-05"_s;
        QTest::addRow("largest plain") << 1e15 << u"1000000000000000.0"_s;
        // Doubles of this size are 2 apart, so this is the last one before 1e16, where exponent
        // form takes over again.
        QTest::addRow("just below 1e16") << 9999999999999998.0 << u"9999999999999998.0"_s;
        QTest::addRow("1e16") << 1e16 << u"1e+16"_s;
        QTest::addRow("three-digit exponent") << 1.25e300 << u"1.25e+300"_s;
        // The smallest positive double: one digit is enough to tell it from its neighbours.
        QTest::addRow("tiny") << 5e-324 << u"5e-324"_s;
    }

    void shortest_round_trip() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(kestrune::shortest_round_trip(value), expected);
    }

    // Lines recorded from each engine downloading a local clip, read as the
    // runner reads them: chatter lines give no record, every record line
    // does, and the percentages come out as the table shows them.
    void recorded_progress_lines_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("tool_tips");

        // Seven statuses go with six reports, because the finished record gives no progress text.
        // Tool tips are collected beside the reports and so number six as well.
        const QStringList statuses{u"downloading"_s, u"downloading"_s, u"downloading"_s,
                                   u"downloading"_s, u"downloading"_s, u"downloading"_s,
                                   u"finished"_s};
        const QStringList reports{u"2.2 %"_s,  u"6.7 %"_s,  u"15.5 %"_s,
                                  u"33.3 %"_s, u"68.8 %"_s, u"100.0 %"_s};
        // The first records come before yt-dlp has measured anything.
        QTest::addRow("2023.03.04")
            << u"ytdlp-2023.03.04/download-progress.txt"_s << statuses << reports
            << QStringList{NONE,
                           NONE,
                           u"5.1 MiB/s, 00:00 left"_s,
                           u"8.8 MiB/s, 00:00 left"_s,
                           u"16.0 MiB/s, 00:00 left"_s,
                           u"18.8 MiB/s, 00:00 left"_s};
        // In this recording the speed is known from the second record on, one earlier than with
        // the older engine, so only the first tool tip is missing.
        QTest::addRow("2026.08.19")
            << u"ytdlp-2026.08.19/download-progress.txt"_s << statuses << reports
            << QStringList{NONE,
                           u"2.3 MiB/s, 00:00 left"_s,
                           u"4.1 MiB/s, 00:00 left"_s,
                           u"6.9 MiB/s, 00:00 left"_s,
                           u"11.6 MiB/s, 00:00 left"_s,
                           u"13.9 MiB/s, 00:00 left"_s};
    }

    void recorded_progress_lines() {
        QFETCH(QString, file);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, tool_tips);

        // The directory and the slash are joined as adjacent string literals, which requires the
        // macro to expand to a literal.
        QFile recording(QStringLiteral(KESTRUNE_TEST_DATA_DIR "/") + file);
        QVERIFY(recording.open(QIODevice::ReadOnly));
        QStringList seen_reports;
        QStringList seen_tool_tips;
        QStringList seen_statuses;
        kestrune::LineBuffer buffer;
        for (const QByteArray &line : buffer.feed(recording.readAll())) {
            const std::optional<kestrune::ProgressRecord> record =
                kestrune::parse_progress_line(line);
            // Chatter is skipped here without a trace; a record line wrongly taken for chatter
            // would show up as a missing status below.
            if (!record)
                continue;
            seen_statuses << record->value(u"status"_s).toString();
            // The tool tip is read only where there is a report, with NONE for a missing one, so
            // the two lists stay in step.
            if (const auto text = kestrune::progress_text(*record)) {
                seen_reports << *text;
                seen_tool_tips << kestrune::progress_tool_tip(*record).value_or(NONE);
            }
        }
        // Nothing may be left in the buffer. A remainder would mean the recording ended inside a
        // line that the loop never saw.
        QVERIFY(!buffer.finish());
        QCOMPARE(seen_statuses, statuses);
        QCOMPARE(seen_reports, reports);
        QCOMPARE(seen_tool_tips, tool_tips);
    }

    void parse_progress_line_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");

        // The trailing carriage return, as left by Windows line ends, must not spoil the record.
        QTest::addRow("record") << QByteArray("kestrune-progress:{\"status\": \"downloading\"}\r")
                                << true;
        QTest::addRow("chatter") << QByteArray("[download] Destination: a.mp4") << false;
        // The marker counts only at the start of a line, so text that merely mentions it is not
        // parsed.
        QTest::addRow("marker later") << QByteArray("x kestrune-progress:{}") << false;
        // [1] is valid JSON, but a record needs an object with named values.
        QTest::addRow("not an object") << QByteArray("kestrune-progress:[1]") << false;
        QTest::addRow("cut short") << QByteArray("kestrune-progress:{\"status\": \"dow") << false;
    }

    void parse_progress_line() {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        QCOMPARE(kestrune::parse_progress_line(line).has_value(), parsed);
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
