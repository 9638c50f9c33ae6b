// A channel page is whatever the server sends. Its text form must stay
// printable ASCII and say exactly which bytes came, so that reading it back
// gives the body again; the identifier read out of it must be a piece of
// that text that holds no double quote.
#include "classes/channel_page.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    std::abort();
}

// The inverse of the text form: b, a quote, the escaped bytes, the same quote.
QByteArray body_of(const QByteArray &text) {
    check(text.size() >= 3 && text.front() == 'b');
    const char quote = text.at(1);
    check(quote == '\'' || quote == '"');
    check(text.back() == quote);
    QByteArray body;
    for (qsizetype i = 2; i < text.size() - 1; ++i) {
        const char c = text.at(i);
        check(c != quote);
        if (c != '\\') {
            body += c;
            continue;
        }
        check(i + 1 < text.size() - 1);
        const char escaped = text.at(++i);
        switch (escaped) {
        case 't':
            body += '\t';
            break;
        case 'n':
            body += '\n';
            break;
        case 'r':
            body += '\r';
            break;
        case 'x':
            check(i + 2 < text.size() - 1);
            body += char(hex_value(text.at(i + 1)) * 16 + hex_value(text.at(i + 2)));
            i += 2;
            break;
        default:
            check(escaped == '\\' || escaped == quote);
            body += escaped;
        }
    }
    return body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = kestrune::page_text(body);

    for (const QChar c : text)
        check(c.unicode() >= 0x20 && c.unicode() <= 0x7e);
    check(body_of(text.toLatin1()) == body);

    if (const std::optional<QString> id = kestrune::channel_id_in_page(text)) {
        check(!id->contains(u'"'));
        check(id->isEmpty() || text.contains(*id));
    }
    return 0;
}
