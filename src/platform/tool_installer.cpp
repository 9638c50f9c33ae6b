#include "platform/tool_installer.h"

#include "platform/file_moves.h"
#include "platform/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The processor matters only on Linux; Windows and macOS get one asset whatever it is. An unknown
// pair gives an empty name, which install() turns into the "publishes no build" failure.
QString yt_dlp_asset(const QString &kernel, const QString &cpu) {
    if (kernel == u"winnt"_s)
        return u"yt-dlp.exe"_s;
    if (kernel == u"darwin"_s)
        return u"yt-dlp_macos"_s; // one universal build for both processors
    if (kernel == u"linux"_s && cpu == u"x86_64"_s)
        return u"yt-dlp_linux"_s;
    if (kernel == u"linux"_s && cpu == u"arm64"_s)
        return u"yt-dlp_linux_aarch64"_s;
    return {};
}

// Builds Deno's target name from Qt's names, so "linux" with "arm64" becomes
// "aarch64-unknown-linux-gnu". A processor other than these two ends the search before the system
// is looked at, so 32-bit Windows gets no build even though the Windows name below is fixed.
QString deno_target(const QString &kernel, const QString &cpu) {
    const QString processor = cpu == u"x86_64"_s  ? u"x86_64"_s
                              : cpu == u"arm64"_s ? u"aarch64"_s
                                                  : QString();
    if (processor.isEmpty())
        return {};
    if (kernel == u"linux"_s)
        return processor + u"-unknown-linux-gnu"_s;
    if (kernel == u"darwin"_s)
        return processor + u"-apple-darwin"_s;
    // Windows on ARM runs the x86-64 build.
    if (kernel == u"winnt"_s)
        return u"x86_64-pc-windows-msvc"_s;
    return {};
}

bool is_sha256_hex(const QByteArray &token) {
    // A SHA-256 is 32 bytes, so 64 hex digits. The cast to uchar is needed because isxdigit() is
    // undefined for negative values, which a plain char can hold for bytes above 127.
    return token.size() == 64 &&
           std::all_of(token.begin(), token.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

// On Windows a fresh file is often held open for a moment by an antivirus
// scanner or the search indexer: the move is tried again for a few seconds.
QString rename_file(const QString &from, const QString &to) {
    return with_retries(MoveRules::native(), [&] { return move_replacing(from, to); }).error;
}

// The text belongs to the reader, so it is copied into a QString before the reader is freed.
// libarchive may have no text to give, hence the general wording.
QString archive_failure(archive *reader) {
    const char *text = archive_error_string(reader);
    return text ? QString::fromLocal8Bit(text)
                : QCoreApplication::translate("kestrune::ToolInstaller", "unreadable archive");
}

QString human_size(qint64 bytes) {
    // The traditional format counts in powers of 1024 but writes plain units: 200 << 20 bytes
    // reads "200.0 MB". The C locale keeps the decimal point the same on every system.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Whether the reply's body is the file asked for, not a redirection's or an
// error page.
bool is_the_file(const QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// Where a redirection sends the request on to; empty for any other answer.
QUrl redirection(const QNetworkReply *reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status < 300 || status >= 400 || target.isEmpty())
        return {};
    return reply->url().resolved(target);
}

// The length the server states for the file itself (not for a redirection
// or an error page), or -1.
qint64 announced_length(const QNetworkReply *reply) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return is_the_file(reply) && length.isValid() ? length.toLongLong() : -1;
}

// What a reply may hold before it is taken: for the checksum file, which is
// kept in memory, a few of the socket's reads; for the asset, which is
// written out as it comes, enough to write in large pieces.
constexpr qint64 CHECKSUMS_READ_BUFFER = 64 * 1024;
constexpr qint64 ASSET_READ_BUFFER = 1 << 20;

} // namespace

// yt-dlp has one checksum list for all its assets, while each Deno archive has a file of its own,
// named after it. An empty result means no build; the last return also covers a value outside the
// enum.
ReleaseFiles release_files(ManagedTool tool, const QString &kernel, const QString &cpu) {
    switch (tool) {
    case ManagedTool::YtDlp: {
        const QString asset = yt_dlp_asset(kernel, cpu);
        if (asset.isEmpty())
            return {};
        return {asset, u"SHA2-256SUMS"_s, false};
    }
    case ManagedTool::Deno: {
        const QString target = deno_target(kernel, cpu);
        if (target.isEmpty())
            return {};
        const QString zip = u"deno-"_s + target + u".zip"_s;
        return {zip, zip + u".sha256sum"_s, true};
    }
    }
    return {};
}

ReleaseFiles release_files(ManagedTool tool) {
    return release_files(tool, QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture());
}

QString releases_base() {
    const QString base = qEnvironmentVariable("KESTRUNE_RELEASES_BASE");
    return base.isEmpty() ? u"https://github.com"_s : base;
}

QUrl latest_release_url(ManagedTool tool, const QString &file) {
    const QString project = tool == ManagedTool::YtDlp ? u"/yt-dlp/yt-dlp"_s : u"/denoland/deno"_s;
    return QUrl(releases_base() + project + u"/releases/latest/download/"_s + file);
}

// Walks the lines once, looking for one that names the asset, and gathers every checksum on the
// way for the case where no line names a file. The result is lower-case because it is compared
// with toHex(), which writes lower-case.
QByteArray expected_sha256(const QByteArray &checksums, const QString &asset) {
    QList<QByteArray> found;
    // Set as soon as one line pairs a checksum with a name. It blocks the fallback below: a list
    // whose single entry names another file must not lend its checksum to this asset.
    bool names_files = false;
    for (const QByteArray &line : checksums.split('\n')) {
        // simplified() also strips a carriage return, so files with Windows line ends split the
        // same way. The name is cut from the trimmed line instead of these words, which keeps
        // spaces inside a name as they are.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && is_sha256_hex(words[0])) {
            names_files = true;
            // sha256sum marks names read in binary mode with a "*".
            QByteArray name = line.trimmed().mid(words[0].size()).trimmed();
            if (name.startsWith('*'))
                name.remove(0, 1);
            if (QString::fromUtf8(name) == asset)
                return words[0].toLower();
        }
        for (const QByteArray &word : words) {
            if (is_sha256_hex(word))
                found << word.toLower();
        }
    }
    // PowerShell's listing names no file on the line of its one checksum.
    if (found.size() == 1 && !names_files)
        return found.first();
    return {};
}

