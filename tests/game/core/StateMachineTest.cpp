/*
 * Pins down the order of events in a state machine whose edges are chosen by source state and
 * trigger name. A trigger runs the callbacks of a matching edge while the source is still the
 * current state, and the target takes over afterwards. Setting a state directly runs no callbacks,
 * and Update runs only the callback of the current state. The fixture's callbacks write to a
 * journal, which shows both what ran and in which order.
 */
#include "game/core/StateMachine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using game::StateMachine;

// "A" and "B" with an A→B edge on "Go" and a B→A edge on "Back"; every
// callback writes what it saw into the journal.
class StateMachineTest : public ::testing::Test {
 protected:
  // No current state is chosen here, so a test has to set one before it fires a trigger. The
  // callbacks ask for the state name when they run, not when they are registered.
  void SetUp() override {
    machine.CreateState("A", [this] { journal.push_back("update A"); });
    machine.CreateState("B", [this] { journal.push_back("update B"); });
    machine.CreateTransition(
        "A", "B", "Go", [this] { journal.push_back("out in " + machine.CurrentStateName()); },
        [this] { journal.push_back("in in " + machine.CurrentStateName()); });
    machine.CreateTransition("B", "A", "Back", [this] { journal.push_back("back"); });
  }

  StateMachine machine;
  std::vector<std::string> journal;
};

TEST_F(StateMachineTest, CallbacksSeeTheSourceStateAndTheTargetFollowsThem) {
  machine.SetCurrentState("A");
  machine.ProcessTriggerEvent("Go");
  EXPECT_EQ(journal, (std::vector<std::string>{"out in A", "in in A"}));
  EXPECT_EQ(machine.CurrentStateName(), "B");
}

TEST_F(StateMachineTest, ATriggerOfAnotherStateDoesNothing) {
  machine.SetCurrentState("A");
  machine.ProcessTriggerEvent("Back");
  machine.ProcessTriggerEvent("go");  // names are case-sensitive
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(machine.CurrentStateName(), "A");
}

TEST_F(StateMachineTest, SetCurrentStateRunsNoCallbacks) {
  machine.SetCurrentState("A");
  machine.SetCurrentState("B");
  machine.SetCurrentState("A");
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(machine.CurrentStateName(), "A");
}

TEST_F(StateMachineTest, UpdateRunsOnlyTheCurrentState) {
  machine.Update();  // no state yet
  EXPECT_TRUE(journal.empty());
  machine.SetCurrentState("B");
  machine.Update();
  EXPECT_EQ(journal, (std::vector<std::string>{"update B"}));
}

TEST_F(StateMachineTest, EveryMatchingTransitionFiresAndTheLastTargetWins) {
  machine.CreateState("C", {});
  // A now has two edges on "Go", the one to B from SetUp and this one to C. They fire in the order
  // they were added, so C is the state that remains.
  machine.CreateTransition("A", "C", "Go", [this] { journal.push_back("second"); });
  machine.SetCurrentState("A");
  machine.ProcessTriggerEvent("Go");
  EXPECT_EQ(journal, (std::vector<std::string>{"out in A", "in in A", "second"}));
  EXPECT_EQ(machine.CurrentStateName(), "C");
}

TEST_F(StateMachineTest, ANestedTriggerSeesTheOuterSourceAndTheOuterTargetComesLast) {
  machine.CreateState("C", {});
  machine.CreateState("D", {});
  machine.CreateTransition("C", "D", "Nest", [this] {
    // Still in C: "Go" belongs to A and is ignored, "Nest" fires again.
    machine.ProcessTriggerEvent("Go");
    // Read after the inner trigger has returned: C shows that it moved nothing and that the outer
    // target D is not visible yet.
    journal.push_back("nested saw " + machine.CurrentStateName());
  });
  machine.SetCurrentState("C");
  machine.ProcessTriggerEvent("Nest");
  EXPECT_EQ(journal, (std::vector<std::string>{"nested saw C"}));
  EXPECT_EQ(machine.CurrentStateName(), "D");
}

TEST_F(StateMachineTest, ProgrammingErrorsThrowAndChangeNothing) {
  EXPECT_THROW(machine.ProcessTriggerEvent("Go"), std::logic_error);  // no state yet
  EXPECT_THROW(machine.CreateState("A", {}), std::logic_error);
  EXPECT_THROW(machine.CreateTransition("A", "Nowhere", "X"), std::logic_error);
  // The refused edge to "Nowhere" left nothing behind: A still has just its "Go" edge from SetUp.
  EXPECT_TRUE(machine.TransitionsOf("A").size() == 1);
  // A real state is set first, so that a failed change can be seen to keep B.
  machine.SetCurrentState("B");
  EXPECT_THROW(machine.SetCurrentState("Nowhere"), std::logic_error);
  EXPECT_EQ(machine.CurrentStateName(), "B");
}

TEST(SMDelegateTest, RunsEveryCallInTheOrderAdded) {
  std::string order;
  game::SMDelegate both([&] { order += "1"; });
  both += [&] { order += "2"; };
  both();
  EXPECT_EQ(order, "12");
  EXPECT_TRUE(game::SMDelegate().IsEmpty());
}

}  // namespace
