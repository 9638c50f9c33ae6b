/*
 * Holds the choices of the dropdown settings and finds an entry by its key and a stored text. Both
 * lookups walk the one table in order and return pointers into it, with nullptr for an unknown key
 * or text, so callers must test the result before use.
 */
#include "classes/constants.h"

using namespace Qt::StringLiterals;

namespace kestrune {

const std::vector<SettingTable> &settings_map() {
    // Built on the first call and not changed afterwards. The lookups hand out addresses inside
    // it, which would dangle if the table were a plain local or returned by value.
    static const std::vector<SettingTable> table = {
        {u"preferred_video_quality"_s,
         {{u"Best available"_s, u"best"_s},
          {u"2160p (4K)"_s, u"2160p"_s},
          {u"1440p (2K)"_s, u"1440p"_s},
          {u"1080p (Full HD)"_s, u"1080p"_s},
          {u"720p (HD)"_s, u"720p"_s},
          {u"480p"_s, u"480p"_s},
          {u"360p"_s, u"360p"_s},
          {u"240p"_s, u"240p"_s},
          {u"144p"_s, u"144p"_s}}},
        {u"preferred_audio_quality"_s,
         {{u"Best available"_s, u"best"_s},
          {u"320 kbps"_s, u"320k"_s},
          {u"256 kbps"_s, u"256k"_s},
          {u"192 kbps"_s, u"192k"_s},
          {u"160 kbps"_s, u"160k"_s},
          {u"128 kbps"_s, u"128k"_s},
          {u"64 kbps"_s, u"64k"_s},
          {u"32 kbps"_s, u"32k"_s}}},
        {u"preferred_video_format"_s,
         {{u"Any"_s, std::nullopt},
          {u"mp4"_s, u"mp4"_s},
          {u"webm"_s, u"webm"_s},
          {u"avi"_s, u"avi"_s},
          {u"mov"_s, u"mov"_s},
          {u"mkv"_s, u"mkv"_s},
          {u"flv"_s, u"flv"_s},
          {u"3gp"_s, u"3gp"_s}}},
        {u"preferred_audio_format"_s,
         {{u"Any"_s, std::nullopt},
          {u"mp3"_s, u"mp3"_s},
          {u"ogg / oga [Vorbis]"_s, u"vorbis"_s},
          {u"m4a"_s, u"m4a"_s},
          {u"aac"_s, u"aac"_s},
          {u"opus"_s, u"opus"_s},
          {u"flac"_s, u"flac"_s},
          {u"wav"_s, u"wav"_s}}},
    };
    return table;
}

const SettingTable *settings_table(const QString &key) {
    for (const SettingTable &table : settings_map()) {
        if (table.key == key)
            return &table;
    }
    return nullptr;
}

const SettingValue *find_setting_value(const QString &key, const QString &text) {
    const SettingTable *table = settings_table(key);
    if (!table)
        return nullptr;
    for (const SettingValue &entry : table->entries) {
        if (entry.display == text)
            return &entry;
    }
    // Engine values are tried only after all display texts: "1080p" equals no display text, since
    // that entry shows "1080p (Full HD)", and is found here. An entry without an engine value
    // equals no text, not even an empty one, so "Any" is reached by its display text alone.
    for (const SettingValue &entry : table->entries) {
        if (entry.engine == text)
            return &entry;
    }
    return nullptr;
}

} // namespace kestrune
