/*
 * Checks which texts count as a video or a playlist, without touching the network. Before each row
 * a fresh table-driven client is installed as the metadata client, along with a reader that
 * collects diagnostic lines. A test fills the client's fields, calls the static validator methods,
 * and then compares the result with the lookups the client recorded or the lines the reader
 * received. Both hooks live outside the test object, so they are taken out again after each row.
 */
#include "classes/constants.h"
#include "classes/validators.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/metadata_client.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Eleven characters, the length the rows below lengthen, shorten or break to probe the patterns.
const QString ID = u"dQw4w9WgXcQ"_s;

// Answers from a table and remembers what it was asked.
class TableClient final : public kestrune::VideoMetadataClient {
public:
    // Addresses of videos that exist; every other video is unavailable.
    QStringList available;
    // Throws in place of looking the playlist up, when set.
    std::function<void()> playlist_failure;
    // Serves both as the list a playlist hands out and as the bound for its video_at, so the two
    // agree.
    QStringList playlist_addresses;
    // Throws when the first video's title is read, when set.
    std::function<void()> title_failure;

    // Addresses passed to video(), in order. Videos reached through a playlist are not recorded
    // here.
    QStringList video_lookups;

    std::unique_ptr<kestrune::VideoInfo> video(const QString &address) override {
        // Recorded before the throw below, so a lookup that fails still counts as asked.
        video_lookups.append(address);
        // This marker is itself eleven characters long, so it passes as a bare identifier and gets
        // as far as the lookup. Comparing the end finds it behind a full watch address too.
        if (address.endsWith(u"_boom_boom_"_s))
            throw kestrune::MetadataClientFailure(u"network down"_s);
        // An unknown address still yields an object; the failure comes when check_availability is
        // called. The match is exact, so an address in another form counts as unavailable.
        return std::make_unique<Video>(available.contains(address), title_failure);
    }

    std::unique_ptr<kestrune::PlaylistInfo> playlist(const QString &) override {
        if (playlist_failure)
            playlist_failure();
        // The playlist keeps a plain pointer to this client and reads its fields on each call, so
        // the client must outlive it.
        return std::make_unique<Playlist>(this);
    }

private:
    struct Video final : kestrune::VideoInfo {
        Video(bool exists, std::function<void()> failure)
            : exists_(exists)
            , failure_(std::move(failure)) {}
        void check_availability() override {
            if (!exists_)
                throw kestrune::VideoUnavailableFailure(u"Video unavailable"_s);
        }
        QString title() override {
            // An empty std::function tests false, so with none set the title is simply returned.
            if (failure_)
                failure_();
            return u"title"_s;
        }
        bool exists_;
        std::function<void()> failure_;
    };

    struct Playlist final : kestrune::PlaylistInfo {
        explicit Playlist(TableClient *client)
            : client_(client) {}
        QStringList video_addresses() override { return client_->playlist_addresses; }
        std::unique_ptr<kestrune::VideoInfo> video_at(qsizetype index) override {
            // With two addresses, indexes 0 and 1 work and 2 throws; with none, index 0 already
            // throws. Negative indexes are not checked.
            if (index >= client_->playlist_addresses.size())
                throw kestrune::IndexFailure(u"list index out of range"_s);
            // Created as existing, so a row can make this video fail through its title but not
            // through check_availability.
            return std::make_unique<Video>(true, client_->title_failure);
        }
        TableClient *client_;
    };
};

} // namespace

// Qt Test calls init before and cleanup after each row, so lookups and lines never carry over from
// one row to the next.
class TestValidators : public QObject {
    Q_OBJECT

    std::shared_ptr<TableClient> client;
    QStringList lines;

private Q_SLOTS:
    void init() {
        client = std::make_shared<TableClient>();
        kestrune::set_metadata_client(client);
        lines.clear();
        // The lambda holds this object's pointer, so it must not stay installed beyond the
        // object's life; cleanup replaces it with an empty reader.
        kestrune::set_diagnostic_reader([this](const QString &line) { lines.append(line); });
    }

