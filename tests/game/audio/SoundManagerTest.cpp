#include "game/audio/SoundManager.h"

#include "game/audio/SoundTestSupport.h"
#include "game/data/GSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::SoundManager;
using soundtest::ClipName;

class SoundManagerTest : public soundtest::SoundFixture<SoundManager> {
 protected:
  // The catalogue with its default channels and a one-second stand-in clip per id.
  SoundManager& Catalogue() {
    SoundManager& sound = world->CreateNode("SoundManager").AddComponent<SoundManager>();
    sound.loadShippedClips = false;
    // These addresses must stay in the order of SoundManager::ClipIds, because the loop below
    // pairs the two by index: fields[0], the background clip, gets the name in ids[0]. An id added
    // there needs an entry at the same place here.
    std::shared_ptr<engine::AudioClip>* fields[] = {
        &sound.backgroundClip, &sound.buttonClickClip, &sound.runningClip, &sound.bodyHit_1,
        &sound.bodyHit_2,      &sound.bodyHit_3,       &sound.applause,    &sound.soundRifle,
        &sound.soundPistol,    &sound.soundCrossbow,   &sound.soundBoom,   &sound.crowdUp,
        &sound.crowdDown,      &sound.longShootSound[0], &sound.longShootSound[1]};
    const auto ids = SoundManager::ClipIds();
    for (std::size_t i = 0; i < ids.size(); ++i) *fields[i] = soundtest::Clip(ids[i], 1.0f);
    // Channels are made in the manager's first frame. Clips and flags are therefore set before
    // this step, and a channel can be looked up only after it.
    world->Step();
    return sound;
  }

  // The player record's sound switch, as the settings screen leaves it.
  void PlayerSound(bool on) {
    auto& system = world->CreateNode("GSystem").AddComponent<game::GSystem>();
    system.userData = std::make_unique<game::UserData>();
    system.userData->IsSoundActive = on;
  }

  // The tests compare this list with ascending numbers, so they rely on soundChannels being
  // iterated in channel order. The same holds for PlayingChannels.
  std::vector<int> MutedChannels(const SoundManager& sound) {
    std::vector<int> muted;
    for (const auto& [number, source] : sound.soundChannels) {
      if (source->GetMute()) muted.push_back(number);
    }
    return muted;
  }

  std::vector<int> PlayingChannels(const SoundManager& sound) {
    std::vector<int> playing;
    for (const auto& [number, source] : sound.soundChannels) {
      if (source->IsPlaying()) playing.push_back(number);
    }
    return playing;
  }

  // The game manager's per-frame call while playing.
  void RunWithCrowd(SoundManager& sound, int crowd, float seconds) {
    Simulate(seconds, [&] { sound.FollowCrowdSize(crowd); });
  }
};

TEST_F(SoundManagerTest, TheShippedClipsLoadUnderTheirIds) {
  const char* content = std::getenv("MF_CONTENT_DIR");
  // This test needs the real sound files, so it is skipped, not failed, when no content folder is
  // given.
  if (content == nullptr) GTEST_SKIP() << "MF_CONTENT_DIR is not set";
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  options.contentRoot = content;
  world = std::make_unique<engine::World>(options);
  auto& capture = world->GetLog().AddCapture();
  SoundManager& sound = world->CreateNode("SoundManager").AddComponent<SoundManager>();
  // Two seconds keeps this clip inside the window of 0.04 to 4 seconds that the loop below applies
  // to every id, the music included.
  auto own = soundtest::Clip("own music", 2.0f);
  sound.backgroundClip = own;
  world->Step();

  for (const std::string& id : SoundManager::ClipIds()) {
    EXPECT_GT(sound.GetAudioLength(id), 0.04f) << id;
    EXPECT_LT(sound.GetAudioLength(id), 4.0f) << id;
  }
  // A clip given by the scene wins over the shipped file.
  EXPECT_EQ(sound.soundClips.at(SoundManager::BG_SOUND_CLIP), own);
  EXPECT_EQ(sound.soundClips.size(), 15u);
  EXPECT_FALSE(capture.Contains(engine::Severity::Warning, "Audio clip"));
  EXPECT_EQ(SoundManager::Instance(*world), &sound);
}

