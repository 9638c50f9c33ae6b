/*
 * Writes diagnostic lines under one mutex, which covers the write, the flush and the reader, so
 * lines from different threads never mix.
 */
#include "platform/diagnostics.h"

#include <cstdio>
#include <mutex>

namespace kestrune {

namespace {

std::mutex &output_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString &)> &reader() {
    static std::function<void(const QString &)> function;
    return function;
}

} // namespace

void diagnostic_line(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(output_mutex());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    // The reader runs with the mutex held, so it must not call diagnostic_line() or
    // set_diagnostic_reader().
    if (reader())
        reader()(line);
}

void set_diagnostic_reader(std::function<void(const QString &line)> function) {
    const std::lock_guard lock(output_mutex());
    reader() = std::move(function);
}

} // namespace kestrune
