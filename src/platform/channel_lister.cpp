/*
 * Lists a channel's videos by running yt-dlp on its videos page and turning output lines into
 * entries while the run goes on. list_videos returns only after the run has ended, and a failure
 * other than a missing videos tab goes to throw_run_failure. The lister in use sits in one
 * process-wide slot, which can be replaced.
 */
#include "platform/channel_lister.h"

#include "platform/client_slot.h"
#include "platform/metadata_client.h"
#include "platform/site_addresses.h"
#include "platform/ytdlp_errors.h"
#include "platform/ytdlp_output.h"
#include "platform/ytdlp_runner.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

ClientSlot<ChannelListingClient, YtDlpChannelLister> &slot() {
    static ClientSlot<ChannelListingClient, YtDlpChannelLister> client;
    return client;
}

} // namespace

YtDlpChannelLister::YtDlpChannelLister(std::chrono::milliseconds silence_limit)
    : silence_limit_(silence_limit) {}

QString YtDlpChannelLister::channel_videos_address(const QString &channel_id) {
    return u"https://"_s + web_host() + u"/channel/"_s + channel_id + u"/videos"_s;
}

std::optional<ChannelEntry> YtDlpChannelLister::entry_from_line(const QByteArray &line) {
    const std::optional<QJsonObject> parsed = parse_listing_line(line);
    if (!parsed)
        return std::nullopt;
    ChannelEntry entry{YtDlpMetadataClient::readable_title(*parsed), std::nullopt};
    // An object without a string identifier still yields an entry: an "id" of 5 leaves video_id
    // empty.
    if (const QJsonValue id = parsed->value(u"id"_s); id.isString())
        entry.video_id = id.toString();
    return entry;
}

void YtDlpChannelLister::list_videos(const QString &channel_id, const EntryHandler &on_entry) {
    YtDlpRunner runner;
    runner.set_silence_limit(silence_limit_);
    const YtDlpResult result =
        runner.run(YtDlpMetadataClient::listing_arguments(channel_videos_address(channel_id)),
                   [&](const QByteArray &line) {
                       if (const auto entry = entry_from_line(line))
                           on_entry(*entry);
                   });
    // A channel that never uploaded has no videos page at all; for us it is
    // a channel with no videos.
    if (!result.succeeded() && !result.error_lines.isEmpty() &&
        result.error_lines.constLast().contains(u"does not have a videos tab"_s)) {
        // Only the last error line decides, so this text followed by another error still counts as
        // a failure.
        return;
    }
    // Reached after a successful run too. Entries already given to on_entry are not taken back
    // when the run fails later.
    throw_run_failure(result);
}

std::shared_ptr<ChannelListingClient> channel_listing_client() {
    return slot().get();
}

void set_channel_listing_client(std::shared_ptr<ChannelListingClient> client) {
    slot().set(std::move(client));
}

} // namespace kestrune
