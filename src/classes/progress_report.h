#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One progress record of a download worker: the row index in decimal, the
// share done as a number and as the cell's text, such as "45.3 %". The
// engine's speed and time left, when it knows them, ride along as the text of
// the cell's tool tip.
struct ProgressReport {
    QString index;
    QString progress;
    std::optional<QString> tool_tip = std::nullopt;
    double percent = 0;

    friend bool operator==(const ProgressReport &, const ProgressReport &) = default;
};

Q_DECLARE_METATYPE(ProgressReport)
