#pragma once

#include <QRegularExpression>
#include <QString>

namespace kestrune {

// Site addresses. The web host is the main domain with "www." in front.
inline constexpr auto MAIN_DOMAIN = u"youtube.com";
inline constexpr auto SHORT_LINK_DOMAIN = u"youtu.be";
QString web_host();
// Watch-page prefix: a video's address is this followed by its identifier.
QString base_video_url();

// The address the program's own page fetch (Qt Network) takes for a site
// address: the same address, unless KESTRUNE_SITE_BASE names a server on
// this machine ("http://127.0.0.1:PORT"), which then stands in for the site
// (tests point it at one of their own). Only the page fetch goes there; what
// yt-dlp is given is unchanged.
QString page_fetch_address(const QString &address);

// Scheme (group 1), "www." (group 2), domain (group 3), then "/watch?v="
// and the 11-character identifier (group 4); anchored at the start only.
const QRegularExpression &watch_page_pattern();

} // namespace kestrune
