#include "classes/progress_text.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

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

namespace {

// Whether a decimal number that a double cannot hold is too small rather
// than too large: its first significant digit lies left or right of the
// point by less than the exponent moves it back.
bool underflows(const char *first, const char *last) {
    const std::string_view number(first, static_cast<std::size_t>(last - first));
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // An exponent beyond this range decides the outcome on its own.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec !=
            std::errc())
            exponent = 1'000'000'000;
        if (negative)
            exponent = -exponent;
    }
    // Position of the first non-zero digit relative to the point.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    long long magnitude = 0;
    bool found = false;
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] >= '1' && mantissa[i] <= '9') {
            magnitude = i < point ? static_cast<long long>(point - i) - 1
                                  : -static_cast<long long>(i - point);
            found = true;
            break;
        }
    }
    return !found || magnitude + exponent < 0;
}

} // namespace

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
    if (ec == std::errc::result_out_of_range && ptr == latin.data() + latin.size() &&
        underflows(first, ptr))
        return 0.0;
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

QString format_speed(double bytes_per_second) {
    static const char *const units[] = {"KiB/s", "MiB/s", "GiB/s", "TiB/s"};
    if (std::round(bytes_per_second) < 1024.0)
        return QString::number(std::round(bytes_per_second), 'f', 0) + u" B/s"_s;
    double value = bytes_per_second / 1024.0;
    std::size_t unit = 0;
    // Climb while the rounded figure would read 1024.0 or more, so that
    // 1023.96 KiB/s shows as 1.0 MiB/s rather than 1024.0 KiB/s.
    while (std::round(value * 10.0) >= 1024.0 * 10.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + u' ' + QLatin1StringView(units[unit]);
}

QString format_time_left(double seconds) {
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long secs = total % 60;
    const auto two = [](long long n) { return QString::number(n).rightJustified(2, u'0'); };
    QString clock = two(minutes) + u':' + two(secs);
    if (hours > 0)
        clock = QString::number(hours) + u':' + clock;
    return clock + u" left"_s;
}

std::optional<QString> speed_and_time_left(std::optional<double> bytes_per_second,
                                           std::optional<double> seconds) {
    QStringList parts;
    if (bytes_per_second)
        parts << format_speed(*bytes_per_second);
    if (seconds)
        parts << format_time_left(*seconds);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u", "_s);
}

namespace {

// A figure of a progress record that yt-dlp may leave null while it does not
// know it yet.
std::optional<double> known_figure(const ProgressRecord &record, const QString &key) {
    const QJsonValue value = record.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double figure = value.toDouble();
    // Beyond this a clock makes no sense, and llround would overflow.
    constexpr double LIMIT = 1e15;
    if (!std::isfinite(figure) || figure < 0.0 || figure > LIMIT)
        return std::nullopt;
    return figure;
}

} // namespace

std::optional<QString> progress_tool_tip(const ProgressRecord &record) {
    return speed_and_time_left(known_figure(record, u"speed"_s), known_figure(record, u"eta"_s));
}

std::optional<double> progress_percent(const ProgressRecord &record) {
    if (record.value(u"status"_s).toString() != u"downloading")
        return std::nullopt;
    return parse_percent(strip_ansi_escapes(record.value(u"_percent_str"_s).toString()));
}

QString progress_text(double percent) {
    return shortest_round_trip(percent) + u" %"_s;
}

std::optional<QString> progress_text(const ProgressRecord &record) {
    const std::optional<double> percent = progress_percent(record);
    if (!percent)
        return std::nullopt;
    return progress_text(*percent);
}

} // namespace kestrune
