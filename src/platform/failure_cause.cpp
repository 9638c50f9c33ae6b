/*
 * Turns the engine's error text into causes the program can act on and sentences the user can
 * read. A line is tried against groups of patterns in a fixed order, the first hit gives the
 * cause, and most causes have a sentence of their own. retry_class() sorts lines separately, with
 * its own patterns, and listing_failure_message() puts the pieces together for a failed listing.
 * The patterns are static, so each is built once.
 */
#include "platform/failure_cause.h"

#include "platform/failures.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

bool matches(const QString &line, const QRegularExpression &pattern) {
    return pattern.match(line).hasMatch();
}

} // namespace

FailureCause failure_cause(const QString &error_line) {
    constexpr auto insensitive = QRegularExpression::CaseInsensitiveOption;
    // Tried in this order: YouTube's text for a private video also asks to
    // sign in, and yt-dlp's request to report an issue follows many errors
    // that are no fault of yt-dlp at all (old releases add it to every HTTP
    // error and to a reset connection).
    static const QRegularExpression rate_limited(
        u"HTTP Error 429\\b|try again later|rate-limited|rate limit"_s, insensitive);
    // Case counts in this group: "Private video" matches, "private video" in the middle of a
    // sentence does not.
    static const QRegularExpression unavailable(
        u"Video unavailable|Private video|This video is private|This video has been removed|"
        "This video is no longer available|This video is unavailable|"
        "This video isn't available anymore|The uploader has not made this video available|"
        "members-only|Join this channel to get access|This live event will begin|"
        "This video has been removed for violating"_s);
    static const QRegularExpression sign_in(
        u"Sign in to confirm|not a bot|confirm your age|age-restricted|--cookies|"
        "login required|Login details are needed|only available for registered users|"
        "captcha"_s,
        insensitive);
    // The last alternative takes errno 100 to 119. It needs three digits, so "[Errno 13]" is left
    // to the group for files that could not be written.
    static const QRegularExpression no_connection(
        u"Connection refused|Failed to establish a new connection|Network is unreachable|"
        "No route to host|Name or service not known|Temporary failure in name resolution|"
        "getaddrinfo failed|Failed to resolve|nodename nor servname|Connection reset|"
        "Connection aborted|Remote end closed connection|timed out|No address associated|"
        "Unable to connect to proxy|Tunnel connection failed|ProxyError|"
        "\\[Errno 1[01][0-9]\\]"_s,
        insensitive);
    // The word boundary also holds at the end of the text, which the bare "HTTP Error 403" made
    // from an HttpErrorStatus relies on.
    static const QRegularExpression forbidden(u"HTTP Error 403\\b"_s);
    static const QRegularExpression server_error(u"HTTP Error 5[0-9][0-9]\\b"_s);
    static const QRegularExpression rejected(
        u"HTTP Error (404|410)\\b|is not a valid URL|Unsupported URL|"
        "does not exist|This channel does not exist|The playlist does not exist|"
        "Incomplete YouTube ID|Invalid URL"_s);
    // The engine's own words for a file it cannot write, and the system's
    // (Windows says WinError 32 for a file another program holds open).
    static const QRegularExpression not_written(
        u"unable to open for writing|Unable to rename file|Unable to create directory|"
        "\\[Errno (2|13|28|30)\\]|\\[WinError (5|32|33)\\]|No space left on device|"
        "being used by another process"_s,
        insensitive);
    static const QRegularExpression outdated(
        u"please report this issue|Unable to extract|Failed to extract|nsig extraction failed|"
        "Signature extraction failed|Failed to parse JSON|JavaScript runtime"_s,
        insensitive);

    // Must stay ahead of the unavailable group, because a line can fit both: "Video unavailable.
    // This content isn't available, try again later" is a passing limit, not a removed video.
    if (matches(error_line, rate_limited))
        return FailureCause::RateLimited;
    if (matches(error_line, unavailable))
        return FailureCause::Unavailable;
    if (matches(error_line, sign_in))
        return FailureCause::SignIn;
    if (matches(error_line, forbidden))
        return FailureCause::Forbidden;
    if (matches(error_line, server_error))
        return FailureCause::ServerError;
    if (matches(error_line, rejected))
        return FailureCause::AddressRejected;
    // Tried after the HTTP groups: a status means that a server answered, so "HTTP Error 504"
    // followed by "timed out" remains a ServerError.
    if (matches(error_line, no_connection))
        return FailureCause::NoConnection;
    if (matches(error_line, not_written))
        return FailureCause::FileNotWritten;
    // Last, so that "HTTP Error 404" followed by "please report this issue" has already left as
    // AddressRejected.
    if (matches(error_line, outdated))
        return FailureCause::EngineOutdated;
    return FailureCause::Other;
}

// The failure's type decides before its text is read. An HTTP status is put back into the engine's
// wording to share the patterns above: code 503 becomes "HTTP Error 503" and gives ServerError,
// while code 400 fits no group and gives Other.
FailureCause failure_cause(const Failure &failure) {
    if (const auto *problem = dynamic_cast<const EngineProblem *>(&failure))
        return problem->cause();
    if (dynamic_cast<const VideoUnavailableFailure *>(&failure))
        return FailureCause::Unavailable;
    if (dynamic_cast<const HttpErrorStatus *>(&failure))
        return failure_cause(u"HTTP Error "_s +
                             QString::number(static_cast<const HttpErrorStatus &>(failure).code()));
    return failure_cause(failure.message());
}

