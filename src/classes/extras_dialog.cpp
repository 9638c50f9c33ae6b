/*
 * Shows the stored extras in a form and writes them back when the user confirms. The constructor
 * marks what the engine cannot do with an "unsupported" property, builds the category boxes and
 * then calls fill, which ends in toggle_fields; that order matters, since both read what was set
 * up before them. Later changes of the subtitles, chapters and SponsorBlock fields run
 * toggle_fields again to grey out what depends on them. On OK, accept asks refusal first, and a
 * form that passes goes through extras_from_form into the library.
 */
#include "classes/extras_dialog.h"

#include "classes/dialogs.h"
#include "classes/extras_setting.h"
#include "ui_extras.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;
using kestrune::ExtraOption;
using kestrune::OutputExtras;

namespace {

// Check boxes per row: box 5 of the list, counted from 0, lands in row 1, column 1.
constexpr int CATEGORY_COLUMNS = 4;

// A category's name for people; the engine's own name where there is no
// plainer one.
QString category_text(const QString &category) {
    // The table holds the untranslated texts; the lookup translates at the call, so the result
    // follows the language installed then.
    static const std::pair<QStringView, const char *> TEXTS[] = {
        {u"sponsor", QT_TRANSLATE_NOOP("ExtrasDialog", "Sponsor")},
        {u"intro", QT_TRANSLATE_NOOP("ExtrasDialog", "Intro")},
        {u"outro", QT_TRANSLATE_NOOP("ExtrasDialog", "Outro")},
        {u"selfpromo", QT_TRANSLATE_NOOP("ExtrasDialog", "Self-promotion")},
        {u"preview", QT_TRANSLATE_NOOP("ExtrasDialog", "Preview")},
        {u"filler", QT_TRANSLATE_NOOP("ExtrasDialog", "Filler")},
        {u"interaction", QT_TRANSLATE_NOOP("ExtrasDialog", "Interaction reminder")},
        {u"music_offtopic", QT_TRANSLATE_NOOP("ExtrasDialog", "Non-music part")},
        {u"hook", QT_TRANSLATE_NOOP("ExtrasDialog", "Hook")},
        {u"poi_highlight", QT_TRANSLATE_NOOP("ExtrasDialog", "Highlight")},
        {u"chapter", QT_TRANSLATE_NOOP("ExtrasDialog", "Chapter")},
    };
    for (const auto &[name, text] : TEXTS) {
        if (name == category)
            return ExtrasDialog::tr(text);
    }
    return category;
}

} // namespace