QString replace_program(const QString &source, const QString &target, Replacement replacement) {
    if (replacement == Replacement::RenameOver || !QFileInfo::exists(target))
        return rename_file(source, target);

    // A stale copy from an earlier update may still be running as well; then
    // the next free name is taken.
    QString aside = target + u".old"_s;
    // A name is taken when it is free or its stale file can be removed. Otherwise the loop goes on
    // through ".1.old", ".2.old" and so on to ".9.old", where it stops, and the move below is
    // tried with that last name in any case.
    for (int n = 1; QFileInfo::exists(aside) && !QFile::remove(aside) && n < 10; ++n)
        aside = target + u"."_s + QString::number(n) + u".old"_s;
    if (const QString failure = rename_file(target, aside); !failure.isEmpty())
        return failure;
    if (const QString failure = rename_file(source, target); !failure.isEmpty()) {
        // At this point nothing bears the target's name, so the old copy is moved back. The caller
        // is told why the second move failed, not how this one went.
        rename_file(aside, target);
        return failure;
    }
    QFile::remove(aside); // fails while the old copy runs: the next start removes it
    return {};
}

// Callers set errno to 0 before they write, so a failure that sets no number reaches the default
// case and is told in Qt's own words.
QString write_failure_text(const QString &file, int error, const QString &system_text) {
    const QString name = QDir::toNativeSeparators(file);
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QCoreApplication::translate("kestrune::ToolInstaller",
                                           "The disk is full: %1 could not be written.")
            .arg(name);
    case EFBIG:
        // The file system's largest file, or a limit set for the user.
        return QCoreApplication::translate(
                   "kestrune::ToolInstaller",
                   "The disk takes no file as large as %1: it could not be written.")
            .arg(name);
    default:
        // Both values go into one arg() call, so a "%2" that happens to be part of the file name
        // is not taken for the second placeholder.
        return QCoreApplication::translate("kestrune::ToolInstaller", "Cannot write %1: %2.")
            .arg(name, system_text);
    }
}

