#include "classes/settings.h"

#include "classes/constants.h"
#include "classes/dialogs.h"
#include "classes/engine_options.h"
#include "classes/extras_dialog.h"
#include "classes/settings_manager.h"
#include "classes/settings_text.h"
#include "ui_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryFile>

#include <algorithm>

using namespace Qt::StringLiterals;

SettingsDialog::DirectoryChooser SettingsDialog::directory_chooser =
    [](QWidget *parent, const QString &caption, const QString &directory,
       QFileDialog::Options options) {
        return QFileDialog::getExistingDirectory(parent, caption, directory, options);
    };

namespace {

// A hand-edited record may hold another JSON type under a key, or lack it;
// such a value selects nothing and the dropdown keeps its current item. A
// first start stores engine values ("1080p", "best") rather than display
// texts: they select the item they stand for, so that a Save without changes
// keeps the same choice.
void select_stored_text(QComboBox *dropdown, const SettingsRecord &record, const char *key) {
    const std::optional<QString> text = kestrune::record_text(record, key);
    if (!text)
        return;
    const kestrune::SettingValue *entry =
        kestrune::find_setting_value(QString::fromLatin1(key), *text);
    const int index = dropdown->findData(entry ? entry->display : *text);
    if (index >= 0)
        dropdown->setCurrentIndex(index);
}

// The settings file holds the English item texts whatever language the
// dialog shows, so every item keeps its English text as its data: the form
// translated them already, and the translation is found back among the
// texts a dropdown can hold.
void keep_source_texts(QComboBox *dropdown, const char *key) {
    static const QStringList proxy_types{u"None"_s, u"HTTPS"_s, u"SOCKS4"_s, u"SOCKS5"_s};
    QStringList sources = proxy_types;
    if (const kestrune::SettingTable *table = kestrune::settings_table(QString::fromLatin1(key))) {
        sources.clear();
        for (const kestrune::SettingValue &entry : table->entries)
            sources << entry.display;
    }
    for (int i = 0; i < dropdown->count(); ++i) {
        QString source = dropdown->itemText(i);
        for (const QString &candidate : sources) {
            if (QCoreApplication::translate("Settings", candidate.toUtf8().constData()) == source) {
                source = candidate;
                break;
            }
        }
        dropdown->setItemData(i, source);
    }
}

QString stored_text(const QComboBox *dropdown) {
    return dropdown->currentData().toString();
}

// Whether files can be written in the directory, once it exists: the nearest
// part of the path that exists must be a directory that takes a new file.
// Tried for real, since permission bits say nothing about a read-only file
// system, and nothing for the administrator.
bool can_hold_downloads(const QString &directory) {
    QString path = QDir::cleanPath(QDir(directory.isEmpty() ? u"."_s : directory).absolutePath());
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return false;
        path = parent;
    }
    if (!QFileInfo(path).isDir())
        return false;
    QTemporaryFile probe(path + u"/.kestrune-write-test-XXXXXX"_s);
    return probe.open();
}

// The right edge of the rightmost of `widgets`.
int right_edge(const QList<QWidget *> &widgets) {
    int edge = 0;
    for (const QWidget *widget : widgets)
        edge = std::max(edge, widget->x() + widget->width());
    return edge;
}

