#include "classes/constants.h"
#include "classes/video_source.h"
#include "fakes/fake_ytdlp.h"
#include "fakes/local_http_server.h"
#include "platform/channel_lister.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/metadata_client.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Expected as an exact text: a rejected playlist and a text that is no identifier must both show
// this.
const QString URL_REJECTED = u"The URL is incorrect or unreachable."_s;

// Builds one line of listing output. The title is a QJsonValue so that three cases stay apart: a
// string, a null that keeps the key, and Undefined, which leaves the key out. Compact output keeps
// the object on a single line.
QString entry(const QString &id, const QJsonValue &title) {
    QJsonObject object{{u"_type"_s, u"url"_s}, {u"id"_s, id}, {u"ie_key"_s, u"Youtube"_s}};
    if (!title.isUndefined())
        object.insert(u"title"_s, title);
    object.insert(u"url"_s, QString(u"https://www.youtube.com/watch?v="_s + id));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The exit code is separate from the steps because a run may print entries and still fail: error
// steps are paired with 1 in the tests below.
QJsonObject rule(const QString &contains, const QJsonArray &steps, int exit_code = 0) {
    return {{u"address_contains"_s, contains}, {u"steps"_s, steps}, {u"exit"_s, exit_code}};
}

// Takes its prefix from the program, whereas entry() spells the address out; the expected links
// rest on this one.
QString watch(const QString &id) {
    return kestrune::base_video_url() + id;
}

} // namespace

class TestDiscovery : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeYtDlp> fake;
    std::unique_ptr<LocalHttpServer> server;
    // Filled by the reader set in initTestCase(), in the order the lines are reported, so tests
    // may check both their number and their position.
    QStringList lines;

    void set_rules(const QJsonArray &rules) { fake->set_scenario({{u"rules"_s, rules}}); }

