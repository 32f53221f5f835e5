#pragma once

#include <functional>
#include <string>

namespace engine {
class World;
}

namespace game {

// The dialog screen's two layouts.
enum class DialogType { OK = 0, OKCancel = 1 };

inline constexpr const char* kNoticeTitle = "Notice";
inline constexpr const char* kNoAdsMessage = "No ads available, please try again later!";
inline constexpr const char* kNotEnoughCoinMessage = "Not enough coin!";

// Opens the dialog screen as every notice of the game does: OK only, title
// "Notice", the message, no actions. Its parameters are
// [0] DialogType, [1] title, [2] message (std::string), [3] OK action and
// [4] cancel action (std::function<void()>, empty for none).
void ShowNotice(engine::World& world, const std::string& message);

// The one way a screen offers a rewarded video: when one is available it is
// shown (reward kind Ruby) and `onReward` runs from its reward callback;
// otherwise the "No ads available" notice opens. Returns whether a video was
// shown. No other outcome of the video is handled here.
bool ShowRewardedOrNotice(engine::World& world, std::function<void()> onReward);

// The button-click sound, when the sound manager is in the scene.
void PlayButtonClick(engine::World& world);

}  // namespace game
