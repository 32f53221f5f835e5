/*
 * Passes work between threads through a mutex-guarded deque: Queue appends at the back, and Drain
 * takes from the front and runs each action on its own thread. Exceptions are caught per action
 * and go to ReportError, so one failure does not stop the rest.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace engine {

void MainThreadDispatcher::Queue(Action action) {
    const std::lock_guard lock(mutex);
    actions.push_back(std::move(action));
}

std::size_t MainThreadDispatcher::Drain() {
    std::size_t ran = 0;
    for (;;) {
        Action action;
        {
            // The lock must end before the action runs: an action that calls Queue would otherwise
            // lock the same non-recursive mutex twice.
            const std::lock_guard lock(mutex);
            if (actions.empty()) return ran;
            action = std::move(actions.front());
            actions.pop_front();
        }
        ++ran;
        try {
            action();
        } catch (const std::exception& e) {
            ReportError(e.what());
        } catch (...) {
            ReportError("unknown exception (not a std::exception)");
        }
    }
}

std::size_t MainThreadDispatcher::Pending() const {
    const std::lock_guard lock(mutex);
    return actions.size();
}

void MainThreadDispatcher::SetErrorHandler(ErrorHandler handler) {
    errorHandler = std::move(handler);
}

void MainThreadDispatcher::ReportError(std::string_view message) {
    if (!errorHandler) {
        // A string_view need not end in a null character, so its length is passed along.
        std::fprintf(stderr, "main-thread action failed: %.*s\n", static_cast<int>(message.size()),
                     message.data());
        return;
    }
    // The handler runs inside the frame too; nothing may escape it.
    try {
        errorHandler(message);
    } catch (...) {
        std::fprintf(stderr, "main-thread action failed (error handler threw too): %.*s\n",
                     static_cast<int>(message.size()), message.data());
    }
}

}  // namespace engine
