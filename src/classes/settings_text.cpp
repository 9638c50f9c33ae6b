/*
 * Turns a settings record into the text of the settings file and back, and reads single values out
 * of a record. Writing walks the JSON tree recursively and appends to one buffer, so the output
 * keeps the record's own order. Reading returns nothing for a text it refuses, so a caller that
 * gets a record holds an object of bounded depth. The lookups accept a record of any JSON type and
 * treat a wrong type like a missing key.
 */
#include "classes/settings_text.h"

#include <QStringDecoder>
#include <algorithm>
#include <iterator>

namespace kestrune {
namespace {

// QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; at the
// start of a setting it is a character of the value and has to survive.
QString decode_utf8(const std::string &utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void append_string(QByteArray &out, const std::string &utf8) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QString text = decode_utf8(utf8);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        default:
            // The quote and the backslash lie within this range too, so they need their own cases
            // above; DEL (0x7f) lies just outside and is escaped.
            if (unit >= 0x20 && unit <= 0x7e) {
                out += static_cast<char>(unit);
            } else {
                // QString iterates UTF-16 code units, so a character beyond
                // U+FFFF comes out as its two surrogate escapes.
                out += "\\u";
                out += hex[(unit >> 12) & 0xf];
                out += hex[(unit >> 8) & 0xf];
                out += hex[(unit >> 4) & 0xf];
                out += hex[unit & 0xf];
            }
        }
    }
    out += '"';
}

// Calls itself for each member or element, so stack use grows with the nesting. A record from
// settings_from_text stays within MAX_SETTINGS_NESTING; the depth of one built in code is not
// checked here.
void append_value(QByteArray &out, const SettingsRecord &value) {
    switch (value.type()) {
    case SettingsRecord::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            append_string(out, key);
            out += ": ";
            append_value(out, member);
        }
        out += '}';
        break;
    }
    case SettingsRecord::value_t::array: {
        out += '[';
        bool first = true;
        for (const SettingsRecord &element : value) {
            if (!first)
                out += ", ";
            first = false;
            append_value(out, element);
        }
        out += ']';
        break;
    }
    case SettingsRecord::value_t::string:
        append_string(out, value.get_ref<const std::string &>());
        break;
    default:
        // Numbers, booleans and null have no characters to escape.
        out += QByteArray::fromStdString(value.dump());
    }
}

} // namespace

QByteArray settings_to_text(const SettingsRecord &record) {
    QByteArray out;
    append_value(out, record);
    return out;
}

std::optional<SettingsRecord> settings_from_text(const QByteArray &text, QString *reason) {
    // The parser itself keeps its own stack, so any depth parses; containers
    // beyond the bound are dropped as they start and the text is refused.
    bool too_deep = false;
    // The outermost container has depth 0, so depths 0 to 31 pass and a container on the 33rd
    // level is refused.
    const SettingsRecord::parser_callback_t limit_depth =
        [&too_deep](int depth, SettingsRecord::parse_event_t event, SettingsRecord &) {
            if ((event == SettingsRecord::parse_event_t::object_start ||
                 event == SettingsRecord::parse_event_t::array_start) &&
                depth >= MAX_SETTINGS_NESTING) {
                // Returning false only drops this container while parsing goes on, so the flag is
                // what tells a shortened record from a complete one.
                too_deep = true;
                return false;
            }
            return true;
        };
    // The last argument turns exceptions off: a syntax error, or an empty text, yields a discarded
    // value instead.
    SettingsRecord parsed =
        SettingsRecord::parse(text.constBegin(), text.constEnd(), limit_depth, false);
    // Tested first, so a text that goes too deep before a syntax error is reported as too deep.
    if (too_deep) {
        if (reason)
            *reason = QStringLiteral("not a usable settings file (nested deeper than %1 levels)")
                          .arg(MAX_SETTINGS_NESTING);
        return std::nullopt;
    }
    if (parsed.is_discarded()) {
        if (reason)
            *reason = QStringLiteral("not valid JSON");
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        if (reason)
            *reason = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

SettingsRecord settings_in_use(const SettingsRecord &record) {
    static constexpr const char *keys[] = {
        "download_directory",      "preferred_video_format",  "preferred_audio_format",
        "preferred_video_quality", "preferred_audio_quality", "proxy_server_type",
        "proxy_server_addr",       "proxy_server_port",       "audio_only"};
    // Starts as an object because a default-constructed record is null and would be written as
    // null instead of {}.
    SettingsRecord kept = SettingsRecord::object();
    if (!record.is_object())
        return kept;
    for (const auto &[key, value] : record.items()) {
        if (std::find(std::begin(keys), std::end(keys), key) != std::end(keys))
            kept[key] = value;
    }
    return kept;
}

std::optional<QString> record_text(const SettingsRecord &record, const char *key) {
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    // An empty string under key still counts as a value: the result then holds an empty QString.
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    return decode_utf8(it->get_ref<const std::string &>());
}

bool record_flag(const SettingsRecord &record, const char *key) {
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    // The type is tested before get<bool>(), which throws on other types; a 1 or a "true" in
    // quotes therefore counts as false.
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

} // namespace kestrune
