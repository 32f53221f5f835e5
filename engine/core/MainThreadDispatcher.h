#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

namespace engine {

// Hands work from any thread to the main thread. Other threads Queue actions; the main
// thread Drains once per frame. Actions run one at a time outside the lock, so an action may
// queue more work (it runs in the same drain) and other threads never wait on a running
// action. An action that queues itself on every run keeps the drain going forever: use a
// routine for work that should resume next frame.
class MainThreadDispatcher {
public:
    using Action = std::function<void()>;
    using ErrorHandler = std::function<void(std::string_view message)>;

    // Any thread.
    void Queue(Action action);

    // Main thread. Runs actions in queue order until the queue is empty, including ones
    // queued while draining; returns how many ran (a throwing action counts). A throwing
    // action is reported to the error handler and the drain moves on.
    std::size_t Drain();

    // Any thread. Actions queued and not yet started.
    std::size_t Pending() const;

    // Main thread. The handler gets the exception's message. Without a handler, failures go
    // to stderr so they are never silent.
    void SetErrorHandler(ErrorHandler handler);

private:
    void ReportError(std::string_view message);

    mutable std::mutex mutex;
    std::deque<Action> actions;  // guarded by mutex
    ErrorHandler errorHandler;   // main thread only
};

}  // namespace engine
