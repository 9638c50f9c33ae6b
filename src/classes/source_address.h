#pragma once

#include <QString>

namespace kestrune {

// What a pasted text names, as far as the text alone tells.
enum class SourceKind {
    Empty,       // nothing but white space
    Video,       // one video
    Playlist,    // a playlist, or a video address that carries one
    Channel,     // a channel whose identifier the address holds
    ChannelPage, // a channel by handle or custom name: its page holds the identifier
    Unknown,     // no address of the site that Kestrune can list
};

struct SourceAddress {
    SourceKind kind = SourceKind::Unknown;
    // Video: the 11-character identifier (empty for an 11-character text
    // that is none, which the validation then rejects). Playlist: the list
    // identifier. Channel: the channel identifier. ChannelPage: "@handle",
    // "c/name", "user/name" or the bare custom name.
    QString identifier;
    // What the fetch works with. Video: the link to list; the text itself
    // for a watch-page address or a bare identifier, else the watch-page
    // address of the identifier. Playlist: the text itself on the main
    // domain, else the playlist page. ChannelPage: the page to fetch.
    QString address;

    friend bool operator==(const SourceAddress &, const SourceAddress &) = default;
};

// Classifies a pasted text, white space around it ignored. Host names count
// without regard to letter case; paths and identifiers with it.
SourceAddress classify_source(const QString &text);

// Tells which addresses Kestrune understands, for a text that is none.
QString understood_addresses_message();

} // namespace kestrune
