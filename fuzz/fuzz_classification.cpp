// The text typed into the address field decides what a Fetch does. Whatever
// it holds, the three tests and the validator's patterns must answer without
// failing, and a pattern that matches must hand out a well-formed video
// identifier.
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

    const QRegularExpressionMatch bare = YouTubeURLValidator::bare_identifier_pattern().match(text);
    // "$" also matches before a final line break, as it does in the pattern's
    // usual reading; the address field holds a single line.
    const QString one_line = text.endsWith(u'\n') ? text.chopped(1) : text;
    check(bare.hasMatch() == is_identifier(one_line));

    const QRegularExpressionMatch watch = YouTubeURLValidator::watch_page_pattern().match(text);
    if (watch.hasMatch()) {
        check(watch.capturedStart(0) == 0);
        check(is_identifier(watch.captured(4)));
        check(text.contains(u"/watch?v="_s + watch.captured(4)));
    }
    return 0;
}
