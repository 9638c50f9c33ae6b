#pragma once

#include "platform/output_extras.h"

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>

class Ui_Extras;

namespace kestrune {
class LibraryStore;
}

// The Extras dialog, reached from Settings: subtitles, metadata, thumbnail,
// chapters, SponsorBlock, the file date and a speed limit, kept in the
// library (not in the settings file). What the engine released on the given
// date cannot do (an unknown date counts as the oldest supported release)
// is greyed out, saying why. OK stores the form; downloads queued from then
// on take it.
class ExtrasDialog final : public QDialog {
    Q_OBJECT
public:
    ExtrasDialog(kestrune::LibraryStore &library, const std::optional<QDate> &engine_release,
                 QWidget *parent = nullptr);
    ~ExtrasDialog() override;

    // The extras as the form shows them.
    kestrune::OutputExtras extras_from_form() const;
    // Why the form cannot be stored as it stands, naming the field, or an
    // empty text when it can. The field goes into *field.
    QString refusal(QWidget **field) const;

    std::unique_ptr<Ui_Extras> ui;

public Q_SLOTS:
    void accept() override;

private:
    void fill(const kestrune::OutputExtras &extras);
    void toggle_fields();

    kestrune::LibraryStore &library_;
    std::optional<QDate> engine_release_;
};
