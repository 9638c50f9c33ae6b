#pragma once

#include "classes/settings_text.h"

#include <QString>

#include <memory>

namespace kestrune {
// The default download directory, in the platform's native form: the user
// profile's (or, when that is unset, the home directory's) "Downloads" on
// Windows, the home directory's "Downloads" elsewhere. The platform comes in
// as arguments so that both rules can be exercised on any system.
QString default_download_directory(bool windows, const QString &user_profile, const QString &home);
} // namespace kestrune

// The process-wide settings store: one record, held in memory and kept in
// "user_settings.json" in the per-user configuration directory.
class SettingsManager final {
public:
    static constexpr auto FILE_NAME = u"user_settings.json";
    static constexpr auto APP_NAME = u"kestrune";
    // No settings file a user makes comes near this size; a larger one is
    // refused unread rather than copied into every download.
    static constexpr qint64 MAX_FILE_SIZE = 1024 * 1024;

    // The first call creates the store (and the file, when it is missing);
    // every later call returns the same store and touches no file.
    static SettingsManager &instance();
    // Drops the store so that the next instance() starts afresh; only tests
    // that simulate several program starts need it.
    static void reset_instance_for_tests();

    SettingsManager(const SettingsManager &) = delete;
    SettingsManager &operator=(const SettingsManager &) = delete;

    const QString &config_directory() const { return config_directory_; }
    const QString &config_file_path() const { return config_file_path_; }
    // The current record. It is only ever replaced as a whole, so a copy taken
    // earlier stays valid.
    const SettingsRecord &settings() const { return settings_; }
    void set_settings(SettingsRecord record) { settings_ = std::move(record); }

    QString get_config_directory();
    SettingsRecord load_settings();
    SettingsRecord read_settings_from_file();
    QString set_default_directory() const;
    SettingsRecord load_default_settings() const;
    // Writes the record atomically: the file holds either its old bytes or the
    // new ones, never a part. On failure, gives the reason in *error.
    bool save_settings_to_file(const SettingsRecord &record, QString *error = nullptr);

private:
    SettingsManager();

    QString config_directory_;
    QString config_file_path_;
    SettingsRecord settings_;
    // Set when an existing file could not be used at start: the first save
    // keeps its bytes as a backup before replacing it.
    bool backup_before_save_ = false;
};