TEST_F(SoundManagerTest, EachGameSoundPlaysOnItsChannel) {
  struct Case {
    const char* name;
    std::function<void(SoundManager&)> play;
    int channel;
    const char* clip;
    bool loop;
    float volume;
  };
  const std::vector<Case> cases = {
      {"music", [](SoundManager& s) { s.PlayBGSound(); }, 0, "BG_SOUND", true, 0.1f},
      {"click", [](SoundManager& s) { s.PlayBtnClickSFX(); }, 1, "BTN_CLICK", false, 1.0f},
      {"crowd up", [](SoundManager& s) { s.PlaySoundCrowdUp(); }, 2, "SOUND_CROWDUP", false, 1.0f},
      {"crowd down", [](SoundManager& s) { s.PlaySoundCrowdDown(); }, 2, "SOUND_CROWDDOWN", false, 1.0f},
      {"applause", [](SoundManager& s) { s.PlayAppClauseSound(); }, 2, "APPCLAUSE", false, 1.0f},
      {"running", [](SoundManager& s) { s.PlayRunningSound(); }, 3, "RUNNING_CLIP", true, 1.0f},
      {"rifle", [](SoundManager& s) { s.PlaySoundRifle(); }, 8, "SOUND_RIFLE", false, 1.0f},
      {"pistol", [](SoundManager& s) { s.PlaySoundPistol(); }, 9, "SOUND_PISTOL", false, 1.0f},
      {"crossbow", [](SoundManager& s) { s.PlaySoundCrossbow(); }, 10, "SOUND_CROSSBOW", false, 1.0f},
      {"boom", [](SoundManager& s) { s.PlaySoundBoom(); }, 11, "SOUND_BOOM", false, 1.0f},
  };
  SoundManager& sound = Catalogue();
  // One manager serves the whole table and no frame passes between cases. The three sounds on
  // channel 2 therefore follow each other while the earlier one still plays, and each must replace
  // the clip before it.
  for (const Case& c : cases) {
    c.play(sound);
    engine::AudioSource& channel = Channel(sound, c.channel);
    EXPECT_EQ(ClipName(&channel), c.clip) << c.name;
    EXPECT_EQ(channel.GetLoop(), c.loop) << c.name;
    EXPECT_FLOAT_EQ(channel.GetVolume(), c.volume) << c.name;
    EXPECT_TRUE(channel.IsPlaying()) << c.name;
  }
  // The two looping sounds do not end by themselves, so each has a stop call.
  sound.StopBGSound();
  sound.StopRunningSound();
  EXPECT_FALSE(sound.IsPlaying(0));
  EXPECT_FALSE(sound.IsPlaying(3));
}

TEST_F(SoundManagerTest, AGunShotIsHeardOnItsChannelOnlyWhileGunsPlayTheirOwnShots) {
  struct Case {
    const char* name;
    int channel;
  };
  const Case cases[] = {{"PlaySoundRifle", 8}, {"PlaySoundPistol", 9}, {"PlaySoundCrossbow", 10}};
  SoundManager& sound = Catalogue();
  // The flag is set by hand to test the lookup by name alone. In the crowd tests below it changes
  // as a result of FollowCrowdSize.
  sound.enableIndependenceShootingSFX = false;
  for (const Case& c : cases) sound.PlayGunShot(c.name);
  sound.PlayGunShot("PlaySoundNothing");
  EXPECT_TRUE(PlayingChannels(sound).empty()) << "a crowd this big fires in volleys";

  sound.enableIndependenceShootingSFX = true;
  sound.PlayGunShot("PlaySoundNothing");
  EXPECT_TRUE(PlayingChannels(sound).empty()) << "an unknown name plays nothing";
  for (const Case& c : cases) {
    sound.PlayGunShot(c.name);
    EXPECT_TRUE(Channel(sound, c.channel).IsPlaying()) << c.name;
  }
}

TEST_F(SoundManagerTest, ACrowdOfSixteenSwapsGunShotsForOneVolley) {
  SoundManager& sound = Catalogue();
  // A crowd of 14 is the largest that gets no volley; 15 would already give one.
  RunWithCrowd(sound, 14, 0.2f);
  EXPECT_TRUE(sound.enableIndependenceShootingSFX);
  EXPECT_EQ(sound.currentLongShootNumber, 0);
  EXPECT_TRUE(PlayingChannels(sound).empty());

  RunWithCrowd(sound, 16, 0.5f);
  EXPECT_FALSE(sound.enableIndependenceShootingSFX);
  EXPECT_EQ(sound.currentLongShootNumber, 1);
  EXPECT_EQ(PlayingChannels(sound), std::vector<int>({4}));
  engine::AudioSource& volley = Channel(sound, 4);
  EXPECT_EQ(ClipName(&volley), "LONG_SHOOT_SOUND");
  EXPECT_TRUE(volley.GetLoop());
  EXPECT_FLOAT_EQ(volley.GetVolume(), 0.7f);
  // Started once, not again every frame.
  EXPECT_NEAR(volley.GetTime(), 0.5f, 0.02f);
}

