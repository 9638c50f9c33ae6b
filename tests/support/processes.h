#pragma once

#include <QFile>
#include <QString>

// Whether a process is alive and not a zombie waiting to be reaped: a
// stopped engine that only its parent has not reaped yet counts as gone.
inline bool process_alive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}
