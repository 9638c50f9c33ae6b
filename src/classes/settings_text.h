#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

// A settings record keeps the key order of its file and any JSON value type a
// hand edit gave it, so it is an ordered JSON object rather than a QJsonObject.
using SettingsRecord = nlohmann::ordered_json;

namespace kestrune {

// The one-line, pure-ASCII text of the settings file: ", " between members,
// ": " after keys, non-ASCII and control characters as \uXXXX (lowercase hex,
// surrogate pairs beyond U+FFFF), no trailing line break. Other programs and
// earlier versions read this exact form, so it is written by hand.
QByteArray settings_to_text(const SettingsRecord &record);

// Deepest nesting of objects and arrays a settings file may have. The record
// is flat; the bound keeps a hand-made file from exhausting the stack of the
// recursive JSON copy and of the writer.
inline constexpr int MAX_SETTINGS_NESTING = 32;

// Parses a settings file. Fails with the reason when the text is not JSON,
// nests deeper than MAX_SETTINGS_NESTING, or its top level is not an object.
std::optional<SettingsRecord> settings_from_text(const QByteArray &text, QString *reason);

// What a download worker keeps of a record: the members of the nine
// settings keys, in the record's order, and nothing else. A hand-edited file
// may carry anything beside them, and every waiting worker holds its own copy.
SettingsRecord settings_in_use(const SettingsRecord &record);

// The text stored under key, or nothing when the key is missing or its value
// is not a JSON string (only a hand edit makes that).
std::optional<QString> record_text(const SettingsRecord &record, const char *key);
// True only for a JSON true under key.
bool record_flag(const SettingsRecord &record, const char *key);

} // namespace kestrune
