#include "classes/source_address.h"

#include "classes/constants.h"
#include "classes/validators.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Which of the site's hosts a text names.
enum class Host {
    None,      // no host: a path on the site ("@name", "channel/UC…") or no address
    Main,      // the main domain, with or without "www."
    Other,     // another host of the same site: mobile, music, the no-cookie embed host
    ShortLink, // the share-link domain
    Foreign,   // anything else
};

QString main_domain() {
    return QStringView(MAIN_DOMAIN).toString();
}

Host host_kind(const QString &host) {
    const QString main = main_domain();
    const QString short_link = QStringView(SHORT_LINK_DOMAIN).toString();
    // "youtube.com" becomes "youtube-nocookie.com", the host of privacy embeds.
    const QString no_cookie = main.section(u'.', 0, -2) + u"-nocookie."_s + main.section(u'.', -1);
    if (host.isEmpty())
        return Host::None;
    if (host == main || host == u"www."_s + main)
        return Host::Main;
    if (host == u"m."_s + main || host == u"music."_s + main || host == no_cookie ||
        host == u"www."_s + no_cookie)
        return Host::Other;
    if (host == short_link || host == u"www."_s + short_link)
        return Host::ShortLink;
    return Host::Foreign;
}

bool is_identifier(const QString &text) {
    return YouTubeURLValidator::bare_identifier_pattern().match(text).hasMatch();
}

// The leading run of identifier characters.
QString identifier_run(const QString &text) {
    static const QRegularExpression run(u"\\A[0-9A-Za-z_-]*"_s);
    return run.match(text).captured();
}

// Path segments that name no channel when they stand alone after the host.
bool is_site_page(const QString &segment) {
    static const QStringList pages{
        u"watch"_s,   u"playlist"_s, u"shorts"_s,  u"live"_s,    u"embed"_s,   u"v"_s,
        u"e"_s,       u"channel"_s,  u"c"_s,       u"user"_s,    u"results"_s, u"feed"_s,
        u"hashtag"_s, u"redirect"_s, u"account"_s, u"premium"_s, u"signin"_s,  u"logout"_s,
        u"upload"_s,  u"about"_s,    u"t"_s};
    return pages.contains(segment);
}

QString watch_address(const QString &identifier) {
    return base_video_url() + identifier;
}

QString site_address(const QString &path) {
    return u"https://"_s + web_host() + u"/"_s + path;
}

} // namespace

SourceAddress classify_source(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {SourceKind::Empty, {}, {}};
    if (is_identifier(trimmed))
        return {SourceKind::Video, trimmed, trimmed};

    // Host, then path and query, taken apart by hand: a text without a
    // scheme is still an address here, and QUrl would read its host as a path.
    QString host;
    QString rest = trimmed;
    const qsizetype scheme_end = trimmed.indexOf(u"://"_s);
    const bool has_scheme = scheme_end >= 0;
    if (has_scheme) {
        const QString scheme = trimmed.left(scheme_end).toLower();
        if (scheme != u"http"_s && scheme != u"https"_s)
            return {SourceKind::Unknown, {}, {}};
        rest = trimmed.mid(scheme_end + 3);
    }
    static const QRegularExpression host_end(u"[/?#]"_s);
    qsizetype end = rest.indexOf(host_end);
    if (end < 0)
        end = rest.size();
    const QString first = rest.left(end);
    if (has_scheme || first.contains(u'.')) {
        static const QRegularExpression port(u":[0-9]*\\z"_s);
        host = first.toLower().remove(port);
        rest = rest.mid(end);
    }

    const qsizetype fragment = rest.indexOf(u'#');
    if (fragment >= 0)
        rest.truncate(fragment);
    const qsizetype query_start = rest.indexOf(u'?');
    const QString path = query_start < 0 ? rest : rest.left(query_start);
    const QUrlQuery query(query_start < 0 ? QString() : rest.mid(query_start + 1));
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    const QString head = segments.value(0);

    const Host kind = host_kind(host);
    const bool site_path = kind == Host::None && (head.startsWith(u'@') || is_site_page(head));
    const bool on_site = kind == Host::Main || kind == Host::Other || site_path;

    SourceAddress result{SourceKind::Unknown, {}, {}};
    if (kind == Host::ShortLink || on_site) {
        QString video;
        if (head == u"watch"_s) {
            // Only the first eleven characters of the parameter count.
            const QString v = query.queryItemValue(u"v"_s, QUrl::FullyDecoded);
            if (identifier_run(v).size() >= 11)
                video = v.left(11);
        } else if (kind == Host::ShortLink) {
            if (is_identifier(head))
                video = head;
        } else if ((head == u"shorts"_s || head == u"live"_s || head == u"embed"_s ||
                    head == u"v"_s || head == u"e"_s) &&
                   is_identifier(segments.value(1))) {
            video = segments.value(1);
        }
        const QString list = identifier_run(query.queryItemValue(u"list"_s, QUrl::FullyDecoded));

        // A mix ("RD…") is what the site adds to a video it plays; the video
        // is what was meant. Any other list is the playlist.
        if (!list.isEmpty() && (video.isEmpty() || !list.startsWith(u"RD"_s))) {
            const bool as_typed =
                kind == Host::Main && (head == u"watch"_s || head == u"playlist"_s);
            result = {SourceKind::Playlist, list,
                      as_typed ? trimmed : site_address(u"playlist?list="_s + list)};
        } else if (!video.isEmpty()) {
            // The addresses the validation takes as they are stay as typed.
            const bool as_typed =
                kind == Host::Main && list.isEmpty() &&
                YouTubeURLValidator::watch_page_pattern().match(trimmed).hasMatch();
            result = {SourceKind::Video, video, as_typed ? trimmed : watch_address(video)};
        } else if (kind != Host::ShortLink) {
            if (head == u"channel"_s) {
                result = {SourceKind::Channel, segments.value(1), trimmed};
            } else if (head.size() > 1 && head.startsWith(u'@')) {
                result = {SourceKind::ChannelPage, head, site_address(head)};
            } else if ((head == u"c"_s || head == u"user"_s) && !segments.value(1).isEmpty()) {
                const QString name = head + u"/"_s + segments.at(1);
                result = {SourceKind::ChannelPage, name, site_address(name)};
            } else if (kind == Host::Main && !head.isEmpty() && !is_site_page(head)) {
                // The old custom channel addresses: the name right after the host.
                result = {SourceKind::ChannelPage, head, site_address(head)};
            }
        }
    }

    // Any other text of eleven characters is taken for an identifier, which
    // the validation then turns down with its own message.
    if (result.kind == SourceKind::Unknown && !has_scheme && trimmed.toUcs4().size() == 11)
        return {SourceKind::Video, {}, trimmed};
    return result;
}

QString understood_addresses_message() {
    const QString main = main_domain();
    const QString short_link = QStringView(SHORT_LINK_DOMAIN).toString();
    //: %1 is the site's domain, %2 its short-link domain; the address forms stay as they are.
    return QCoreApplication::translate("SourceAddress",
                                       "Kestrune understands YouTube addresses:\n"
                                       "- a video: %1/watch?v=…, %2/…, %1/shorts/…, %1/live/…, or "
                                       "its 11-character identifier\n"
                                       "- a playlist: %1/playlist?list=…\n"
                                       "- a channel: %1/@name, %1/channel/UC…, %1/c/name or "
                                       "%1/user/name")
        .arg(main, short_link);
}

} // namespace kestrune
