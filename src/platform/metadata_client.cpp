/*
 * Looks up video titles and playlist contents by running yt-dlp and reading the JSON lines it
 * prints. A single video is fetched lazily, on its first question, and the answer is held by the
 * object and, while a VideoAnswerScope is open, in a per-thread table shared by later objects for
 * the same address. A playlist is fetched in one flat run, either collected whole or handed to a
 * callback line by line. The module also holds the slot through which the client in use is fetched
 * or replaced.
 */
#include "platform/metadata_client.h"

#include "platform/client_slot.h"
#include "platform/failures.h"
#include "platform/site_addresses.h"
#include "platform/ytdlp_errors.h"
#include "platform/ytdlp_output.h"
#include "platform/ytdlp_runner.h"

#include <QHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The answers of the VideoAnswerScope open on this thread, if any.
struct VideoAnswers {
    // Scopes may nest: this counts the open ones, and the table is emptied only when the outermost
    // closes.
    int scopes = 0;
    QHash<QString, QJsonObject> by_address;
};

// Each thread has its own table, so no lock is needed, but a scope must be closed on the thread
// that opened it.
thread_local VideoAnswers answers;

class YtDlpVideo final : public VideoInfo {
public:
    YtDlpVideo(QString address, std::chrono::milliseconds silence_limit)
        : address_(std::move(address))
        , silence_limit_(silence_limit) {}

    void check_availability() override { info(); }

    QString title() override {
        const QJsonValue title = info().value(u"title"_s);
        // A missing or non-string title fails here, whereas a flat listing entry without one is
        // simply listed as unreadable.
        if (!title.isString())
            throw MetadataClientFailure(u"no title for "_s + address_);
        return neutral_title(title.toString());
    }

private:
    // One run answers both questions for this object.
    const QJsonObject &info() {
        // Set only after a successful lookup, so a question that failed starts a new run when
        // asked again.
        if (!info_) {
            // The table is keyed by the engine's address, so two typed forms of one watch page
            // share a single run.
            const QString engine_address = YtDlpMetadataClient::engine_address(address_);
            std::optional<QJsonObject> info;
            if (const auto kept = answers.by_address.constFind(engine_address);
                kept != answers.by_address.cend()) {
                info = *kept;
            } else {
                YtDlpRunner runner;
                runner.set_silence_limit(silence_limit_);
                // "--no-playlist" keeps an address that names both a video and a playlist to the
                // video, and "--" keeps an address starting with "-" from being read as an option.
                const YtDlpResult result =
                    runner.run({u"-J"_s, u"--no-playlist"_s, u"-v"_s, u"--"_s, engine_address},
                               [&](const QByteArray &line) {
                                   // Lines that do not parse leave the details alone; if several
                                   // parse, the last one wins.
                                   if (auto object = parse_listing_line(line))
                                       info = std::move(object);
                               });
                // Asked before the check for missing details, so that a failure of the run itself
                // is the one reported.
                throw_run_failure(result);
                if (!info)
                    throw MetadataClientFailure(u"yt-dlp gave no details for "_s + address_);
                if (answers.scopes > 0)
                    answers.by_address.insert(engine_address, *info);
            }
            info_ = std::move(info);
        }
        return *info_;
    }

    QString address_;
    std::chrono::milliseconds silence_limit_;
    std::optional<QJsonObject> info_;
};

// A video as a flat listing shows it: nothing more is fetched for it.
class FlatListedVideo final : public VideoInfo {
public:
    FlatListedVideo(QString address, std::optional<QString> title)
        : address_(std::move(address))
        , title_(std::move(title)) {}

    void check_availability() override {
        // The listing gave no readable title, which is taken to mean that the video cannot be had.
        if (!title_)
            throw VideoUnavailableFailure(address_ + u" is unavailable"_s);
    }

    QString title() override {
        // Throws when there is no title, so the dereference below is reached only with a value.
        check_availability();
        return *title_;
    }

private:
    QString address_;
    std::optional<QString> title_;
};

class YtDlpPlaylist final : public PlaylistInfo {
public:
    explicit YtDlpPlaylist(const QString &address, std::chrono::milliseconds silence_limit) {
        YtDlpRunner runner;
        runner.set_silence_limit(silence_limit);
        const YtDlpResult result = runner.run(
            YtDlpMetadataClient::listing_arguments(address), [&](const QByteArray &line) {
                if (const auto entry = parse_listing_line(line)) {
                    // Both lists grow together, one element per entry, because video_at() uses one
                    // index for both.
                    addresses_.append(YtDlpMetadataClient::entry_address(*entry));
                    titles_.append(YtDlpMetadataClient::readable_title(*entry));
                }
            });
        // Throwing from the constructor discards what was collected: a caller gets the whole
        // playlist or none of it.
        throw_run_failure(result);
    }

