/*
 * Checks the loading screen from the queued work up to what the player sees. A StepwiseSceneLoad
 * runs one queued step per tick and holds at 0.9 until activation is allowed; the
 * LoadingController waits out its delay, starts that load through startLoad, and copies its
 * progress to a slider and a percent label. The controller shows the full bar before the scene is
 * activated, so the tests compare frame numbers as well as values. The delay and the loader must
 * be set on the controller before the world is stepped. Two small components, the animated label
 * and a node that removes itself on start, are tested as well.
 */
#include "game/ui/screens/DestroyOnLoad.h"
#include "game/ui/screens/LoadingController.h"

#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::LoadingAnimation;
using game::LoadingController;
using game::StepwiseSceneLoad;

TEST(LoadingPercentTest, ProgressReadsAsAWholePercentWithHalvesToEven) {
  struct Case {
    float progress;
    const char* text;
  };
  // Ties go to the even neighbour: 0.555 is 55.5 and reads 56, while 0.125 is 12.5 and reads 12.
  // Likewise 0.005 falls to 0 and 0.015 rises to 2.
  const Case cases[] = {
      {0.0f, "0%"},    {1.0f, "100%"},  {0.555f, "56%"}, {0.125f, "12%"}, {0.545f, "54%"},
      {0.005f, "0%"},  {0.015f, "2%"},  {0.9f, "90%"},   {0.333f, "33%"}, {0.876f, "88%"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadingController::PercentText(c.progress), c.text) << c.progress;
}

TEST(StepwiseSceneLoadTest, RunsOneStepPerTickAndHoldsAtNinetyUntilAllowed) {
  std::vector<int> ran;
  int activations = 0;
  StepwiseSceneLoad load({[&ran] { ran.push_back(1); }, [&ran] { ran.push_back(2); }, [&ran] { ran.push_back(3); },
                          [&ran] { ran.push_back(4); }},
                         [&activations] { ++activations; });
  EXPECT_FLOAT_EQ(load.Progress(), 0.0f);
  load.Tick();
  EXPECT_EQ(ran, std::vector<int>({1}));
  // One of four steps is done: 0.9 * 1 / 4 = 0.225. The steps share only the part below the held
  // value.
  EXPECT_FLOAT_EQ(load.Progress(), 0.225f);
  // Ten ticks for the three steps left: the spare ones must neither repeat a step nor activate the
  // scene.
  for (int i = 0; i < 10; ++i) load.Tick();
  EXPECT_EQ(ran, std::vector<int>({1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(load.Progress(), 0.9f);
  EXPECT_FALSE(load.IsDone());
  EXPECT_EQ(activations, 0);
  load.AllowActivation();
  load.Tick();
  EXPECT_TRUE(load.IsDone());
  EXPECT_FLOAT_EQ(load.Progress(), 1.0f);
  // A tick after the end must not activate a second time.
  load.Tick();
  EXPECT_EQ(activations, 1);
}

class LoadingScreenTest : public testsupport::WorldFixture {
 protected:
  // The returned controller has no loader. A test that wants a load assigns startLoad before the
  // delay runs out.
  LoadingController& BuildScreen() {
    world->GetInput().SetScreenSize(1080, 1920);
    engine::Node& root = world->Instantiate(engine::Prefab("LoadingScreen", &LoadingController::Build));
    return *root.GetComponent<LoadingController>();
  }
};

TEST_F(LoadingScreenTest, WaitsThenFillsTheBarStepByStepAndActivatesAfterTheFullBar) {
  LoadingController& controller = BuildScreen();
  controller.delayLoadingScene = 0.5f;
  std::vector<std::string> stepsAt;  // the percentage on screen when each step ran
  int64_t activatedAtFrame = -1;
  std::string requested;
  controller.startLoad = [&](const std::string& scene) {
    requested = scene;
    std::vector<std::function<void()>> steps;
    // Each step notes the label as it runs, which shows that the label trails the work: the second
    // step still sees the percentage of one finished step.
    for (int i = 0; i < 3; ++i) steps.push_back([&] { stepsAt.push_back(controller.loadingPercentTxt->text); });
    return std::make_unique<StepwiseSceneLoad>(
        std::move(steps), [&] { activatedAtFrame = world->GetTime().frameCount; });
  };

  // Just short of the 0.5 s delay, so the bar is still hidden and no load exists.
  Simulate(0.45f);
  EXPECT_FALSE(controller.loadingSlider->GetNode().IsActiveSelf());
  EXPECT_EQ(controller.Operation(), nullptr);

  std::vector<std::string> shown;
  int64_t fullAtFrame = -1;
  for (int frame = 0; frame < 120 && !controller.IsLoaded(); ++frame) {
    world->Step();
    const std::string& text = controller.loadingPercentTxt->text;
    // Keeps a text only when it differs from the last one, and only once the load exists, so the
    // label's state during the delay is left out.
    if (controller.Operation() != nullptr && (shown.empty() || shown.back() != text)) shown.push_back(text);
    if (fullAtFrame < 0 && text == "100%") fullAtFrame = world->GetTime().frameCount;
  }
  ASSERT_TRUE(controller.IsLoaded()) << testing::PrintToString(shown);
  EXPECT_EQ(requested, controller.playSceneName);
  EXPECT_TRUE(controller.loadingSlider->GetNode().IsActiveSelf());
  // Three steps are worth 0.3 each. The third brings the load to its held 0.9, which the screen
  // shows as 100% and not as 90%.
  EXPECT_EQ(shown, (std::vector<std::string>{"0%", "30%", "60%", "100%"}));
  EXPECT_EQ(stepsAt, (std::vector<std::string>{"0%", "30%", "60%"}));
  EXPECT_FLOAT_EQ(controller.loadingSlider->GetValue(), 1.0f);
  // 0.1 s of frames between the full bar and the activation.
  EXPECT_GE(activatedAtFrame - fullAtFrame, 6);
  EXPECT_LE(activatedAtFrame - fullAtFrame, 8);
}

TEST_F(LoadingScreenTest, ALoadOfNStepsShowsNRisingBarValuesOnePerFrameThenTheFullBar) {
  for (const size_t count : {size_t{1}, size_t{2}, size_t{5}, size_t{12}}) {
    SCOPED_TRACE(testing::Message() << count << " steps");
    LoadingController& controller = BuildScreen();
    controller.delayLoadingScene = 0.0f;
    std::vector<int64_t> stepFrames;
    controller.startLoad = [&](const std::string&) {
      // The vector holds count copies of one closure, so each step that runs adds one frame
      // number.
      std::vector<std::function<void()>> steps(count, [&] { stepFrames.push_back(world->GetTime().frameCount); });
      return std::make_unique<StepwiseSceneLoad>(std::move(steps));
    };
    std::vector<float> bar;  // the slider's value on every frame of the load
    for (int frame = 0; frame < 200 && !controller.IsLoaded(); ++frame) {
      world->Step();
      if (controller.Operation() != nullptr) bar.push_back(controller.loadingSlider->GetValue());
    }
    ASSERT_TRUE(controller.IsLoaded());
    ASSERT_EQ(stepFrames.size(), count);
    for (size_t i = 1; i < count; ++i) EXPECT_EQ(stepFrames[i], stepFrames[i - 1] + 1) << "one step a frame";
    // Before the full bar: one value per step, rising, k / count of the held 0.9.
    std::vector<float> rising;
    for (float value : bar) {
      // Drops repeats and the full bar, leaving the distinct values the bar took while steps were
      // still running.
      if (value < 1.0f && (rising.empty() || value != rising.back())) rising.push_back(value);
    }
    ASSERT_EQ(rising.size(), count) << testing::PrintToString(bar);
    for (size_t k = 0; k < count; ++k) {
      // With five steps the values are 0, 0.18, 0.36, 0.54 and 0.72. The held 0.9 is not among
      // them, since the last step turns directly into the full bar.
      EXPECT_FLOAT_EQ(rising[k], game::SceneLoadOperation::kHeldProgress * static_cast<float>(k) /
                                     static_cast<float>(count));
    }
    for (size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]) << "the bar never goes back";
    EXPECT_FLOAT_EQ(bar.back(), 1.0f);
    // Removes this screen before the next pass builds another one in the same world.
    world->Destroy(controller.GetNode());
    world->Step();
  }
}

TEST_F(LoadingScreenTest, WithoutALoaderItSaysSoAndStays) {
  LoadingController& controller = BuildScreen();
  // startLoad is left unset, and the second is long enough for the delay to end and the controller
  // to look for a loader.
  Simulate(1.0f);
  EXPECT_EQ(controller.Operation(), nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "nothing can load \"GameScene\""));
}

TEST_F(LoadingScreenTest, TheLabelCyclesItsDotsEveryFrameTime) {
  BuildScreen();
  LoadingAnimation* animation = world->FindObjectOfType<LoadingAnimation>();
  ASSERT_NE(animation, nullptr);
  std::vector<std::string> labels;
  std::vector<double> changedAt;
  for (int frame = 0; frame < 90; ++frame) {
    world->Step();
    const std::string& text = animation->text->text;
    // Stores a label only when it changes, together with the time of the change.
    if (labels.empty() || labels.back() != text) {
      labels.push_back(text);
      changedAt.push_back(world->GetTime().time);
    }
  }
  // The range of six labels below would run past the end of a shorter list.
  ASSERT_GE(labels.size(), 6u);
  const std::vector<std::string> expected = {"Loading ", "Loading .", "Loading ..", "Loading ...", "Loading ",
                                             "Loading ."};
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 6), expected);
  // Starts at the third entry, because the first marks when watching began and not a real change,
  // so the gap after it may be shorter.
  for (size_t i = 2; i < changedAt.size(); ++i) {
    EXPECT_GE(changedAt[i] - changedAt[i - 1], animation->FrameTime - 0.001) << i;
    // A change can only happen on a frame, so it may come a little late, but not early.
    EXPECT_LT(changedAt[i] - changedAt[i - 1], animation->FrameTime + 0.04) << i;
  }
}

TEST_F(LoadingScreenTest, DestroyOnLoadRemovesItsNodeWhenItStarts) {
  engine::Node& parent = world->CreateNode("Holder");
  engine::Node& marker = world->CreateNode("EditorOnly", &parent);
  world->CreateNode("Child", &marker);
  marker.AddComponent<game::DestroyOnLoad>();
  ASSERT_NE(world->Find("Holder/EditorOnly"), nullptr);
  // The component acts when it starts, in the first step, which is why the node could still be
  // found above. Its child goes with it and the holder stays.
  world->Step();
  EXPECT_EQ(world->Find("Holder/EditorOnly"), nullptr);
  EXPECT_EQ(parent.GetChildCount(), 0u);
  EXPECT_NE(world->Find("Holder"), nullptr);
}

}  // namespace
