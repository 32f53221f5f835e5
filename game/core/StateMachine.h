#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

// A callback without arguments. It may hold several calls, run in the order
// they were added; empty means nothing to run.
class SMDelegate {
 public:
  SMDelegate() = default;
  // Implicit on purpose: a lambda or function reads as a one-call delegate.
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, SMDelegate>>>
  SMDelegate(F&& call) {  // NOLINT(google-explicit-constructor)
    std::function<void()> wrapped(std::forward<F>(call));
    if (wrapped) calls.push_back(std::move(wrapped));
  }
  SMDelegate& operator+=(std::function<void()> call) {
    if (call) calls.push_back(std::move(call));
    return *this;
  }
  bool IsEmpty() const { return calls.empty(); }
  explicit operator bool() const { return !calls.empty(); }
  void operator()() const {
    for (const auto& call : calls) call();
  }

 private:
  std::vector<std::function<void()>> calls;
};

class State {
 public:
  explicit State(std::string stateName) : name(std::move(stateName)) {}
  std::string name;
  SMDelegate onUpdate;

  void Update() const { onUpdate(); }
};

class Transition {
 public:
  State* source = nullptr;
  State* target = nullptr;
  std::string triggerAction;
  SMDelegate onTransiteOut;
  SMDelegate onTransiteIn;

  // Out-callback first, then in-callback.
  void Execute() const {
    onTransiteOut();
    onTransiteIn();
  }
};

// String-keyed state machine. States and transitions are only ever added.
// Unknown names and duplicate states are programming errors: the call throws
// std::logic_error and changes nothing.
class StateMachine {
 public:
  State& CreateState(const std::string& name, SMDelegate onUpdateDelegate);
  Transition& CreateTransition(const std::string& source, const std::string& target, const std::string& triggerEvent,
                               SMDelegate onTransiteOut = {}, SMDelegate onTransiteIn = {});
  // Switches at once; no transition callback runs.
  void SetCurrentState(const std::string& name);
  // Fires every transition of the current state with this trigger, in creation
  // order; the machine reports the source state until each one's callbacks return.
  // A trigger the current state does not know does nothing.
  void ProcessTriggerEvent(std::string_view triggerName);
  // The current state's per-frame callback; nothing before a state is current.
  void Update();

  const State* CurrentState() const { return currentState; }
  // Empty before a state is current.
  const std::string& CurrentStateName() const;
  bool HasState(std::string_view name) const { return states.find(name) != states.end(); }
  // The transitions leaving a state, in creation order (empty for an unknown state).
  const std::vector<std::unique_ptr<Transition>>& TransitionsOf(std::string_view name) const;

 private:
  State& Require(std::string_view name) const;

  std::map<std::string, std::unique_ptr<State>, std::less<>> states;
  std::map<const State*, std::vector<std::unique_ptr<Transition>>> transitions;
  State* currentState = nullptr;
};

}  // namespace game