// A row of the form grown to what its layout needs, never shrunk.
void grow_to_layout(QWidget *row) {
    const QSize needed = row->layout()->minimumSize();
    row->resize(std::max(row->width(), needed.width()), std::max(row->height(), needed.height()));
}

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent) {
    settings_manager = &SettingsManager::instance();
    ui = std::make_unique<Ui_Settings>();
    ui->setupUi(this);
    keep_source_texts(ui->pref_vid_format_dropdown, "preferred_video_format");
    keep_source_texts(ui->pref_aud_format_dropdown, "preferred_audio_format");
    keep_source_texts(ui->pref_vid_quality_dropdown, "preferred_video_quality");
    keep_source_texts(ui->pref_aud_quality_dropdown, "preferred_audio_quality");
    keep_source_texts(ui->proxy_server_type, "proxy_server_type");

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
    fit_texts();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::fit_texts() {
    // Sizes are asked for as the style will show them.
    ensurePolished();
    Ui_Settings &form = *ui;
    // The short rows share their height with the audio-only column.
    const QList<QWidget *> short_rows{form.layoutWidget_2, form.layoutWidget, form.layoutWidget_4,
                                      form.layoutWidget_3};
    QWidget *column = form.layoutWidget_7;
    const QList<QWidget *> right_side{column, form.layoutWidget_5, form.layoutWidget_6};
    auto *extras = findChild<QPushButton *>(u"extras_button"_s);
    const int column_gap = column->x() - right_edge(short_rows);
    const int right_margin = width() - right_edge(right_side);
    const int button_gap = form.close_button->x() - right_edge({form.save_button});
    const int button_margin = width() - right_edge({form.close_button});

    for (QWidget *row : short_rows + right_side)
        grow_to_layout(row);
    column->move(std::max(column->x(), right_edge(short_rows) + column_gap), column->y());
    QList<QPushButton *> buttons{form.save_button, form.close_button};
    if (extras)
        buttons << extras;
    for (QPushButton *button : buttons)
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());

    const int buttons_from = extras ? right_edge({extras}) + button_gap : form.layoutWidget_6->x();
    const int wanted = std::max(right_edge(right_side) + right_margin,
                                buttons_from + form.save_button->width() + button_gap +
                                    form.close_button->width() + button_margin);
    resize(std::max(width(), wanted), height());
    // Save and Close keep to the right edge.
    form.close_button->move(width() - button_margin - form.close_button->width(),
                            form.close_button->y());
    form.save_button->move(form.close_button->x() - button_gap - form.save_button->width(),
                           form.save_button->y());
}

void SettingsDialog::fit_format_description() {
    QLabel *label = video_format_description;
    int needed = label->height();
    const kestrune::SettingTable *formats = kestrune::settings_table(u"preferred_video_format"_s);
    for (const kestrune::SettingValue &format : formats->entries) {
        const QString text = kestrune::video_format_description(format.display);
        needed = std::max(needed,
                          QFontMetrics(label->font())
                              .boundingRect(QRect(0, 0, label->width(), 0), Qt::TextWordWrap, text)
                              .height());
    }
    const int extra = needed - label->height();
    if (extra <= 0)
        return;
    for (QWidget *widget : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (widget->y() > label->y())
            widget->move(widget->x(), widget->y() + extra);
    }
    label->resize(label->width(), needed);
    resize(width(), height() + extra);
}

void SettingsDialog::toggle_video_fields() {
    const bool audio_only = ui->check_audio_only->isChecked();
    ui->pref_vid_format_dropdown->setEnabled(!audio_only);
    ui->pref_vid_quality_dropdown->setEnabled(!audio_only);
    ui->pref_aud_format_dropdown->setEnabled(audio_only);
    ui->pref_aud_quality_dropdown->setEnabled(audio_only);
    if (video_format_description)
        video_format_description->setEnabled(!audio_only);
}

void SettingsDialog::toggle_proxy_fields(int index) {
    const QString type = index == -1 ? stored_text(ui->proxy_server_type)
                                     : ui->proxy_server_type->itemData(index).toString();
    const bool proxy = type != u"None"_s;
    ui->proxy_server_addr->setEnabled(proxy);
    ui->proxy_server_port->setEnabled(proxy);
}

