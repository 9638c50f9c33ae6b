#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <utility>

// Answers whether a typed text names one available video, and whether a
// playlist address lists a video whose title can be read. Stateless; every
// lookup goes through the video metadata client.
class YouTubeURLValidator final {
public:
    YouTubeURLValidator() = delete;

    // The site's watch-page pattern (see platform/site_addresses.h).
    static const QRegularExpression &watch_page_pattern();
    // The whole text is one 11-character identifier.
    static const QRegularExpression &bare_identifier_pattern();

    // True when the video is available, false when the site says it is not;
    // any other failure passes on.
    static bool check_existence(const QString &identifier);
    // True when the playlist lists a video and its first title can be read.
    static bool playlist_exists(const QString &address);
    // Validity, and the address to look the video up by (nothing when invalid).
    static std::pair<bool, std::optional<QString>> is_valid(const QString &text);
};
