#pragma once

#include <QMetaType>
#include <QString>

// One progress record of a download worker: the row index in decimal and the
// percentage text, such as "45.3 %".
struct ProgressReport {
    QString index;
    QString progress;

    friend bool operator==(const ProgressReport &, const ProgressReport &) = default;
};

Q_DECLARE_METATYPE(ProgressReport)