// Reads the archive member by member and unpacks the first regular file whose last path part is
// the program: "bin/deno" would match "deno". On failure a partly written output stays on disk;
// here the caller's temporary file removes it.
QString extract_program(const QString &archive_name, const QString &program, const QString &output,
                        const std::atomic_bool &cancelled, qint64 max_bytes) {
    // The deleter frees the reader on each of the many returns below.
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                  &archive_read_free);
    // No other format is enabled, so an archive that is not a zip is refused when it is opened or
    // read.
    archive_read_support_format_zip(reader.get());
#ifdef Q_OS_WIN
    const int opened = archive_read_open_filename_w(
        reader.get(), reinterpret_cast<const wchar_t *>(archive_name.utf16()), 1 << 16);
#else
    const int opened =
        archive_read_open_filename(reader.get(), QFile::encodeName(archive_name), 1 << 16);
#endif
    if (opened != ARCHIVE_OK)
        return archive_failure(reader.get());

    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry)
                                                   ? archive_entry_pathname_utf8(entry)
                                                   : archive_entry_pathname(entry));
        if (archive_entry_filetype(entry) != AE_IFREG || QFileInfo(name).fileName() != program)
            continue;

        const QString too_large =
            QCoreApplication::translate("kestrune::ToolInstaller",
                                        "%1 would unpack to more than %2, more than any release "
                                        "of it")
                .arg(program, human_size(max_bytes));
        // The size the archive states may be a lie: what is written counts.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > max_bytes)
            return too_large;
        QFile file(output);
        // Unbuffered, so a full disk shows up in the write() that meets it, while errno still
        // holds the cause, and not later when the file is closed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return QCoreApplication::translate("kestrune::ToolInstaller", "cannot write %1: %2")
                .arg(output, file.errorString());
        char buffer[1 << 16];
        la_ssize_t read = 0;
        qint64 written = 0;
        while ((read = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            if (cancelled)
                return QCoreApplication::translate("kestrune::ToolInstaller", "cancelled");
            // The total is checked before the block is written, so the output never grows past
            // max_bytes, even when the archive states no size or a false one.
            written += read;
            if (written > max_bytes)
                return too_large;
            errno = 0;
            if (file.write(buffer, read) != read) {
                // Saved at once, because the calls that build the message may change errno.
                const int error = errno;
                return write_failure_text(output, error, file.errorString());
            }
        }
        // Zero is the regular end of the member; a negative count is an error, such as damaged
        // compressed data.
        if (read < 0)
            return archive_failure(reader.get());
        return {};
    }
    // The loop also ends on a damaged header or a warning. Only a true end of the archive proves
    // that the program is not in it.
    if (status != ARCHIVE_EOF)
        return archive_failure(reader.get());
    return QCoreApplication::translate("kestrune::ToolInstaller", "the archive holds no %1")
        .arg(program);
}

ToolInstaller::ToolInstaller(QString directory, QObject *parent)
    : QObject(parent)
    , directory_(std::move(directory)) {}

// A QThread must not be deleted while it runs, so the worker is told to stop and waited for; it
// notices between two blocks. The flag exists whenever unpacker_ does, because unpacked() clears
// the pointer before finish() drops the flag.
ToolInstaller::~ToolInstaller() {
    if (unpacker_) {
        *stop_unpacking_ = true;
        unpacker_->wait();
        delete unpacker_;
    }
    if (reply_) {
        // abort() emits finished() before it returns. Without the disconnect that would run a
        // handler, and send failed(), from an object that is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

QString ToolInstaller::target_path() const {
    return QDir(directory_).filePath(installed_tool_name(tool_));
}

QNetworkReply *ToolInstaller::get(const QUrl &url, qint64 read_buffer) {
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Redirections are followed here, each with a request of its own: the
    // read buffer size of a reply that Qt redirects itself does not reach
    // the request Qt makes for the next hop, which then reads the socket as
    // fast as the server sends, however little of it is taken.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(stall_limit_.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Kestrune/" KESTRUNE_VERSION));
    // The same trust store as every other fetch.
    trust_shipped_roots(request);
    reply_ = network_->get(request);
    reply_->setReadBufferSize(read_buffer);
    return reply_;
}

void ToolInstaller::install(ManagedTool tool) {
    if (busy_)
        return;
    busy_ = true;
    cancelled_ = false;
    tool_ = tool;
    files_ = release_files(tool);
    release_.clear();
    expected_.clear();
    if (files_.asset.isEmpty()) {
        fail(tr("%1 publishes no build for this system (%2, %3).")
                 .arg(tool_display_name(tool), QSysInfo::prettyProductName(),
                      QSysInfo::currentCpuArchitecture()));
        return;
    }
    if (!QDir().mkpath(directory_)) {
        fail(tr("Cannot create the folder %1.").arg(QDir::toNativeSeparators(directory_)));
        return;
    }
    download_ = temporary_file(u".download"_s);
    if (!download_)
        return;

    release_url_.clear();
    cut_reason_.clear();
    redirects_ = 0;
    Q_EMIT stageChanged(tr("Looking for the newest release of %1…").arg(tool_display_name(tool)));
    fetch_checksums(latest_release_url(tool, files_.checksums));
}

void ToolInstaller::fetch_checksums(const QUrl &url) {
    // The file is kept in memory until it ends, so it is taken as it
    // arrives and cut at its limit. The small read buffer makes Qt read the
    // socket only as fast as this takes the data; without it, a fast server
    // gets many megabytes into memory before the cut takes effect.
    QNetworkReply *reply = get(url, CHECKSUMS_READ_BUFFER);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (announced_length(reply) > CHECKSUMS_LIMIT)
            cut_reply(checksums_too_large());
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (!take_checksums(reply))
            cut_reply(checksums_too_large());
    });
    connect(reply, &QNetworkReply::finished, this, &ToolInstaller::checksums_arrived);
}

