#pragma once

// Puts the fake yt-dlp of this directory first on PATH and hands it a
// scenario; reads back the argument lists it was called with. One per test
// case class: the environment it sets is the process's.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

class FakeYtDlp {
public:
    FakeYtDlp() {
        using namespace Qt::StringLiterals;
        const QByteArray path = qgetenv("PATH");
        if (!path.startsWith(QByteArray(KESTRUNE_FAKES_DIR ":")))
            qputenv("PATH", QByteArray(KESTRUNE_FAKES_DIR ":") + path);
        qputenv("KESTRUNE_FAKE_SCENARIO", QFile::encodeName(scenario_path()));
        qputenv("KESTRUNE_FAKE_LOG", QFile::encodeName(log_path()));
        // No managed copy of a real yt-dlp in the user's data directory may
        // take the fake's place.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
        set_scenario(QJsonObject{});
    }

    QString dir() const { return dir_.path(); }
    QString scenario_path() const { return dir_.filePath(QStringLiteral("scenario.json")); }
    QString log_path() const { return dir_.filePath(QStringLiteral("calls.log")); }

    // Replaces the scenario and forgets the calls made so far.
    void set_scenario(const QJsonObject &scenario) {
        QFile file(scenario_path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(scenario).toJson());
        QFile::remove(log_path());
        QFile::remove(log_path() + QStringLiteral(".stdin"));
    }

    // One argument list per call, in the order of the calls.
    QList<QStringList> calls() const { return read_log(log_path()); }
    // Per call, the options it read from its standard input.
    QList<QStringList> stdin_options() const {
        return read_log(log_path() + QStringLiteral(".stdin"));
    }

private:
    static QList<QStringList> read_log(const QString &path) {
        QList<QStringList> result;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args;
            for (const QJsonValue &arg : QJsonDocument::fromJson(line).array())
                args.append(arg.toString());
            result.append(args);
        }
        return result;
    }

    QTemporaryDir dir_;
};

// Scenario building blocks.
inline QJsonObject out_step(const QString &line) {
    return {{QStringLiteral("out"), line}};
}
inline QJsonObject err_step(const QString &line) {
    return {{QStringLiteral("err"), line}};
}
