/*
 * Shows the download queue as a list and turns menu entries, shortcuts and buttons into calls on
 * the download manager. The model, the list and the actions are made in build, not in the
 * constructor, so a null view_ marks a page that is not built yet. Steps for chosen downloads take
 * their keys from acted_on, and show_menu reads the same keys to decide what to offer. The two
 * queue settings travel both ways: apply_settings carries them from the library to the manager,
 * and the controls under the list write a change to both.
 */
#include "classes/downloads_view.h"

#include "classes/download_list_model.h"
#include "classes/file_actions.h"
#include "classes/list_view.h"
#include "classes/progress_delegate.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using kestrune::DownloadKey;
using kestrune::DownloadState;

namespace {

// Both keys are read in apply_settings and written by the controls in build; renaming one loses
// the choice a library already holds.
const QString AT_ONCE_KEY = u"downloads/at_once"_s;
const QString PACING_KEY = u"downloads/pacing"_s;

} // namespace

// Static, so the stored settings can reach the manager without a page. The controls in build take
// their first values from the manager, so this has to run before build for them to show what was
// stored.
void DownloadsView::apply_settings(kestrune::DownloadManager &downloads,
                                   const kestrune::LibraryStore &library) {
    const int at_once = library.setting(AT_ONCE_KEY, u"3"_s).toInt();
    // toInt gives 0 for a text that is no number, and the clamp makes that 1; a stored 25 becomes
    // 10. The spin box has the same range.
    downloads.set_max_running(std::clamp(at_once, 1, MOST_AT_ONCE));
    // Only the mode is stored, so the manager's current pacing is read first and its other values
    // go back unchanged.
    kestrune::QueuePacing pacing = downloads.pacing();
    pacing.mode = kestrune::QueuePacing::mode_of(library.setting(PACING_KEY));
    downloads.set_pacing(pacing);
}

DownloadsView::DownloadsView(kestrune::DownloadManager &downloads, kestrune::LibraryStore &library,
                             QWidget *parent)
    : LazyPage(parent)
    , downloads_(downloads)
    , library_(library) {
    setObjectName(u"downloadsTab"_s);
}

