#pragma once

#include <memory>
#include <mutex>

namespace kestrune {

// The process-wide instance of an outside-component client: the real one by
// default, made on first use, and replaceable by tests. Workers on other
// threads ask for it while the GUI thread may be replacing it, hence the lock;
// a caller keeps its shared_ptr, so a replacement never pulls a client out
// from under a run in progress.
template <typename Interface, typename Default> class ClientSlot {
public:
    std::shared_ptr<Interface> get() {
        const std::lock_guard lock(mutex_);
        if (!client_)
            client_ = std::make_shared<Default>();
        return client_;
    }

    void set(std::shared_ptr<Interface> client) {
        const std::lock_guard lock(mutex_);
        client_ = std::move(client);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<Interface> client_;
};

} // namespace kestrune
