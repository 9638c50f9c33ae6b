#pragma once

#include "platform/managed_tools.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QThread;

namespace kestrune {

// The files of one official release that an installation needs.
struct ReleaseFiles {
    QString asset;       // what is downloaded: "yt-dlp_linux", "deno-x86_64-pc-windows-msvc.zip"
    QString checksums;   // the release's checksum file for it
    bool zipped = false; // the program is a member of the asset, a zip archive

    bool operator==(const ReleaseFiles &) const = default;
};

// The release files for a system, named as QSysInfo::kernelType() ("linux",
// "winnt", "darwin") and QSysInfo::currentCpuArchitecture() ("x86_64",
// "arm64") name it. No asset where the project publishes no build for it.
ReleaseFiles release_files(ManagedTool tool, const QString &kernel, const QString &cpu);
ReleaseFiles release_files(ManagedTool tool);

// "https://github.com", unless KESTRUNE_RELEASES_BASE names another server
// (tests point it at one of their own on 127.0.0.1).
QString releases_base();

// The address under which the project's newest release offers the file; the
// server redirects it to the release's own address, and that to a mirror.
QUrl latest_release_url(ManagedTool tool, const QString &file);

// The SHA-256 (lower-case hex) that a checksum file gives for the asset, or
// empty. Takes a list of "<hex>  <name>" lines (sha256sum's format, which
// yt-dlp's SHA2-256SUMS uses) and a file made for the one asset, which Deno
// publishes as such a line or, for Windows builds, as PowerShell's
// "Hash : <HEX>" listing.
QByteArray expected_sha256(const QByteArray &checksums, const QString &asset);

// How a new copy of a program takes the place of the old one.
enum class Replacement {
    // A rename over the old file: the name points at the new file at once,
    // and a copy that is running goes on with the old one, which the system
    // frees when it ends (POSIX).
    RenameOver,
    // Windows refuses to replace or delete an .exe that is running, but lets
    // it be renamed: the old copy is moved aside to "<name>.old" first and
    // removed now if it is not running, or else at the next start.
    MoveAside,
};
constexpr Replacement native_replacement() {
#ifdef Q_OS_WIN
    return Replacement::MoveAside;
#else
    return Replacement::RenameOver;
#endif
}

// Puts the file `source` in the place of `target` (both in one directory).
// Returns empty on success, otherwise what went wrong; the old copy is then
// still in its place.
QString replace_program(const QString &source, const QString &target, Replacement replacement);

// Writes the member of the zip archive whose file name is `program` into
// `output`, as long as it is at most `max_bytes` unpacked. Returns empty on
// success, otherwise what went wrong. Checks `cancelled` between blocks.
QString extract_program(const QString &archive, const QString &program, const QString &output,
                        const std::atomic_bool &cancelled, qint64 max_bytes);

// What the user is told when writing a file failed with the system's error
// number `error` (errno), whose text is `system_text`: a full disk is named
// as such.
QString write_failure_text(const QString &file, int error, const QString &system_text);

// Downloads the newest official release of yt-dlp or Deno for this system
// into a directory, checks it against the release's SHA-256 checksum, and
// only then puts it in the place of the copy there. Everything is written to
// temporary files in that directory first, so that a download that breaks
// off, does not match, or cannot be written leaves the installed copy as it
// was. One installation at a time; it runs in the background of the thread
// that owns the installer (the unpacking of Deno's archive in a thread of its
// own), and ends with exactly one of installed() or failed().
class ToolInstaller final : public QObject {
    Q_OBJECT
public:
    // An installation fails when the server sends nothing for this long.
    static constexpr std::chrono::milliseconds STALL_LIMIT{30'000};
    // A checksum file is a few lines; anything larger is not one.
    static constexpr qint64 CHECKSUMS_LIMIT = 1 << 20;
    // The largest asset taken: the builds are 20 to 130 MB today. Written to
    // disk as it arrives, so memory stays flat however much is sent.
    static constexpr qint64 ASSET_LIMIT = qint64(200) << 20;
    // The largest program unpacked from an archive (Deno is about 130 MB).
    static constexpr qint64 UNPACKED_LIMIT = qint64(500) << 20;
    // Redirections followed for one file (GitHub takes two for a checksum
    // file and one for an asset).
    static constexpr int MAX_REDIRECTS = 10;

    explicit ToolInstaller(QString directory = managed_tools_directory(),
                           QObject *parent = nullptr);
    ~ToolInstaller() override;

    QString directory() const { return directory_; }
    bool busy() const { return busy_; }

    void set_stall_limit(std::chrono::milliseconds limit) { stall_limit_ = limit; }
    void set_replacement(Replacement replacement) { replacement_ = replacement; }
    void set_asset_limit(qint64 bytes) { asset_limit_ = bytes; }
    void set_unpacked_limit(qint64 bytes) { unpacked_limit_ = bytes; }

public Q_SLOTS:
    // Starts installing the tool; does nothing while an installation runs.
    void install(kestrune::ManagedTool tool);
    // Stops the installation that runs; it then fails with "Cancelled.".
    void cancel();

Q_SIGNALS:
    // What the installation does now, in a few words for the user.
    void stageChanged(const QString &text);
    // Bytes of the asset received so far, told as each piece is written;
    // total is -1 while unknown.
    void progressChanged(qint64 received, qint64 total);
    // The tool is in place at path; release is the release's tag when the
    // server told it (empty otherwise).
    void installed(kestrune::ManagedTool tool, const QString &path, const QString &release);
    // What went wrong, in plain words, ending with whether the copy that was
    // already installed is still there.
    void failed(kestrune::ManagedTool tool, const QString &reason);

private:
    // Starts the request for one hop; the reply holds at most read_buffer
    // bytes that were not taken.
    QNetworkReply *get(const QUrl &url, qint64 read_buffer);
    void fetch_checksums(const QUrl &url);
    void checksums_arrived();
    // Adds what the reply holds to the checksum file; false, taking
    // nothing, when that would make it larger than any checksum file.
    bool take_checksums(QNetworkReply *reply);
    QString checksums_too_large() const;
    // Ends the reply under way because of what it sends; it then fails with
    // the reason.
    void cut_reply(const QString &reason);
    void asset_data_arrived();
    QString asset_too_large() const;
    void fetch_asset(const QUrl &url);
    // Whether the redirection from one address to the other may be taken;
    // fails the installation when not.
    bool may_follow(const QUrl &from, const QUrl &to, const QString &file);
    void asset_arrived();
    void unpacked();
    void put_in_place(const QString &file);
    void fail(const QString &reason);
    // An open temporary file in the tools folder, named after the tool with
    // the ending; nothing, after fail() has said why, when none can be made.
    std::unique_ptr<QTemporaryFile> temporary_file(const QString &ending);
    void finish();
    QString target_path() const;
    // Why a reply failed, or empty when it brought the file.
    QString reply_failure(QNetworkReply *reply, const QString &file) const;

    QString directory_;
    std::chrono::milliseconds stall_limit_ = STALL_LIMIT;
    Replacement replacement_ = native_replacement();
    qint64 asset_limit_ = ASSET_LIMIT;
    qint64 unpacked_limit_ = UNPACKED_LIMIT;
    QString cut_reason_; // why the reply under way was ended, when it was
    std::unique_ptr<QNetworkAccessManager> network_;

    bool busy_ = false;
    bool cancelled_ = false;
    ManagedTool tool_ = ManagedTool::YtDlp;
    ReleaseFiles files_;
    QUrl release_url_;  // where the release's own files are, once known
    int redirects_ = 0; // taken for the file under way
    QString release_;
    QByteArray checksums_; // the checksum file as far as it has come
    QByteArray expected_;
    QNetworkReply *reply_ = nullptr;
    std::unique_ptr<QTemporaryFile> download_;
    std::unique_ptr<QTemporaryFile> program_;
    std::unique_ptr<QCryptographicHash> hash_;
    QThread *unpacker_ = nullptr;
    std::shared_ptr<std::atomic_bool> stop_unpacking_;
    std::shared_ptr<QString> unpack_failure_;
};

} // namespace kestrune
