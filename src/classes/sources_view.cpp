/*
 * Keeps a table of the library's sources and builds the page that shows it, with its shortcuts,
 * context menu, buttons and two settings. Data flows one way: refresh() reads the library,
 * replaces the model's rows as a whole and has the columns measured, at once or when the page is
 * next shown. Commands go the other way: chosen() turns the selection into copies of sources,
 * which leave as signals, while forgetting and the settings write straight to the library. The
 * settings are read back from the library and not from the widgets, so their getters work before
 * build() has run.
 */
#include "classes/sources_view.h"

#include "classes/list_view.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The settings of this tab, in the library.
const QString INTERVAL_KEY = u"sources/check_every_hours"_s;
const QString AT_ONCE_KEY = u"sources/download_new_at_once"_s;
// A week: the spin box's top.
constexpr int MOST_HOURS = 168;

} // namespace

// The rows are flat: a valid parent is a cell, and a cell has no children, so a tree view finds
// nothing to expand.
int SourceListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(sources_.size());
}

int SourceListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : source_columns::COUNT;
}

// An index past the end of the list gives an empty value instead of reaching at(), which requires
// a row in range.
QVariant SourceListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= sources_.size())
        return {};
    const kestrune::LibrarySource &source = sources_.at(index.row());
    if (role == Qt::ToolTipRole && index.column() == source_columns::NAME)
        return source.address;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case source_columns::NAME:
        // A source without a title is shown by its address, which is also the tooltip of this
        // column.
        return source.title.isEmpty() ? source.address : source.title;
    case source_columns::VIDEOS:
        return source.video_count;
    case source_columns::NEW:
        // A count of 3 shows as 3, but 0 gives an empty cell, so that sources with something new
        // stand out.
        return source.new_count > 0 ? QVariant(source.new_count) : QVariant();
    case source_columns::LISTED:
        return source.last_listed.isValid()
                   ? QLocale().toString(source.last_listed.toLocalTime(), QLocale::ShortFormat)
                   : QString();
    default:
        return {};
    }
}

QVariant SourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case source_columns::NAME:
        return tr("Source");
    case source_columns::VIDEOS:
        return tr("Videos");
    case source_columns::NEW:
        return tr("New");
    case source_columns::LISTED:
        return tr("Last listed");
    default:
        return {};
    }
}

// A reset drops the view's selection and current row along with the old rows, so chosen() is empty
// afterwards until a row is picked again.
void SourceListModel::set_sources(QList<kestrune::LibrarySource> sources) {
    beginResetModel();
    sources_ = std::move(sources);
    endResetModel();
}

SourcesView::SourcesView(kestrune::LibraryStore &library, QWidget *parent)
    : LazyPage(parent)
    , library_(library) {
    setObjectName(u"sourcesTab"_s);
}