void DownloadsView::build() {
    // The model reads the queue as it is now, and follows it from here.
    model_ = std::make_unique<DownloadListModel>(downloads_);
    // Qt views take ownership of neither model nor delegate, so this object holds both and the
    // destructor has to detach them.
    progress_delegate_ = std::make_unique<ProgressDelegate>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new_list_view(this, u"downloadsView"_s, tr("Downloads"));
    view_->setTextElideMode(Qt::ElideMiddle);
    view_->setModel(model_.get());
    view_->setItemDelegateForColumn(download_columns::PROGRESS, progress_delegate_.get());
    view_->header()->setSectionResizeMode(download_columns::TITLE, QHeaderView::Stretch);
    view_->setColumnWidth(download_columns::PROGRESS, 160);
    view_->setColumnWidth(download_columns::FOLDER, 220);
    connect(view_, &QWidget::customContextMenuRequested, this, &DownloadsView::show_menu);
    layout->addWidget(view_);

    // Makes one action owned by the page. An action with keys is also added to the list, because
    // its shortcut works only while the list or a child of it has the focus; one without keys,
    // such as Keep both, is reached through the menu alone. The work runs on trigger, so acted_on
    // sees the selection of that moment.
    const auto step = [this](const QString &text, const char *name, const QKeySequence &keys,
                             std::function<void()> act) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            view_->addAction(action);
        }
        connect(action, &QAction::triggered, this, std::move(act));
        return action;
    };
    pause_ = step(tr("Pause"), "downloadsPauseAction", QKeySequence(u"Ctrl+P"_s),
                  [this] { downloads_.pause(acted_on()); });
    resume_ = step(tr("Resume"), "downloadsResumeAction", QKeySequence(u"Ctrl+Shift+P"_s),
                   [this] { downloads_.resume(acted_on()); });
    cancel_ = step(tr("Cancel"), "downloadsCancelAction", QKeySequence::Delete,
                   [this] { downloads_.cancel(acted_on()); });
    retry_ = step(tr("Retry"), "downloadsRetryAction", QKeySequence(u"Ctrl+R"_s),
                  [this] { downloads_.retry(acted_on()); });
    keep_both_ = step(tr("Keep both"), "downloadsKeepBothAction", {},
                      [this] { downloads_.keep_both(acted_on()); });
    top_ = step(tr("Move to top"), "downloadsTopAction", QKeySequence(u"Ctrl+Home"_s),
                [this] { downloads_.move_to_top(acted_on()); });
    bottom_ = step(tr("Move to bottom"), "downloadsBottomAction", QKeySequence(u"Ctrl+End"_s),
                   [this] { downloads_.move_to_bottom(acted_on()); });
    // The result is emitted even when it is empty, so a receiver of told has to expect an empty
    // text.
    open_ = step(tr("Open file"), "downloadsOpenAction", QKeySequence(u"Ctrl+O"_s),
                 [this] { Q_EMIT told(open_downloaded_file(single_file())); });
    folder_ = step(tr("Show in folder"), "downloadsFolderAction", QKeySequence(u"Ctrl+Shift+O"_s),
                   [this] { Q_EMIT told(show_in_folder(single_file())); });
    remove_ = step(tr("Remove from list"), "downloadsRemoveAction", QKeySequence(u"Shift+Del"_s),
                   [this] { downloads_.remove(acted_on()); });

    auto *buttons = new QHBoxLayout;
    auto *pause_all = new QPushButton(tr("Pause All"), this);
    pause_all->setObjectName(u"pauseAllButton"_s);
    auto *resume_all = new QPushButton(tr("Resume All"), this);
    resume_all->setObjectName(u"resumeAllButton"_s);
    // These two go straight to the manager and ignore the selection.
    connect(pause_all, &QPushButton::clicked, &downloads_, &kestrune::DownloadManager::pause_all);
    connect(resume_all, &QPushButton::clicked, &downloads_, &kestrune::DownloadManager::resume_all);
    buttons->addWidget(pause_all);
    buttons->addWidget(resume_all);
    buttons->addStretch(1);

    auto *at_once_label = new QLabel(tr("At once:"), this);
    auto *at_once = new QSpinBox(this);
    at_once->setObjectName(u"atOnceSpinBox"_s);
    at_once->setRange(1, MOST_AT_ONCE);
    // Set before the signal is connected, so showing the current value does not write it back to
    // the library.
    at_once->setValue(downloads_.max_running());
    at_once->setToolTip(tr("How many videos download at the same time."));
    at_once->setAccessibleName(tr("Downloads at once"));
    at_once_label->setBuddy(at_once);
    connect(at_once, &QSpinBox::valueChanged, this, [this](int count) {
        downloads_.set_max_running(count);
        library_.set_setting(AT_ONCE_KEY, QString::number(count));
    });
    auto *pacing_label = new QLabel(tr("Wait between videos:"), this);
    auto *pacing = new QComboBox(this);
    pacing->setObjectName(u"pacingComboBox"_s);
    using Mode = kestrune::QueuePacing::Mode;
    pacing->addItem(tr("Automatic"), int(Mode::Automatic));
    pacing->addItem(tr("Always"), int(Mode::Always));
    pacing->addItem(tr("No wait"), int(Mode::Never));
    // The entry is found by its mode number, not by position or translated text, so entries can be
    // reordered freely. This too comes before the connection, to avoid a needless write.
    pacing->setCurrentIndex(pacing->findData(int(downloads_.pacing().mode)));
    pacing->setToolTip(tr("YouTube limits how many videos one computer may fetch in an hour. "
                          "Waiting 10 to 20 seconds between videos, as yt-dlp's own \"sleep\" "
                          "preset does, gets a whole channel through. Automatic waits only when "
                          "more than 5 videos are queued."));
    pacing_label->setBuddy(pacing);
    pacing->setAccessibleName(tr("Wait between videos"));
    pause_all->setAccessibleDescription(tr("Pauses every download; each keeps what it has"));
    resume_all->setAccessibleDescription(tr("Resumes every paused download"));
    view_->setAccessibleDescription(
        tr("Every download of this run, in the order they start. The Menu key opens the steps "
           "for the selected downloads."));
    connect(pacing, &QComboBox::currentIndexChanged, this, [this, pacing] {
        kestrune::QueuePacing chosen = downloads_.pacing();
        chosen.mode = Mode(pacing->currentData().toInt());
        downloads_.set_pacing(chosen);
        library_.set_setting(PACING_KEY, kestrune::QueuePacing::mode_key(chosen.mode));
    });
    buttons->addWidget(at_once_label);
    buttons->addWidget(at_once);
    buttons->addWidget(pacing_label);
    buttons->addWidget(pacing);
    layout->addLayout(buttons);
}

