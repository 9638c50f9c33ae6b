#pragma once

#include "platform/managed_tools.h"

#include <QDialog>

#include <memory>
#include <stop_token>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace kestrune {
class ToolInstaller;
}

// What the dialogs show of one outside tool.
struct ToolLine {
    QString name;    // "yt-dlp", "deno", "node", "FFmpeg"
    QString path;    // empty when it was not found
    QString version; // empty when it did not say
    // Why yt-dlp will not use it ("Node.js 20.20.2: too old for this yt-dlp
    // (needs 22)"); empty when it will. Only for the runtime.
    QString refusal = {};
};

struct ToolLines {
    ToolLine yt_dlp;
    ToolLine runtime; // the JavaScript runtime yt-dlp will use
    ToolLine ffmpeg;
};

// The About dialog's lines: each tool's version and path.
QString about_tools_text(const ToolLines &lines);

// Help → Tools: where yt-dlp, the JavaScript runtime and FFmpeg were found and
// which versions they are, with buttons that install or update yt-dlp and
// Deno from their official releases. An installation goes on when the dialog
// is closed; it ends with the dialog, that is with the window.
class ToolsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ToolsDialog(QWidget *parent = nullptr);
    ~ToolsDialog() override;

    kestrune::ToolInstaller *installer() const { return installer_.get(); }
    const ToolLines &lines() const { return lines_; }

public Q_SLOTS:
    // Looks for the tools again, off the GUI thread.
    void refresh();
    void install(kestrune::ManagedTool tool);

Q_SIGNALS:
    void toolsProbed(const ToolLines &lines);
    // A tool was installed or updated: whatever judged the tools before
    // judges them again.
    void toolInstalled();

private:
    struct Row {
        QLabel *version = nullptr;
        QLabel *path = nullptr;
        QPushButton *button = nullptr;
    };
    Row add_row(const QString &key, const QString &title, bool installable);
    void show_lines(const ToolLines &lines);
    void show_busy(bool busy);

    std::unique_ptr<kestrune::ToolInstaller> installer_;
    ToolLines lines_;
    Row yt_dlp_;
    Row runtime_;
    Row ffmpeg_;
    QProgressBar *progress_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *cancel_ = nullptr;
    class QGridLayout *grid_ = nullptr;
    std::unique_ptr<QThread> probe_;
    std::shared_ptr<std::stop_source> stop_probe_;
    bool probe_again_ = false;
};

Q_DECLARE_METATYPE(ToolLines)
