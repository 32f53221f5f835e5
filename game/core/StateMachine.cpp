/*
 * Runs a machine of named states in which triggers move it from one state to another. States must
 * exist before the transitions that name them, and one must be current before a trigger is fired,
 * or the call throws. A trigger searches the transitions leaving the current state, runs the
 * callbacks of those that match and then changes state. States and transitions are held by
 * pointer, so references handed out stay valid as more are added.
 */
#include "game/core/StateMachine.h"

#include <stdexcept>

namespace game {

State& StateMachine::CreateState(const std::string& name, SMDelegate onUpdateDelegate) {
  if (states.find(name) != states.end()) throw std::logic_error("StateMachine: state registered twice: " + name);
  auto state = std::make_unique<State>(name);
  state->onUpdate = std::move(onUpdateDelegate);
  State& ref = *state;
  states.emplace(name, std::move(state));
  // Creates an empty list at once, because ProcessTriggerEvent looks it up with at(), which would
  // throw for a state with no way out.
  transitions[&ref];
  return ref;
}

State& StateMachine::Require(std::string_view name) const {
  auto it = states.find(name);
  if (it == states.end()) throw std::logic_error("StateMachine: unknown state: " + std::string(name));
  return *it->second;
}

Transition& StateMachine::CreateTransition(const std::string& source, const std::string& target,
                                           const std::string& triggerEvent, SMDelegate onTransiteOut,
                                           SMDelegate onTransiteIn) {
  // Both names are resolved before anything is stored, so an unknown one leaves no half-made
  // transition.
  State& from = Require(source);
  State& to = Require(target);
  auto transition = std::make_unique<Transition>();
  transition->source = &from;
  transition->target = &to;
  transition->triggerAction = triggerEvent;
  transition->onTransiteOut = std::move(onTransiteOut);
  transition->onTransiteIn = std::move(onTransiteIn);
  auto& list = transitions[&from];
  list.push_back(std::move(transition));
  return *list.back();
}

void StateMachine::SetCurrentState(const std::string& name) { currentState = &Require(name); }

void StateMachine::ProcessTriggerEvent(std::string_view triggerName) {
  if (currentState == nullptr) throw std::logic_error("StateMachine: trigger fired before any state is current");
  // The list of the state current when the call starts; index walk because a
  // callback may register more transitions.
  const auto& list = transitions.at(currentState);
  for (size_t i = 0; i < list.size(); ++i) {
    // Growing the list moves the owning pointers but not the Transition itself, so this reference
    // survives a callback that adds one.
    Transition& transition = *list[i];
    if (transition.triggerAction != triggerName) continue;
    transition.Execute();
    currentState = transition.target;
  }
}

void StateMachine::Update() {
  if (currentState != nullptr) currentState->Update();
}

const std::string& StateMachine::CurrentStateName() const {
  static const std::string kNone;
  return currentState == nullptr ? kNone : currentState->name;
}

const std::vector<std::unique_ptr<Transition>>& StateMachine::TransitionsOf(std::string_view name) const {
  static const std::vector<std::unique_ptr<Transition>> kEmpty;
  auto it = states.find(name);
  if (it == states.end()) return kEmpty;
  auto found = transitions.find(it->second.get());
  return found == transitions.end() ? kEmpty : found->second;
}

}  // namespace game
