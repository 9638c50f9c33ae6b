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

// Parses a settings file. Fails with the reason when the text is not JSON or
// its top level is not an object.
std::optional<SettingsRecord> settings_from_text(const QByteArray &text, QString *reason);

// The text stored under key, or nothing when the key is missing or its value
// is not a JSON string (only a hand edit makes that).
std::optional<QString> record_text(const SettingsRecord &record, const char *key);
// True only for a JSON true under key.
bool record_flag(const SettingsRecord &record, const char *key);

} // namespace kestrune