    QStringList video_addresses() override { return addresses_; }

    std::unique_ptr<VideoInfo> video_at(qsizetype index) override {
        if (index < 0 || index >= addresses_.size())
            throw IndexFailure(u"playlist index out of range"_s);
        return std::make_unique<FlatListedVideo>(addresses_.at(index), titles_.at(index));
    }

private:
    QStringList addresses_;
    QList<std::optional<QString>> titles_;
};

ClientSlot<VideoMetadataClient, YtDlpMetadataClient> &slot() {
    // Created on first use, so it does not depend on the initialisation order of other static
    // objects.
    static ClientSlot<VideoMetadataClient, YtDlpMetadataClient> client;
    return client;
}

} // namespace

QString YtDlpMetadataClient::engine_address(const QString &address) {
    const QRegularExpressionMatch match = watch_page_pattern().match(address);
    // An address the pattern does not match goes to yt-dlp unchanged.
    return match.hasMatch() ? base_video_url() + match.captured(4) : address;
}

std::optional<QString> YtDlpMetadataClient::readable_title(const QJsonObject &entry) {
    const QJsonValue title = entry.value(u"title"_s);
    if (!title.isString() || title.toString().isEmpty())
        return std::nullopt;
    // Neutralising may leave nothing of a title that was not empty, hence the second check for
    // emptiness. The placeholders are compared whole, so a longer title that merely contains one
    // is kept.
    const QString text = neutral_title(title.toString());
    if (text.isEmpty() || text == u"[Private video]"_s || text == u"[Deleted video]"_s)
        return std::nullopt;
    return text;
}

QString YtDlpMetadataClient::entry_address(const QJsonObject &entry) {
    // The identifier comes first, then "url", then "webpage_url"; an entry with none of them gives
    // an empty address.
    const QString id = entry.value(u"id"_s).toString();
    if (!id.isEmpty())
        return base_video_url() + id;
    const QString url = entry.value(u"url"_s).toString();
    return url.isEmpty() ? entry.value(u"webpage_url"_s).toString() : url;
}

void VideoMetadataClient::list_playlist(const QString &address,
                                        const ListedVideoHandler &on_video) {
    const auto listed = playlist(address);
    const QStringList addresses = listed->video_addresses();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        ListedVideo video{addresses.at(i), std::nullopt, {}};
        try {
            video.title = listed->video_at(i)->title();
        } catch (const RunStopped &) {
            // A stop must end the whole listing, not be recorded as the failure of one video, so
            // it is caught ahead of the general handler.
            throw;
        } catch (const Failure &failure) {
            // Only this video is marked; the loop goes on, and the handler still hears of it in
            // its playlist position.
            video.failure = failure.message();
        }
        on_video(video);
    }
}

VideoAnswerScope::VideoAnswerScope() {
    ++answers.scopes;
}

VideoAnswerScope::~VideoAnswerScope() {
    // Closing an inner scope keeps the answers, since the outer one may still ask for them.
    if (--answers.scopes == 0)
        answers.by_address.clear();
}

YtDlpMetadataClient::YtDlpMetadataClient(std::chrono::milliseconds silence_limit)
    : silence_limit_(silence_limit) {}

QStringList YtDlpMetadataClient::listing_arguments(const QString &address) {
    return {u"-j"_s, u"--flat-playlist"_s, u"--lazy-playlist"_s, u"-v"_s, u"--"_s, address};
}

std::unique_ptr<VideoInfo> YtDlpMetadataClient::video(const QString &address) {
    // Starts no run; failures show up at the first question to the returned object.
    return std::make_unique<YtDlpVideo>(address, silence_limit_);
}

std::unique_ptr<PlaylistInfo> YtDlpMetadataClient::playlist(const QString &address) {
    return std::make_unique<YtDlpPlaylist>(address, silence_limit_);
}

void YtDlpMetadataClient::list_playlist(const QString &address,
                                        const ListedVideoHandler &on_video) {
    YtDlpRunner runner;
    runner.set_silence_limit(silence_limit_);
    const YtDlpResult result = runner.run(listing_arguments(address), [&](const QByteArray &line) {
        if (const auto entry = parse_listing_line(line)) {
            const std::optional<QString> title = readable_title(*entry);
            // Called while the run is still going, so the handler may already have received videos
            // when the check after the run throws.
            on_video({entry_address(*entry), title,
                      title ? QString() : u"no readable title for "_s + entry_address(*entry)});
        }
    });
    throw_run_failure(result);
}

std::shared_ptr<VideoMetadataClient> metadata_client() {
    return slot().get();
}

void set_metadata_client(std::shared_ptr<VideoMetadataClient> client) {
    slot().set(std::move(client));
}

} // namespace kestrune
