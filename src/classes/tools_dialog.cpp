/*
 * Shows where yt-dlp, the JavaScript runtime and FFmpeg were found, and starts and follows
 * installations of yt-dlp and Deno. A refresh() runs the inventory lookup on a worker thread; its
 * result comes back to the dialog's thread, fills the grid and goes out through toolsProbed. An
 * installation reports through the installer's signals, and a successful one drops the inventory's
 * answers and starts a new lookup. One lookup runs at a time, with probe_ non-null for as long as
 * it is pending.
 */
#include "classes/tools_dialog.h"

#include "platform/app_paths.h"
#include "platform/tool_installer.h"
#include "platform/tool_inventory.h"
#include "platform/ytdlp_runner.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using kestrune::ManagedTool;

namespace {

// What the dialogs show of a tool the inventory found; a runtime that was
// not found shows no name of its own.
ToolLine line_of(const kestrune::ToolStatus &status, const QString &shown) {
    // The empty path is what marks a tool as missing: version_text(), is_managed() and the
    // dialog's buttons all test it.
    if (status.origin == kestrune::ToolStatus::Origin::Missing)
        return {shown, {}, {}, {}};
    return {shown, status.path, status.version, {}};
}

// The same inventory the engine runs use, so that the dialog shows the
// yt-dlp, runtime and FFmpeg that a download will get.
ToolLines probe_tools() {
    kestrune::ToolInventory &inventory = kestrune::ToolInventory::instance();
    ToolLines lines;
    // The engine comes first because the runtime lookup takes its status as input.
    const kestrune::ToolStatus engine = inventory.yt_dlp();
    lines.yt_dlp = line_of(engine, u"yt-dlp"_s);
    const kestrune::ToolStatus runtime = inventory.js_runtime(engine);
    lines.runtime = line_of(runtime, runtime.name);
    // The problem is copied only for a runtime that was found but cannot be used; a missing one
    // keeps an empty refusal and so reads "not found".
    if (runtime.origin != kestrune::ToolStatus::Origin::Missing && !runtime.usable)
        lines.runtime.refusal = runtime.problem;
    lines.ffmpeg = line_of(inventory.ffmpeg(), u"FFmpeg"_s);
    return lines;
}

// The path is tested before the version, since a missing tool has neither: no path gives "not
// found", a path without a version gives "unknown version".
QString version_text(const ToolLine &line) {
    if (line.path.isEmpty())
        return QCoreApplication::translate("ToolsDialog", "not found");
    return line.version.isEmpty() ? QCoreApplication::translate("ToolsDialog", "unknown version")
                                  : line.version;
}

// True when the tool lies directly in the managed directory; one in a subfolder does not count.
// The paths are compared as text, without resolving symbolic links.
bool is_managed(const ToolLine &line) {
    return !line.path.isEmpty() &&
           QFileInfo(line.path).absolutePath() ==
               QFileInfo(kestrune::managed_tools_directory()).absoluteFilePath();
}

} // namespace

QString about_tools_text(const ToolLines &lines) {
    QStringList texts;
    for (const ToolLine *line : {&lines.yt_dlp, &lines.runtime, &lines.ffmpeg}) {
        // A missing runtime may come without a name, so the general term stands in for it.
        const QString name = line == &lines.runtime && line->path.isEmpty()
                                 ? QCoreApplication::translate("ToolsDialog", "JavaScript runtime")
                                 : line->name;
        if (line->path.isEmpty())
            texts << QCoreApplication::translate("ToolsDialog", "%1: not found").arg(name);
        else
            texts << name + u" "_s + version_text(*line) + u"\n    "_s +
                         QDir::toNativeSeparators(line->path);
    }
    return texts.join(u'\n');
}

