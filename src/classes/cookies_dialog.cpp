/*
 * Lets the user choose between no cookies, a cookies file and a browser's cookies. The constructor
 * fills the widgets from a given source and source() builds a new one from them, so the widgets
 * are the only state and nothing is stored here. The radio button checked in the group decides
 * which fields are enabled and which kind comes back.
 */
#include "classes/cookies_dialog.h"

#include "platform/media_engine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Kind = kestrune::CookieSource::Kind;

CookiesDialog::CookiesDialog(const kestrune::CookieSource &source, QWidget *parent)
    : QDialog(parent) {
    setObjectName(u"cookiesDialog"_s);
    setWindowTitle(tr("Cookies"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        tr("When YouTube asks to sign in to confirm you are not a bot, or to confirm your age, "
           "yt-dlp can use the cookies of a browser in which you are signed in to YouTube. They "
           "are handed to yt-dlp privately: never on its command line, in its environment or in "
           "Kestrune's messages."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    kinds_ = new QButtonGroup(this);
    auto *none = new QRadioButton(tr("No cookies"), this);
    none->setObjectName(u"noCookiesRadio"_s);
    auto *file = new QRadioButton(tr("A cookies file (Netscape format)"), this);
    file->setObjectName(u"cookiesFileRadio"_s);
    auto *browser = new QRadioButton(tr("The cookies of a browser"), this);
    browser->setObjectName(u"cookiesBrowserRadio"_s);
    // The enum values serve as button ids, so checkedId() can be cast straight back to a Kind.
    kinds_->addButton(none, int(Kind::None));
    kinds_->addButton(file, int(Kind::File));
    kinds_->addButton(browser, int(Kind::Browser));

    layout->addWidget(none);
    layout->addWidget(file);
    auto *file_row = new QHBoxLayout;
    file_ = new QLineEdit(source.file, this);
    file_->setObjectName(u"cookiesFileEdit"_s);
    file_->setAccessibleName(tr("Cookies file"));
    auto *browse = new QPushButton(tr("Browse…"), this);
    browse->setObjectName(u"cookiesBrowseButton"_s);
    browse->setAccessibleName(tr("Choose the cookies file"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, tr("Cookies file"), file_->text());
        // Cancelling the file dialog gives an empty string, which must not wipe the path already
        // entered.
        if (!chosen.isEmpty())
            file_->setText(chosen);
    });
    file_row->addSpacing(24);
    file_row->addWidget(file_, 1);
    file_row->addWidget(browse);
    layout->addLayout(file_row);

    layout->addWidget(browser);
    auto *browser_form = new QFormLayout;
    browser_ = new QComboBox(this);
    browser_->setObjectName(u"cookiesBrowserCombo"_s);
    browser_->addItems(kestrune::cookie_browsers());
    // The combo box is not editable, so a name missing from its list changes nothing and the first
    // browser stays selected.
    browser_->setCurrentText(source.browser.isEmpty() ? u"firefox"_s : source.browser);
    profile_ = new QLineEdit(source.profile, this);
    profile_->setObjectName(u"cookiesProfileEdit"_s);
    profile_->setPlaceholderText(tr("the default profile"));
    browser_->setAccessibleName(tr("Browser"));
    profile_->setAccessibleName(tr("Browser profile"));
    browser_form->addRow(tr("Browser:"), browser_);
    browser_form->addRow(tr("Profile:"), profile_);
    browser_form->setContentsMargins(24, 0, 0, 0);
    layout->addLayout(browser_form);
    auto *windows = new QLabel(tr("On Windows, Firefox is the reliable choice: Chrome and Edge "
                                  "lock their cookies while they run."),
                               this);
    windows->setWordWrap(true);
    layout->addWidget(windows);

    // button() returns null for an id that was not added, so each kind a source can carry needs
    // its radio button above.
    kinds_->button(int(source.kind))->setChecked(true);
    // Fields are only disabled, not cleared: going from the file to a browser and back finds the
    // path still there.
    const auto follow = [this] {
        const Kind kind = Kind(kinds_->checkedId());
        file_->setEnabled(kind == Kind::File);
        browser_->setEnabled(kind == Kind::Browser);
        profile_->setEnabled(kind == Kind::Browser);
    };
    // A switch fires this twice, for the button going off and the one coming on. The lambda asks
    // the group for the checked id instead of using the signal's arguments, so the last run leaves
    // the right fields enabled.
    connect(kinds_, &QButtonGroup::idToggled, this, follow);
    // The initial button was checked before the connection existed, so the first state has to be
    // applied by hand.
    follow();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

kestrune::CookieSource CookiesDialog::source() const {
    kestrune::CookieSource source;
    source.kind = Kind(kinds_->checkedId());
    source.file = file_->text().trimmed();
    source.browser = browser_->currentText();
    source.profile = profile_->text().trimmed();
    // Trimming comes first, so a path of spaces alone also counts as empty and turns the choice
    // into no cookies. The browser and profile are returned whatever the kind.
    if (source.kind == Kind::File && source.file.isEmpty())
        source.kind = Kind::None;
    return source;
}
