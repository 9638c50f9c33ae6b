#pragma once

#include "classes/settings_text.h"

#include <QString>

// The record a first start writes, with the download directory (and the
// audio-only mode) of a test's own choosing.
inline SettingsRecord settings_for(const QString &directory, bool audio_only = false) {
    return SettingsRecord{{"download_directory", directory.toStdString()},
                          {"preferred_video_format", "mp4"},
                          {"preferred_audio_format", "mp3"},
                          {"preferred_video_quality", "1080p"},
                          {"preferred_audio_quality", "best"},
                          {"proxy_server_type", ""},
                          {"proxy_server_addr", ""},
                          {"proxy_server_port", ""},
                          {"audio_only", audio_only}};
}