    void cleanup() {
        kestrune::set_diagnostic_reader({});
        kestrune::set_metadata_client(nullptr);
    }

    // The address column is what the caller gets back, the lookup column what the client must have
    // been asked; an empty lookup means it was not asked at all.
    void is_valid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("lookup");

        const QString watch = kestrune::base_video_url() + ID;
        QTest::addRow("watch page") << watch << true << true << watch << watch;
        // The text comes back unchanged with its time mark, while the lookup uses the plain watch
        // address.
        QTest::addRow("time mark kept")
            << watch + u"&t=42s"_s << true << true << watch + u"&t=42s"_s << watch;
        QTest::addRow("twelve identifier characters: first eleven asked")
            << watch + u"X"_s << true << true << watch + u"X"_s << watch;
        QTest::addRow("www. without scheme") << u"www.youtube.com/watch?v="_s + ID << true << true
                                             << u"www.youtube.com/watch?v="_s + ID << watch;
        QTest::addRow("main domain, http") << u"http://youtube.com/watch?v="_s + ID << true << true
                                           << u"http://youtube.com/watch?v="_s + ID << watch;
        QTest::addRow("short-link domain") << u"https://youtu.be/watch?v="_s + ID << true << true
                                           << u"https://youtu.be/watch?v="_s + ID << watch;
        QTest::addRow("short-link domain without its dot")
            << u"youtube/watch?v="_s + ID << true << true << u"youtube/watch?v="_s + ID << watch;
        // Well-formed text is still looked up; the client's answer then makes it invalid, and no
        // address is returned.
        QTest::addRow("unavailable watch page") << watch << false << false << QString() << watch;
        // Here the returned address is built from the identifier, not copied from the input.
        QTest::addRow("bare identifier") << ID << true << true << watch << watch;
        QTest::addRow("unavailable bare identifier") << ID << false << false << QString() << watch;

