#pragma once

#include "game/ui/GUIBase.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Button;
class Logger;
class RectTransform;
class Text;
class World;
}  // namespace engine

namespace platform {
class BrowserOpener;
}

namespace game {

class qb_StateVisualToggle;

// The two legal pages the settings link to, from "config/screens/legal.json"
// in the content folder; the built-in values are the shipped file's.
struct LegalPages {
  static constexpr const char* kPath = "config/screens/legal.json";
  static constexpr const char* kDefaultPrivacyPolicyUrl = "https://marchfire.example.com/privacy-policy";
  static constexpr const char* kDefaultTermsOfUseUrl = "https://marchfire.example.com/terms-of-use";

  std::string privacyPolicyUrl = kDefaultPrivacyPolicyUrl;
  std::string termsOfUseUrl = kDefaultTermsOfUseUrl;

  template <class V>
  void VisitFields(V& v) {
    v("privacyPolicyUrl", privacyPolicyUrl);
    v("termsOfUseUrl", termsOfUseUrl);
  }

  // The pages in `text`; members it lacks keep their built-in values, and text
  // that is not a JSON object gives the built-in pages with a warning.
  static LegalPages FromText(std::string_view text, engine::Logger& log);
  // The World's content file, or the built-in pages when it is missing.
  static LegalPages Load(engine::World& world);
};

// The settings popup: sound and vibration switches, the version, the legal
// pages, and pause and resume when opened during play. Music and effects are
// silent while it is open.
class UISetting : public DUroreduvi::GUI::GUIBase {
 public:
  static constexpr const char* TITLE_SETTING = "Settings";
  static constexpr float kKnobOnX = 90.0f;
  static constexpr float kKnobOffX = -90.0f;

  // ---- authored ----
  engine::Text* tittle = nullptr;
  engine::Text* versionTxt = nullptr;
  engine::RectTransform* toggleSound = nullptr;  // the knobs
  engine::RectTransform* toggleVibration = nullptr;
  qb_StateVisualToggle* soundTrack = nullptr;  // the tracks' on/off colours
  qb_StateVisualToggle* vibrationTrack = nullptr;
  engine::Button* soundButton = nullptr;
  engine::Button* vibrationButton = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* privacyPolicyButton = nullptr;
  engine::Button* termOfUsesButton = nullptr;

  // ---- state ----
  bool isPauseGame = false;
  std::function<void()> onClosePopup;  // stored, never called: closing goes through the game manager
  // Made on first use; a test may put its own in first.
  std::unique_ptr<platform::BrowserOpener> browser;
  // Read from the content folder on first use; a test may set its own.
  std::optional<LegalPages> legalPages;

  UISetting();
  ~UISetting() override;

  // [0] whether the game is paused (bool), [1] a close callback (std::function<void()>).
  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  void Hide(const DUroreduvi::GUI::GUIParams& parameter) override;

  // Places the knobs at x = +90 (on) or -90 (off) for the record's settings.
  void UpdateToggle();
  void OnToggleSoundTap();
  void OnToggleVibrationTap();
  void OnClosePopup();
  void OnPrivacyPolicyButton();
  void OnTermOfUsesButton();
  void OnRateUsTap() {}
  void OnToggleAdsTap() {}

  // The application's version string, as the telemetry services were set up with.
  static std::string ApplicationVersion(engine::World& world);

  // The popup's template.
  static void Build(engine::Node& root);

 protected:
  void Update() override;

 private:
  platform::BrowserOpener& Browser();
  const LegalPages& Pages();
  void OpenPage(const std::string& address);
  void MuteWhileOpen();
};

}  // namespace game
