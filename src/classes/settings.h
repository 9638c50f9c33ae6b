#pragma once

#include <QDate>
#include <QDialog>
#include <QFileDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class SettingsManager;
class Ui_Settings;

namespace kestrune {
class LibraryStore;
}

// The Settings dialog: shows the store's record as a form and, on Save,
// replaces the record as a whole and writes the settings file. The widgets
// are its only working copy; Close and Escape drop any edits.
class SettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // Arguments as QFileDialog::getExistingDirectory takes them. Tests replace
    // it, since a native chooser cannot be driven from a test.
    using DirectoryChooser =
        std::function<QString(QWidget *parent, const QString &caption, const QString &directory,
                              QFileDialog::Options options)>;
    static DirectoryChooser directory_chooser;

Q_SIGNALS:
    // A Save that stored the record and wrote the file.
    void settingsSaved();

public Q_SLOTS:
    void toggle_video_fields();
    // -1 stands for the current item.
    void toggle_proxy_fields(int index = -1);
    void browse_directory();
    void populate_ui_from_settings();
    void save_settings();

public:
    // Why the form cannot be saved as it stands, naming the field, or an
    // empty text when it can. The field goes into *field.
    QString refusal(QWidget **field) const;

    // Adds the "Extras…" button, which opens the Extras dialog on the
    // extras kept in `library` (see ExtrasDialog), and a line under the
    // video format saying what that format gives.
    void show_extras(kestrune::LibraryStore *library, const std::optional<QDate> &engine_release);

    SettingsManager *settings_manager = nullptr;
    std::unique_ptr<Ui_Settings> ui;
    // Null until show_extras().
    QLabel *video_format_description = nullptr;

private:
    // The form keeps its English positions; a longer translation widens
    // what needs the room and moves what lies beside it.
    void fit_texts();
    // Room under the video format for the longest description of a format,
    // with what lies below moved down.
    void fit_format_description();
};
