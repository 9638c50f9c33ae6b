#include "platform/site_addresses.h"

#include <QHostAddress>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The stand-in for the site named by KESTRUNE_SITE_BASE, or an empty address.
// Only an http or https address whose host is a loopback IP address counts:
// a stray variable in a user's environment must not send their fetches (and
// the channels they look up) to another machine, and a host name would need
// a lookup that could answer anything.
QUrl stand_in_site() {
    const QUrl base(qEnvironmentVariable("KESTRUNE_SITE_BASE"));
    if (!base.isValid() || (base.scheme() != u"http"_s && base.scheme() != u"https"_s))
        return {};
    const QHostAddress host(base.host());
    if (host.isNull() || !host.isLoopback())
        return {};
    return base;
}

} // namespace

QString page_fetch_address(const QString &address) {
    const QUrl base = stand_in_site();
    if (base.isEmpty())
        return address;
    QUrl url(address);
    const QString host = url.host();
    if (host != web_host() && host != QStringView(MAIN_DOMAIN).toString())
        return address;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    return url.toString();
}

QString web_host() {
    return u"www."_s + QStringView(MAIN_DOMAIN).toString();
}

QString base_video_url() {
    return u"https://"_s + web_host() + u"/watch?v="_s;
}

const QRegularExpression &watch_page_pattern() {
    // The short-link domain also counts with its one dot left out.
    static const QRegularExpression pattern = [] {
        const QString main = QStringView(MAIN_DOMAIN).toString();
        const QString short_link = QStringView(SHORT_LINK_DOMAIN).toString();
        QString dotless = short_link;
        dotless.remove(u'.');
        return QRegularExpression(u"^(https?://)?(www\\.)?("_s + QRegularExpression::escape(main) +
                                  u"|"_s + QRegularExpression::escape(short_link) + u"|"_s +
                                  QRegularExpression::escape(dotless) +
                                  u")/watch\\?v=([0-9A-Za-z_-]{11})"_s);
    }();
    return pattern;
}

} // namespace kestrune
