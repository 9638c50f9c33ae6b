#pragma once

#include "platform/ytdlp_runner.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// One entry of a channel's listing: its readable title and its video
// identifier, each missing when the entry has none. A private or deleted
// video comes without a title.
struct ChannelEntry {
    std::optional<QString> title;
    std::optional<QString> video_id;
};

// Enumerates a channel's videos from its identifier alone.
class ChannelListingClient {
public:
    using EntryHandler = std::function<void(const ChannelEntry &entry)>;

    virtual ~ChannelListingClient() = default;
    // Hands over every entry in the order the site yields them, then returns.
    virtual void list_videos(const QString &channel_id, const EntryHandler &on_entry) = 0;
};

// Backed by a flat yt-dlp listing of the channel's videos page, read line by
// line as yt-dlp prints it.
class YtDlpChannelLister final : public ChannelListingClient {
public:
    explicit YtDlpChannelLister(
        std::chrono::milliseconds silence_limit = YtDlpRunner::DEFAULT_SILENCE_LIMIT);

    void list_videos(const QString &channel_id, const EntryHandler &on_entry) override;

    static QString channel_videos_address(const QString &channel_id);
    // The entry for one line of yt-dlp's flat listing; nothing for a line
    // that is not a JSON object. A title that is no string, or only the
    // placeholder of a private or deleted video, is missing; so is an
    // identifier that is no string.
    static std::optional<ChannelEntry> entry_from_line(const QByteArray &line);

private:
    std::chrono::milliseconds silence_limit_;
};

std::shared_ptr<ChannelListingClient> channel_listing_client();
// nullptr puts the yt-dlp lister back.
void set_channel_listing_client(std::shared_ptr<ChannelListingClient> client);

} // namespace kestrune
