/*
 * Runs work() inside a scope that holds the stop token interrupt() triggers from another thread.
 */
#include "platform/engine_worker.h"

#include "platform/ytdlp_runner.h"

namespace kestrune {

void EngineWorker::interrupt() {
    requestInterruption();
    stop_source_.request_stop();
}

void EngineWorker::run() {
    const EngineStopScope scope(stop_source_.get_token());
    work();
}

} // namespace kestrune
