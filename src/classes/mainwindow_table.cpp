// The video table of the main window: the view of the table's model, ticks (Select All, Shift
// ranges, Space), the "Download" state, the context menu and the window width.

#include "classes/checkbox.h"
#include "classes/column_fit.h"
#include "classes/engine_options.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "classes/video_table_model.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using kestrune::DownloadState;

namespace {

constexpr int CHECK_COLUMN = video_columns::CHECK;
constexpr int TITLE_COLUMN = video_columns::TITLE;
constexpr int LINK_COLUMN = video_columns::LINK;
constexpr int PROGRESS_COLUMN = video_columns::PROGRESS;
// Room for a readable bar and "Waiting: rate limited".
constexpr int MIN_PROGRESS_WIDTH = 160;
// The screen width under which the link column starts hidden: laptops'
// 1366 and 1440 pixels, and anything smaller.
constexpr int SCREEN_ROOM_FOR_LINKS = 1600;

// Calls back on Space (and Select) pressed in the view, whatever the current
// column; the delegate only sees keys while the tick column is current.
class SpaceTicksRow final : public QObject {
public:
    SpaceTicksRow(QObject *parent, std::function<bool()> toggle)
        : QObject(parent)
        , toggle_(std::move(toggle)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) &&
                !(key->modifiers() & ~Qt::KeypadModifier) && toggle_())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> toggle_;
};

} // namespace

