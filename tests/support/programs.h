#pragma once

// Small stand-in programs for the tests that find tools and ask them for
// their versions: a shell script written where a tool would be.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

// Writes the script, executable by its owner, creating its folder.
inline void write_program(const QString &path, const QByteArray &script) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

// A program that runs the extra shell lines, then prints the answer (as a
// version query would get it) whatever it is asked.
inline void write_answering_program(const QString &path, const QString &answer,
                                    const QString &extra = {}) {
    write_program(path, (QStringLiteral("#!/bin/sh\n") + extra +
                         QStringLiteral("printf '%s\\n' '") + answer + QStringLiteral("'\n"))
                            .toUtf8());
}
