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
    RateLimited,     // HTTP 429, or the site's own "try again later"
    Forbidden,       // HTTP 403
    ServerError,     // HTTP 5xx: the site itself is in trouble
    FileNotWritten,  // the download folder is gone, or another program holds the file
    EngineOutdated,  // yt-dlp no longer understands the site
    EngineTimedOut,  // yt-dlp printed nothing for too long and was ended
    Other,
};

FailureCause failure_cause(const QString &error_line);
// The cause of a failure the outside components reported.
FailureCause failure_cause(const Failure &failure);

// What the download manager may do about a failed engine run: wait and try
// again soon (Transient), pause for a long while (RateLimited), or ask for
// cookies (BotCheck, AgeCheck). None: trying again changes nothing.
enum class RetryClass { None, Transient, RateLimited, BotCheck, AgeCheck };

RetryClass retry_class(const QString &error_line);

// The text as one or more whole sentences: a capital first letter and a full
// stop at the end, so that another sentence can follow it.
QString as_sentence(const QString &text);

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