// Divides lines differently from failure_cause(): the bot check and the age check are both SignIn
// there but separate here, and "Connection refused", NoConnection there, gives None here.
RetryClass retry_class(const QString &error_line) {
    constexpr auto insensitive = QRegularExpression::CaseInsensitiveOption;
    // A bare "try again later" is not enough here, as it is in failure_cause(); the whole phrase
    // is needed. The dot in "isn.t" accepts either form of apostrophe.
    static const QRegularExpression rate_limited(
        u"This content isn.t available, try again later|HTTP Error 429\\b|rate-limited|"
        "rate limit"_s,
        insensitive);
    // YouTube writes the apostrophe as U+2019.
    static const QRegularExpression bot_check(u"Sign in to confirm you.re not a bot"_s,
                                              insensitive);
    static const QRegularExpression age_check(u"Sign in to confirm your age"_s, insensitive);
    // Of the errno values only 104 and 110 count, not the whole range from 100 to 119, so "[Errno
    // 111]" by itself is not Transient.
    static const QRegularExpression transient(
        u"Connection reset|Connection aborted|Remote end closed connection|timed out|"
        "HTTP Error 5[0-9][0-9]\\b|\\[Errno (104|110)\\]"_s,
        insensitive);
    if (matches(error_line, rate_limited))
        return RetryClass::RateLimited;
    if (matches(error_line, bot_check))
        return RetryClass::BotCheck;
    if (matches(error_line, age_check))
        return RetryClass::AgeCheck;
    if (matches(error_line, transient))
        return RetryClass::Transient;
    return RetryClass::None;
}

QString as_sentence(const QString &text) {
    QString sentence = text.trimmed();
    // The lines below read the first and last characters, so blank text has to leave here.
    if (sentence.isEmpty())
        return sentence;
    sentence[0] = sentence.at(0).toUpper();
    if (const QChar last = sentence.back(); last != u'.' && last != u'!' && last != u'?')
        sentence += u'.';
    return sentence;
}

// An empty result means the cause has no fixed sentence, and callers test for that to fall back on
// other words.
QString cause_text(FailureCause cause) {
    switch (cause) {
    case FailureCause::Unavailable:
        return u"The video is private, has been removed, or is only for the channel's members."_s;
    case FailureCause::SignIn:
        return u"The site asks to sign in or to confirm that you are not a bot. yt-dlp can pass "
               u"this check with your browser's cookies (its --cookies-from-browser option)."_s;
    case FailureCause::NoConnection:
        return u"The site could not be reached. Check the internet connection."_s;
    case FailureCause::RateLimited:
        return u"The site is limiting requests for now; try again later."_s;
    case FailureCause::Forbidden:
        return u"The site refused the download (HTTP 403 Forbidden)."_s;
    case FailureCause::ServerError:
        return u"The site had a server error; try again later."_s;
    case FailureCause::FileNotWritten:
        return u"The file could not be written: the download folder may have been removed, or "
               u"another program may be using the file."_s;
    case FailureCause::EngineOutdated:
        return u"yt-dlp could not read the site's answer; it is probably out of date. "
               u"Update yt-dlp and try again."_s;
    // The text patterns never give this cause; failure_cause() can return it only from an
    // EngineProblem that carries it.
    case FailureCause::EngineTimedOut:
        return u"yt-dlp stopped answering and was ended."_s;
    // The listing message has its own words for a rejected address, and the download text falls
    // back on the engine's line.
    case FailureCause::AddressRejected:
    case FailureCause::Other:
        break;
    }
    return {};
}

// "ERROR: [youtube] abc123: Some reason; please report this issue on ..." becomes "Some reason".
// The result is empty when the line held nothing but boilerplate.
QString without_boilerplate(const QString &error_line) {
    // After the brackets only a single word with a colon is dropped, so "[youtube] Some reason:
    // more" keeps "Some reason: more".
    static const QRegularExpression prefix(
        u"\\A\\s*(ERROR:\\s*)?(\\[[^\\]]+\\]\\s*([^\\s:]+:\\s+)?)?"_s);
    static const QRegularExpression report(u"[;.]?\\s*please report this issue on\\b.*\\z"_s,
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // The dot has to match line breaks too, or a cause that runs over several lines would not be
    // removed.
    static const QRegularExpression caused_by(u"\\s*\\(caused by .*\\z"_s,
                                              QRegularExpression::DotMatchesEverythingOption);
    // Old versions tell how to search instead, in command-line terms.
    static const QRegularExpression search_hint(u"\\.\\s*Set --default-search\\b.*\\z"_s,
                                                QRegularExpression::DotMatchesEverythingOption);
    QString text = error_line;
    text.remove(report);
    text.remove(search_hint);
    text.remove(caused_by);
    text.remove(prefix);
    return text.trimmed();
}

UserMessage listing_failure_message(const Failure &failure) {
    UserMessage message;
    message.details = failure.details().isEmpty() ? failure.message() : failure.details();
    // This failure's message is shown as it stands, without going through the patterns.
    if (dynamic_cast<const EngineMissing *>(&failure)) {
        message.text = failure.message();
        return message;
    }
    const FailureCause cause = failure_cause(failure);
    // Needs its own branch: cause_text() is empty for a rejected address, which would otherwise
    // get the general sentence at the end.
    if (cause == FailureCause::AddressRejected)
        message.text = u"The URL is incorrect or unreachable."_s;
    else if (const QString text = cause_text(cause); !text.isEmpty())
        message.text = text;
    else
        message.text = u"The video list could not be read."_s;
    return message;
}

} // namespace kestrune
