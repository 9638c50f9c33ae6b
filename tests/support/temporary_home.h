#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// Points the home, configuration and data directories into a temporary
// directory, so that no test reads or writes the user's real settings file
// or runs the user's managed copies of the tools.
inline void use_temporary_home(const QTemporaryDir &home) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    // The window asks the release list at start-up; a test that serves one
    // names it, and no test asks the real one.
    if (qEnvironmentVariableIsEmpty("KESTRUNE_RELEASES_BASE"))
        qputenv("KESTRUNE_RELEASES_BASE", "http://127.0.0.1:9");
#ifdef Q_OS_WIN
    // Windows takes these folders from the user's profile, not from the
    // environment: Qt's test mode moves them aside, and each test starts
    // from no settings at all.
    QStandardPaths::setTestModeEnabled(true);
    for (const auto location :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        QDir(QStandardPaths::writableLocation(location) + QStringLiteral("/kestrune"))
            .removeRecursively();
    }
#endif
}