private Q_SLOTS:
    void initTestCase() {
        fake = std::make_unique<FakeYtDlp>();
        server = std::make_unique<LocalHttpServer>();
        kestrune::set_diagnostic_reader([this](const QString &line) { lines.append(line); });
    }

    // Qt Test calls this before every data row too, so a check such as one line reported speaks of
    // that row alone.
    void init() { lines.clear(); }

    // The first and third videos share a title and the second has a comma and quotes: equal titles
    // must not be merged, and no character may be changed.
    void channel_listing_in_yielded_order() {
        set_rules({rule(u"/channel/UCchan/videos"_s,
                        {out_step(entry(u"aaaaaaaaaaa"_s, u"First"_s)),
                         out_step(entry(u"bbbbbbbbbbb"_s, u"Second, \"quoted\""_s)),
                         out_step(entry(u"ccccccccccc"_s, u"First"_s))})});
        VideoSource source;
        const VideoList list = source.get_all_videos_in_channel(u"UCchan"_s);
        QCOMPARE(list, (VideoList{{u"First"_s, watch(u"aaaaaaaaaaa"_s)},
                                  {u"Second, \"quoted\""_s, watch(u"bbbbbbbbbbb"_s)},
                                  {u"First"_s, watch(u"ccccccccccc"_s)}}));
        QCOMPARE(source.video_titles_links, list);
        // Checks that there was a single run and which address it was given; the options come from
        // listing_arguments() itself, so their spelling is not tested here.
        QCOMPARE(fake->calls(), QList<QStringList>{kestrune::YtDlpMetadataClient::listing_arguments(
                                    u"https://www.youtube.com/channel/UCchan/videos"_s)});
    }

    // yt-dlp pages through a long channel before its first entry; with -v
    // it says so on standard error for every page, and that counts as life:
    // a listing silent on standard output for longer than the limit, but
    // still fetching pages, is read in full. One that says nothing at all is
    // ended.
    void listing_that_pages_for_long_is_read_in_full() {
        QJsonArray paging;
        for (int page = 1; page <= 8; ++page) {
            paging.append(
                err_step(u"[youtube:tab] UCslow: Downloading API JSON page %1"_s.arg(page)));
            // Each pause is a quarter of the two-second limit, so the run survives only if the
            // limit counts from the last sign of life. Counted from the start, it would end the
            // run about half-way through the eight pauses.
            paging.append(QJsonObject{{u"sleep"_s, 0.5}});
        }
        paging.append(out_step(entry(u"aaaaaaaaaaa"_s, u"First"_s)));
        paging.append(out_step(entry(u"bbbbbbbbbbb"_s, u"Second"_s)));
        set_rules({rule(u"/channel/UCslow/videos"_s, paging),
                   rule(u"/channel/UCmute/videos"_s, {QJsonObject{{u"hang"_s, true}}})});
        // Four seconds of paging against a limit of two.
        kestrune::YtDlpChannelLister lister(std::chrono::seconds(2));
        QStringList ids;
        // Inside the lambda, entry is the listed record and hides the helper of that name. A
        // record without an identifier would add an empty string and so fail the comparison
        // instead of going unnoticed.
        lister.list_videos(u"UCslow"_s, [&](const kestrune::ChannelEntry &entry) {
            ids << entry.video_id.value_or(QString());
        });
        QCOMPARE(ids, (QStringList{u"aaaaaaaaaaa"_s, u"bbbbbbbbbbb"_s}));

        try {
            lister.list_videos(u"UCmute"_s, [](const kestrune::ChannelEntry &) {});
            // Needed because the comparison stands in the handler: a call that returned normally
            // would otherwise pass.
            QFAIL("a silent listing was not ended");
        } catch (const kestrune::EngineProblem &problem) {
            QCOMPARE(problem.cause(), kestrune::FailureCause::EngineTimedOut);
        }
    }

    void channel_failures_data() {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("kind");

        // The exit code is 1, yet no exception is expected: the message, not the code, tells an
        // empty channel from a failed listing.
        QTest::addRow("channel that never uploaded: empty list")
            << QJsonArray{err_step(
                   u"ERROR: [youtube:tab] UCchan: This channel does not have a videos tab"_s)}
            << 1 << u"none"_s;
        // One video is printed before the error, and the call must still throw: half a list is not
        // passed off as the whole channel.
        QTest::addRow("listing fails half-way")
            << QJsonArray{out_step(entry(u"aaaaaaaaaaa"_s, u"First"_s)),
                          err_step(u"ERROR: [youtube:tab] UCchan: HTTP Error 404: Not Found"_s)}
            << 1 << u"http"_s;
        // Left out and counted, not a failure of the whole channel.
        QTest::addRow("record without a title")
            << QJsonArray{out_step(entry(u"aaaaaaaaaaa"_s, QJsonValue::Undefined))} << 0
            << u"none"_s;
    }

    void channel_failures() {
        QFETCH(QJsonArray, steps);
        QFETCH(int, exit_code);
        QFETCH(QString, kind);
        set_rules({rule(u"/channel/UCchan/videos"_s, steps, exit_code)});
        VideoSource source;
        QString thrown = u"none"_s;
        try {
            // Reached by the two rows that expect "none", and both expect an empty list. The
            // half-way row leaves by its exception before anything is compared.
            QCOMPARE(source.get_all_videos_in_channel(u"UCchan"_s), VideoList());
        } catch (const kestrune::HttpErrorStatus &failure) {
            thrown = u"http"_s;
            // The engine exits with 1, so the 404 can only come from the text of its error line.
            QCOMPARE(failure.code(), 404);
        } catch (const kestrune::IndexFailure &) {
            // No row expects this. Catching it makes the test fail with the kind's name instead of
            // an uncaught exception.
            thrown = u"index"_s;
        }
        QCOMPARE(thrown, kind);
    }

    // A fast engine's videos are handed on in batches of at most a thousand,
    // so that the window never has a large batch left to make rows of after
    // the engine's last line; each video comes once, in order.
    void fast_listing_is_handed_on_in_small_batches() {
        // With at most 1000 to a batch, 2500 videos need at least three.
        constexpr int COUNT = 2500;
        set_rules({rule(u"/channel/UCmany/videos"_s,
                        {QJsonObject{{u"out_many"_s, entry(u"{id}"_s, u"Video {i}"_s)},
                                     {u"count"_s, COUNT}}})});
        VideoSource source;
        VideoList handed;
        qsizetype largest = 0;
        connect(&source, &VideoSource::videosListed, this, [&](const VideoList &batch) {
            handed.append(batch);
            // Only the largest batch is judged, so the split itself may vary: 1000, 1000 and 500
            // pass, and so do ten batches of 250.
            largest = std::max(largest, batch.size());
        });
        const VideoList list = source.get_all_videos_in_channel(u"UCmany"_s);
        // Asks for videos not yet handed on, so that the comparison with the full list does not
        // depend on when the last batch was due.
        source.hand_over_listed();
        QCOMPARE(list.size(), COUNT);
        QCOMPARE(handed, list);
        QVERIFY2(largest <= 1000, qPrintable(QString::number(largest)));
    }

    // One listing run; a private first video does not reject the playlist.
    void playlist_leaves_out_unreadable_videos_in_one_run() {
        const QString address = u"https://www.youtube.com/playlist?list=PLmixed"_s;
        // Six records, of which three are readable. A null title is left out just like the two
        // bracketed titles.
        set_rules({rule(u"list=PLmixed"_s, {out_step(entry(u"ppppppppppp"_s, u"[Private video]"_s)),
                                            out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)),
                                            out_step(entry(u"bbbbbbbbbbb"_s, u"Two"_s)),
                                            out_step(entry(u"nnnnnnnnnnn"_s, QJsonValue::Null)),
                                            out_step(entry(u"ddddddddddd"_s, u"[Deleted video]"_s)),
                                            out_step(entry(u"ccccccccccc"_s, u"Three"_s))})});
        VideoSource source;
        QSignalSpy errors(&source, &VideoSource::showError);
        QSignalSpy listed(&source, &VideoSource::videoListed);
        QSignalSpy left_out(&source, &VideoSource::videoLeftOut);
        const auto list = source.get_videos_from_playlist(address);
        QVERIFY(list);
        QCOMPARE(*list, (VideoList{{u"One"_s, watch(u"aaaaaaaaaaa"_s)},
                                   {u"Two"_s, watch(u"bbbbbbbbbbb"_s)},
                                   {u"Three"_s, watch(u"ccccccccccc"_s)}}));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(listed.count(), 3);
        // The second signal carries "Two", the third record printed: records left out take no
        // place among the listed ones.
        QCOMPARE(listed.at(1).first().value<VideoEntry>(), list->at(1));
        QCOMPARE(left_out.count(), 3);
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(u"Error fetching video details: "_s), qPrintable(line));
        // The private video is printed first, so its line comes first and must name its
        // identifier.
        QVERIFY(lines.first().contains(u"ppppppppppp"_s));
        QCOMPARE(fake->calls(),
                 QList<QStringList>{kestrune::YtDlpMetadataClient::listing_arguments(address)});
    }

    void rejected_playlists_data() {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("line");

        // The run succeeds without printing anything. An empty playlist is rejected, whereas an
        // empty channel gives an empty list.
        QTest::addRow("empty") << QJsonArray() << 0
                               << u"Playlist seems to exist but has no videos."_s;
        QTest::addRow("404")
            << QJsonArray{err_step(
                   u"ERROR: [youtube:tab] PLx: Unable to download API page: HTTP "
                   u"Error 404: Not Found (caused by <HTTPError 404: 'Not Found'>)"_s)}
            << 1 << u"Failed to retrieve a possible playlist due to HTTP Error 404: Not Found"_s;
        // The expected line lacks the leading "ERROR: " and stops before the end of the message,
        // since only its beginning is compared.
        QTest::addRow("not an address")
            << QJsonArray{err_step(u"ERROR: [generic] None: 'x list=a' is not a valid URL."_s)} << 1
            << u"Failed to fetch playlist or playlist is empty: [generic] None: 'x list=a'"_s;
    }

    void rejected_playlists() {
        QFETCH(QJsonArray, steps);
        QFETCH(int, exit_code);
        QFETCH(QString, line);
        // Matches in every row, because the call below always passes "x list=a"; the rows differ
        // only in how the engine answers.
        set_rules({rule(u"list="_s, steps, exit_code)});
        VideoSource source;
        QSignalSpy errors(&source, &VideoSource::showError);
        QVERIFY(!source.get_videos_from_playlist(u"x list=a"_s));
        QCOMPARE(errors.count(), 1);
        // The user gets the same general message for each row, while the particular cause goes to
        // the diagnostic line.
        QCOMPARE(errors.first().first().toString(), URL_REJECTED);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(line), qPrintable(lines.first()));
        QCOMPARE(fake->calls().size(), 1);
    }

    void single_video_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("bare identifier") << u"dQw4w9WgXcQ"_s;
        QTest::addRow("watch page with a time mark") << watch(u"dQw4w9WgXcQ"_s) + u"&t=42s"_s;
        QTest::addRow("short-link domain without its dot") << u"youtube/watch?v=dQw4w9WgXcQ"_s;
    }

    void single_video() {
        QFETCH(QString, text);
        // Keyed by the identifier alone, so the rule matches whichever form the text has.
        set_rules({rule(u"dQw4w9WgXcQ"_s,
                        {out_step(u"{\"id\": \"dQw4w9WgXcQ\", \"title\": \"Never \\u00e9\"}"_s)})});
        VideoSource source;
        QSignalSpy errors(&source, &VideoSource::showError);
        const auto list = source.get_single_video(text);
        QVERIFY(list);
        // The link stays as it was typed, for example with "&t=42s", although the lookup uses the
        // canonical address. The escaped character in the JSON title arrives decoded.
        QCOMPARE(*list, (VideoList{{u"Never \u00e9"_s, text}}));
        QCOMPARE(errors.count(), 0);
        // Availability and title from one run, for the canonical watch page.
        const QStringList lookup{u"-J"_s, u"--no-playlist"_s, u"-v"_s, u"--"_s,
                                 watch(u"dQw4w9WgXcQ"_s)};
        QCOMPARE(fake->calls(), QList<QStringList>{lookup});
    }

    void single_video_rejected_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("message");
        QTest::addRow("unavailable")
            << u"dQw4w9WgXcQ"_s << 1 << kestrune::cause_text(kestrune::FailureCause::Unavailable);
        // "hello world" has the length of an identifier, 5 + 1 + 5 characters, but contains a
        // space. It must be refused before any engine run, hence 0 runs and the general message.
        QTest::addRow("eleven characters, not an identifier")
            << u"hello world"_s << 0 << URL_REJECTED;
    }

    void single_video_rejected() {
        QFETCH(QString, text);
        QFETCH(int, runs);
        QFETCH(QString, message);
        // Serves the first row only. The run prints a JSON null besides its error, and that null
        // must not be taken for a video.
        set_rules({rule(
            u"dQw4w9WgXcQ"_s,
            {out_step(u"null"_s), err_step(u"ERROR: [youtube] dQw4w9WgXcQ: Video unavailable"_s)},
            1)});
        VideoSource source;
        QSignalSpy errors(&source, &VideoSource::showError);
        QVERIFY(!source.get_single_video(text));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), message);
        QCOMPARE(fake->calls().size(), runs);
        QCOMPARE(lines.size(), 1);
    }

    // A lookup that fails for want of a connection is no unavailable video.
    void single_video_lookup_failure_passes_on() {
        // Unlike an unavailable video, which gives no list and a message, this must leave as an
        // exception so that the caller can tell the two apart.
        set_rules({rule(u"dQw4w9WgXcQ"_s, {err_step(u"ERROR: <urlopen error timed out>"_s)}, 1)});
        VideoSource source;
        try {
            source.get_single_video(u"dQw4w9WgXcQ"_s);
            QFAIL("no failure");
        } catch (const kestrune::EngineProblem &failure) {
            QCOMPARE(failure.cause(), kestrune::FailureCause::NoConnection);
        }
    }

    void channel_id_from_path_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("id");
        QTest::addRow("after channel") << u"https://www.youtube.com/channel/UCabc"_s << u"UCabc"_s;
        QTest::addRow("with a further segment")
            << u"https://www.youtube.com/channel/UCabc/videos"_s << u"UCabc"_s;
        QTest::addRow("query stays attached")
            << u"https://www.youtube.com/channel/UCabc?si=x1"_s << u"UCabc?si=x1"_s;
        QTest::addRow("no scheme, no host") << u"channel/UCabc"_s << u"UCabc"_s;
        QTest::addRow("any host") << u"http://127.0.0.1:1/channel/UCabc"_s << u"UCabc"_s;
        QTest::addRow("nothing after channel/")
            << u"https://www.youtube.com/channel/"_s << QString();
        // The segments are mychannel, channel, UCabc, channel, UCzzz. The first is not equal to
        // "channel", so the answer is what follows the second.
        QTest::addRow("first equal segment counts")
            << u"https://x/mychannel/channel/UCabc/channel/UCzzz"_s << u"UCabc"_s;
        // The path ends at the matching segment, so there is nothing to take and the result is
        // empty.
        QTest::addRow("channel as the last segment")
            << u"https://x/mychannel/a/channel"_s << QString();
    }

    void channel_id_from_path() {
        QFETCH(QString, address);
        QFETCH(QString, id);
        // The server and its record are shared with other tests, so the number of requests is
        // compared with this one and not with zero.
        const qsizetype before = server->requests().size();
        VideoSource source;
        QCOMPARE(source.get_channel_id(address), id);
        QCOMPARE(source.channelId, id);
        QCOMPARE(server->requests().size(), before);
    }

    void channel_id_from_page() {
        // The page names two identifiers and the first must win. It contains an underscore and a
        // hyphen, which must not cut it short, and the page ends with a character outside ASCII.
        server->serve(u"/@someone"_s,
                      "<html><script>var d = {\"metadata\":{\"externalId\":\"UCpage_-1\","
                      "\"externalId\":\"UCsecond\"}};</script>\xc3\xa9</html>");
        server->redirect(u"/c/old"_s, server->url(u"/@someone"_s), 301);
        server->serve(u"/x/mychannel/"_s, "\"externalId\":\"UCfromPage\"");

        VideoSource source;
        QCOMPARE(source.get_channel_id(server->url(u"/@someone"_s)), u"UCpage_-1"_s);
        QCOMPARE(source.get_channel_id(server->url(u"/c/old"_s)), u"UCpage_-1"_s);
        // "channel/" only inside a longer segment: the page is fetched.
        QCOMPARE(source.get_channel_id(server->url(u"/x/mychannel/"_s)), u"UCfromPage"_s);
        // The member follows the latest lookup, not the first.
        QCOMPARE(source.channelId, u"UCfromPage"_s);
        QVERIFY(lines.isEmpty());
    }

    // A page that loads but names no channel is no exception: the caller gets an empty string and
    // one diagnostic line, unlike the failures in the next test.
    void page_without_identifier_gives_empty() {
        server->serve(u"/plain"_s, "<html>no channel here</html>");
        VideoSource source;
        QCOMPARE(source.get_channel_id(server->url(u"/plain"_s)), QString());
        QCOMPARE(lines.size(), 1);
    }

    void channel_page_failures() {
        server->serve_status(u"/gone"_s, 404, "Not Found");
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // Port 0 lets the system pick a free port. It must be read before close(), after which
        // nothing listens there and a connection is refused.
        const quint16 closed_port = closed.serverPort();
        closed.close();

        VideoSource source;
        try {
            source.get_channel_id(server->url(u"/gone"_s));
            QFAIL("no failure");
        } catch (const kestrune::HttpErrorStatus &failure) {
            QCOMPARE(failure.code(), 404);
            QCOMPARE(failure.reason_phrase(), u"Not Found"_s);
        }
        try {
            source.get_channel_id(u"http://127.0.0.1:"_s + QString::number(closed_port) + u"/x"_s);
            QFAIL("no failure");
        } catch (const kestrune::HttpErrorStatus &) {
            // Handlers are tried in order, so a wrongly reported status is named here before the
            // expected kind is considered.
            QFAIL("refused connection taken for an HTTP error status");
        } catch (const kestrune::AddressFailure &failure) {
            QCOMPARE(failure.reason(), u"Invalid URL"_s);
        }
        // An empty text, an address without a scheme and one with a scheme other than HTTP. None
        // has a "channel" segment, which would be read without a scheme, as "channel/UCabc" is
        // above.
        for (const QString &text : {QString(), u"youtu.be/dQw4w9WgXcQ"_s, u"ftp://127.0.0.1/x"_s}) {
            try {
                source.get_channel_id(text);
                QFAIL("no failure");
            } catch (const kestrune::ValueFailure &failure) {
                QVERIFY(failure.message().isEmpty());
            }
        }
        // One diagnostic line per failed fetch, with what the failure recorded.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(0).contains(u"404"_s) && lines.at(0).contains(u"Not Found"_s));
    }
};

// No window is needed, so the tests run under a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