void MainWindow::set_up_table_view() {
    QTreeView *view = ui->treeView;
    // Long titles are shortened in the middle, where the tool tip holds them
    // whole, so that the tick boxes and the progress stay in view.
    view->setTextElideMode(Qt::ElideMiddle);
    // All rows are one line and the progress column measures every row as
    // if it showed its icon, so the first row's height holds for all. A view
    // that measures rows one by one re-measured a row on every change of
    // any of its cells: a press of Download or Select All on thousands of
    // rows spent most of its time laying out titles.
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->installEventFilter(new SpaceTicksRow(view, [this] { return toggle_current_row(); }));

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &MainWindow::show_table_menu);
    view->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->header(), &QWidget::customContextMenuRequested, this,
            &MainWindow::show_header_menu);

    const auto make_action = [&](const QString &text, const char *name, const QKeySequence &keys,
                                 void (MainWindow::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            view->addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    cancel_action = make_action(tr("Cancel"), "cancelDownloadAction", QKeySequence::Delete,
                                &MainWindow::cancel_selected_downloads);
    retry_action = make_action(tr("Retry"), "retryDownloadAction", QKeySequence(u"Ctrl+R"_s),
                               &MainWindow::retry_selected_downloads);
    keep_both_action = make_action(tr("Keep both"), "keepBothAction", QKeySequence(u"Ctrl+B"_s),
                                   &MainWindow::keep_both_selected_downloads);
    again_action =
        make_action(tr("Download Again"), "downloadAgainAction", QKeySequence(u"Ctrl+Shift+R"_s),
                    &MainWindow::download_selected_again);
    pause_action = make_action(tr("Pause"), "pauseDownloadAction", QKeySequence(u"Ctrl+P"_s),
                               &MainWindow::pause_selected_downloads);
    resume_action =
        make_action(tr("Resume"), "resumeDownloadAction", QKeySequence(u"Ctrl+Shift+P"_s),
                    &MainWindow::resume_selected_downloads);
    open_file_action = make_action(tr("Open file"), "openFileAction", QKeySequence(u"Ctrl+O"_s),
                                   &MainWindow::open_selected_file);
    show_in_folder_action =
        make_action(tr("Show in folder"), "showInFolderAction", QKeySequence(u"Ctrl+Shift+O"_s),
                    &MainWindow::show_selected_in_folder);
}

void MainWindow::populate_window_list() {
    // Every row comes back unticked, named for the directory the settings
    // give now.
    const VideoList videos = model->videos();
    show_videos(videos);
}

void MainWindow::show_videos(const VideoList &videos) {
    reinit_model();
    // A new list has nothing ticked: Select All says so.
    {
        const QSignalBlocker quiet(selectAllCheckBox);
        selectAllCheckBox->setChecked(false);
    }
    tick_anchor_row = -1;
    model->show_videos(videos, kestrune::download_directory(settings_manager->settings()));
    fit_table_view();
}

int MainWindow::content_width(int column, const QList<int> &rows) const {
    const QTreeView *view = ui->treeView;
    int width = view->header()->sectionSizeHint(column);
    for (const int row : rows)
        width = std::max(width, view->sizeHintForIndex(model->index(row, column)).width());
    return width;
}

int MainWindow::content_width(int column) const {
    // The rows' own texts are read, which is cheaper than asking the model
    // for thousands of them.
    const auto text_of = [this, column](int row) {
        const VideoRow &each = model->row(row);
        return column == TITLE_COLUMN  ? each.title
               : column == LINK_COLUMN ? each.link
                                       : each.look.text;
    };
    return content_width(
        column, kestrune::widest_rows(model->rowCount(), text_of, kestrune::WIDTH_CANDIDATES));
}

void MainWindow::fit_listed_rows(int first_new_row) {
    const VideoTableModel::WidestAdded widest = model->take_widest_added();
    if (first_new_row == 0) {
        // The listing's first rows make a table of their own.
        fit_table_view();
    } else {
        // Rows a listing added: the widths can only grow, and only the new
        // rows can make them, so a batch costs what it holds.
        QTreeView *view = ui->treeView;
        view->setColumnWidth(LINK_COLUMN, std::max(view->columnWidth(LINK_COLUMN),
                                                   content_width(LINK_COLUMN, widest.links)));
        widest_title = std::max(widest_title, content_width(TITLE_COLUMN, widest.titles));
        autoAdjustWindowWidth();
        update_download_button_state();
    }
}

void MainWindow::fit_table_view() {
    widest_title = -1;
    QTreeView *view = ui->treeView;
    view->show();
    install_check_box_delegate();
    QHeaderView *header = view->header();
    // The title takes whatever width is left and elides; the other columns
    // fit their contents.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TITLE_COLUMN, QHeaderView::Stretch);
    {
        // Every tick box is alike, so the rows in view tell the width of all.
        const int precision = header->resizeContentsPrecision();
        header->setResizeContentsPrecision(0);
        view->resizeColumnToContents(CHECK_COLUMN);
        header->setResizeContentsPrecision(precision);
    }
    view->setColumnWidth(LINK_COLUMN, content_width(LINK_COLUMN));
    // On a small screen the titles need the room more than the links do;
    // the header's menu brings the column back.
    if (!link_column_chosen && screen())
        view->setColumnHidden(LINK_COLUMN,
                              screen()->availableGeometry().width() < SCREEN_ROOM_FOR_LINKS);
    view->setColumnWidth(PROGRESS_COLUMN,
                         std::max(content_width(PROGRESS_COLUMN), MIN_PROGRESS_WIDTH));
    // Setting even the same sheet again re-polishes the view and throws away
    // its row layout, which for thousands of rows is the dearest part of a
    // rebuild; the sheet never changes, so it is set once.
    const QString indicator_rule = u"QTreeView::indicator:disabled { background-color: gray; }"_s;
    if (view->styleSheet() != indicator_rule)
        view->setStyleSheet(indicator_rule);

    if (model->rowCount() > 0) {
        selectAllCheckBox->show();
        autoAdjustWindowWidth();
    }
    update_download_button_state();
}

void MainWindow::onSelectAllStateChanged(int state) {
    model->set_ticks(model->tickable_rows(), state == Qt::Checked);
}

void MainWindow::on_check_box_toggled(const QModelIndex &index, Qt::KeyboardModifiers modifiers) {
    const int row = index.row();
    if ((modifiers & Qt::ShiftModifier) && tick_anchor_row >= 0 &&
        tick_anchor_row < model->rowCount() && tick_anchor_row != row) {
        // The range takes the tick the clicked box now has; finished rows in
        // between keep theirs.
        model->tick_range(tick_anchor_row, row, model->row(row).ticked);
    }
    tick_anchor_row = row;
}

bool MainWindow::toggle_current_row() {
    const QModelIndex current = ui->treeView->currentIndex();
    if (!current.isValid())
        return false;
    // The selected rows go with the current one when it is among them;
    // finished rows keep their ticks.
    QList<int> rows{current.row()};
    if (ui->treeView->selectionModel()->isRowSelected(current.row(), {}))
        rows = acted_on_rows();
    rows.removeIf([this](int row) { return model->row(row).look.complete; });
    if (rows.isEmpty())
        return true; // only finished rows: the key is used up, nothing changes
    // All take the tick the current row takes, or the first one's when the
    // current row is finished (Ctrl+A from the top of a listing).
    const int leader = rows.contains(current.row()) ? current.row() : rows.first();
    model->set_ticks(rows, !model->row(leader).ticked);
    tick_anchor_row = leader;
    return true;
}

void MainWindow::update_download_button_state() {
    // Rows a listing adds may still change their file names (a later video
    // can share a title), so nothing is downloaded before the list is whole.
    ui->downloadSelectedVidsButton->setEnabled(model->any_ticked() && listing_job == 0);
}

QList<int> MainWindow::acted_on_rows() const {
    QList<int> rows;
    for (const QModelIndex &index : ui->treeView->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty() && ui->treeView->currentIndex().isValid())
        rows.append(ui->treeView->currentIndex().row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= model->rowCount(); }),
               rows.end());
    return rows;
}

