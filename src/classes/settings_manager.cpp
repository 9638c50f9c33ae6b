#include "classes/settings_manager.h"

#include "classes/constants.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kestrune {

QString default_download_directory(bool windows, const QString &user_profile, const QString &home) {
    if (windows) {
        QString base = user_profile.isEmpty() ? home : user_profile;
        base.replace(u'/', u'\\');
        if (!base.endsWith(u'\\'))
            base += u'\\';
        return base + u"Downloads"_s;
    }
    QString base = home;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + u"Downloads"_s;
}

} // namespace kestrune

namespace {

std::unique_ptr<SettingsManager> &store_slot() {
    static std::unique_ptr<SettingsManager> store;
    return store;
}

void print_line(const QString &line) {
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace

SettingsManager &SettingsManager::instance() {
    auto &store = store_slot();
    if (!store)
        store.reset(new SettingsManager());
    return *store;
}

void SettingsManager::reset_instance_for_tests() {
    store_slot().reset();
}

SettingsManager::SettingsManager() {
    config_directory_ = get_config_directory();
    config_file_path_ = config_directory_ + u'/' + QStringView(FILE_NAME).toString();
    settings_ = load_settings();
}

QString SettingsManager::get_config_directory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString directory = base + u'/' + QStringView(APP_NAME).toString();
    if (!QDir().mkpath(directory))
        print_line(u"Could not create the settings directory "_s + directory +
                   u"; using default settings."_s);
    return directory;
}

SettingsRecord SettingsManager::load_settings() {
    return read_settings_from_file();
}

SettingsRecord SettingsManager::read_settings_from_file() {
    QFile file(config_file_path_);
    if (!file.exists()) {
        SettingsRecord defaults = load_default_settings();
        QString error;
        if (!save_settings_to_file(defaults, &error))
            print_line(u"Could not write the settings file "_s + config_file_path_ + u": "_s +
                       error);
        return defaults;
    }

    QString reason;
    std::optional<SettingsRecord> record;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        if (file.error() == QFileDevice::NoError)
            record = kestrune::settings_from_text(text, &reason);
        else
            reason = file.errorString();
    } else {
        reason = file.errorString();
    }
    if (record)
        return *record;

    // Losing the user's file over a stray comma would be worse than starting
    // with defaults: leave it untouched and back it up before the first Save.
    print_line(u"Could not read the settings file "_s + config_file_path_ + u": "_s + reason +
               u"; using default settings."_s);
    backup_before_save_ = true;
    return load_default_settings();
}

QString SettingsManager::set_default_directory() const {
    const bool windows = QSysInfo::productType() == u"windows"_s;
    return kestrune::default_download_directory(windows, qEnvironmentVariable("USERPROFILE"),
                                                QDir::homePath());
}

SettingsRecord SettingsManager::load_default_settings() const {
    SettingsRecord record = SettingsRecord::object();
    record["download_directory"] = set_default_directory().toStdString();
    record["preferred_video_format"] =
        QStringView(kestrune::DEFAULT_VIDEO_FORMAT).toString().toStdString();
    record["preferred_audio_format"] =
        QStringView(kestrune::DEFAULT_AUDIO_FORMAT).toString().toStdString();
    record["preferred_video_quality"] =
        QStringView(kestrune::DEFAULT_VIDEO_QUALITY).toString().toStdString();
    record["preferred_audio_quality"] =
        QStringView(kestrune::DEFAULT_AUDIO_QUALITY).toString().toStdString();
    record["proxy_server_type"] = "";
    record["proxy_server_addr"] = "";
    record["proxy_server_port"] = "";
    record["audio_only"] = false;
    return record;
}

bool SettingsManager::save_settings_to_file(const SettingsRecord &record, QString *error) {
    if (backup_before_save_) {
        const QString backup = config_file_path_ + u".bak"_s;
        QFile::remove(backup);
        if (!QFile::copy(config_file_path_, backup) && QFile::exists(config_file_path_)) {
            if (error)
                *error = u"could not keep a backup copy as "_s + backup;
            return false;
        }
        backup_before_save_ = false;
    }

    QSaveFile file(config_file_path_);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray text = kestrune::settings_to_text(record);
    // QSaveFile buffers the text and, in Qt 6.4, commit() ignores an error
    // from its final flush: on a full disk it would replace the file with an
    // empty or cut one and report success. Flushing first catches that.
    if (file.write(text) != text.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