        // Neither pattern: no lookup at all.
        QTest::addRow("ten identifier characters at the end")
            << watch.chopped(1) << true << false << QString() << QString();
        QTest::addRow("ten identifier characters, then another character")
            << watch.chopped(1) + u"!"_s << true << false << QString() << QString();
        // In these rejected rows the video is marked as available, so the refusal can come from
        // the text alone.
        QTest::addRow("bare ten characters")
            << ID.chopped(1) << true << false << QString() << QString();
        // In Perl-style patterns a plain $ also matches before a final line break, so this row
        // demands a stricter end of match.
        QTest::addRow("bare identifier, then a line break")
            << ID + u"\n"_s << true << false << QString() << QString();
        // Exactly eleven characters with the space counted, so a check of length alone would let
        // it through.
        QTest::addRow("eleven characters with a space")
            << u"hello world"_s << true << false << QString() << QString();
        QTest::addRow("short link with the identifier after the domain")
            << u"https://youtu.be/"_s + ID << true << false << QString() << QString();
        QTest::addRow("leading space") << u" "_s + watch << true << false << QString() << QString();
        QTest::addRow("upper-case scheme") << u"HTTPS://www.youtube.com/watch?v="_s + ID << true
                                           << false << QString() << QString();
        QTest::addRow("other host label")
            << u"https://m.youtube.com/watch?v="_s + ID << true << false << QString() << QString();
        // An unescaped dot in the pattern would match the X.
        QTest::addRow("dot of the domain is literal") << u"https://www.youtubeXcom/watch?v="_s + ID
                                                      << true << false << QString() << QString();
    }

    void is_valid() {
        QFETCH(QString, text);
        QFETCH(bool, available);
        QFETCH(bool, valid);
        QFETCH(QString, address);
        QFETCH(QString, lookup);

        // Registers just the normalised watch address, so a lookup in any other form would find no
        // video and fail the row.
        if (available)
            client->available.append(kestrune::base_video_url() + ID);
        const auto [is_valid, given] = YouTubeURLValidator::is_valid(text);
        QCOMPARE(is_valid, valid);
        QCOMPARE(given.has_value(), valid);
        QCOMPARE(given.value_or(QString()), address);
        // Compares the whole list, so a second lookup fails the row as surely as a wrong one.
        QCOMPARE(client->video_lookups, lookup.isEmpty() ? QStringList() : QStringList{lookup});
    }

    void check_existence_passes_other_failures_on() {
        // A client failure says nothing about whether the video exists, so it must reach the
        // caller from both methods and not turn into false.
        QVERIFY_THROWS_EXCEPTION(kestrune::MetadataClientFailure,
                                 YouTubeURLValidator::check_existence(u"_boom_boom_"_s));
        QVERIFY_THROWS_EXCEPTION(kestrune::MetadataClientFailure,
                                 YouTubeURLValidator::is_valid(u"_boom_boom_"_s));
    }

    void playlist_exists_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<std::function<void()>>("playlist_failure");
        QTest::addColumn<std::function<void()>>("title_failure");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("expected_lines");

        // The contents don't matter, since the client ignores them when it makes a video; what
        // counts is that the list isn't empty.
        const QStringList two{u"a"_s, u"b"_s};
        QTest::addRow("readable first video")
            << two << std::function<void()>() << std::function<void()>() << true << QStringList();
        QTest::addRow("no videos")
            << QStringList() << std::function<void()>() << std::function<void()>() << false
            << QStringList{u"Playlist seems to exist but has no videos."_s};
        // Thrown when the title is read, after the playlist itself was fetched without trouble.
        QTest::addRow("unreadable first video")
            << two << std::function<void()>() << std::function<void()>([] {
                   throw kestrune::VideoUnavailableFailure(u"[Private video]"_s);
               })
            << false
            << QStringList{u"Failed to fetch playlist or playlist is empty: [Private video]"_s};
        QTest::addRow("metadata client failure")
            << two
            << std::function<void()>([] { throw kestrune::MetadataClientFailure(u"boom"_s); })
            << std::function<void()>() << false
            << QStringList{u"Failed to fetch playlist or playlist is empty: boom"_s};
        QTest::addRow("index failure")
            << two << std::function<void()>()
            << std::function<void()>([] { throw kestrune::IndexFailure(u"out of range"_s); })
            << false
            << QStringList{u"Failed to fetch playlist or playlist is empty: out of range"_s};
        // An HTTP status gets wording of its own: 404 and "Not Found" become "HTTP Error 404: Not
        // Found" in the line.
        QTest::addRow("HTTP error status")
            << two
            << std::function<void()>([] { throw kestrune::HttpErrorStatus(404, u"Not Found"_s); })
            << std::function<void()>() << false
            << QStringList{
                   u"Failed to retrieve a possible playlist due to HTTP Error 404: Not Found"_s};
    }

    void playlist_exists() {
        QFETCH(QStringList, addresses);
        QFETCH(std::function<void()>, playlist_failure);
        QFETCH(std::function<void()>, title_failure);
        QFETCH(bool, exists);
        QFETCH(QStringList, expected_lines);

        // Must be set before the call below, as the client reads these fields while it answers.
        client->playlist_addresses = addresses;
        client->playlist_failure = playlist_failure;
        client->title_failure = title_failure;
        QCOMPARE(
            YouTubeURLValidator::playlist_exists(u"https://www.youtube.com/playlist?list=PL1"_s),
            exists);
        QCOMPARE(lines, expected_lines);
    }

    void playlist_exists_passes_address_failures_on() {
        // Unlike the failures in the table above, this one is neither turned into false nor
        // reported as a line.
        client->playlist_failure = [] { throw kestrune::AddressFailure(u"refused"_s); };
        QVERIFY_THROWS_EXCEPTION(kestrune::AddressFailure,
                                 YouTubeURLValidator::playlist_exists(u"list=x"_s));
        QVERIFY(lines.isEmpty());
    }
};

// Creates no application object; the client answers from memory, so no event loop is needed.
QTEST_APPLESS_MAIN(TestValidators)
#include "tst_validators.moc"