void SettingsDialog::browse_directory() {
    // Starts where downloads go now, not wherever the process happens to be.
    const QString directory = directory_chooser(
        this, tr("Select Directory"), ui->save_downloads_edit->text(), QFileDialog::Options());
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

QString SettingsDialog::refusal(QWidget **field) const {
    // Each of these would make every download fail later with an engine
    // message that names no setting.
    const QString directory = ui->save_downloads_edit->text();
    if (!can_hold_downloads(directory)) {
        *field = ui->save_downloads_edit;
        return tr("Save downloads to: the folder \"%1\" cannot be created or written to. "
                  "Choose another folder.")
            .arg(directory);
    }
    if (stored_text(ui->proxy_server_type) == u"None")
        return {};
    const QString server = ui->proxy_server_addr->text();
    if (server.isEmpty()) {
        *field = ui->proxy_server_addr;
        return tr("Server: a proxy of type %1 needs a server. Enter one, or choose \"%2\".")
            .arg(ui->proxy_server_type->currentText(), ui->proxy_server_type->itemText(0));
    }
    if (std::any_of(server.cbegin(), server.cend(), [](QChar c) { return c.isSpace(); })) {
        *field = ui->proxy_server_addr;
        return tr("Server: \"%1\" holds a space; a server name or address has none.").arg(server);
    }
    // Digits only: the text goes into the proxy address as it stands, so a
    // sign or a space that a number parser would skip must not pass.
    const QString port_text = ui->proxy_server_port->text();
    const bool digits = !port_text.isEmpty() && port_text.size() <= 5 &&
                        std::all_of(port_text.cbegin(), port_text.cend(),
                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int port = digits ? port_text.toInt() : 0;
    if (port < 1 || port > 65535) {
        *field = ui->proxy_server_port;
        return tr("Port: \"%1\" is not a port; enter a number from 1 to 65535.")
            .arg(ui->proxy_server_port->text());
    }
    return {};
}

void SettingsDialog::save_settings() {
    QWidget *field = nullptr;
    const QString why = refusal(&field);
    if (!why.isEmpty()) {
        CustomDialog message(tr("Settings error"), why);
        message.exec();
        // Back to the field at fault, its text selected for retyping.
        field->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->selectAll();
        return;
    }

    SettingsRecord record = SettingsRecord::object();
    record["download_directory"] = ui->save_downloads_edit->text().toStdString();
    record["preferred_video_format"] = stored_text(ui->pref_vid_format_dropdown).toStdString();
    record["preferred_audio_format"] = stored_text(ui->pref_aud_format_dropdown).toStdString();
    record["preferred_video_quality"] = stored_text(ui->pref_vid_quality_dropdown).toStdString();
    record["preferred_audio_quality"] = stored_text(ui->pref_aud_quality_dropdown).toStdString();
    record["proxy_server_type"] = stored_text(ui->proxy_server_type).toStdString();
    record["proxy_server_addr"] = ui->proxy_server_addr->text().toStdString();
    record["proxy_server_port"] = ui->proxy_server_port->text().toStdString();
    record["audio_only"] = ui->check_audio_only->isChecked();

    // The new record takes effect for the next rebuild and downloads even
    // when the file cannot be written; the user must learn that it will not
    // survive a restart, and the file keeps its previous content.
    settings_manager->set_settings(std::move(record));
    QString error;
    if (!settings_manager->save_settings_to_file(settings_manager->settings(), &error)) {
        CustomDialog message(
            tr("Settings error"),
            tr("The settings could not be saved to %1: %2")
                .arg(QDir::toNativeSeparators(settings_manager->config_file_path()), error));
        message.exec();
        return;
    }
    Q_EMIT settingsSaved();
}

void SettingsDialog::show_extras(kestrune::LibraryStore *library,
                                 const std::optional<QDate> &engine_release) {
    // Added to the form only here, beside its fixed layout: the extras are
    // the library's, and a dialog without one has none to show.
    video_format_description = new QLabel(this);
    video_format_description->setObjectName(u"video_format_description"_s);
    video_format_description->setWordWrap(true);
    video_format_description->setGeometry(20, 156, 400, 30);
    // Described by the item's English text, which the format table knows.
    const auto describe = [this] {
        video_format_description->setText(
            kestrune::video_format_description(stored_text(ui->pref_vid_format_dropdown)));
    };
    describe();
    connect(ui->pref_vid_format_dropdown, &QComboBox::currentIndexChanged, this, describe);
    toggle_video_fields();
    video_format_description->show();

    auto *extras = new QPushButton(tr("Extras…"), this);
    extras->setObjectName(u"extras_button"_s);
    extras->setToolTip(tr("Subtitles, metadata, thumbnail, chapters, SponsorBlock, file date and "
                          "speed limit"));
    extras->setGeometry(20, 480, 100, 22);
    extras->show();
    fit_texts();
    fit_format_description();
    connect(extras, &QPushButton::clicked, this, [this, library, engine_release] {
        ExtrasDialog dialog(*library, engine_release, this);
        dialog.exec();
    });
}
