// Telling the user which outside program is missing, before a Fetch or a
// Download runs into it, and whether yt-dlp and its JavaScript runtime are
// fit for the site.

#include "classes/accessibility.h"
#include "classes/dialogs.h"
#include "classes/engine_options.h"
#include "classes/extras_setting.h"
#include "classes/first_paint.h"
#include "classes/mainwindow.h"
#include "classes/notice_bar.h"
#include "classes/settings_manager.h"
#include "classes/settings_text.h"
#include "platform/program_locator.h"

#include "ui_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

// Returns whether yt-dlp was found, and start_list_worker() gives up on false. A missing FFmpeg is
// only told and does not change the result. With yt-dlp missing, two Fetches show the message
// twice, while another kind of check after them stays silent and still returns false.
bool MainWindow::tell_missing_programs(ProgramCheck check) {
    using kestrune::Program;
    const bool yt_dlp_found = !kestrune::locate_program(Program::YtDlp).isEmpty();
    // FFmpeg is looked for only when the settings or the extras need it.
    const bool ffmpeg_missing = kestrune::needs_ffmpeg(settings_manager->settings(),
                                                       kestrune::stored_output_extras(*library)) &&
                                kestrune::locate_program(Program::FFmpeg).isEmpty();

    QStringList texts;
    if (!yt_dlp_found && (check == ProgramCheck::Fetch || !told_missing_yt_dlp)) {
        texts << kestrune::missing_program_text(Program::YtDlp);
        told_missing_yt_dlp = true;
    }
    if (ffmpeg_missing && !told_missing_ffmpeg) {
        texts << kestrune::missing_program_text(Program::FFmpeg);
        told_missing_ffmpeg = true;
    }
    if (!texts.isEmpty()) {
        CustomDialog dialog(texts.size() > 1 ? tr("Missing programs") : tr("Missing program"),
                            texts.join(u"\n\n"_s));
        // Both texts share one dialog, and exec() holds the caller until it is closed.
        dialog.exec();
    }
    return yt_dlp_found;
}

void MainWindow::check_tools_once_painted() {
    kestrune::after_first_paint(this, [this] {
        if (!tool_check)
            start_tool_check();
    });
}

// A new check replaces the one held before. The signal is connected before the start, so the
// result cannot come too early to be seen.
void MainWindow::start_tool_check() {
    tool_check = std::make_unique<kestrune::ToolCheck>();
    connect(tool_check.get(), &kestrune::ToolCheck::checked, this, &MainWindow::show_tool_notice);
    // Below the window's own work; on Linux the check also lowers its
    // processes' priority.
    tool_check->start(QThread::LowPriority);
}

void MainWindow::show_tool_notice(const kestrune::ToolStatus &yt_dlp,
                                  const kestrune::ToolStatus &runtime) {
    // Kept even when there is nothing to notify, because showSettingsDialog() hands it to the
    // settings dialog.
    engine_release = yt_dlp.release_date;
    tool_notice = kestrune::tool_notice(yt_dlp, runtime);
    if (!tool_notice) {
        if (tool_notice_bar)
            tool_notice_bar->hide();
        return;
    }
    // The bar is built at the first notice and reused later, with only its texts changed.
    if (!tool_notice_bar) {
        tool_notice_bar = new QFrame(this);
        tool_notice_bar->setObjectName(u"toolNoticeBar"_s);
        tool_notice_bar->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QHBoxLayout(tool_notice_bar);
        auto *label = new QLabel(tool_notice_bar);
        label->setObjectName(u"toolNoticeLabel"_s);
        label->setWordWrap(true);
        auto *action = new QPushButton(tool_notice_bar);
        action->setObjectName(u"toolNoticeButton"_s);
        auto *close = new QToolButton(tool_notice_bar);
        close->setObjectName(u"toolNoticeClose"_s);
        close->setText(u"✕"_s);
        close->setToolTip(tr("Hide this notice"));
        close->setAccessibleName(tr("Hide this notice"));
        close->setAutoRaise(true);
        layout->addWidget(label, 1);
        layout->addWidget(action);
        layout->addWidget(close);
        connect(action, &QPushButton::clicked, this, &MainWindow::showToolsDialog);
        // Closing only hides the bar: tool_notice keeps its value, so remind_tool_notice() can
        // bring it back.
        connect(close, &QToolButton::clicked, tool_notice_bar, &QWidget::hide);
        // Above the list of videos.
        const int list_index = ui->verticalLayout->indexOf(tabs);
        ui->verticalLayout->insertWidget(list_index < 0 ? 0 : list_index, tool_notice_bar);
        // The Tab key goes from the queue notice's close button to this bar's two buttons. The
        // queue notice must exist by now, so set_up_library() has to come first.
        QWidget::setTabOrder(queue_notice->close_button(), action);
        QWidget::setTabOrder(action, close);
    }
    // The children are found by the object names given above and used without a test, so a name
    // changed in one place must be changed in both.
    tool_notice_bar->findChild<QLabel *>(u"toolNoticeLabel"_s)->setText(tool_notice->text);
    tool_notice_bar->findChild<QPushButton *>(u"toolNoticeButton"_s)->setText(tool_notice->action);
    tool_notice_bar->show();
    announce(tool_notice_bar, tool_notice->text);
}

// Called when a list worker fails, as an unfit tool may be the reason. After a check that found
// nothing to tell, tool_notice is empty and a bar left from an earlier notice stays hidden.
void MainWindow::remind_tool_notice() {
    if (tool_notice && tool_notice_bar)
        tool_notice_bar->show();
}