TEST_F(SoundManagerTest, VolleysLayerUpOneByOneAndDropAtOnce) {
  SoundManager& sound = Catalogue();
  // A crowd of 50 asks for three volleys, but they start in turn: channel 4 in the first frame,
  // channel 5 within the next 0.1 second, and channel 6 during the half second after that.
  RunWithCrowd(sound, 50, 1.0f / 60.0f);
  EXPECT_EQ(PlayingChannels(sound), std::vector<int>({4}));
  RunWithCrowd(sound, 50, 0.1f);
  EXPECT_EQ(PlayingChannels(sound), std::vector<int>({4, 5}));
  RunWithCrowd(sound, 50, 0.5f);
  EXPECT_EQ(PlayingChannels(sound), std::vector<int>({4, 5, 6}));
  EXPECT_EQ(sound.currentLongShootNumber, 3);
  // There are two volley clips for three layers, so the third goes back to the first clip.
  EXPECT_EQ(ClipName(&Channel(sound, 4)), "LONG_SHOOT_SOUND");
  EXPECT_EQ(ClipName(&Channel(sound, 5)), "LONG_SHOOT_SOUND2");
  EXPECT_EQ(ClipName(&Channel(sound, 6)), "LONG_SHOOT_SOUND");
  for (int k : {4, 5, 6}) {
    EXPECT_TRUE(Channel(sound, k).GetLoop()) << k;
    EXPECT_FLOAT_EQ(Channel(sound, k).GetVolume(), 0.7f) << k;
  }
  // The ramp never restarted a loop it had started: each has run since its turn.
  EXPECT_GT(Channel(sound, 4).GetTime(), Channel(sound, 5).GetTime());
  EXPECT_GT(Channel(sound, 5).GetTime(), Channel(sound, 6).GetTime());
  // Starts are about 0.1 second apart, which puts channel 4 about 0.2 second ahead of channel 6.
  // The whole run so far is about 0.62 second, less than the one-second clips, so no loop has
  // wrapped and the times can be subtracted directly.
  EXPECT_NEAR(Channel(sound, 4).GetTime() - Channel(sound, 6).GetTime(), 0.2f, 0.04f);

  // Going down has no ramp: a crowd of 20 needs one volley, and a single frame is enough to
  // silence channels 5 and 6.
  RunWithCrowd(sound, 20, 1.0f / 60.0f);
  EXPECT_EQ(PlayingChannels(sound), std::vector<int>({4}));
  EXPECT_EQ(sound.currentLongShootNumber, 1);
  EXPECT_FALSE(sound.enableIndependenceShootingSFX);

  // Counting by fifteens, 75 soldiers would make five volleys, but the count stops at three and
  // channel 7 stays silent.
  RunWithCrowd(sound, 75, 0.5f);
  EXPECT_EQ(PlayingChannels(sound), std::vector<int>({4, 5, 6}));
  EXPECT_FALSE(sound.IsPlaying(7));
}

TEST_F(SoundManagerTest, TheEndOfALevelStopsVolleysRunningAndMusic) {
  SoundManager& sound = Catalogue();
  sound.PlayBGSound();
  sound.PlayRunningSound();
  RunWithCrowd(sound, 45, 0.5f);
  // The stops below prove something only if all five loops were playing, so the test ends here if
  // they were not.
  ASSERT_EQ(PlayingChannels(sound), std::vector<int>({0, 3, 4, 5, 6}));

  sound.StopRunningSound();
  sound.StopBGSound();
  sound.PlayLongShootSound(0);
  // The wait gives a volley that was still due to start the time to show itself.
  Simulate(0.5f);
  EXPECT_TRUE(PlayingChannels(sound).empty());
  EXPECT_EQ(sound.currentLongShootNumber, 0);
}

