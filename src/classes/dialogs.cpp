#include "classes/dialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Longer texts (a cause with its remedy) wrap instead of widening the dialog
// past the screen; short ones stay on one line.
constexpr qsizetype ONE_LINE_LENGTH = 80;
constexpr int DETAILS_LINE_LENGTH = 80;

} // namespace

CustomDialog::CustomDialog(const QString &title, const QString &message, const QString &details)
    : QDialog(nullptr) {
    setWindowTitle(title);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout;
    auto *label = new QLabel(message);
    label->setObjectName(u"messageLabel"_s);
    label->setWordWrap(message.size() > ONE_LINE_LENGTH);
    layout->addWidget(label);

    if (!details.isEmpty()) {
        detailsText = new QPlainTextEdit(details);
        detailsText->setObjectName(u"detailsText"_s);
        detailsText->setReadOnly(true);
        detailsText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        detailsText->setAccessibleName(tr("Details"));
        // What yt-dlp said runs to long lines: wrapped at the box's width, at
        // words where there are any, so that it reads without scrolling
        // sideways; the box itself is as wide as about 80 characters.
        detailsText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        detailsText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        detailsText->setMinimumWidth(QFontMetrics(detailsText->font()).averageCharWidth() *
                                     DETAILS_LINE_LENGTH);
        detailsText->hide();
        layout->addWidget(detailsText);

        detailsButton = buttonBox->addButton(tr("Show Details..."), QDialogButtonBox::ActionRole);
        detailsButton->setObjectName(u"detailsButton"_s);
        detailsButton->setCheckable(true);
        connect(detailsButton, &QPushButton::toggled, this, [this](bool shown) {
            detailsText->setVisible(shown);
            detailsButton->setText(shown ? tr("Hide Details...") : tr("Show Details..."));
            adjustSize();
        });
    }
    layout->addWidget(buttonBox);
    setLayout(layout);
}
