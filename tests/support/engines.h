#pragma once

// The two yt-dlp releases the real-engine tests run against, as rows of
// initTestCase_data(): Debian's 2023.03.04, found on PATH, and the current
// 2026.08.19 (a Python zip application beside the source tree), put where
// the program keeps its managed copy, which takes precedence. Needs a
// temporary XDG_DATA_HOME (see temporary_home.h).

#include "platform/managed_tools.h"
#include "platform/tool_inventory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

inline void add_engine_rows() {
    QTest::addColumn<QString>("engine");
    QTest::addRow("yt-dlp 2023.03.04") << QStringLiteral("2023.03.04");
    QTest::addRow("yt-dlp 2026.08.19") << QStringLiteral("2026.08.19");
}

// Why the engine of a row is not on this machine; empty when it is.
inline QString engine_absent(const QString &version) {
    using namespace Qt::StringLiterals;
    if (version == u"2026.08.19") {
        const QString engine = QStringLiteral(KESTRUNE_CURRENT_ENGINE);
        return QFileInfo(engine).isExecutable() ? QString()
                                                : u"yt-dlp 2026.08.19 is not at "_s + engine;
    }
    return QStandardPaths::findExecutable(u"yt-dlp"_s).isEmpty()
               ? u"yt-dlp is not installed (scripts/test.sh installs it)"_s
               : QString();
}

// Makes the engine of a row the one every run uses. Returns what went
// wrong, or nothing.
inline QString use_engine(const QString &version) {
    using namespace Qt::StringLiterals;
    const QString managed = kestrune::managed_tools_directory();
    QDir(managed).removeRecursively();
    if (version == u"2026.08.19") {
        if (!QDir().mkpath(managed) ||
            !QFile::link(QStringLiteral(KESTRUNE_CURRENT_ENGINE), managed + u"/yt-dlp"_s))
            return u"cannot link yt-dlp 2026.08.19 into "_s + managed;
    }
    kestrune::ToolInventory::instance().refresh();
    const kestrune::ToolStatus chosen = kestrune::ToolInventory::instance().yt_dlp();
    if (chosen.version != version) {
        return u"the yt-dlp found is "_s + (chosen.path.isEmpty() ? u"none"_s : chosen.path) +
               u" "_s + chosen.version + u", not "_s + version;
    }
    return {};
}

// Sets up the engine of the current global row in a test's init().
#define KESTRUNE_USE_ROW_ENGINE()                                                                  \
    do {                                                                                           \
        QFETCH_GLOBAL(QString, engine);                                                            \
        if (const QString absent = engine_absent(engine); !absent.isEmpty())                       \
            QSKIP(qPrintable(absent));                                                             \
        const QString wrong = use_engine(engine);                                                  \
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));                                              \
    } while (false)
