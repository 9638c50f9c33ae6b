#pragma once

#include "classes/settings_text.h"
#include "platform/engine_run_options.h"

#include <QString>

#include <optional>

namespace kestrune {

// Engine values of the dropdown settings, read from a settings record. A
// missing key and a text the dialog never offers each have their own answer.
// The video quality is stored but not looked up: no download uses it.
std::optional<QString> video_format_value(const SettingsRecord &record);
std::optional<QString> audio_format_value(const SettingsRecord &record);
QString audio_quality_value(const SettingsRecord &record);

// The download directory of a record; "./" when the record has none, as the
// table assumes when it looks for finished files.
QString download_directory(const SettingsRecord &record);

// The proxy address "TYPE://SERVER:PORT", or nothing unless type, server and
// port are all set and the type is not "None".
std::optional<QString> proxy_address(const SettingsRecord &record);

// The engine options of one download under the given target path stem. The
// progress hooks are left to the caller.
EngineRunOptions engine_options(const SettingsRecord &record, const QString &output_stem);

} // namespace kestrune
