/*
 * Writes a page's raw bytes as printable ASCII and cuts the channel identifier out of such text by
 * a fixed offset from the keyword, which relies on key and value standing without spaces between
 * them.
 */
#include "classes/channel_page.h"

#include "classes/constants.h"

namespace kestrune {

QString page_text(const QByteArray &body) {
    const char quote = body.contains('\'') && !body.contains('"') ? '"' : '\'';
    static constexpr char HEX[] = "0123456789abcdef";

    QByteArray text;
    text.reserve(body.size() + body.size() / 8 + 3);
    text += 'b';
    text += quote;
    for (const char byte : body) {
        // Where char is signed, 0xE9 would be negative and its shifted value would index before
        // HEX.
        const auto value = static_cast<unsigned char>(byte);
        if (byte == quote || byte == '\\') {
            text += '\\';
            text += byte;
        } else if (byte == '\t') {
            text += "\\t";
        } else if (byte == '\n') {
            text += "\\n";
        } else if (byte == '\r') {
            text += "\\r";
        } else if (value < 0x20 || value >= 0x7f) {
            text += "\\x";
            text += HEX[value >> 4];
            text += HEX[value & 0xf];
        } else {
            text += byte;
        }
    }
    text += quote;
    return QString::fromLatin1(text);
}

std::optional<QString> channel_id_in_page(const QString &text) {
    const qsizetype keyword = text.indexOf(QStringView(KEYWORD));
    if (keyword < 0)
        return std::nullopt;
    // In "externalId":"UCab" the keyword is at 1, so start is 1 + 10 + 3 = 14 and the quote at 18
    // ends the identifier.
    const qsizetype start = keyword + KEYWORD_LEN + OFFSET_TO_CHANNEL_ID;
    if (start >= text.size())
        return QString();
    const qsizetype end = text.indexOf(u'"', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace kestrune
