#include "platform/site_addresses.h"

using namespace Qt::StringLiterals;

namespace kestrune {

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
