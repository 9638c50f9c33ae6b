#pragma once

#include <QFile>
#include <QString>
#include <QThread>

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

// Whether a process that was sent SIGKILL is gone within `ms`, waiting
// without handling any event: a killed process on a busy machine needs a
// moment of the processor to die, which is not a stop left undone.
inline bool process_gone_within(qint64 pid, int ms) {
    for (int waited = 0; process_alive(pid); waited += 10) {
        if (waited >= ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}
