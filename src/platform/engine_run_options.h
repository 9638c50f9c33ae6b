#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kestrune {

// One progress record of the engine: "status", "_percent_str" and whatever
// else the engine reports about the running download.
using ProgressRecord = QJsonObject;
using ProgressHook = std::function<void(const ProgressRecord &)>;

// A step the engine runs on the finished download. Only audio extraction
// ("FFmpegExtractAudio") exists.
struct PostProcessor {
    QString key;
    QString preferredcodec;

    bool operator==(const PostProcessor &) const = default;
};

// What one download asks of the media download engine.
struct EngineRunOptions {
    // The target path stem: the file becomes this, a dot and the extension
    // the engine picks. Kept apart from the template syntax so that the
    // engine adapter alone knows how to escape it.
    QString output_stem;
    std::vector<ProgressHook> progress_hooks;
    std::optional<QString> format;
    std::vector<PostProcessor> postprocessors;
    std::optional<QString> proxy;
};

} // namespace kestrune
