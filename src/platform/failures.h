#pragma once

#include "platform/failure_cause.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace kestrune {

// The ways the outside components fail, told apart by kind so that discovery
// code can catch exactly the kinds it handles and let the others pass on.
class Failure : public std::exception {
public:
    explicit Failure(QString message = {});

    // The failure's own text; empty for a failure that carries none.
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return what_.constData(); }
    // One line with the failure's kind and attributes, for diagnostics.
    virtual QString describe() const;

    // What the outside program said in full (yt-dlp's standard error), for
    // the "Details" of a message; empty when there is nothing more to say.
    const QString &details() const { return details_; }
    void set_details(QString details) { details_ = std::move(details); }

private:
    QString message_;
    QString details_;
    QByteArray what_;
};

// An address that cannot be fetched: no such host, no connection, a failed
// secure handshake, a time-out.
class AddressFailure : public Failure {
public:
    explicit AddressFailure(QString reason);
    const QString &reason() const { return message(); }
    QString describe() const override;
};

// The server answered with an error status.
class HttpErrorStatus : public AddressFailure {
public:
    HttpErrorStatus(int code, QString reason_phrase, QString url = {});
    int code() const { return code_; }
    const QString &reason_phrase() const { return reason_phrase_; }
    const QString &url() const { return url_; }
    QString describe() const override;

private:
    int code_;
    QString reason_phrase_;
    QString url_;
};

// A text that is not an address the client accepts (no scheme, a scheme other
// than http or https).
class ValueFailure : public Failure {
public:
    using Failure::Failure;
    QString describe() const override;
};

// Any failure the video metadata client reports itself.
class MetadataClientFailure : public Failure {
public:
    using Failure::Failure;
    QString describe() const override;
};

// The site says the video is not available (removed, private, ...).
class VideoUnavailableFailure : public MetadataClientFailure {
public:
    using MetadataClientFailure::MetadataClientFailure;
    QString describe() const override;
};

// An element asked for by position that does not exist.
class IndexFailure : public Failure {
public:
    using Failure::Failure;
    QString describe() const override;
};

// yt-dlp could not do its work for a reason that says nothing about the
// address: no connection, the site wants a sign-in or a bot check, a rate
// limit, an engine too old for the site, or an engine that stopped answering.
// Deliberately no metadata client failure, so that nothing takes it for a
// video or playlist that does not exist.
class EngineProblem : public Failure {
public:
    EngineProblem(FailureCause cause, QString message);
    FailureCause cause() const { return cause_; }
    QString describe() const override;

private:
    FailureCause cause_;
};

// yt-dlp cannot be found at all: nothing the user typed is at fault.
class EngineMissing : public Failure {
public:
    EngineMissing();
    QString describe() const override;
};

// A yt-dlp run ended because the program is shutting it down (quitting).
// Nobody reports it to the user.
class RunStopped : public Failure {
public:
    RunStopped();
    QString describe() const override;
};

} // namespace kestrune