QString ToolInstaller::checksums_too_large() const {
    return tr("The release's checksum file %1 is larger than %2, which no checksum file is.")
        .arg(files_.checksums, human_size(CHECKSUMS_LIMIT));
}

bool ToolInstaller::take_checksums(QNetworkReply *reply) {
    if (!is_the_file(reply)) {
        reply->skip(reply->bytesAvailable());
        return true;
    }
    if (checksums_.size() + reply->bytesAvailable() > CHECKSUMS_LIMIT)
        return false;
    checksums_ += reply->readAll();
    return true;
}

// The first reason wins. It is stored before abort(), because the finished() handler runs inside
// that call and reads it; afterwards reply_ no longer points to this reply, so callers must not
// use it.
void ToolInstaller::cut_reply(const QString &reason) {
    if (!reply_ || !cut_reason_.isEmpty())
        return;
    cut_reason_ = reason;
    reply_->abort(); // finishes the reply, which then fails with the reason
}

QString ToolInstaller::reply_failure(QNetworkReply *reply, const QString &file) const {
    if (cancelled_)
        return tr("Cancelled.");
    if (!cut_reason_.isEmpty())
        return cut_reason_;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 300 && redirection(reply).isEmpty()) {
        return tr("The release server answered \"%1 %2\" for %3.")
            .arg(QString::number(status.toInt()),
                 reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), file);
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::OperationCanceledError:
        // What the transfer time-out looks like from here.
        return tr("The release server sent nothing for %1 s while sending %2; try again later.")
            .arg(QString::number(stall_limit_.count() / 1000.0), file);
    default:
        return tr("The download of %1 failed: %2.").arg(file, reply->errorString());
    }
}

void ToolInstaller::checksums_arrived() {
    QNetworkReply *reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    if (const QString failure = reply_failure(reply, files_.checksums); !failure.isEmpty()) {
        fail(failure);
        return;
    }
    if (const QUrl to = redirection(reply); !to.isEmpty()) {
        // The first hop leads from "latest" to the release itself:
        // .../releases/download/<tag>/<file>. The asset is taken from there
        // too, so that it and its checksum come from the same release even
        // when a new one is published in between.
        const QStringList parts = to.path().split(u'/');
        if (release_url_.isEmpty() && parts.size() >= 4 && parts.last() == files_.checksums &&
            parts[parts.size() - 3] == u"download"_s) {
            release_ = parts[parts.size() - 2];
            release_url_ = to;
        }
        if (may_follow(reply->url(), to, files_.checksums))
            fetch_checksums(to);
        return;
    }
    if (!take_checksums(reply)) { // whatever came with the end
        fail(checksums_too_large());
        return;
    }
    expected_ = expected_sha256(checksums_, files_.asset);
    checksums_.clear();
    if (expected_.isEmpty()) {
        fail(tr("The release's checksum file %1 gives no SHA-256 for %2.")
                 .arg(files_.checksums, files_.asset));
        return;
    }

    QUrl asset =
        release_url_.isEmpty() ? latest_release_url(tool_, files_.checksums) : release_url_;
    QString path = asset.path();
    path.truncate(path.lastIndexOf(u'/') + 1);
    asset.setPath(path + files_.asset);

    hash_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    Q_EMIT stageChanged(release_.isEmpty() ? tr("Downloading %1…").arg(files_.asset)
                                           : tr("Downloading %1 %2…").arg(files_.asset, release_));
    Q_EMIT progressChanged(0, -1);
    redirects_ = 0;
    fetch_asset(asset);
}

