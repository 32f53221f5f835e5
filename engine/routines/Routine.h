#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

struct RoutineTask;

// A C++20 coroutine the World's scheduler runs, one step per frame:
//
//   Routine Blink(Node& node) {
//     for (;;) {
//       node.SetActive(!node.IsActiveSelf());
//       co_await WaitSeconds{0.5f};
//     }
//   }
//   component.StartRoutine(Blink(node));
//
// A routine may await another routine; the caller resumes when it finishes.
// The awaited routine runs as part of the caller and belongs to the caller's
// component, even when it is another component's member function.
// Write routines as member or free functions: a capturing lambda that is itself
// a coroutine dies before its body runs.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle || handle.done(); }
  void await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle, nullptr); }

 private:
  explicit Routine(Handle h) : handle(h) {}
  Handle handle;
};

// Resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume at the end of this frame, after drawing.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume once this many seconds of scaled game time have passed.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume once this many seconds of real time have passed (ignores timeScale).
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resume on the first frame the predicate holds; it is checked once per frame,
// starting with the next one. The predicate may stop or start routines.
//
// GCC 12 destroys temporaries inside a co_await expression twice, so a
// predicate written in place may only hold references and pointers (its
// closure must be trivially destructible; this is checked when compiling).
// Build anything that owns data as a named std::function and pass that:
//   std::function<bool()> ready = [name = std::string("x")] { ... };
//   co_await WaitUntil{ready};
struct WaitUntil {
  template <class F>
    requires std::is_invocable_r_v<bool, F&>
  explicit WaitUntil(F&& until) : predicate(std::forward<F>(until)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "a temporary predicate must capture only references and pointers; "
                  "pass a named std::function for anything that owns data");
  }
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Identifies a started routine for StopRoutine. Zero is "none".
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
