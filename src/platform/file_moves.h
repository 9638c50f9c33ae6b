#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrune {

// Why a move of a file did not happen.
enum class MoveFailure {
    None,
    NameTaken,        // something already has the new name
    SharingViolation, // another program holds the file open (Windows)
    AccessDenied,     // the system refused; on Windows often a file held open
    Other,
};

// How the file system treats a move, as a parameter so that the Windows
// rules can be exercised on any system.
struct MoveRules {
    // Antivirus scanners and the search indexer open a fresh file for a
    // moment just after it is written; on Windows that makes a move fail
    // with a sharing violation or "access denied" that goes away by itself.
    bool retry_held_files = false;

    static MoveRules posix() { return {}; }
    static MoveRules windows() { return {true}; }
    static MoveRules native();
};

// Whether a move that failed for `failure` on its `attempt`-th try (1 for the
// first) is tried again, and after how long; nothing means it fails now.
// The waits add up to about five seconds.
std::optional<std::chrono::milliseconds> retry_after(const MoveRules &rules, MoveFailure failure,
                                                     int attempt);

struct MoveResult {
    MoveFailure failure = MoveFailure::None;
    QString error; // the system's words, when it failed

    bool moved() const { return failure == MoveFailure::None; }
};

// Moves `from` to `to` (in one directory or at least one file system) in one
// step, never replacing anything that has the name `to`, not even a file
// that appears there while the move happens. Tries again as retry_after()
// says.
MoveResult move_without_replacing(const QString &from, const QString &to,
                                  const MoveRules &rules = MoveRules::native());

// One try of a move of `from` to `to` that replaces what has the name `to`.
MoveResult move_replacing(const QString &from, const QString &to);

// Calls `attempt` until it succeeds or retry_after() says to give up,
// sleeping in between; the last result.
MoveResult with_retries(const MoveRules &rules, const std::function<MoveResult()> &attempt);

} // namespace kestrune
