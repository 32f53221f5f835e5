/*
 * Exercises a two-state switch: which of its two visuals shows, how long a change waits, who hears
 * of it, and when the default comes back. A test describes the switch it wants in a small options
 * struct, the fixture builds it as a prefab in its world, and the test then drives it through
 * SetState, Toggle or the node's active flag. Results are read back as an {off, on} pair of
 * visibility flags. The logical state is expected to change at once while the visuals may lag, so
 * tests with a delay move simulated time past it before they look.
 */
#include "game/ui/screens/qb_StateVisualToggle.h"

#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "game/ui/GUIAnimPlayer.h"
#include "tests/support/WorldFixture.h"

#include <utility>
#include <vector>

namespace {

using game::qb_StateVisualToggle;

// Defaults give a plain switch: no reset, no delay, the off visual hidden while on. Tests name
// just the fields they change with designated initialisers, which must follow the declaration
// order here, so reordering these fields breaks the callers.
struct ToggleSetup {
  bool resetOnAwake = false;
  bool resetOnEnable = false;
  bool defaultValue = false;
  float delayOn = 0.0f;
  float delayOff = 0.0f;
  bool disableOffWhenActive = true;
  bool withAnimation = false;
};

class StateVisualToggleTest : public testsupport::WorldFixture {
 protected:
  // A switch with its two visuals (both showing, as authored) and, when asked,
  // an animator and an effect.
  qb_StateVisualToggle& Make(const ToggleSetup& setup) {
    // The fields are filled inside the prefab's builder, not after Instantiate, because a reset on
    // awake or enable is expected to have acted by the time Instantiate returns. Flags set later
    // would miss it.
    engine::Node& root = world->Instantiate(engine::Prefab("Switch", [setup](engine::Node& node) {
      engine::World& w = node.GetWorld();
      auto& toggle = node.AddComponent<qb_StateVisualToggle>();
      toggle.m_off = &w.CreateNode("Off", &node);
      toggle.m_on = &w.CreateNode("On", &node);
      toggle.m_resetOnAwake = setup.resetOnAwake;
      toggle.m_resetOnEnable = setup.resetOnEnable;
      toggle.m_defaultValue = setup.defaultValue;
      toggle.m_delayActiveDuration = setup.delayOn;
      toggle.m_delayDeactiveDuration = setup.delayOff;
      toggle.m_disableOffVisualWhenActive = setup.disableOffWhenActive;
      if (setup.withAnimation) {
        engine::Node& effect = w.CreateNode("Effect", &node);
        // The effect starts inactive and the animator disabled, so finding them on later proves
        // that SetState switched them on.
        effect.SetActive(false);
        toggle.m_onParticle = &effect;
        auto& animator = node.AddComponent<DUroreduvi::GUI::GUIAnimPlayer>();
        animator.AddClip("On", DUroreduvi::GUI::GUIAnimClip{1.0f, {}});
        animator.SetEnabled(false);
        toggle.m_onAnimator = &animator;
      }
    }));
    return *root.GetComponent<qb_StateVisualToggle>();
  }

