#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrune {

// A channel page's body as printable ASCII, never decoded in a character
// set: b'...' (or b"..." when the body holds single quotes but no double
// quote) with the quote and backslash escaped, \t \n \r, and \xHH for every
// other byte outside 0x20..0x7E. Positions in the page are counted in it.
QString page_text(const QByteArray &body);

// The channel identifier in a page text: from 13 characters after the first
// "externalId" up to the next double quote, or to the end when none follows.
// Nothing when the page does not hold the keyword at all.
std::optional<QString> channel_id_in_page(const QString &text);

} // namespace kestrune
