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

// Scheme (group 1), "www." (group 2), domain (group 3), then "/watch?v="
// and the 11-character identifier (group 4); anchored at the start only.
const QRegularExpression &watch_page_pattern();

} // namespace kestrune
