/*
 * Exercises the queue that carries work from other threads to the thread that drains it. Tests
 * queue closures that record their run, call Drain, and check its return value against what ran.
 * Together they fix the contract: actions run in queue order, work queued during a drain joins
 * that drain, actions may call back into the dispatcher, and a failing action is counted and
 * reported without stopping the rest.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(MainThreadDispatcherTest, RunsActionsInQueueOrder) {
    MainThreadDispatcher dispatcher;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) dispatcher.Queue([&order, i] { order.push_back(i); });
    EXPECT_EQ(dispatcher.Pending(), 5u);
    // Queueing alone runs nothing, even on the thread that will drain.
    EXPECT_TRUE(order.empty());

    EXPECT_EQ(dispatcher.Drain(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dispatcher.Pending(), 0u);
    EXPECT_EQ(dispatcher.Drain(), 0u);
}

// Nested actions go to the back of the queue, so "second" runs before anything queued by "first".
// The drain ends when the queue is empty, which means that an action that always queues another
// would keep it going.
TEST(MainThreadDispatcherTest, ActionsQueuedDuringDrainRunInTheSameDrain) {
    MainThreadDispatcher dispatcher;
    std::vector<std::string> order;
    dispatcher.Queue([&] {
        order.push_back("first");
        dispatcher.Queue([&] {
            order.push_back("queued by first");
            dispatcher.Queue([&] { order.push_back("queued by queued"); });
        });
    });
    dispatcher.Queue([&] { order.push_back("second"); });

    EXPECT_EQ(dispatcher.Drain(), 4u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "queued by first",
                                               "queued by queued"}));
    EXPECT_EQ(dispatcher.Pending(), 0u);
}

TEST(MainThreadDispatcherTest, ActionsMayUseTheDispatcherWithoutDeadlock) {
    // A held lock would hang here: the action and another thread both call into the dispatcher.
    MainThreadDispatcher dispatcher;
    // The starting value is one the queue cannot hold here, so a skipped assignment would show up.
    std::size_t pendingSeenInside = 99;
    bool workerActionRan = false;
    dispatcher.Queue([&] {
        dispatcher.Queue([] {});
        pendingSeenInside = dispatcher.Pending();
        std::thread worker([&] { dispatcher.Queue([&] { workerActionRan = true; }); });
        // Joining inside the action forces the worker's Queue call to finish while the action is
        // still running.
        worker.join();
    });
    dispatcher.Queue([] {});

    EXPECT_EQ(dispatcher.Drain(), 4u);
    // The running action has already left the queue: what remains is the empty action queued
    // behind it and the one it just added. The worker's action comes later and brings the drained
    // total to four.
    EXPECT_EQ(pendingSeenInside, 2u);
    EXPECT_TRUE(workerActionRan);
}

TEST(MainThreadDispatcherTest, ManyThreadsQueueingEachActionRunsOnce) {
    MainThreadDispatcher dispatcher;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    // Written only on the draining thread, so plain ints suffice.
    std::vector<int> runs(kThreads * kPerThread, 0);
    // Starting at -1 lets index 0 pass the strictly rising check below.
    std::vector<int> lastSeen(kThreads, -1);
    bool producerOrderKept = true;

    // Producers spin until all of them have started, so their Queue calls overlap instead of
    // running one thread after another.
    std::atomic<int> ready{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                dispatcher.Queue([&, t, i] {
                    ++runs[t * kPerThread + i];
                    // Order is checked per producer, as threads may interleave freely. An index
                    // equal to or below the last one means a repeat or a swap.
                    if (i <= lastSeen[t]) producerOrderKept = false;
                    lastSeen[t] = i;
                });
            }
        });
    }

    // Drain while the producers are still queueing, as a frame loop would.
    std::size_t total = 0;
    while (total < static_cast<std::size_t>(kThreads * kPerThread)) {
        total += dispatcher.Drain();
        std::this_thread::yield();
    }
    for (std::thread& producer : producers) producer.join();
    // The loop ends once the expected total is reached, so this last drain should add nothing; a
    // surplus action would push the total over.
    total += dispatcher.Drain();

    EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kPerThread));
    for (int count : runs) ASSERT_EQ(count, 1);
    EXPECT_TRUE(producerOrderKept);
}

TEST(MainThreadDispatcherTest, ThrowingActionIsReportedAndTheRestStillRun) {
    MainThreadDispatcher dispatcher;
    std::vector<std::string> errors;
    dispatcher.SetErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
    std::vector<int> ran;
    dispatcher.Queue([&] { ran.push_back(1); });
    dispatcher.Queue([] { throw std::runtime_error("texture upload failed"); });
    dispatcher.Queue([&] { ran.push_back(3); });
    dispatcher.Queue([] { throw 42; });
    // An empty action is treated as a failure: it is counted among the six and accounts for the
    // third error.
    dispatcher.Queue(MainThreadDispatcher::Action{});
    dispatcher.Queue([&] { ran.push_back(6); });

    EXPECT_EQ(dispatcher.Drain(), 6u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 6}));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("texture upload failed"), std::string::npos) << errors[0];
    // A thrown int carries no message, so only the presence of some text is checked.
    EXPECT_FALSE(errors[1].empty());
    EXPECT_FALSE(errors[2].empty());
}

TEST(MainThreadDispatcherTest, FailuresNeverEscapeDrain) {
    MainThreadDispatcher withoutHandler;
    bool afterRan = false;
    withoutHandler.Queue([] { throw std::runtime_error("no handler set"); });
    withoutHandler.Queue([&] { afterRan = true; });
    EXPECT_NO_THROW(withoutHandler.Drain());
    EXPECT_TRUE(afterRan);

    MainThreadDispatcher throwingHandler;
    // The handler itself may throw, and that exception must also stay inside Drain and leave the
    // next action to run.
    throwingHandler.SetErrorHandler([](std::string_view) { throw std::logic_error("handler"); });
    afterRan = false;
    throwingHandler.Queue([] { throw std::runtime_error("first"); });
    throwingHandler.Queue([&] { afterRan = true; });
    EXPECT_NO_THROW(throwingHandler.Drain());
    EXPECT_TRUE(afterRan);
}

}  // namespace
}  // namespace engine