  static std::pair<bool, bool> Visuals(const qb_StateVisualToggle& toggle) {
    return {toggle.m_off->IsActiveSelf(), toggle.m_on->IsActiveSelf()};
  }
};

using Shown = std::pair<bool, bool>;  // {off visible, on visible}

TEST_F(StateVisualToggleTest, TheStateShowsItsVisualAtOnceWithoutADelay) {
  struct Case {
    bool disableOffWhenActive;
    bool state;
    Shown shown;
  };
  // The option matters only while the state is on: with it off, both visuals show together. In the
  // off state the two settings give the same picture.
  const Case cases[] = {
      {true, true, {false, true}},
      {true, false, {true, false}},
      {false, true, {true, true}},
      {false, false, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keep off visual " << !c.disableOffWhenActive << ", state " << c.state);
    qb_StateVisualToggle& toggle = Make({.disableOffWhenActive = c.disableOffWhenActive});
    toggle.SetState(c.state);
    EXPECT_EQ(toggle.IsOn(), c.state);
    EXPECT_EQ(toggle.isEnabled(), c.state);
    EXPECT_EQ(Visuals(toggle), c.shown);
  }
}

TEST_F(StateVisualToggleTest, EachDirectionWaitsItsOwnDelayWhileTheStateChangesAtOnce) {
  qb_StateVisualToggle& toggle = Make({.delayOn = 0.5f, .delayOff = 0.25f});
  toggle.SetState(false);  // no delay used: the visuals start out as off
  // 0.3 s is longer than the 0.25 s off delay, so the off picture has settled before the on delay
  // is timed.
  Simulate(0.3f);
  ASSERT_EQ(Visuals(toggle), Shown(true, false));

  toggle.SetState(true);
  EXPECT_TRUE(toggle.IsOn());
  // 0.45 s lies short of the 0.5 s on delay but beyond the 0.25 s off delay, so swapped delays
  // would fail here. The next 0.1 s brings the total to 0.55 s, past the change.
  Simulate(0.45f);
  EXPECT_EQ(Visuals(toggle), Shown(true, false));
  Simulate(0.1f);
  EXPECT_EQ(Visuals(toggle), Shown(false, true));

  toggle.SetState(false);
  EXPECT_FALSE(toggle.IsOn());
  // The same bracket for the way back: nothing at 0.2 s, done at 0.3 s, around the 0.25 s off
  // delay.
  Simulate(0.2f);
  EXPECT_EQ(Visuals(toggle), Shown(false, true));
  Simulate(0.1f);
  EXPECT_EQ(Visuals(toggle), Shown(true, false));
}

TEST_F(StateVisualToggleTest, ALaterStateIsNotUndoneByAnEarlierDelayedOne) {
  qb_StateVisualToggle& toggle = Make({.delayOn = 0.5f});
  toggle.SetState(false);
  toggle.SetState(true);  // lands in 0.5 s ...
  Simulate(0.1f);
  toggle.SetState(false);  // ... unless the player switched back meanwhile
  // By now 1.1 s have passed since the switch to on, well past its 0.5 s, so a pending change that
  // was not dropped would have shown the on visual.
  Simulate(1.0f);
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(Visuals(toggle), Shown(true, false));
}

TEST_F(StateVisualToggleTest, ToggleFlipsAndTellsTheNewState) {
  qb_StateVisualToggle& toggle = Make({});
  toggle.SetState(false);
  std::vector<std::pair<qb_StateVisualToggle*, bool>> told;
  // The sender's address is recorded along with the state, so a signal carrying the wrong toggle
  // fails as well.
  toggle.sig_onStateChanged.AddListener([&told](qb_StateVisualToggle& t, bool on) { told.emplace_back(&t, on); });
  toggle.Toggle();
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_EQ(Visuals(toggle), Shown(false, true));
  toggle.Toggle();
  EXPECT_FALSE(toggle.IsOn());
  using Told = std::vector<std::pair<qb_StateVisualToggle*, bool>>;
  EXPECT_EQ(told, (Told{{&toggle, true}, {&toggle, false}}));
  // SetState alone tells nobody.
  toggle.SetState(true);
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(StateVisualToggleTest, TheAnimationAndEffectFollowTheAnimatedCall) {
  qb_StateVisualToggle& toggle = Make({.withAnimation = true});
  toggle.SetState(true, true);
  EXPECT_TRUE(toggle.m_onParticle->IsActiveSelf());
  EXPECT_TRUE(toggle.m_onAnimator->IsEnabled());
  EXPECT_TRUE(toggle.m_onAnimator->IsPlaying());
  EXPECT_EQ(toggle.m_onAnimator->CurrentClip(), "On");
  // The state is already on, so this call changes nothing but the animation. SetState must still
  // act on it, since an early return for an unchanged state would leave the effect and animator
  // running.
  toggle.SetState(true);  // without animation
  EXPECT_FALSE(toggle.m_onParticle->IsActiveSelf());
  EXPECT_FALSE(toggle.m_onAnimator->IsEnabled());
  EXPECT_TRUE(toggle.IsOn());
}

TEST_F(StateVisualToggleTest, ResetAppliesTheDefaultWhenCreatedOrEnabledAsAsked) {
  struct Case {
    bool resetOnAwake;
    bool resetOnEnable;
    bool onAfterCreation;  // default is on; unreset, a toggle starts off
    bool onAfterReenable;  // switched off before the node went inactive
  };
  // Enabling also happens at creation, which is why resetOnEnable alone already gives on in the
  // third column. Awake does not run again on re-enabling, so resetOnAwake alone leaves the toggle
  // off in the fourth.
  const Case cases[] = {
      {false, false, false, false},
      {true, false, true, false},
      {false, true, true, true},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "awake " << c.resetOnAwake << ", enable " << c.resetOnEnable);
    qb_StateVisualToggle& toggle =
        Make({.resetOnAwake = c.resetOnAwake, .resetOnEnable = c.resetOnEnable, .defaultValue = true});
    EXPECT_EQ(toggle.IsOn(), c.onAfterCreation);
    // Without a reset no state has been applied yet and both visuals still show as authored, so
    // there is no pair to compare.
    if (c.onAfterCreation) {
      EXPECT_EQ(Visuals(toggle), Shown(false, true));
    }
    toggle.SetState(false);
    toggle.GetNode().SetActive(false);
    toggle.GetNode().SetActive(true);
    EXPECT_EQ(toggle.IsOn(), c.onAfterReenable);
    EXPECT_EQ(Visuals(toggle), Shown(!c.onAfterReenable, c.onAfterReenable));
  }
}

}  // namespace
