#include "classes/settings_text.h"

namespace kestrune {
namespace {

void append_string(QByteArray &out, const std::string &utf8) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QString text = QString::fromStdString(utf8);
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
    SettingsRecord parsed =
        SettingsRecord::parse(text.constBegin(), text.constEnd(), nullptr, false);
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

std::optional<QString> record_text(const SettingsRecord &record, const char *key) {
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string &>());
}

bool record_flag(const SettingsRecord &record, const char *key) {
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

} // namespace kestrune