ExtrasDialog::ExtrasDialog(kestrune::LibraryStore &library,
                           const std::optional<QDate> &engine_release, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_Extras>())
    , library_(library)
    , engine_release_(engine_release) {
    ui->setupUi(this);
    connect(ui->button_box, &QDialogButtonBox::accepted, this, &ExtrasDialog::accept);
    connect(ui->button_box, &QDialogButtonBox::rejected, this, &ExtrasDialog::reject);

    // What the engine cannot do stays visible, greyed, saying why.
    const auto limit = [this](ExtraOption option, QWidget *control, QLabel *note) {
        const QString problem = kestrune::extra_option_problem(option, engine_release_);
        // The problem text is empty when the engine can do it. The property, not the enabled
        // state, keeps the verdict, because toggle_fields enables and disables the same controls
        // again and again.
        control->setProperty("unsupported", !problem.isEmpty());
        if (problem.isEmpty())
            return;
        const QString why = tr("Not with this yt-dlp: %1.").arg(problem);
        control->setToolTip(why);
        note->setText(note->text() + u' ' + why);
    };
    limit(ExtraOption::Subtitles, ui->subtitles_mode, ui->subtitles_note);
    limit(ExtraOption::AutomaticCaptions, ui->automatic_captions, ui->automatic_captions_note);
    limit(ExtraOption::EmbedMetadata, ui->embed_metadata, ui->embed_metadata_note);
    limit(ExtraOption::EmbedThumbnail, ui->embed_thumbnail, ui->embed_thumbnail_note);
    limit(ExtraOption::Chapters, ui->keep_chapters, ui->keep_chapters_note);
    limit(ExtraOption::SplitChapters, ui->split_chapters, ui->split_chapters_note);
    limit(ExtraOption::SponsorBlock, ui->sponsorblock_mode, ui->sponsorblock_note);
    limit(ExtraOption::FileDate, ui->file_date, ui->file_date_note);
    limit(ExtraOption::RateLimit, ui->rate_limit, ui->rate_limit_note);

    // The form must give this widget a grid layout: the cast does not check.
    auto *grid = static_cast<QGridLayout *>(ui->sponsorblock_categories->layout());
    const QStringList categories = kestrune::all_sponsorblock_categories();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        auto *box = new QCheckBox(category_text(categories[i]), ui->sponsorblock_categories);
        box->setObjectName(u"sponsorblock_"_s + categories[i]);
        // The engine's own name travels with the box, since its label may be translated; fill and
        // extras_from_form go by this property.
        box->setProperty("category", categories[i]);
        const QString problem =
            kestrune::sponsorblock_category_problem(categories[i], engine_release_);
        box->setProperty("unsupported", !problem.isEmpty());
        box->setToolTip(problem.isEmpty() ? categories[i]
                                          : tr("Not with this yt-dlp: %1.").arg(problem));
        grid->addWidget(box, int(i / CATEGORY_COLUMNS), int(i % CATEGORY_COLUMNS));
    }

    connect(ui->subtitles_mode, &QComboBox::currentIndexChanged, this,
            &ExtrasDialog::toggle_fields);
    connect(ui->keep_chapters, &QCheckBox::toggled, this, &ExtrasDialog::toggle_fields);
    connect(ui->sponsorblock_mode, &QComboBox::currentIndexChanged, this,
            &ExtrasDialog::toggle_fields);
    fill(kestrune::stored_output_extras(library_));
}

// Defined here, where Ui_Extras is a complete type; the header just declares it, and unique_ptr
// needs the full type to delete it.
ExtrasDialog::~ExtrasDialog() = default;

QString ExtrasDialog::refusal(QWidget **field) const {
    const QString rate = ui->rate_limit->text().trimmed();
    // An empty field passes as no limit; *field is written only on a refusal.
    if (!rate.isEmpty() && !kestrune::rate_from_text(rate)) {
        *field = ui->rate_limit;
        return tr("Speed limit: \"%1\" is not a speed; enter one such as 500K or 4.2M, or leave "
                  "the field empty for no limit.")
            .arg(rate);
    }
    return {};
}

