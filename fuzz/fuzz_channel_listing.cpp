// Each line of the engine's flat channel listing becomes one record in the
// site's own shape. Whatever a line holds, a record carries the title only at
// title > runs > first > text and the identifier only at videoId, both as the
// texts the line gave, and nothing else.
#include "platform/channel_lister.h"
#include "platform/metadata_client.h"
#include "platform/ytdlp_output.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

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

void check_line(const QByteArray &line) {
    const std::optional<QJsonObject> record = kestrune::YtDlpChannelLister::record_from_line(line);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    check(record.has_value() == document.isObject());
    if (!record)
        return;
    const QJsonObject entry = document.object();
    for (const QString &key : record->keys())
        check(key == u"title"_s || key == u"videoId"_s);

    // The title as the table shows it: made neutral, and left out when
    // there is nothing readable.
    const std::optional<QString> title = kestrune::YtDlpMetadataClient::readable_title(entry);
    check(record->contains(u"title"_s) == title.has_value());
    if (title) {
        const QJsonArray runs = record->value(u"title"_s).toObject().value(u"runs"_s).toArray();
        check(runs.size() == 1 && runs.first().toObject().value(u"text"_s).toString() == *title);
        check(*title == kestrune::neutral_title(entry.value(u"title"_s).toString()));
    }
    const QJsonValue id = entry.value(u"id"_s);
    check(record->contains(u"videoId"_s) == id.isString());
    if (id.isString())
        check(record->value(u"videoId"_s) == id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    // The runner hands over lines without their line break.
    for (const QByteArray &line : output.split('\n'))
        check_line(line);
    return 0;
}
