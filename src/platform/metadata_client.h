#pragma once

#include "platform/ytdlp_runner.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// The video at an address. Both questions may fetch from the site and fail
// (VideoUnavailableFailure, MetadataClientFailure, HttpErrorStatus, ...).
class VideoInfo {
public:
    virtual ~VideoInfo() = default;
    virtual void check_availability() = 0;
    virtual QString title() = 0;
};

// The playlist at an address: its video addresses in playlist order, and its
// videos by position.
class PlaylistInfo {
public:
    virtual ~PlaylistInfo() = default;
    virtual QStringList video_addresses() = 0;
    // IndexFailure for a position the playlist does not have.
    virtual std::unique_ptr<VideoInfo> video_at(qsizetype index) = 0;
};

// One video of a playlist as a listing shows it: its address, and its title
// unless the video cannot be had (then why, for the diagnostic line).
struct ListedVideo {
    QString address;
    std::optional<QString> title;
    QString failure;
};

class VideoMetadataClient {
public:
    using ListedVideoHandler = std::function<void(const ListedVideo &video)>;

    virtual ~VideoMetadataClient() = default;
    virtual std::unique_ptr<VideoInfo> video(const QString &address) = 0;
    // Looks the playlist up at once.
    virtual std::unique_ptr<PlaylistInfo> playlist(const QString &address) = 0;
    // Hands over the playlist's videos in order as they are found, then
    // returns; fails as playlist() does. This one asks playlist() and then
    // each video's title.
    virtual void list_playlist(const QString &address, const ListedVideoHandler &on_video);
};

// While one lives, the yt-dlp client answers every question about a video on
// this thread from the first run made for it: one retrieval asks about a
// typed video twice (is it there, what is its title), and one run of yt-dlp
// answers both. Nothing is kept beyond the scope.
class VideoAnswerScope {
public:
    VideoAnswerScope();
    ~VideoAnswerScope();
    VideoAnswerScope(const VideoAnswerScope &) = delete;
    VideoAnswerScope &operator=(const VideoAnswerScope &) = delete;
};

// Backed by yt-dlp. A video costs one run, made when it is first asked
// something (see VideoAnswerScope). A playlist costs one flat listing run
// that gives the addresses and the titles together, handed over as yt-dlp
// finds them.
class YtDlpMetadataClient final : public VideoMetadataClient {
public:
    explicit YtDlpMetadataClient(
        std::chrono::milliseconds silence_limit = YtDlpRunner::DEFAULT_SILENCE_LIMIT);

    std::unique_ptr<VideoInfo> video(const QString &address) override;
    std::unique_ptr<PlaylistInfo> playlist(const QString &address) override;
    void list_playlist(const QString &address, const ListedVideoHandler &on_video) override;

    // The arguments of a listing run: one JSON line per entry, each printed
    // as soon as yt-dlp has it (not after paging through the whole list),
    // and with "-v" one line per page request on standard error, so a long
    // listing that keeps fetching pages is never taken for a silent one.
    static QStringList listing_arguments(const QString &address);

    // The address yt-dlp is given for a typed video address: any form the
    // watch-page pattern takes (no scheme, the short-link domain with or
    // without its dot) becomes the canonical watch page of the identifier.
    static QString engine_address(const QString &address);
    // The title a flat listing entry can be listed under; nothing for a video
    // the listing shows as unreadable (no title, or the site's placeholder
    // title for a private or deleted video), made neutral (neutral_title).
    static std::optional<QString> readable_title(const QJsonObject &entry);
    // base_video_url + the entry's identifier when it has one, its address otherwise.
    static QString entry_address(const QJsonObject &entry);

private:
    std::chrono::milliseconds silence_limit_;
};

// The client discovery uses; yt-dlp unless a test put another in place.
std::shared_ptr<VideoMetadataClient> metadata_client();
// nullptr puts the yt-dlp client back.
void set_metadata_client(std::shared_ptr<VideoMetadataClient> client);

} // namespace kestrune