void ToolInstaller::fetch_asset(const QUrl &url) {
    // What the reply holds before it is written out stays small.
    QNetworkReply *reply = get(url, ASSET_READ_BUFFER);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (announced_length(reply) > asset_limit_)
            cut_reply(asset_too_large());
    });
    connect(reply, &QNetworkReply::readyRead, this, &ToolInstaller::asset_data_arrived);
    connect(reply, &QNetworkReply::finished, this, &ToolInstaller::asset_arrived);
}

bool ToolInstaller::may_follow(const QUrl &from, const QUrl &to, const QString &file) {
    // What Qt's NoLessSafeRedirectPolicy allows: never from HTTPS to plain
    // HTTP, and only to a web address.
    const bool safe =
        to.scheme() == u"https"_s || (to.scheme() == u"http"_s && from.scheme() == u"http"_s);
    if (!safe) {
        fail(tr("The release server sent the download of %1 on to %2, which is not a secure web "
                "address; Kestrune did not follow it.")
                 .arg(file, to.toDisplayString()));
        return false;
    }
    if (++redirects_ > MAX_REDIRECTS) {
        fail(tr("The release server sent the download of %1 on more than %2 times; Kestrune "
                "stopped following it.")
                 .arg(file, QString::number(MAX_REDIRECTS)));
        return false;
    }
    return true;
}

QString ToolInstaller::asset_too_large() const {
    return tr("The release server sent more than %1 for %2, more than any release of it; "
              "Kestrune stopped the download.")
        .arg(human_size(asset_limit_), files_.asset);
}

void ToolInstaller::asset_data_arrived() {
    if (!is_the_file(reply_)) {
        reply_->skip(reply_->bytesAvailable());
        return;
    }
    if (download_->size() + reply_->bytesAvailable() > asset_limit_) {
        if (reply_->isFinished())
            cut_reason_ = asset_too_large(); // asset_arrived() fails with it
        else
            cut_reply(asset_too_large());
        return;
    }
    const QByteArray data = reply_->readAll();
    if (data.isEmpty())
        return;
    hash_->addData(data);
    errno = 0;
    if (download_->write(data) != data.size() || !download_->flush()) {
        const QString failure =
            write_failure_text(download_->fileName(), errno, download_->errorString());
        QNetworkReply *reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        fail(failure);
        return;
    }
    // Told here rather than by the reply's downloadProgress, which Qt sends
    // at most every 100 ms and then only with the next data: a server that
    // sends a part quickly and then pauses would leave the bar at nothing
    // for as long as it pauses.
    Q_EMIT progressChanged(download_->size(), announced_length(reply_));
}

void ToolInstaller::asset_arrived() {
    QNetworkReply *reply = reply_;
    if (const QString failure = reply_failure(reply, files_.asset); !failure.isEmpty()) {
        reply_ = nullptr;
        reply->deleteLater();
        fail(failure);
        return;
    }
    if (const QUrl to = redirection(reply); !to.isEmpty()) {
        reply_ = nullptr;
        reply->deleteLater();
        if (may_follow(reply->url(), to, files_.asset))
            fetch_asset(to);
        return;
    }
    asset_data_arrived(); // whatever came with the end
    if (!busy_)
        return;
    reply_ = nullptr;
    reply->deleteLater();
    if (!cut_reason_.isEmpty()) {
        fail(cut_reason_);
        return;
    }
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > 0 && download_->size() != announced) {
        fail(tr("The download of %1 broke off after %2 of %3.")
                 .arg(files_.asset, human_size(download_->size()), human_size(announced)));
        return;
    }
    if (hash_->result().toHex() != expected_) {
        fail(tr("The downloaded %1 does not match the release's SHA-256 checksum, so it was "
                "thrown away.")
                 .arg(files_.asset));
        return;
    }
    errno = 0;
    if (!download_->flush()) {
        fail(write_failure_text(download_->fileName(), errno, download_->errorString()));
        return;
    }
    download_->close();
    if (!files_.zipped) {
        put_in_place(download_->fileName());
        return;
    }

    program_ = temporary_file(u".part"_s);
    if (!program_)
        return;
    program_->close();
    Q_EMIT stageChanged(tr("Unpacking %1…").arg(files_.asset));
    stop_unpacking_ = std::make_shared<std::atomic_bool>(false);
    unpack_failure_ = std::make_shared<QString>();
    // A hundred megabytes to inflate: not on the thread that paints the window.
    unpacker_ =
        QThread::create([archive = download_->fileName(), program = installed_tool_name(tool_),
                         output = program_->fileName(), stop = stop_unpacking_,
                         result = unpack_failure_, limit = unpacked_limit_] {
            *result = extract_program(archive, program, output, *stop, limit);
        });
    connect(unpacker_, &QThread::finished, this, &ToolInstaller::unpacked);
    unpacker_->start();
}

