/*
 * Decides whether a typed text names an available video and whether a playlist can be used, by
 * asking the metadata client. is_valid() tries the text as a watch-page address first, then as a
 * bare identifier, and confirms either through check_existence(). Text of neither form is rejected
 * without a lookup.
 */
#include "classes/validators.h"

#include "classes/constants.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/metadata_client.h"

using namespace Qt::StringLiterals;

const QRegularExpression &YouTubeURLValidator::watch_page_pattern() {
    return kestrune::watch_page_pattern();
}

const QRegularExpression &YouTubeURLValidator::bare_identifier_pattern() {
    // \z, not $: a "$" would also match before a final line break.
    static const QRegularExpression pattern(u"\\A[0-9A-Za-z_-]{11}\\z"_s);
    return pattern;
}

bool YouTubeURLValidator::check_existence(const QString &identifier) {
    try {
        kestrune::metadata_client()
            ->video(kestrune::base_video_url() + identifier)
            ->check_availability();
        return true;
    } catch (const kestrune::VideoUnavailableFailure &) {
        return false;
    }
}

bool YouTubeURLValidator::playlist_exists(const QString &address) {
    try {
        const auto playlist = kestrune::metadata_client()->playlist(address);
        // Also guards video_at(0) below, which needs a first entry.
        if (playlist->video_addresses().isEmpty()) {
            kestrune::diagnostic_line(u"Playlist seems to exist but has no videos."_s);
            return false;
        }
        // Only whether the title can be read matters.
        (void)playlist->video_at(0)->title();
        // Reached only when reading the title threw nothing. The failures caught below are logged
        // and become false; others pass to the caller.
        return true;
    } catch (const kestrune::MetadataClientFailure &failure) {
        kestrune::diagnostic_line(u"Failed to fetch playlist or playlist is empty: "_s +
                                  failure.message());
    } catch (const kestrune::IndexFailure &failure) {
        kestrune::diagnostic_line(u"Failed to fetch playlist or playlist is empty: "_s +
                                  failure.message());
    } catch (const kestrune::HttpErrorStatus &failure) {
        kestrune::diagnostic_line(u"Failed to retrieve a possible playlist due to HTTP Error "_s +
                                  QString::number(failure.code()) + u": "_s +
                                  failure.reason_phrase());
    }
    return false;
}

// A watch-page address comes back exactly as typed, while a bare "abcdefghijk" comes back with the
// base address in front. Failures other than an unavailable video leave as exceptions.
std::pair<bool, std::optional<QString>> YouTubeURLValidator::is_valid(const QString &text) {
    const QRegularExpressionMatch watch_page = watch_page_pattern().match(text);
    if (watch_page.hasMatch()) {
        // Group 4 must stay the identifier: renumbering the pattern's groups would look up the
        // wrong text.
        if (check_existence(watch_page.captured(4)))
            return {true, text};
        // A watch-page match is final; the text is not tried as a bare identifier afterwards.
        return {false, std::nullopt};
    }
    if (bare_identifier_pattern().match(text).hasMatch()) {
        if (check_existence(text))
            return {true, kestrune::base_video_url() + text};
        return {false, std::nullopt};
    }
    return {false, std::nullopt};
}
