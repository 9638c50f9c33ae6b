#include "platform/metadata_client.h"

#include "platform/client_slot.h"
#include "platform/failures.h"
#include "platform/site_addresses.h"
#include "platform/ytdlp_errors.h"
#include "platform/ytdlp_output.h"
#include "platform/ytdlp_runner.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

class YtDlpVideo final : public VideoInfo {
public:
    explicit YtDlpVideo(QString address)
        : address_(std::move(address)) {}

    void check_availability() override { info(); }

    QString title() override {
        const QJsonValue title = info().value(u"title"_s);
        if (!title.isString())
            throw MetadataClientFailure(u"no title for "_s + address_);
        return title.toString();
    }

private:
    // One run answers both questions for this object.
    const QJsonObject &info() {
        if (!info_) {
            std::optional<QJsonObject> info;
            YtDlpRunner runner;
            const YtDlpResult result = runner.run({u"-J"_s, u"--no-playlist"_s, u"--"_s,
                                                   YtDlpMetadataClient::engine_address(address_)},
                                                  [&](const QByteArray &line) {
                                                      if (auto object = parse_listing_line(line))
                                                          info = std::move(object);
                                                  });
            throw_run_failure(result);
            if (!info)
                throw MetadataClientFailure(u"yt-dlp gave no details for "_s + address_);
            info_ = std::move(info);
        }
        return *info_;
    }

    QString address_;
    std::optional<QJsonObject> info_;
};

// A video as a flat listing shows it: nothing more is fetched for it.
class ListedVideo final : public VideoInfo {
public:
    ListedVideo(QString address, std::optional<QString> title)
        : address_(std::move(address))
        , title_(std::move(title)) {}

    void check_availability() override {
        if (!title_)
            throw VideoUnavailableFailure(address_ + u" is unavailable"_s);
    }

    QString title() override {
        check_availability();
        return *title_;
    }

private:
    QString address_;
    std::optional<QString> title_;
};

class YtDlpPlaylist final : public PlaylistInfo {
public:
    explicit YtDlpPlaylist(const QString &address) {
        // One JSON object per entry, printed as yt-dlp pages through the
        // list, so a long playlist keeps the run within its silence limit.
        YtDlpRunner runner;
        const YtDlpResult result = runner.run(
            {u"-j"_s, u"--flat-playlist"_s, u"--"_s, address}, [&](const QByteArray &line) {
                if (const auto entry = parse_listing_line(line)) {
                    addresses_.append(YtDlpMetadataClient::entry_address(*entry));
                    titles_.append(YtDlpMetadataClient::readable_title(*entry));
                }
            });
        throw_run_failure(result);
    }

    QStringList video_addresses() override { return addresses_; }

    std::unique_ptr<VideoInfo> video_at(qsizetype index) override {
        if (index < 0 || index >= addresses_.size())
            throw IndexFailure(u"playlist index out of range"_s);
        return std::make_unique<ListedVideo>(addresses_.at(index), titles_.at(index));
    }

private:
    QStringList addresses_;
    QList<std::optional<QString>> titles_;
};

ClientSlot<VideoMetadataClient, YtDlpMetadataClient> &slot() {
    static ClientSlot<VideoMetadataClient, YtDlpMetadataClient> client;
    return client;
}

} // namespace

QString YtDlpMetadataClient::engine_address(const QString &address) {
    const QRegularExpressionMatch match = watch_page_pattern().match(address);
    return match.hasMatch() ? base_video_url() + match.captured(4) : address;
}

std::optional<QString> YtDlpMetadataClient::readable_title(const QJsonObject &entry) {
    const QJsonValue title = entry.value(u"title"_s);
    if (!title.isString() || title.toString().isEmpty())
        return std::nullopt;
    const QString text = title.toString();
    if (text == u"[Private video]"_s || text == u"[Deleted video]"_s)
        return std::nullopt;
    return text;
}

QString YtDlpMetadataClient::entry_address(const QJsonObject &entry) {
    const QString id = entry.value(u"id"_s).toString();
    if (!id.isEmpty())
        return base_video_url() + id;
    const QString url = entry.value(u"url"_s).toString();
    return url.isEmpty() ? entry.value(u"webpage_url"_s).toString() : url;
}

std::unique_ptr<VideoInfo> YtDlpMetadataClient::video(const QString &address) {
    return std::make_unique<YtDlpVideo>(address);
}

std::unique_ptr<PlaylistInfo> YtDlpMetadataClient::playlist(const QString &address) {
    return std::make_unique<YtDlpPlaylist>(address);
}

std::shared_ptr<VideoMetadataClient> metadata_client() {
    return slot().get();
}

void set_metadata_client(std::shared_ptr<VideoMetadataClient> client) {
    slot().set(std::move(client));
}

} // namespace kestrune
