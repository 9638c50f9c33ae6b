/*
 * Builds the message each failure kind carries and renders the failure as one diagnostic line. The
 * derived constructors compose their text first and pass it up to Failure, which keeps it once as
 * a QString and once as UTF-8 bytes. The describe() overrides then wrap that stored text, or their
 * own fields, in the name of the kind.
 */
#include "platform/failures.h"

#include "platform/program_locator.h"

using namespace Qt::StringLiterals;

namespace kestrune {

// what_ is converted from message_, not from the moved-from parameter, so message_ must stay
// declared before what_ in the class. Keeping the bytes as a member gives what() a pointer that
// lives as long as the failure.
Failure::Failure(QString message)
    : message_(std::move(message))
    , what_(message_.toUtf8()) {}

QString Failure::describe() const {
    return u"Failure: "_s + message();
}

AddressFailure::AddressFailure(QString reason)
    : Failure(std::move(reason)) {}

QString AddressFailure::describe() const {
    return u"AddressFailure(reason=\""_s + reason() + u"\")"_s;
}

// The base is initialised first, so the phrase is read for the message before it is moved: 404 and
// "Not Found" give "HTTP Error 404: Not Found".
HttpErrorStatus::HttpErrorStatus(int code, QString reason_phrase, QString url)
    : AddressFailure(u"HTTP Error "_s + QString::number(code) + u": "_s + reason_phrase)
    , code_(code)
    , reason_phrase_(std::move(reason_phrase))
    , url_(std::move(url)) {}

QString HttpErrorStatus::describe() const {
    return u"HttpErrorStatus(code="_s + QString::number(code_) + u", reason=\""_s + reason_phrase_ +
           u"\", url=\""_s + url_ + u"\")"_s;
}

EngineProblem::EngineProblem(FailureCause cause, QString message)
    : Failure(std::move(message))
    , cause_(cause) {}

QString EngineProblem::describe() const {
    return u"EngineProblem(\""_s + message() + u"\")"_s;
}

QString ValueFailure::describe() const {
    return u"ValueFailure(\""_s + message() + u"\")"_s;
}

QString MetadataClientFailure::describe() const {
    return u"MetadataClientFailure(\""_s + message() + u"\")"_s;
}

QString VideoUnavailableFailure::describe() const {
    return u"VideoUnavailableFailure(\""_s + message() + u"\")"_s;
}

QString IndexFailure::describe() const {
    return u"IndexFailure(\""_s + message() + u"\")"_s;
}

EngineMissing::EngineMissing()
    : Failure(missing_program_text(Program::YtDlp)) {}

QString EngineMissing::describe() const {
    return u"EngineMissing: yt-dlp not found beside the program or on PATH"_s;
}

RunStopped::RunStopped()
    : Failure(u"yt-dlp run stopped"_s) {}

QString RunStopped::describe() const {
    return u"RunStopped"_s;
}

} // namespace kestrune
