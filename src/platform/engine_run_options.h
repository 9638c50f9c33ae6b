#pragma once

#include "platform/output_extras.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kestrune {

// One progress record of the engine: "status", "_percent_str" and whatever
// else the engine reports about the running download.
using ProgressRecord = QJsonObject;
using ProgressHook = std::function<void(const ProgressRecord &)>;

// A step the engine runs on the finished download. Only audio extraction
// ("FFmpegExtractAudio") exists. An empty codec leaves it to the engine,
// which then keeps the downloaded stream's own codec where it can; an empty
// quality is the engine's default, "0" its best variable bitrate and "128K"
// a bitrate.
struct PostProcessor {
    QString key;
    QString preferredcodec;
    QString preferredquality;

    bool operator==(const PostProcessor &) const = default;
};

// Where the engine takes the cookies that get it past a site's sign-in or
// bot check: nowhere, a cookies file in Netscape format, or the cookie store
// of a browser on this machine (one of cookie_browsers(), with an optional
// profile: its name or its folder).
struct CookieSource {
    enum class Kind { None, File, Browser };

    Kind kind = Kind::None;
    QString file;
    QString browser;
    QString profile;

    bool operator==(const CookieSource &) const = default;
};

// What one download asks of the media download engine.
struct EngineRunOptions {
    // The target path stem: the file becomes this, a dot and the extension
    // the engine picks. Kept apart from the template syntax so that the
    // engine adapter alone knows how to escape it.
    QString output_stem;
    std::vector<ProgressHook> progress_hooks;
    std::optional<QString> format;
    // Sort order among the formats a selection matches ("res:720": the
    // largest height up to 720, else the smallest above).
    std::optional<QString> format_sort;
    // Container of a merged video and audio, and the container every other
    // result is remuxed (stream copy) or recoded (re-encoded) into.
    std::optional<QString> merge_output_format;
    std::optional<QString> remux_video;
    std::optional<QString> recode_video;
    // A container the engine cannot write (3GP): the engine leaves an MP4,
    // which FFmpeg then copies into this one.
    std::optional<QString> final_container;
    std::vector<PostProcessor> postprocessors;
    std::optional<QString> proxy;
    CookieSource cookies;
    // Subtitles, metadata, chapters and the rest; all off by default.
    OutputExtras extras;
};

} // namespace kestrune