ToolsDialog::ToolsDialog(QWidget *parent)
    : QDialog(parent)
    , installer_(std::make_unique<kestrune::ToolInstaller>()) {
    qRegisterMetaType<ToolLines>();
    setObjectName(u"toolsDialog"_s);
    setWindowTitle(tr("Tools"));

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        tr("Kestrune downloads with yt-dlp, which needs a JavaScript runtime (Deno) for YouTube "
           "and FFmpeg to extract audio. Install or update yt-dlp and Deno here from their "
           "official releases; each download is checked against the release's SHA-256 "
           "checksum."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Must exist, with its header in row 0, before add_row() is called, which takes its row number
    // from the grid.
    grid_ = new QGridLayout;
    grid_->setColumnStretch(2, 1);
    for (const auto &[column, title] :
         {std::pair{0, tr("Tool")}, std::pair{1, tr("Version")}, std::pair{2, tr("Path")}}) {
        auto *header = new QLabel(u"<b>"_s + title + u"</b>"_s, this);
        grid_->addWidget(header, 0, column);
    }
    yt_dlp_ = add_row(u"ytDlp"_s, u"yt-dlp"_s, true);
    runtime_ = add_row(u"runtime"_s, tr("JavaScript runtime"), true);
    ffmpeg_ = add_row(u"ffmpeg"_s, u"FFmpeg"_s, false);
    layout->addLayout(grid_);

    auto *progress_row = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(u"installProgressBar"_s);
    progress_->setTextVisible(true);
    progress_->setAccessibleName(tr("Installation progress"));
    progress_row->addWidget(progress_, 1);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(u"cancelInstallButton"_s);
    cancel_->setAccessibleDescription(tr("Cancels the installation"));
    progress_row->addWidget(cancel_);
    layout->addLayout(progress_row);

    status_ = new QLabel(this);
    status_->setObjectName(u"installStatusLabel"_s);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(yt_dlp_.button, &QPushButton::clicked, this, [this] { install(ManagedTool::YtDlp); });
    // The runtime row installs Deno even when the runtime it shows is another one.
    connect(runtime_.button, &QPushButton::clicked, this, [this] { install(ManagedTool::Deno); });
    connect(cancel_, &QPushButton::clicked, installer_.get(), &kestrune::ToolInstaller::cancel);
    connect(installer_.get(), &kestrune::ToolInstaller::stageChanged, status_, &QLabel::setText);
    // A total that is not positive gives the range 0 to 0, which Qt draws as a busy bar. A total
    // of 3 GiB, 3221225472 bytes, becomes 3145728.
    connect(installer_.get(), &kestrune::ToolInstaller::progressChanged, this,
            [this](qint64 received, qint64 total) {
                // Bars count in kilobytes, so that sizes past 2 GB still fit an int.
                progress_->setRange(0, total > 0 ? int(total / 1024) : 0);
                progress_->setValue(int(received / 1024));
            });
    connect(installer_.get(), &kestrune::ToolInstaller::installed, this,
            [this](ManagedTool tool, const QString &path, const QString &release) {
                show_busy(false);
                // Fills the bar whatever range the download left, including the busy one.
                progress_->setRange(0, 1);
                progress_->setValue(1);
                status_->setText(tr("%1 is installed in %2.")
                                     .arg(kestrune::tool_display_name(tool) +
                                              (release.isEmpty() ? QString() : u" "_s + release),
                                          QDir::toNativeSeparators(path)));
                // The new copy is asked for its version afresh.
                kestrune::ToolInventory::instance().refresh();
                // Comes after the inventory's own refresh, so that the new probe does not get the
                // old answers. If a probe is already running, this only marks that another must
                // follow.
                refresh();
                Q_EMIT toolInstalled();
            });
    connect(installer_.get(), &kestrune::ToolInstaller::failed, this,
            [this](ManagedTool, const QString &reason) {
                show_busy(false);
                progress_->reset();
                status_->setText(reason);
            });

    // Needs the buttons made above, which it uses without a null check.
    show_busy(false);
    resize(640, sizeHint().height());
}

ToolsDialog::~ToolsDialog() {
    if (probe_) {
        // A probe that hangs ends at once instead of at its time limit.
        stop_probe_->request_stop();
        // Destroying a QThread that still runs ends the program, so its end is awaited before
        // probe_ is released.
        probe_->wait();
    }
}

// The key starts the widgets' object names: "ytDlp" gives "ytDlpVersionLabel". A row that is not
// installable keeps a null button, which show_lines() checks for.
ToolsDialog::Row ToolsDialog::add_row(const QString &key, const QString &title, bool installable) {
    const int row = grid_->rowCount();
    Row widgets;
    grid_->addWidget(new QLabel(title, this), row, 0);
    widgets.version = new QLabel(this);
    widgets.version->setObjectName(key + u"VersionLabel"_s);
    grid_->addWidget(widgets.version, row, 1);
    widgets.path = new QLabel(this);
    widgets.path->setObjectName(key + u"PathLabel"_s);
    widgets.path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid_->addWidget(widgets.path, row, 2);
    if (installable) {
        widgets.button = new QPushButton(this);
        widgets.button->setObjectName(key + u"InstallButton"_s);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could start an
        // installation.
        widgets.button->setAutoDefault(false);
        // The button says only "Install" or "Update"; its description names the tool.
        widgets.button->setAccessibleDescription(title);
        grid_->addWidget(widgets.button, row, 3);
    }
    return widgets;
}

void ToolsDialog::refresh() {
    if (probe_) {
        // One probe at a time; the one that runs may have missed a change.
        probe_again_ = true;
        return;
    }
    // Only rows still empty get the placeholder; a later probe leaves the previous versions on
    // show until it ends.
    for (Row *row : {&yt_dlp_, &runtime_, &ffmpeg_}) {
        if (row->version->text().isEmpty())
            row->version->setText(tr("looking…"));
    }
    // A stop source cannot be reset once stopped, so each probe gets its own, shared with its
    // thread.
    stop_probe_ = std::make_shared<std::stop_source>();
    // Written by the thread and read only after it has finished, so it needs no lock; the shared
    // pointer keeps it alive for both sides.
    auto result = std::make_shared<ToolLines>();
    probe_.reset(QThread::create([result, stop = stop_probe_] {
        const kestrune::EngineStopScope scope(stop->get_token());
        *result = probe_tools();
    }));
    // With this dialog as context, the handler runs on the dialog's thread and not on the probe's.
    connect(probe_.get(), &QThread::finished, this, [this, result] {
        // The finished signal is emitted just before the thread really ends; waiting makes the
        // deletion on the next line allowed.
        probe_->wait();
        probe_.reset();
        // This result may predate a change, so it is dropped without being shown or announced.
        // probe_ is already null here, otherwise refresh() would return early and only set the
        // flag again.
        if (probe_again_) {
            probe_again_ = false;
            refresh();
            return;
        }
        show_lines(*result);
    });
    probe_->start();
}

void ToolsDialog::show_lines(const ToolLines &lines) {
    // Stored before toolsProbed is emitted, so that lines() agrees with the signal for whoever
    // receives it.
    lines_ = lines;
    for (const auto &[row, line] :
         {std::pair{&yt_dlp_, &lines.yt_dlp}, std::pair{&runtime_, &lines.runtime},
          std::pair{&ffmpeg_, &lines.ffmpeg}}) {
        const bool runtime = row == &runtime_;
        // A refusal takes the place of both name and version. Otherwise the runtime row puts the
        // name first, as in "deno 2.1.0", because its title does not tell which runtime it is.
        if (!line->refusal.isEmpty())
            row->version->setText(line->refusal);
        else
            row->version->setText(
                (runtime && !line->path.isEmpty() ? line->name + u" "_s : QString()) +
                version_text(*line));
        row->path->setText(QDir::toNativeSeparators(line->path));
        if (row->button) {
            // Another runtime found elsewhere is no reason to keep Deno from
            // being installed; a Deno of our own is one to update.
            const bool update =
                runtime ? is_managed(*line) && line->name == u"deno"_s : !line->path.isEmpty();
            // A "node" found elsewhere gives "Install Deno", a "deno" in the managed directory
            // gives "Update", and a yt-dlp found anywhere gives "Update".
            row->button->setText(update    ? tr("Update")
                                 : runtime ? tr("Install Deno")
                                           : tr("Install"));
        }
    }
    Q_EMIT toolsProbed(lines);
}

void ToolsDialog::install(ManagedTool tool) {
    // The slot is public, so disabled buttons alone do not rule out a second call.
    if (installer_->busy())
        return;
    // Set before the installer starts, so that a failure reported at once would undo it and not be
    // overwritten by it.
    show_busy(true);
    progress_->setRange(0, 0);
    installer_->install(tool);
}

// FFmpeg is absent here because its row has no button.
void ToolsDialog::show_busy(bool busy) {
    yt_dlp_.button->setEnabled(!busy);
    runtime_.button->setEnabled(!busy);
    cancel_->setEnabled(busy);
}
