// Each line of the engine's flat channel listing becomes one entry. Whatever a
// line holds, an entry carries the readable title and the identifier exactly
// as the line gave them, and each only when the line has it as a text.
#include "platform/channel_lister.h"
#include "platform/metadata_client.h"
#include "platform/ytdlp_output.h"

#include <QByteArray>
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
    const std::optional<kestrune::ChannelEntry> listed =
        kestrune::YtDlpChannelLister::entry_from_line(line);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    check(listed.has_value() == document.isObject());
    if (!listed)
        return;
    const QJsonObject entry = document.object();

    // The title as the table shows it: made neutral, and left out when
    // there is nothing readable.
    const std::optional<QString> title = kestrune::YtDlpMetadataClient::readable_title(entry);
    check(listed->title == title);
    if (title)
        check(*title == kestrune::neutral_title(entry.value(u"title"_s).toString()));
    const QJsonValue id = entry.value(u"id"_s);
    check(listed->video_id.has_value() == id.isString());
    if (id.isString())
        check(*listed->video_id == id.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    // The runner hands over lines without their line break.
    for (const QByteArray &line : output.split('\n'))
        check_line(line);
    return 0;
}
