#pragma once

#include "platform/ytdlp_runner.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// Enumerates a channel's videos from its identifier alone. Each record
// carries the title at "title" > "runs" > first > "text" and the video
// identifier at "videoId", the form the site itself uses.
class ChannelListingClient {
public:
    using RecordHandler = std::function<void(const QJsonObject &record)>;

    virtual ~ChannelListingClient() = default;
    // Hands over every record in the order the site yields them, then returns.
    virtual void list_videos(const QString &channel_id, const RecordHandler &on_record) = 0;
};

// Backed by a flat yt-dlp listing of the channel's videos page, read line by
// line as yt-dlp prints it.
class YtDlpChannelLister final : public ChannelListingClient {
public:
    explicit YtDlpChannelLister(
        std::chrono::milliseconds silence_limit = YtDlpRunner::DEFAULT_SILENCE_LIMIT);

    void list_videos(const QString &channel_id, const RecordHandler &on_record) override;

    static QString channel_videos_address(const QString &channel_id);
    // The record for one line of yt-dlp's flat listing; nothing for a line
    // that is not a JSON object. A missing title or identifier leaves the
    // path out, as the site's record would; so does the placeholder title of
    // a private or deleted video.
    static std::optional<QJsonObject> record_from_line(const QByteArray &line);

private:
    std::chrono::milliseconds silence_limit_;
};

std::shared_ptr<ChannelListingClient> channel_listing_client();
// nullptr puts the yt-dlp lister back.
void set_channel_listing_client(std::shared_ptr<ChannelListingClient> client);

} // namespace kestrune
