#pragma once

#include "platform/site_addresses.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrune {

// One row of a dropdown setting: what the dialog shows, and what the engine
// receives. "Any" stands for no engine value at all.
struct SettingValue {
    QString display;
    std::optional<QString> engine;
};

struct SettingTable {
    QString key;
    std::vector<SettingValue> entries;
};

// Display text to engine value, per dropdown setting, in a fixed order:
// video quality, audio quality, video format, audio format.
const std::vector<SettingTable> &settings_map();
// The sub-table of a settings key, or nullptr for a key that has none.
const SettingTable *settings_table(const QString &key);
// The entry of a settings key that a stored text names: the dialog stores
// display texts, a first start stores engine values ("1080p", "best"), and
// both mean the same choice. Exact comparison; nullptr when nothing matches.
const SettingValue *find_setting_value(const QString &key, const QString &text);

inline constexpr auto DEFAULT_VIDEO_FORMAT = u"mp4";
inline constexpr auto DEFAULT_AUDIO_FORMAT = u"mp3";
inline constexpr auto DEFAULT_AUDIO_QUALITY = u"best";
inline constexpr auto DEFAULT_VIDEO_QUALITY = u"1080p";

// Channel pages carry the channel identifier as "externalId":"UC...".
inline constexpr auto KEYWORD = u"externalId";
inline constexpr int KEYWORD_LEN = 10;
// Closing quote of the key, the colon, opening quote of the value.
inline constexpr int OFFSET_TO_CHANNEL_ID = 3;

} // namespace kestrune
