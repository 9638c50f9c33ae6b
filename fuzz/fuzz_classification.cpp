// The text typed into the address field decides what a Fetch does. Whatever
// it holds, the three tests, the validator's patterns and the classification
// must answer without failing, and what they hand out must be well formed.
#include "classes/source_address.h"
#include "classes/validators.h"
#include "classes/video_source.h"

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool is_identifier(const QString &text) {
    if (text.size() != 11)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                             (u >= 'a' && u <= 'z') || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const bool video = VideoSource::is_video_url(text);
    const bool playlist = VideoSource::is_playlist_url(text);
    const bool both = VideoSource::is_video_with_playlist_url(text);
    // A watch page inside a playlist always carries a list parameter.
    check(!both || playlist);
    (void)video;

    // The whole text, a final line break included, must be the identifier.
    const QRegularExpressionMatch bare = YouTubeURLValidator::bare_identifier_pattern().match(text);
    check(bare.hasMatch() == is_identifier(text));

    const QRegularExpressionMatch watch = YouTubeURLValidator::watch_page_pattern().match(text);
    if (watch.hasMatch()) {
        check(watch.capturedStart(0) == 0);
        check(is_identifier(watch.captured(4)));
        check(text.contains(u"/watch?v="_s + watch.captured(4)));
    }

    // What a Fetch goes by: a video has a well-formed identifier (or none,
    // for an eleven-character text the validation turns down), a playlist
    // names its list, and every kind but the empty one and the unknown one
    // hands on an address.
    const kestrune::SourceAddress source = kestrune::classify_source(text);
    switch (source.kind) {
    case kestrune::SourceKind::Video:
        check(source.identifier.isEmpty() || is_identifier(source.identifier));
        check(!source.address.isEmpty());
        break;
    case kestrune::SourceKind::Playlist:
    case kestrune::SourceKind::ChannelPage:
        check(!source.identifier.isEmpty() && !source.address.isEmpty());
        break;
    case kestrune::SourceKind::Channel:
        check(!source.address.isEmpty());
        break;
    case kestrune::SourceKind::Empty:
        check(text.trimmed().isEmpty());
        break;
    case kestrune::SourceKind::Unknown:
        break;
    }
    return 0;
}
