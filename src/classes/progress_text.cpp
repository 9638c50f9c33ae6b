#include "classes/progress_text.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace kestrune {

QString strip_ansi_escapes(const QString &text) {
    // ESC, then either a single character from "@" to "_" without "[", or a
    // control sequence: "[", parameter bytes, intermediate bytes, final byte.
    static const QRegularExpression escape(u"\\x1B(?:[@-Z\\\\-_]|\\[[0-?]*[ -/]*[@-~])"_s);
    QString cleaned = text;
    cleaned.remove(escape);
    return cleaned;
}

std::optional<double> parse_percent(const QString &percent_text) {
    qsizetype begin = 0;
    qsizetype end = percent_text.size();
    while (begin < end && percent_text.at(begin) == u'%')
        ++begin;
    while (end > begin && percent_text.at(end - 1) == u'%')
        --end;
    const QString number = percent_text.sliced(begin, end - begin).trimmed();

    static const QRegularExpression decimal(
        u"\\A[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\z"_s);
    if (!decimal.match(number).hasMatch())
        return std::nullopt;
    const std::string latin = number.toStdString();
    const char *first = latin.data();
    // from_chars takes no leading "+".
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, latin.data() + latin.size(), value);
    if (ec != std::errc() || ptr != latin.data() + latin.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString shortest_round_trip(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    // Scientific form gives the shortest digits and the decimal exponent;
    // the notation is then chosen by the magnitude.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }

    std::string out;
    if (value != 0.0 && (exponent < -4 || exponent >= 16)) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, whole) + '.' + digits.substr(whole);
        }
    }
    return QString::fromLatin1(sign + out);
}

std::optional<QString> progress_text(const ProgressRecord &record) {
    if (record.value(u"status"_s).toString() != u"downloading")
        return std::nullopt;
    const std::optional<double> percent =
        parse_percent(strip_ansi_escapes(record.value(u"_percent_str"_s).toString()));
    if (!percent)
        return std::nullopt;
    return shortest_round_trip(*percent) + u" %"_s;
}

} // namespace kestrune
