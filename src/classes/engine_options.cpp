#include "classes/engine_options.h"

#include "classes/constants.h"

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The sub-table entry of the display text, or nothing when the sub-table
// does not hold it.
std::optional<std::optional<QString>> lookup(const QString &key, const QString &display) {
    const SettingTable *table = settings_table(key);
    if (!table)
        return std::nullopt;
    for (const SettingValue &entry : table->entries) {
        if (entry.display == display)
            return entry.engine;
    }
    return std::nullopt;
}

std::optional<QString> format_value(const SettingsRecord &record, const char *key) {
    const QString display = record_text(record, key).value_or(u"Any"_s);
    // A text the table does not hold counts as "Any": no value.
    return lookup(QString::fromLatin1(key), display).value_or(std::nullopt);
}

} // namespace

std::optional<QString> video_format_value(const SettingsRecord &record) {
    return format_value(record, "preferred_video_format");
}

std::optional<QString> audio_format_value(const SettingsRecord &record) {
    return format_value(record, "preferred_audio_format");
}

QString audio_quality_value(const SettingsRecord &record) {
    const QString display =
        record_text(record, "preferred_audio_quality").value_or(u"Best available"_s);
    const auto entry = lookup(u"preferred_audio_quality"_s, display);
    if (!entry || !*entry)
        return u"bestaudio"_s;
    return **entry;
}

QString download_directory(const SettingsRecord &record) {
    return record_text(record, "download_directory").value_or(u"./"_s);
}

std::optional<QString> proxy_address(const SettingsRecord &record) {
    const QString type = record_text(record, "proxy_server_type").value_or(QString());
    const QString server = record_text(record, "proxy_server_addr").value_or(QString());
    const QString port = record_text(record, "proxy_server_port").value_or(QString());
    if (type.isEmpty() || server.isEmpty() || port.isEmpty() || type == u"None")
        return std::nullopt;
    return type + u"://"_s + server + u':' + port;
}

EngineRunOptions engine_options(const SettingsRecord &record, const QString &output_stem) {
    EngineRunOptions options;
    options.output_stem = output_stem;
    options.format = video_format_value(record);
    if (record_flag(record, "audio_only")) {
        QString audio_filter;
        if (const std::optional<QString> codec = audio_format_value(record)) {
            audio_filter = u"[ext="_s + *codec + u']';
            options.postprocessors.push_back({u"FFmpegExtractAudio"_s, *codec});
        }
        // Audio-only always selects a format, whatever the video format says.
        options.format = audio_quality_value(record) + audio_filter + u"/bestaudio/best"_s;
    }
    options.proxy = proxy_address(record);
    return options;
}

} // namespace kestrune
