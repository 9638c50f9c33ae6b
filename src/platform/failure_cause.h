#pragma once

#include <QString>
#include <QStringList>

namespace kestrune {

class Failure;

// Why a yt-dlp run failed, in the terms the user can act on. Read from the
// text of its last "ERROR:" line, whichever engine version wrote it.
enum class FailureCause {
    AddressRejected, // no such page, not an address, a site yt-dlp does not know
    Unavailable,     // private, removed, members-only or otherwise withheld
    SignIn,          // the site asks to sign in, to prove the age or not to be a bot
    NoConnection,    // nothing answered: no network, refused, timed out on the wire
    RateLimited,     // HTTP 429
    Forbidden,       // HTTP 403
    EngineOutdated,  // yt-dlp no longer understands the site
    EngineTimedOut,  // yt-dlp printed nothing for too long and was ended
    Other,
};

FailureCause failure_cause(const QString &error_line);

// Whether the state of the tools (an old yt-dlp, no JavaScript runtime) can
// explain a failure of this cause: not a connection that failed.
bool tools_may_explain(FailureCause cause);

// The plain sentence for a cause; empty for AddressRejected and Other, whose
// words depend on where the failure is shown.
QString cause_text(FailureCause cause);

// An error line without what yt-dlp adds for its own developers: the
// "[extractor] id:" prefix, the "(caused by ...)" chain, the request to
// report the issue and the hint to update with "yt-dlp -U".
QString without_boilerplate(const QString &error_line);

// What the user is told about a failed video list, and the technical detail
// that goes under "Details".
struct UserMessage {
    QString text;
    QString details;
};

// The message for a listing that failed in a way the list retrieval does
// not report itself. It blames the address ("The URL is incorrect or
// unreachable.") only when the site or yt-dlp rejected the address.
UserMessage listing_failure_message(const Failure &failure);

} // namespace kestrune