// Members are destroyed before the QWidget base deletes its children, so the list outlives model_
// and progress_delegate_. A page that was never built has nothing to detach.
DownloadsView::~DownloadsView() {
    if (!view_)
        return;
    // The view must let go of the model and the delegate before they go.
    view_->setModel(nullptr);
    view_->setItemDelegateForColumn(download_columns::PROGRESS, nullptr);
}

DownloadListModel &DownloadsView::model() {
    // model_ is null until build has run, so the build has to come before the dereference.
    build_now();
    return *model_;
}

QTreeView &DownloadsView::view() {
    build_now();
    return *view_;
}

// Needs a built page, since it uses view_ and model_ directly. With nothing selected and no
// current row the result is empty.
QList<DownloadKey> DownloadsView::acted_on() const {
    QList<int> rows;
    for (const QModelIndex &index : view_->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty() && view_->currentIndex().isValid())
        rows.append(view_->currentIndex().row());
    // Selected rows come in no promised order. Sorting puts them in queue order: rows 4 and 1 give
    // the keys of row 1, then row 4.
    std::sort(rows.begin(), rows.end());
    QList<DownloadKey> keys;
    for (const int row : rows) {
        if (row >= 0 && row < model_->rowCount())
            keys.append(model_->key(row));
    }
    return keys;
}

// Gives a path only when exactly one download is acted on and it is complete; otherwise the text
// is empty, which show_menu takes as a reason to disable Open file and Show in folder.
QString DownloadsView::single_file() const {
    const QList<DownloadKey> keys = acted_on();
    const kestrune::DownloadJob *job = keys.size() == 1 ? downloads_.job(keys.first()) : nullptr;
    return job && job->state == DownloadState::Complete ? job->file() : QString();
}

void DownloadsView::show_menu(const QPoint &position) {
    bool pausable = false;
    bool resumable = false;
    bool cancellable = false;
    bool retriable = false;
    bool removable = false;
    bool name_taken = false;
    const QList<DownloadKey> keys = acted_on();
    // A step is offered as soon as one of the downloads can take it. With one running and one
    // paused, Pause, Resume, Cancel and Remove are enabled and Retry is not; with the running one
    // alone, Remove is disabled too.
    for (const DownloadKey &key : keys) {
        const kestrune::DownloadJob *job = downloads_.job(key);
        // A key may no longer have a job; it then adds nothing to the flags.
        if (!job)
            continue;
        const bool active =
            job->state == DownloadState::Queued || job->state == DownloadState::Running;
        pausable |= active;
        resumable |= job->state == DownloadState::Paused;
        cancellable |= active || job->state == DownloadState::Paused;
        retriable |= job->state == DownloadState::Failed || job->state == DownloadState::Cancelled;
        removable |= job->state != DownloadState::Running;
        name_taken |= job->state == DownloadState::Failed && job->name_taken;
    }
    pause_->setEnabled(pausable);
    resume_->setEnabled(resumable);
    cancel_->setEnabled(cancellable);
    retry_->setEnabled(retriable);
    // Hidden rather than greyed out, as it only makes sense after a failure over a taken name.
    keep_both_->setVisible(name_taken);
    top_->setEnabled(!keys.isEmpty());
    bottom_->setEnabled(!keys.isEmpty());
    remove_->setEnabled(removable);
    const bool one_file = !single_file().isEmpty();
    open_->setEnabled(one_file);
    folder_->setEnabled(one_file);

    // popup returns at once, so the menu has to live on the heap and deletes itself when closed.
    // The actions belong to the page and survive it for the next menu.
    auto *menu = new QMenu(this);
    menu->setObjectName(u"downloadsMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions({pause_, resume_, cancel_, retry_, keep_both_});
    menu->addSeparator();
    menu->addActions({top_, bottom_});
    menu->addSeparator();
    menu->addActions({open_, folder_});
    menu->addSeparator();
    menu->addAction(remove_);
    // The position of a scroll area's context menu request is relative to its viewport, not to the
    // whole widget.
    menu->popup(view_->viewport()->mapToGlobal(position));
}