void ExtrasDialog::accept() {
    QWidget *field = nullptr;
    if (const QString why = refusal(&field); !why.isEmpty()) {
        CustomDialog message(tr("Extras error"), why);
        message.exec();
        // The dialog stays open after a refusal, with nothing stored and the focus on the field to
        // correct.
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    kestrune::store_output_extras(library_, extras_from_form());
    QDialog::accept();
}

void ExtrasDialog::fill(const OutputExtras &extras) {
    // The combo boxes' entries must stand in the order of the enum values, because the index is
    // cast to the enum in extras_from_form and back again here.
    ui->subtitles_mode->setCurrentIndex(int(extras.subtitles));
    ui->subtitle_languages->setText(extras.subtitle_languages.join(u", "_s));
    ui->automatic_captions->setChecked(extras.automatic_captions);
    ui->embed_metadata->setChecked(extras.embed_metadata);
    ui->embed_thumbnail->setChecked(extras.embed_thumbnail);
    // Two boxes show three states: Off ticks neither, Embedded ticks only the first, Split ticks
    // both.
    ui->keep_chapters->setChecked(extras.chapters != OutputExtras::Chapters::Off);
    ui->split_chapters->setChecked(extras.chapters == OutputExtras::Chapters::Split);
    ui->sponsorblock_mode->setCurrentIndex(int(extras.sponsorblock));
    // No category chosen stands for "sponsor".
    const QStringList chosen = extras.sponsorblock_categories.isEmpty()
                                   ? QStringList{u"sponsor"_s}
                                   : extras.sponsorblock_categories;
    for (QCheckBox *box : ui->sponsorblock_categories->findChildren<QCheckBox *>())
        box->setChecked(chosen.contains(box->property("category").toString()));
    ui->file_date->setCurrentIndex(int(extras.file_date));
    ui->rate_limit->setText(extras.rate_limit > 0 ? kestrune::rate_text(extras.rate_limit)
                                                  : QString());
    // Called outright, since a combo box or check box that already had the value sends no signal.
    toggle_fields();
}

void ExtrasDialog::toggle_fields() {
    const auto usable = [](QWidget *control, bool wanted) {
        // A control without the property, such as the languages field, reads as false here and so
        // counts as supported.
        control->setEnabled(wanted && !control->property("unsupported").toBool());
    };
    const bool subtitles = ui->subtitles_mode->currentIndex() != int(OutputExtras::Subtitles::Off);
    const std::initializer_list<QWidget *> free_standing{
        ui->subtitles_mode,    ui->embed_metadata, ui->embed_thumbnail, ui->keep_chapters,
        ui->sponsorblock_mode, ui->file_date,      ui->rate_limit};
    // These depend on no other field and must be settled first: the lines below ask isEnabled of
    // three of them to decide about their details.
    for (QWidget *control : free_standing)
        usable(control, true);
    usable(ui->subtitle_languages, subtitles && ui->subtitles_mode->isEnabled());
    usable(ui->automatic_captions, subtitles && ui->subtitles_mode->isEnabled());
    usable(ui->split_chapters, ui->keep_chapters->isChecked() && ui->keep_chapters->isEnabled());
    const bool sponsorblock =
        ui->sponsorblock_mode->currentIndex() != int(OutputExtras::SponsorBlock::Off) &&
        ui->sponsorblock_mode->isEnabled();
    for (QCheckBox *box : ui->sponsorblock_categories->findChildren<QCheckBox *>())
        usable(box, sponsorblock);
}

OutputExtras ExtrasDialog::extras_from_form() const {
    // The details of a choice that is off are left out, so that a form with
    // everything off is the default, which changes nothing for the engine.
    OutputExtras extras;
    extras.subtitles = OutputExtras::Subtitles(ui->subtitles_mode->currentIndex());
    if (extras.subtitles != OutputExtras::Subtitles::Off) {
        extras.subtitle_languages =
            kestrune::subtitle_languages_from_text(ui->subtitle_languages->text());
        extras.automatic_captions = ui->automatic_captions->isChecked();
    }
    extras.embed_metadata = ui->embed_metadata->isChecked();
    extras.embed_thumbnail = ui->embed_thumbnail->isChecked();
    // A split tick left over from before keep_chapters was cleared does not count, since it is
    // read only under keep_chapters.
    if (ui->keep_chapters->isChecked()) {
        extras.chapters = ui->split_chapters->isChecked() ? OutputExtras::Chapters::Split
                                                          : OutputExtras::Chapters::Embedded;
    }
    extras.sponsorblock = OutputExtras::SponsorBlock(ui->sponsorblock_mode->currentIndex());
    for (QCheckBox *box : ui->sponsorblock_categories->findChildren<QCheckBox *>()) {
        // With the mode on and no box ticked the list stays empty, which fill shows as "sponsor"
        // the next time.
        if (box->isChecked() && extras.sponsorblock != OutputExtras::SponsorBlock::Off)
            extras.sponsorblock_categories << box->property("category").toString();
    }
    extras.file_date = OutputExtras::FileDate(ui->file_date->currentIndex());
    // A text that is no rate becomes 0, the same as no limit; accept has refused such a text
    // before it gets here, but another caller gets the 0.
    extras.rate_limit = kestrune::rate_from_text(ui->rate_limit->text().trimmed()).value_or(0);
    return extras;
}