void MainWindow::show_table_menu(const QPoint &position) {
    bool cancellable = false;
    bool retriable = false;
    bool pausable = false;
    bool resumable = false;
    bool name_taken = false;
    const QList<int> rows = acted_on_rows();
    for (const int row : rows) {
        const kestrune::DownloadJob *job = download_manager->job(model->row(row).key);
        if (!job)
            continue;
        const bool waiting_or_running =
            job->state == DownloadState::Queued || job->state == DownloadState::Running;
        cancellable |= waiting_or_running || job->state == DownloadState::Paused;
        pausable |= waiting_or_running;
        resumable |= job->state == DownloadState::Paused;
        retriable |= job->state == DownloadState::Failed || job->state == DownloadState::Cancelled;
        name_taken |= job->state == DownloadState::Failed && job->name_taken;
    }
    const bool one_file = rows.size() == 1 && !model->downloaded_file(rows.first()).isEmpty();
    cancel_action->setEnabled(cancellable);
    retry_action->setEnabled(retriable);
    keep_both_action->setVisible(name_taken);
    pause_action->setEnabled(pausable);
    again_action->setEnabled(!rows_to_download_again().isEmpty());
    resume_action->setEnabled(resumable);
    open_file_action->setEnabled(one_file);
    show_in_folder_action->setEnabled(one_file);

    auto *menu = new QMenu(this);
    menu->setObjectName(u"tableMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(
        {pause_action, resume_action, cancel_action, retry_action, keep_both_action, again_action});
    menu->addSeparator();
    menu->addActions({open_file_action, show_in_folder_action});
    menu->popup(ui->treeView->viewport()->mapToGlobal(position));
}

void MainWindow::show_header_menu(const QPoint &position) {
    QTreeView *view = ui->treeView;
    auto *menu = new QMenu(this);
    menu->setObjectName(u"headerMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *link = menu->addAction(tr("Link"));
    link->setCheckable(true);
    link->setChecked(!view->isColumnHidden(LINK_COLUMN));
    connect(link, &QAction::toggled, view, [this, view](bool shown) {
        link_column_chosen = true;
        view->setColumnHidden(LINK_COLUMN, !shown);
    });
    menu->popup(view->header()->mapToGlobal(position));
}

int MainWindow::fitted_width(int total, int screen_width) {
    const double cap = screen_width / 2.0;
    return static_cast<int>(std::min(static_cast<double>(total), cap));
}

void MainWindow::autoAdjustWindowWidth() {
    const QTreeView *view = ui->treeView;
    int total = view->viewport()->sizeHint().width();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        // The title stretches to what is left, so its own wish is asked.
        if (column == TITLE_COLUMN && widest_title < 0)
            widest_title = content_width(column);
        total += column == TITLE_COLUMN ? widest_title : view->columnWidth(column);
    }
    // The scroll bar counts three times whether it is shown or not: room for
    // it and a margin on either side.
    total += 3 * view->verticalScrollBar()->width();
    total += 2 * view->frameWidth();

    const QScreen *screen = QApplication::primaryScreen();
    // Grown for the titles, never narrowed: the width the window opened
    // with, or the user gave it, is theirs.
    const int fitted = screen ? fitted_width(total, screen->size().width()) : total;
    if (fitted > width())
        resize(fitted, height());
    // Growing to the right must not push the window off its screen.
    keep_on_screen();
}

void MainWindow::install_check_box_delegate() {
    // The view does not own its delegates; the old one may be released only
    // once the new one has taken its place.
    auto fresh = std::make_unique<CheckBoxDelegate>();
    connect(fresh.get(), &CheckBoxDelegate::checkBoxToggled, this,
            &MainWindow::on_check_box_toggled);
    ui->treeView->setItemDelegateForColumn(CHECK_COLUMN, fresh.get());
    check_box_delegate = std::move(fresh);
}