TEST_F(SoundManagerTest, AStopDuringARampIsNotUndoneByIt) {
  SoundManager& sound = Catalogue();
  // One frame leaves the ramp unfinished: channel 4 plays, while 5 and 6 are still to come when
  // the stop arrives.
  RunWithCrowd(sound, 50, 1.0f / 60.0f);
  sound.PlayLongShootSound(0);
  Simulate(0.5f);
  EXPECT_TRUE(PlayingChannels(sound).empty());
  EXPECT_EQ(sound.currentLongShootNumber, 0);
}

TEST_F(SoundManagerTest, CrowdSizeChoosesTheVolleyCount) {
  // The pairs sit on both sides of each threshold. Every full fifteen soldiers give one volley, up
  // to three: 44 / 15 is 2, 45 / 15 is 3, and 500 still gives 3.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {14, 0}, {15, 1}, {29, 1}, {30, 2},
                                                  {44, 2}, {45, 3}, {60, 3}, {500, 3}};
  for (const auto& [crowd, volleys] : cases) EXPECT_EQ(SoundManager::LongShootNumberFor(crowd), volleys) << crowd;
}

TEST_F(SoundManagerTest, SettingsSilenceEverythingWhileOpenAndApplyTheSwitchOnClose) {
  for (bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    SoundManager& sound = Catalogue();
    sound.PlayBGSound();
    sound.PlaySoundRifle();

    // The settings screen opens.
    sound.MuteBGSound(true);
    sound.MuteEffectSound(true);
    // Twelve is the full set: channel 0 for the music and 1 to 11 for the effects.
    EXPECT_EQ(MutedChannels(sound).size(), 12u);

    // It closes with the player's switch.
    sound.ApplySoundSetting(soundOn);
    EXPECT_EQ(MutedChannels(sound).size(), soundOn ? 0u : 12u);
    // Muting does not stop a channel. The music is still playing in both passes, so unmuting is
    // enough to make it heard again.
    EXPECT_TRUE(sound.IsPlaying(0));
  }
}

TEST_F(SoundManagerTest, EffectMuteCoversEveryChannelButTheMusic) {
  SoundManager& sound = Catalogue();
  sound.MuteEffectSound(true);
  EXPECT_EQ(MutedChannels(sound), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  sound.MuteBGSound(true);
  // The two mutes are independent, so lifting the one on the effects must leave channel 0 silent.
  sound.MuteEffectSound(false);
  EXPECT_EQ(MutedChannels(sound), std::vector<int>({0}));
}

TEST_F(SoundManagerTest, AdsSilenceTheGameAndClosingThemFollowsTheSoundSwitch) {
  struct Case {
    const char* name;
    void (SoundManager::*show)();
    void (SoundManager::*close)();
  };
  const std::vector<Case> cases = {
      {"interstitial", &SoundManager::OnShowIs, &SoundManager::OnCloseIS},
      {"rewarded video", &SoundManager::OnShowRv, &SoundManager::OnCloseRV},
      {"banner", &SoundManager::OnBannerClick, &SoundManager::OnBannerLeft},
  };
  for (bool soundOn : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (soundOn ? ", sound on" : ", sound off"));
      world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
      PlayerSound(soundOn);
      SoundManager& sound = Catalogue();
      // With the switch off the manager starts muted. All channels are turned on first, or the
      // twelve muted ones counted after the show callback would prove nothing.
      sound.SetSoundOnAllChanels();
      (sound.*c.show)();
      EXPECT_EQ(MutedChannels(sound).size(), 12u);
      (sound.*c.close)();
      EXPECT_EQ(MutedChannels(sound).size(), soundOn ? 0u : 12u);
    }
  }
}

TEST_F(SoundManagerTest, ASavedSoundOffIsHeardFromTheStart) {
  // The record must exist before Catalogue steps the world, since the manager starts in that step
  // and nothing here applies the switch afterwards.
  PlayerSound(false);
  SoundManager& sound = Catalogue();
  EXPECT_EQ(MutedChannels(sound).size(), 12u);
}

TEST_F(SoundManagerTest, WithoutAPlayerRecordTheGameStartsAudible) {
  SoundManager& sound = Catalogue();
  EXPECT_TRUE(MutedChannels(sound).empty());
  // No GSystem exists in this world, so closing the ad has no switch to follow and must fall back
  // to sound on.
  sound.OnShowIs();
  sound.OnCloseIS();
  EXPECT_TRUE(MutedChannels(sound).empty());
}

}  // namespace
