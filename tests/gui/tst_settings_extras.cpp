// The Extras dialog, reached from Settings: what it stores goes into the
// library, never into the settings file, and reaches the next download's
// engine arguments; what the engine in use cannot do is greyed out, saying
// why.

#include "classes/extras_dialog.h"
#include "classes/extras_setting.h"
#include "classes/mainwindow.h"
#include "classes/settings.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_extras.h"
#include "ui_form.h"
#include "ui_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using kestrune::OutputExtras;

namespace {

// Must be called before the step that opens the dialog: the zero timer fires once an event loop
// runs, which here is the dialog's own, while the opening call is still blocked. If no Dialog
// becomes the active modal widget within 20 s, the check returns from the timer's lambda and act
// is not run.
template <typename Dialog, typename Act> void on_next_modal(Act act) {
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dialog *>(QApplication::activeModalWidget()), 20000);
        act(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
    });
}

// A file that cannot be opened reads as empty, so a caller looking for absent text must first find
// some text that has to be there.
QByteArray read_all(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The values of the options in an argument list ("--sub-langs" → "en,de").
QString value_of(const QStringList &arguments, const QString &option) {
    // The first occurrence counts. An option that is missing or stands last gives an empty string;
    // for {"--limit-rate", "512000"} at is 0, 1 is below the size 2, and the result is "512000".
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

class TestSettingsExtras : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Made after the temporary home is in place and kept for all the tests; it records the engine
    // calls from which the download test reads its arguments.
    std::unique_ptr<FakeYtDlp> fake;

private Q_SLOTS:
    void initTestCase() {
        use_temporary_home(home);
        fake = std::make_unique<FakeYtDlp>();
    }

    void saved_extras_reach_the_next_download_and_not_the_settings_file() {
        QTemporaryDir downloads;
        SettingsManager &settings = SettingsManager::instance();
        // Stores one ordinary setting first, so that the settings file has a known key to be found
        // later, before the absence of the extras means anything.
        settings.set_settings({{"download_directory", downloads.path().toStdString()}});

        MainWindow window;
        // Read in the dialogs, checked once they are closed: a failed check
        // inside one would leave it open.
        QString format_line;
        bool languages_follow_subtitles = false;
        // Each step is queued before the click that needs it. Triggering the action opens
        // Settings, this callback queues the inner one and clicks the Extras button, and the inner
        // one fills in the form and closes both dialogs, so the nested calls can return.
        on_next_modal<SettingsDialog>([&](SettingsDialog *settings_dialog) {
            // The pointer is a parameter of the outer callback and is copied; the rest are locals
            // of the test, which outlive both dialogs.
            on_next_modal<ExtrasDialog>([&, settings_dialog](ExtrasDialog *dialog) {
                Ui_Extras &ui = *dialog->ui;
                // Two halves of one check: the field is disabled before a subtitle mode is chosen
                // and enabled after it. The &= below keeps a failure of the first half.
                languages_follow_subtitles = !ui.subtitle_languages->isEnabled();
                ui.subtitles_mode->setCurrentIndex(int(OutputExtras::Subtitles::Embedded));
                languages_follow_subtitles &= ui.subtitle_languages->isEnabled();
                QTest::keyClicks(ui.subtitle_languages, u"en, de"_s);
                ui.embed_thumbnail->click();
                ui.keep_chapters->click();
                ui.split_chapters->click();
                ui.sponsorblock_mode->setCurrentIndex(int(OutputExtras::SponsorBlock::Remove));
                // The sponsor category is not clicked although the expected value has it, so a
                // fresh form must come with it ticked.
                dialog->findChild<QCheckBox *>(u"sponsorblock_selfpromo"_s)->click();
                QTest::keyClicks(ui.rate_limit, u"500K"_s);
                // Extras is accepted before Settings is saved and closed; the library check after
                // the dialogs covers the result of the whole sequence.
                ui.button_box->button(QDialogButtonBox::Ok)->click();
                settings_dialog->ui->save_button->click();
                settings_dialog->ui->close_button->click();
            });
            settings_dialog->ui->pref_vid_format_dropdown->setCurrentText(u"avi"_s);
            format_line =
                settings_dialog->findChild<QLabel *>(u"video_format_description"_s)->text();
            settings_dialog->findChild<QPushButton *>(u"extras_button"_s)->click();
        });
        window.ui->actionSettings->trigger();
        // What the chosen format gives is said under it.
        QVERIFY2(format_line.startsWith(u"AVI: re-encoded"_s), qPrintable(format_line));
        QVERIFY(languages_follow_subtitles);

        OutputExtras expected;
        expected.subtitles = OutputExtras::Subtitles::Embedded;
        expected.subtitle_languages = {u"en"_s, u"de"_s};
        expected.embed_thumbnail = true;
        expected.chapters = OutputExtras::Chapters::Split;
        expected.sponsorblock = OutputExtras::SponsorBlock::Remove;
        expected.sponsorblock_categories = {u"sponsor"_s, u"selfpromo"_s};
        // The typed 500K counts in units of 1024: 500 * 1024 = 512000, the plain number that
        // --limit-rate carries below.
        expected.rate_limit = 500 * 1024;
        QCOMPARE(kestrune::stored_output_extras(*window.library), expected);
        const QByteArray settings_file = read_all(settings.config_file_path());
        QVERIFY(settings_file.contains("download_directory"));
        for (const char *extra : {"output_extras", "sponsor", "subtitle", "chapter"})
            QVERIFY2(!settings_file.contains(extra), extra);

        window.reinit_model();
        window.show_videos({{u"Clip"_s, u"a1"_s}});
        set_tick(*window.model, 0, Qt::Checked);
        window.dl_vids();
        QTRY_VERIFY_WITH_TIMEOUT(window.download_manager->idle(), 30000);
        QStringList arguments;
        // The engine may be called for other purposes too, so calls are told apart by
        // --no-playlist and the last match wins. With no match the list stays empty and the first
        // check below fails.
        for (const QStringList &call : fake->calls()) {
            if (call.contains(u"--no-playlist"_s))
                arguments = call;
        }
        QVERIFY(arguments.contains(u"--embed-subs"_s));
        QCOMPARE(value_of(arguments, u"--sub-langs"_s), u"en,de"_s);
        QVERIFY(arguments.contains(u"--embed-thumbnail"_s));
        QVERIFY(arguments.contains(u"--split-chapters"_s));
        QCOMPARE(value_of(arguments, u"--sponsorblock-remove"_s), u"sponsor,selfpromo"_s);
        QCOMPARE(value_of(arguments, u"--limit-rate"_s), u"512000"_s);
    }

    void what_the_engine_cannot_do_is_greyed_with_the_reason_data() {
        QTest::addColumn<QDate>("release");
        QTest::addColumn<bool>("hook");
        QTest::addRow("2023.03.04") << QDate(2023, 3, 4) << false;
        QTest::addRow("2026.08.19") << QDate(2026, 8, 19) << true;
    }

    void what_the_engine_cannot_do_is_greyed_with_the_reason() {
        QFETCH(QDate, release);
        QFETCH(bool, hook);
        QTemporaryDir dir;
        kestrune::LibraryStore library(dir.filePath(u"library.sqlite"_s));
        OutputExtras extras;
        extras.sponsorblock = OutputExtras::SponsorBlock::Mark;
        extras.sponsorblock_categories = {u"hook"_s};
        kestrune::store_output_extras(library, extras);

        // The release is handed in directly, so the outcome depends on the row and not on the fake
        // engine's version.
        ExtrasDialog dialog(library, release);
        const auto *box = dialog.findChild<QCheckBox *>(u"sponsorblock_hook"_s);
        QVERIFY(box);
        QCOMPARE(box->isEnabled(), hook);
        QCOMPARE(box->toolTip().contains(u"needs a newer yt-dlp"_s), !hook);
        // A choice the engine cannot act on is kept for a newer one.
        QVERIFY(box->isChecked());
        // In the 2023.03.04 row the hook box is disabled yet ticked, so the form has to be read by
        // tick and not by enabled state; otherwise accepting the dialog would drop the stored
        // choice.
        QCOMPARE(dialog.extras_from_form(), extras);
        // Greying goes by category: sponsor stays available in both rows.
        QVERIFY(dialog.findChild<QCheckBox *>(u"sponsorblock_sponsor"_s)->isEnabled());
    }

    void a_speed_limit_that_is_no_speed_is_refused() {
        QTemporaryDir dir;
        kestrune::LibraryStore library(dir.filePath(u"library.sqlite"_s));
        ExtrasDialog dialog(library, std::nullopt);
        dialog.ui->rate_limit->setText(u"fast"_s);
        // The refusal has two outputs: the message, empty when the form is acceptable, and the
        // field at fault.
        QWidget *field = nullptr;
        QVERIFY(dialog.refusal(&field).contains(u"\"fast\""_s));
        QCOMPARE(field, dialog.ui->rate_limit);
        dialog.ui->rate_limit->setText(u"4.2M"_s);
        QVERIFY(dialog.refusal(&field).isEmpty());
    }
};

QTEST_MAIN(TestSettingsExtras)
#include "tst_settings_extras.moc"
