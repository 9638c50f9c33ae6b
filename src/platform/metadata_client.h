#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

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

class VideoMetadataClient {
public:
    virtual ~VideoMetadataClient() = default;
    virtual std::unique_ptr<VideoInfo> video(const QString &address) = 0;
    // Looks the playlist up at once.
    virtual std::unique_ptr<PlaylistInfo> playlist(const QString &address) = 0;
};

// Backed by yt-dlp. A video costs one run, made when it is first asked
// something; a playlist costs one flat listing run that gives the addresses
// and the titles together.
class YtDlpMetadataClient final : public VideoMetadataClient {
public:
    std::unique_ptr<VideoInfo> video(const QString &address) override;
    std::unique_ptr<PlaylistInfo> playlist(const QString &address) override;

    // The address yt-dlp is given for a typed video address: any form the
    // watch-page pattern takes (no scheme, the short-link domain with or
    // without its dot) becomes the canonical watch page of the identifier.
    static QString engine_address(const QString &address);
    // The title a flat listing entry can be listed under; nothing for a video
    // the listing shows as unreadable (no title, or the site's placeholder
    // title for a private or deleted video).
    static std::optional<QString> readable_title(const QJsonObject &entry);
    // base_video_url + the entry's identifier when it has one, its address otherwise.
    static QString entry_address(const QJsonObject &entry);
};

// The client discovery uses; yt-dlp unless a test put another in place.
std::shared_ptr<VideoMetadataClient> metadata_client();
// nullptr puts the yt-dlp client back.
void set_metadata_client(std::shared_ptr<VideoMetadataClient> client);

} // namespace kestrune
