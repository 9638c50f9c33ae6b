#pragma once

#include "classes/settings_text.h"
#include "platform/engine_run_options.h"

#include <QString>

#include <optional>

namespace kestrune {

// The choices of the dropdown settings, read from a settings record. A text
// may be a display text (what the dialog saves) or an engine value (what a
// first start writes: "1080p", "best"); both name the same choice. A missing
// key, or a text that names no choice, counts as "Any" for the formats and as
// "Best available" for the qualities.
std::optional<QString> video_format_value(const SettingsRecord &record);
std::optional<QString> audio_format_value(const SettingsRecord &record);
// The highest video height wanted, in pixels; nothing for "Best available".
std::optional<int> video_height_cap(const SettingsRecord &record);
// The audio bitrate wanted, in kbit/s; nothing for "Best available".
std::optional<int> audio_bitrate(const SettingsRecord &record);

// The download directory of a record; "./" when the record has none, as the
// table assumes when it looks for finished files.
QString download_directory(const SettingsRecord &record);

// The proxy address "TYPE://SERVER:PORT", or nothing unless type, server and
// port are all set and the type is not "None".
std::optional<QString> proxy_address(const SettingsRecord &record);

// Whether downloads with these settings need FFmpeg: to extract the audio,
// and to join, copy or convert video into a chosen container. Only "Any"
// video leaves the engine free to take a single file as it is, unless an
// extra (subtitles, metadata, thumbnail, chapters, SponsorBlock) is chosen.
bool needs_ffmpeg(const SettingsRecord &record, OutputExtras extras = {});

// One line for the Settings dialog saying what the user gets with a video
// format choice (display text or engine value, as above).
QString video_format_description(const QString &format);

// The engine options of one download under the given target path stem: the
// format selection and conversions that make the file match the settings.
// The extras are the caller's to add: they are no part of the settings.
// The progress hooks are left to the caller.
EngineRunOptions engine_options(const SettingsRecord &record, const QString &output_stem);

} // namespace kestrune
