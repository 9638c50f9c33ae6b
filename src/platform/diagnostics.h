#pragma once

#include <QString>

#include <functional>

namespace kestrune {

// Writes one diagnostic line to standard output, whole, from any thread.
void diagnostic_line(const QString &line);

// Tests read the lines through this; every line still goes to standard output.
// An empty function removes the reader.
void set_diagnostic_reader(std::function<void(const QString &line)> reader);

} // namespace kestrune
