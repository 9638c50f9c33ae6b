#include "classes/settings_manager.h"

#include "classes/constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

QString unusable(const QString &why) {
    return u"not a usable settings file ("_s + why + u')';
}

QString too_large() {
    return unusable(u"larger than %1 KiB"_s.arg(SettingsManager::MAX_FILE_SIZE / 1024));
}

// Whether the path names a regular file (through any symbolic links). Start-up
// must not hang on a FIFO or read a device without end.
bool is_regular_file(const QString &path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
#else
    return QFileInfo(path).isFile();
#endif
}

// The bytes of the settings file, or nothing with the reason. Only a regular
// file of at most MAX_FILE_SIZE bytes is read, and it is opened without
// blocking, so that something swapped in after the check (a FIFO) cannot
// hang start-up either.
std::optional<QByteArray> read_settings_bytes(const QString &path, QString *reason) {
    if (!is_regular_file(path)) {
        *reason = unusable(u"not a regular file"_s);
        return std::nullopt;
    }
    QFile file;
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *reason = unusable(u"not a regular file"_s);
        return std::nullopt;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = file.errorString();
        return std::nullopt;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return std::nullopt;
    }
#endif
    if (file.size() > SettingsManager::MAX_FILE_SIZE) {
        *reason = too_large();
        return std::nullopt;
    }
    // One byte more than its size tells a file that grew since its size was
    // read; such a file is read on to one byte past the limit. (A read of
    // the limit itself would take and give back a megabyte at every start.)
    const qint64 size = file.size();
    QByteArray text = file.read(size + 1);
    if (text.size() > size && file.error() == QFileDevice::NoError)
        text += file.read(SettingsManager::MAX_FILE_SIZE + 1 - text.size());
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return std::nullopt;
    }
    if (text.size() > SettingsManager::MAX_FILE_SIZE) {
        *reason = too_large();
        return std::nullopt;
    }
    return text;
}

} // namespace

SettingsManager &SettingsManager::instance() {
    // The window's loader thread reads the file while the window's own
    // thread builds its widgets; whichever asks second waits for the first.
    static std::mutex making;
    const std::lock_guard lock(making);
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
    // The file may hold a proxy password: the directory is made for its owner
    // alone. One that exists already keeps its mode.
    const bool made =
        QFileInfo(directory).isDir() ||
        (QDir().mkpath(base) &&
         QDir().mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!made)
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
    if (const std::optional<QByteArray> text = read_settings_bytes(config_file_path_, &reason)) {
        record = kestrune::settings_from_text(*text, &reason);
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
        // A regular file is copied, so that it stays in place should the
        // write fail. Anything else (a FIFO, a device, a directory) cannot be
        // copied without blocking or without end: it is moved aside as it is.
        const bool kept = is_regular_file(config_file_path_)
                              ? QFile::copy(config_file_path_, backup)
                              : QFile::rename(config_file_path_, backup);
        if (!kept && QFileInfo::exists(config_file_path_)) {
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
    // Owner-only before the first byte, since the proxy setting may carry a
    // password; this also tightens a file an earlier version left readable.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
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
