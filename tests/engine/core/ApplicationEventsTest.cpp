/*
 * Drives a World frame by frame and compares what its components hear of application pause and
 * quit with an exact expected order. Listeners append to one shared Journal, so the order between
 * components shows as well as the order between events and updates. A pause is held until the next
 * Step, while a quit is delivered at once outside a frame and after the updates when raised inside
 * one. The last test needs no World: it raises real process signals and reads the request flag
 * they leave behind.
 */
#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/core/QuitSignals.h"

#include <csignal>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

class Listener : public engine::Component {
 public:
  Listener(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}

 protected:
  void Update() override { journal.push_back(name + " update"); }
  void OnApplicationPause(bool paused) override { journal.push_back(name + (paused ? " pause" : " resume")); }
  void OnApplicationQuit() override { journal.push_back(name + " quit"); }

 private:
  Journal& journal;
  std::string name;
};

// Raises quit from inside a frame, as the Escape key handler does.
class QuitOnUpdate : public engine::Component {
 public:
  explicit QuitOnUpdate(Journal& journal) : journal(journal) {}

 protected:
  void Update() override {
    // The two entries bracket the raise, so a quit delivered inside the call would land between
    // them.
    journal.push_back("raise quit");
    GetWorld().RaiseApplicationQuit();
    journal.push_back("raised");
  }

 private:
  Journal& journal;
};

TEST(ApplicationEventsTest, PauseArrivesAtTheStartOfTheNextFrameInCreationOrder) {
  engine::World world(testsupport::QuietWorldOptions());
  Journal journal;
  world.CreateNode("a").AddComponent<Listener>(journal, "a");
  world.CreateNode("b").AddComponent<Listener>(journal, "b");
  world.Step();
  // Drops what the first frame wrote, so the exact comparisons below see only what follows the
  // raise.
  journal.clear();

  world.RaiseApplicationPause(true);
  EXPECT_TRUE(journal.empty()) << "nothing is delivered between frames";
  world.Step();
  EXPECT_EQ(journal, (Journal{"a pause", "b pause", "a update", "b update"}));
  EXPECT_TRUE(world.IsApplicationPaused());

  journal.clear();
  world.RaiseApplicationPause(true);  // focus lost and minimised: one pause
  world.Step();
  EXPECT_EQ(journal, (Journal{"a update", "b update"}));

  journal.clear();
  world.RaiseApplicationPause(false);
  world.Step();
  EXPECT_EQ(journal, (Journal{"a resume", "b resume", "a update", "b update"}));
  EXPECT_FALSE(world.IsApplicationPaused());

  journal.clear();
  world.RaiseApplicationPause(true);  // away and back before the next frame: nobody noticed
  world.RaiseApplicationPause(false);
  world.Step();
  EXPECT_EQ(journal, (Journal{"a update", "b update"}));
}

TEST(ApplicationEventsTest, StartingUpAnnouncesOneResumeUnlessTheApplicationIsAway) {
  engine::World world(testsupport::QuietWorldOptions());
  Journal journal;
  world.CreateNode("a").AddComponent<Listener>(journal, "a");
  world.Step();
  journal.clear();
  world.RaiseApplicationStarted();
  world.Step();
  EXPECT_EQ(journal, (Journal{"a resume", "a update"})) << "in the foreground at start";

  journal.clear();
  // The pause is still pending when the start is announced, so the start adds no resume and only
  // the pause comes out.
  world.RaiseApplicationPause(true);
  world.RaiseApplicationStarted();  // came up already minimised
  world.Step();
  EXPECT_EQ(journal, (Journal{"a pause", "a update"}));
}

TEST(ApplicationEventsTest, QuitIsDeliveredOnceToActiveComponentsEnabledOrNot) {
  engine::World world(testsupport::QuietWorldOptions());
  Journal journal;
  world.CreateNode("a").AddComponent<Listener>(journal, "a");
  // Disabling the component leaves its node active, and that is enough to hear quit; deactivating
  // the whole node, as with "hidden", is not.
  world.CreateNode("off").AddComponent<Listener>(journal, "off").SetEnabled(false);
  engine::Node& hidden = world.CreateNode("hidden");
  hidden.AddComponent<Listener>(journal, "hidden");
  hidden.SetActive(false);
  engine::Node& doomed = world.CreateNode("doomed");
  doomed.AddComponent<Listener>(journal, "doomed");
  world.Step();
  // No Step follows before the quit, so a node must stop hearing events as soon as it is
  // destroyed, not one frame later.
  world.Destroy(doomed);
  journal.clear();

  world.RaiseApplicationQuit();
  EXPECT_EQ(journal, (Journal{"a quit", "off quit"})) << "outside a frame it runs at once";
  EXPECT_TRUE(world.HasQuit());
  journal.clear();
  world.RaiseApplicationQuit();
  world.RaiseApplicationPause(true);
  world.Step();
  // Searches the entries instead of comparing the whole journal, so ordinary updates after the
  // quit do not matter here.
  for (const std::string& entry : journal) {
    EXPECT_EQ(entry.find("quit"), std::string::npos) << "once per World: " << entry;
    EXPECT_EQ(entry.find("pause"), std::string::npos) << "no pause after quitting: " << entry;
  }
  EXPECT_FALSE(world.IsApplicationPaused());
}

TEST(ApplicationEventsTest, QuitRaisedDuringAFrameWaitsForTheFrameToEnd) {
  engine::World world(testsupport::QuietWorldOptions());
  Journal journal;
  world.CreateNode("q").AddComponent<QuitOnUpdate>(journal);
  // Created after "q", so its update still has to run once quit is raised; "a update" before "a
  // quit" proves the wait.
  world.CreateNode("a").AddComponent<Listener>(journal, "a");
  world.Step();
  EXPECT_EQ(journal, (Journal{"raise quit", "raised", "a update", "a quit"}));
}

TEST(ApplicationEventsTest, QuitSignalsBecomeARequestTheLoopReads) {
  for (const int signal : {SIGINT, SIGTERM}) {
    // The second pass starts with the request left by SIGINT, so Install has to clear it for the
    // next check to hold.
    engine::QuitSignals::Install();
    EXPECT_FALSE(engine::QuitSignals::Requested());
    std::raise(signal);
    EXPECT_TRUE(engine::QuitSignals::Requested()) << signal;
    EXPECT_EQ(engine::QuitSignals::Signal(), signal);
  }
  engine::QuitSignals::Restore();  // leave the process as it was found
  EXPECT_FALSE(engine::QuitSignals::Requested());
}

}  // namespace
