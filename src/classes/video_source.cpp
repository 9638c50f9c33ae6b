#include "classes/video_source.h"

#include "classes/channel_page.h"
#include "classes/constants.h"
#include "classes/validators.h"
#include "platform/channel_lister.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/http_client.h"
#include "platform/metadata_client.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString URL_REJECTED = u"The URL is incorrect or unreachable."_s;

} // namespace

VideoSource::VideoSource(QObject *parent)
    : QObject(parent)
    , base_video_url(kestrune::base_video_url()) {}

bool VideoSource::is_video_url(const QString &text) {
    // Eleven characters of any kind, counted as code points.
    return text.contains(QStringView(kestrune::MAIN_DOMAIN).toString() + u"/watch?v="_s) ||
           text.toUcs4().size() == 11;
}

bool VideoSource::is_playlist_url(const QString &text) {
    static const QRegularExpression pattern(u"list=[0-9A-Za-z_-]+"_s);
    return pattern.match(text).hasMatch();
}

bool VideoSource::is_video_with_playlist_url(const QString &text) {
    static const QRegularExpression pattern(
        QRegularExpression::escape(QStringView(kestrune::MAIN_DOMAIN).toString()) +
        u"/watch\\?.*v=.*&list=[0-9A-Za-z_-]+"_s);
    return pattern.match(text).hasMatch();
}

QString VideoSource::get_channel_id(const QString &address) {
    if (address.contains(u"channel/"_s)) {
        const QStringList segments = address.split(u'/');
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (segments.at(i) == u"channel"_s) {
                // "channel" as the last segment has nothing after it to take.
                channelId = segments.value(i + 1);
                return channelId;
            }
        }
    }

    QByteArray body;
    try {
        body = kestrune::http_client()->get(address);
    } catch (const kestrune::HttpErrorStatus &failure) {
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw;
    } catch (const kestrune::PageLimitExceeded &failure) {
        // Its own message tells the user more than "Invalid URL" would.
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw;
    } catch (const kestrune::AddressFailure &failure) {
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw kestrune::AddressFailure(u"Invalid URL"_s);
    } catch (const kestrune::ValueFailure &failure) {
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw kestrune::ValueFailure();
    }

    const std::optional<QString> id = kestrune::channel_id_in_page(kestrune::page_text(body));
    if (!id)
        kestrune::diagnostic_line(u"No channel identifier in the page at "_s + address);
    channelId = id.value_or(QString());
    return channelId;
}

VideoList VideoSource::get_all_videos_in_channel(const QString &channel_id) {
    kestrune::channel_listing_client()->list_videos(channel_id, [this](const QJsonObject &record) {
        // A record without one of the two paths is no video we can list.
        const QJsonArray runs = record.value(u"title"_s).toObject().value(u"runs"_s).toArray();
        const QJsonValue title =
            runs.isEmpty() ? QJsonValue() : runs.first().toObject().value(u"text"_s);
        const QJsonValue id = record.value(u"videoId"_s);
        if (!title.isString() || !id.isString())
            throw kestrune::IndexFailure(u"channel listing record without title or videoId"_s);
        video_titles_links.append({title.toString(), base_video_url + id.toString()});
    });
    return video_titles_links;
}

std::optional<VideoList> VideoSource::get_videos_from_playlist(const QString &address) {
    if (!YouTubeURLValidator::playlist_exists(address)) {
        Q_EMIT showError(URL_REJECTED);
        return std::nullopt;
    }
    // The listing gives every video's title along with its address, so the
    // titles cost no further lookup each.
    const auto playlist = kestrune::metadata_client()->playlist(address);
    const QStringList addresses = playlist->video_addresses();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        try {
            video_titles_links.append({playlist->video_at(i)->title(), addresses.at(i)});
        } catch (const kestrune::RunStopped &) {
            throw;
        } catch (const std::exception &failure) {
            const auto *known = dynamic_cast<const kestrune::Failure *>(&failure);
            kestrune::diagnostic_line(
                u"Error fetching video details: "_s +
                (known ? known->message() : QString::fromUtf8(failure.what())));
        }
    }
    return video_titles_links;
}

std::optional<VideoList> VideoSource::get_single_video(const QString &text) {
    const auto [valid, address] = YouTubeURLValidator::is_valid(text);
    if (!valid) {
        Q_EMIT showError(URL_REJECTED);
        return std::nullopt;
    }
    // The link stays as typed: a bare identifier stays bare, a time mark stays.
    video_titles_links.append({kestrune::metadata_client()->video(*address)->title(), text});
    return video_titles_links;
}
