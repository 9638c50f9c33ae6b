#include "classes/settings.h"

#include "classes/dialogs.h"
#include "classes/settings_manager.h"
#include "classes/settings_text.h"
#include "ui_settings.h"

#include <QDir>

using namespace Qt::StringLiterals;

SettingsDialog::DirectoryChooser SettingsDialog::directory_chooser =
    [](QWidget *parent, const QString &caption, const QString &directory,
       QFileDialog::Options options) {
        return QFileDialog::getExistingDirectory(parent, caption, directory, options);
    };

namespace {

// A hand-edited record may hold another JSON type under a key, or lack it;
// such a value selects nothing and the dropdown keeps its current item.
void select_stored_text(QComboBox *dropdown, const SettingsRecord &record, const char *key) {
    const std::optional<QString> text = kestrune::record_text(record, key);
    if (!text)
        return;
    const int index = dropdown->findText(*text);
    if (index >= 0)
        dropdown->setCurrentIndex(index);
}

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent) {
    settings_manager = &SettingsManager::instance();
    ui = std::make_unique<Ui_Settings>();
    ui->setupUi(this);

    connect(ui->browse_btn, &QPushButton::clicked, this, &SettingsDialog::browse_directory);
    connect(ui->close_button, &QPushButton::clicked, this, &SettingsDialog::close);
    connect(ui->proxy_server_type, &QComboBox::currentIndexChanged, this,
            &SettingsDialog::toggle_proxy_fields);
    connect(ui->save_button, &QPushButton::clicked, this, &SettingsDialog::save_settings);

    toggle_proxy_fields();
    toggle_video_fields();
    connect(ui->check_audio_only, &QCheckBox::stateChanged, this,
            &SettingsDialog::toggle_video_fields);
    toggle_video_fields();

    // The toggles are connected by now, so filling the form also settles
    // which fields are enabled.
    populate_ui_from_settings();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::toggle_video_fields() {
    const bool audio_only = ui->check_audio_only->isChecked();
    ui->pref_vid_format_dropdown->setEnabled(!audio_only);
    ui->pref_vid_quality_dropdown->setEnabled(!audio_only);
    ui->pref_aud_format_dropdown->setEnabled(audio_only);
    ui->pref_aud_quality_dropdown->setEnabled(audio_only);
}

void SettingsDialog::toggle_proxy_fields(int index) {
    const QString type =
        index == -1 ? ui->proxy_server_type->currentText() : ui->proxy_server_type->itemText(index);
    const bool proxy = type != u"None"_s;
    ui->proxy_server_addr->setEnabled(proxy);
    ui->proxy_server_port->setEnabled(proxy);
}

void SettingsDialog::browse_directory() {
    const QString directory =
        directory_chooser(this, u"Select Directory"_s, QString(), QFileDialog::Options());
    if (!directory.isEmpty())
        ui->save_downloads_edit->setText(directory);
}

void SettingsDialog::populate_ui_from_settings() {
    const SettingsRecord &record = settings_manager->settings();
    const QString default_directory = settings_manager->set_default_directory();

    // Only a missing key falls back to the default; a value of another type
    // (a hand edit) shows as an empty field rather than hiding the problem.
    const bool has_directory = record.is_object() && record.contains("download_directory");
    ui->save_downloads_edit->setText(
        has_directory ? kestrune::record_text(record, "download_directory").value_or(QString())
                      : default_directory);

    select_stored_text(ui->pref_vid_format_dropdown, record, "preferred_video_format");
    select_stored_text(ui->pref_aud_format_dropdown, record, "preferred_audio_format");
    select_stored_text(ui->pref_vid_quality_dropdown, record, "preferred_video_quality");
    select_stored_text(ui->pref_aud_quality_dropdown, record, "preferred_audio_quality");
    select_stored_text(ui->proxy_server_type, record, "proxy_server_type");

    ui->proxy_server_addr->setText(
        kestrune::record_text(record, "proxy_server_addr").value_or(QString()));
    ui->proxy_server_port->setText(
        kestrune::record_text(record, "proxy_server_port").value_or(QString()));

    // Last, so that ticking it runs the connected toggle on a complete form.
    ui->check_audio_only->setChecked(kestrune::record_flag(record, "audio_only"));
}

void SettingsDialog::save_settings() {
    SettingsRecord record = SettingsRecord::object();
    record["download_directory"] = ui->save_downloads_edit->text().toStdString();
    record["preferred_video_format"] = ui->pref_vid_format_dropdown->currentText().toStdString();
    record["preferred_audio_format"] = ui->pref_aud_format_dropdown->currentText().toStdString();
    record["preferred_video_quality"] = ui->pref_vid_quality_dropdown->currentText().toStdString();
    record["preferred_audio_quality"] = ui->pref_aud_quality_dropdown->currentText().toStdString();
    record["proxy_server_type"] = ui->proxy_server_type->currentText().toStdString();
    record["proxy_server_addr"] = ui->proxy_server_addr->text().toStdString();
    record["proxy_server_port"] = ui->proxy_server_port->text().toStdString();
    record["audio_only"] = ui->check_audio_only->isChecked();

    // The new record takes effect for the next rebuild and downloads even
    // when the file cannot be written; the user must learn that it will not
    // survive a restart, and the file keeps its previous content.
    settings_manager->set_settings(std::move(record));
    QString error;
    if (!settings_manager->save_settings_to_file(settings_manager->settings(), &error)) {
        CustomDialog message(u"Settings error"_s,
                             u"The settings could not be saved to "_s +
                                 QDir::toNativeSeparators(settings_manager->config_file_path()) +
                                 u": "_s + error);
        message.exec();
    }
}
