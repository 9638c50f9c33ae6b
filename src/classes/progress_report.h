#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One progress record of a download worker: the row index in decimal and the
// percentage text, such as "45.3 %". The engine's speed and time left, when it
// knows them, ride along as the text of the cell's tool tip.
struct ProgressReport {
    QString index;
    QString progress;
    std::optional<QString> tool_tip = std::nullopt;

    friend bool operator==(const ProgressReport &, const ProgressReport &) = default;
};

Q_DECLARE_METATYPE(ProgressReport)