void SourcesView::build() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new_list_view(this, u"sourcesView"_s, tr("Sources"));
    view_->setModel(&model_);
    // Setting the mode of a single column needs that column to exist, so the model has to be set
    // first. The name takes whatever width the fitted columns leave.
    view_->header()->setSectionResizeMode(source_columns::NAME, QHeaderView::Stretch);
    connect(view_, &QWidget::customContextMenuRequested, this, &SourcesView::show_menu);
    connect(view_, &QTreeView::activated, this, [this](const QModelIndex &index) {
        Q_EMIT fetchRequested(model_.source(index.row()).address);
    });
    layout->addWidget(view_);
    view_->setAccessibleDescription(
        tr("The channels and playlists fetched before. Enter fetches all videos of one; the "
           "Menu key opens the steps for the selected ones."));

    // The menu's steps, with keys that work in the list without the menu.
    const auto step = [this](const QString &text, const char *name, const QKeySequence &keys,
                             std::function<void()> act) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // Together with adding the action to the list, this limits the keys to moments when the
        // list has the focus: Delete pressed in the spin box does not forget a source.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view_->addAction(action);
        connect(action, &QAction::triggered, this, std::move(act));
        return action;
    };
    // The loop runs over copies, so a receiver that refreshes the model in between does not
    // disturb it.
    check_ =
        step(tr("Check for New Videos"), "sourcesCheckAction", QKeySequence(Qt::Key_F5), [this] {
            for (const kestrune::LibrarySource &source : chosen())
                Q_EMIT checkRequested(source);
        });
    fetch_ =
        step(tr("Fetch All Videos"), "sourcesFetchAction", QKeySequence(u"Ctrl+Return"_s), [this] {
            // The shortcut arrives here without passing through show_menu(), so the number of
            // sources is checked here too; with none or several nothing is fetched.
            const QList<kestrune::LibrarySource> sources = chosen();
            if (sources.size() == 1)
                Q_EMIT fetchRequested(sources.first().address);
        });
    forget_ = step(tr("Forget"), "sourcesForgetAction", QKeySequence::Delete, [this] {
        for (const kestrune::LibrarySource &source : chosen())
            library_.forget_source(source.id);
        // Once after the loop, so that forgetting five sources rereads the library and resets the
        // model a single time.
        refresh();
    });

    auto *row = new QHBoxLayout;
    auto *check = new QPushButton(tr("Check for New Videos"), this);
    check->setObjectName(u"checkSourceButton"_s);
    check->setToolTip(tr("Lists only the videos the selected sources have added since they were "
                         "last listed, and ticks them."));
    connect(check, &QPushButton::clicked, this, [this] {
        for (const kestrune::LibrarySource &source : chosen())
            Q_EMIT checkRequested(source);
    });
    auto *check_all = new QPushButton(tr("Check All"), this);
    check_all->setObjectName(u"checkAllSourcesButton"_s);
    connect(check_all, &QPushButton::clicked, this, &SourcesView::checkAllRequested);
    auto *at_once = new QCheckBox(tr("Download new videos at once"), this);
    at_once->setObjectName(u"downloadNewAtOnceCheckBox"_s);
    // Set before the signal is connected, so that showing the stored state does not write it back;
    // the spin box below keeps the same order.
    at_once->setChecked(download_new_at_once());
    connect(at_once, &QCheckBox::toggled, this,
            [this](bool on) { library_.set_setting(AT_ONCE_KEY, on ? u"1"_s : u"0"_s); });
    auto *every = new QLabel(tr("Check all every"), this);
    auto *interval = new QSpinBox(this);
    interval->setObjectName(u"checkIntervalSpinBox"_s);
    // The range has to precede the value: a spin box starts with a top of 99, which would cut a
    // stored 120 down to 99. The bottom, 0, is shown as the special text "never".
    interval->setRange(0, MOST_HOURS);
    interval->setSuffix(tr(" h"));
    interval->setSpecialValueText(tr("never"));
    interval->setAccessibleName(tr("Hours between automatic checks"));
    interval->setToolTip(tr("While Kestrune runs, every source is checked this often."));
    interval->setValue(check_interval_hours());
    every->setBuddy(interval);
    connect(interval, &QSpinBox::valueChanged, this,
            [this](int hours) { library_.set_setting(INTERVAL_KEY, QString::number(hours)); });
    row->addWidget(check);
    row->addWidget(check_all);
    row->addWidget(at_once);
    row->addStretch(1);
    row->addWidget(every);
    row->addWidget(interval);
    layout->addLayout(row);
    refresh();
}

// Before the page is built there is no view to fit, and build() ends with a refresh of its own, so
// an early call can be dropped.
void SourcesView::refresh() {
    if (!built())
        return;
    model_.set_sources(library_.sources());
    // Measuring the texts is most of a refresh; a tab not in view is
    // measured once it shows (at start, the Videos tab is the one in view).
    columns_fitted_ = false;
    if (isVisible())
        fit_columns();
}

// The name column is left out because it stretches.
void SourcesView::fit_columns() {
    view_->resizeColumnToContents(source_columns::VIDEOS);
    view_->resizeColumnToContents(source_columns::NEW);
    view_->resizeColumnToContents(source_columns::LISTED);
    columns_fitted_ = true;
}

// The flag stays set until the next refresh, so switching back to an unchanged tab measures
// nothing.
void SourcesView::showEvent(QShowEvent *event) {
    if (!columns_fitted_)
        fit_columns();
    QWidget::showEvent(event);
}

// From the library, which the tab's controls write as they change: the
// automatic check and a check's end need them whether the tab was made or
// not.
int SourcesView::check_interval_hours() const {
    // Text that is no number becomes 0, and the clamp keeps the rest within the spin box's range:
    // "200" gives 168, "-5" gives 0.
    return std::clamp(library_.setting(INTERVAL_KEY, u"0"_s).toInt(), 0, MOST_HOURS);
}

bool SourcesView::download_new_at_once() const {
    // Anything but "1", a missing setting included, counts as off.
    return library_.setting(AT_ONCE_KEY) == u"1"_s;
}

// Falls back to the current row when nothing is selected, so a command still works on the row the
// keyboard is at. Needs the view, so build() must have run.
QList<kestrune::LibrarySource> SourcesView::chosen() const {
    QList<kestrune::LibrarySource> sources;
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.isEmpty() && view_->currentIndex().isValid())
        rows.append(view_->currentIndex());
    for (const QModelIndex &index : rows)
        sources.append(model_.source(index.row()));
    return sources;
}

void SourcesView::show_menu(const QPoint &position) {
    const QList<kestrune::LibrarySource> sources = chosen();
    if (sources.isEmpty())
        return;
    fetch_->setEnabled(sources.size() == 1);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"sourcesMenu"_s);
    // popup() returns while the menu is still open, so the menu deletes itself on closing. The
    // actions belong to the page and outlive it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions({check_, fetch_});
    menu->addSeparator();
    menu->addAction(forget_);
    // The position comes in the viewport's coordinates, not those of the whole view with its
    // header.
    menu->popup(view_->viewport()->mapToGlobal(position));
}
