// Every line the engine prints while it downloads goes through the line
// reader and, when it carries a progress record, through the text that the
// worker's progress hook puts into the row. Whatever the line holds, that
// text must be a finite number in its shortest form followed by " %", and
// must read back as the number it came from.
#include "classes/progress_text.h"
#include "platform/media_engine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void check_line(QByteArrayView line) {
    const std::optional<kestrune::ProgressRecord> record = kestrune::parse_progress_line(line);
    if (!record)
        return;
    const std::optional<QString> text = kestrune::progress_text(*record);
    if (!text)
        return;
    check(text->endsWith(u" %"_s));
    const QString number = text->chopped(2);
    check(number.contains(u'.') || number.contains(u'e'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    check(ok && std::isfinite(value));
    check(kestrune::shortest_round_trip(value) == number);
    const std::optional<double> parsed = kestrune::parse_percent(
        kestrune::strip_ansi_escapes(record->value(u"_percent_str"_s).toString()));
    check(parsed && *parsed == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView line(data, qsizetype(size));
    check_line(line);
    // Most mutations lose the marker; try the rest of the line behind it too.
    if (!line.startsWith(QByteArrayView(kestrune::PROGRESS_MARKER)))
        check_line(QByteArray(kestrune::PROGRESS_MARKER).append(line));
    return 0;
}
