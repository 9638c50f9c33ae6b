#pragma once

// The real yt-dlp versions that every real-engine test runs against: Debian's
// 2023.03.04 and the current release, kept in the shared folder beside the
// source tree. A test row whose engine is absent skips with the reason.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

struct RealEngine {
    QString version;
    QString program;
};

inline QList<RealEngine> real_engines() {
    return {
        {QStringLiteral("2023.03.04"), QStringLiteral("/usr/bin/yt-dlp")},
        {QStringLiteral("2026.08.19"),
         QDir::cleanPath(QStringLiteral(KESTRUNE_TEST_DATA_DIR
                                        "/../../../shared/engines/yt-dlp-2026.08.19/yt-dlp"))},
    };
}

// Puts one engine first on PATH under the name "yt-dlp" for as long as it
// lives, and puts the previous PATH back afterwards.
class EngineOnPath {
public:
    explicit EngineOnPath(const RealEngine &engine)
        : saved_path_(qgetenv("PATH")) {
        const QString link = bin_.filePath(QStringLiteral("yt-dlp"));
        ready_ = QFileInfo(engine.program).isExecutable() && QFile::link(engine.program, link);
        if (ready_)
            qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + saved_path_);
    }
    ~EngineOnPath() { qputenv("PATH", saved_path_); }
    EngineOnPath(const EngineOnPath &) = delete;
    EngineOnPath &operator=(const EngineOnPath &) = delete;

    bool ready() const { return ready_; }

private:
    QByteArray saved_path_;
    QTemporaryDir bin_;
    bool ready_ = false;
};

Q_DECLARE_METATYPE(RealEngine)

#define KESTRUNE_SKIP_WITHOUT(engine_on_path, engine)                                              \
    do {                                                                                           \
        if (!(engine_on_path).ready())                                                             \
            QSKIP(qPrintable(QStringLiteral("yt-dlp %1 is not at %2")                              \
                                 .arg((engine).version, (engine).program)));                       \
    } while (false)
