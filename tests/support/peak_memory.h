#pragma once

#include <QByteArray>
#include <QFile>

// The process's peak resident memory so far, in KiB (Linux); -1 elsewhere.
inline qint64 peak_memory_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

#ifdef __SANITIZE_ADDRESS__
#include <cstddef>
// The sanitizer's runtime has it; its header is not always installed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define KESTRUNE_LIVE_HEAP 1
#endif

// Bytes allocated and not yet freed, where the address sanitizer counts
// them; -1 elsewhere. Under the sanitizer the resident size follows the
// bytes that passed through (freed blocks wait in its quarantine), so what
// a piece of code holds shows here and not there.
inline qint64 live_heap_bytes() {
#ifdef KESTRUNE_LIVE_HEAP
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}
