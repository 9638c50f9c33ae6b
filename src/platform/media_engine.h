#pragma once

#include "platform/media_engine_options.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrune {

// Prefix of the lines that carry a progress record on the engine's standard
// output; everything else the engine prints there is chatter.
inline constexpr auto PROGRESS_MARKER = "kestrune-progress:";

// The engine's output template for a target path stem. "%" is the engine's
// template character, so every "%" of the stem is doubled to stand for
// itself; a title holding "%(" would otherwise make the engine refuse the
// whole template.
QString output_template(const QString &output_stem);

// The argument list that has the engine download the one address with the
// given options. The address comes after "--", so no address can become an
// option.
QStringList download_arguments(const EngineOptions &options, const QString &url);

// The progress record carried by one line of the engine's standard output,
// or nothing for any other line.
std::optional<ProgressRecord> parse_progress_line(QByteArrayView line);

} // namespace kestrune