// Runs in the installer's own thread once the worker is done. finished() is sent shortly before
// the thread has really ended, so it is waited for before it is deleted.
void ToolInstaller::unpacked() {
    unpacker_->wait();
    delete unpacker_;
    unpacker_ = nullptr;
    // Asked before the worker's result, which after a cancel may be either "cancelled" or a
    // success that came just too late.
    if (cancelled_) {
        fail(tr("Cancelled."));
        return;
    }
    if (!unpack_failure_->isEmpty()) {
        const QString why = *unpack_failure_;
        // The reason may be libarchive's own sentence, which ends with a full stop.
        fail(why.endsWith(u'.') ? tr("Cannot unpack %1: %2").arg(files_.asset, why)
                                : tr("Cannot unpack %1: %2.").arg(files_.asset, why));
        return;
    }
    put_in_place(program_->fileName());
}

void ToolInstaller::put_in_place(const QString &file) {
    // Temporary files are made for their owner alone. The rights become rwxr-xr-x before the move,
    // so the target's name never stands for a program that cannot be started.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    const QString target = target_path();
    if (const QString failure = replace_program(file, target, replacement_); !failure.isEmpty()) {
        fail(tr("Cannot put the new %1 in place of %2: %3.")
                 .arg(tool_display_name(tool_), QDir::toNativeSeparators(target), failure));
        return;
    }
    // Copied because a slot connected to installed() may call install() again, which clears
    // release_. finish() comes before the signal for the same reason: busy_ must be false by then.
    const QString release = release_;
    finish();
    Q_EMIT installed(tool_, target, release);
}

void ToolInstaller::cancel() {
    if (!busy_ || cancelled_)
        return;
    // Set before abort(), which runs the reply's handler at once: during a download failed() is
    // sent before this method returns. During unpacking it follows once the worker has seen the
    // flag.
    cancelled_ = true;
    if (reply_) {
        reply_->abort(); // finishes the reply, which then fails as cancelled
    } else if (stop_unpacking_) {
        *stop_unpacking_ = true;
    }
}

std::unique_ptr<QTemporaryFile> ToolInstaller::temporary_file(const QString &ending) {
    // Placed in the tools folder itself, so that the final step is a rename within one file system
    // and not a copy that could break off halfway.
    auto file = std::make_unique<QTemporaryFile>(
        QDir(directory_).filePath(u"."_s + installed_tool_name(tool_) + u"-XXXXXX"_s + ending));
    if (file->open())
        return file;
    fail(tr("Cannot write in the folder %1: %2.")
             .arg(QDir::toNativeSeparators(directory_), file->errorString()));
    return nullptr;
}

// Ends an installation from any step. The temporary files are gone when it returns, so callers
// have to return right after it.
void ToolInstaller::fail(const QString &reason) {
    const bool kept = QFileInfo(target_path()).isFile();
    finish();
    //: %1 is the sentence that says why the installation failed.
    const QString kept_too = tr("%1 The copy already installed was left as it was.");
    Q_EMIT failed(tool_, kept ? kept_too.arg(reason) : reason);
}

void ToolInstaller::finish() {
    checksums_.clear();
    download_.reset();
    program_.reset();
    hash_.reset();
    stop_unpacking_.reset();
    busy_ = false;
}

} // namespace kestrune
