/*
 * Shows the sound and vibration switches, the version and links to two legal pages, and keeps
 * music and effects muted while it is open. The player record is the source of truth for the
 * switches: a tap flips the flag there, and UpdateToggle then redraws knobs and tracks from it.
 * Show mutes the sound whatever the record says, and Hide sets it again from the record, so a
 * changed sound switch is heard once the popup closes. The legal addresses and the browser opener
 * are made on first use and kept for later taps.
 */
#include "game/ui/screens/UISetting.h"

#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/storage/JsonRecord.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/services/abtest/ABTestManagerBase.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"
#include "game/ui/screens/qb_StateVisualToggle.h"
#include "platform/browser/BrowserOpener.h"

#include <any>

namespace game {

using namespace screens;
namespace GUI = DUroreduvi::GUI;

namespace {

// What the telemetry services are set up with when nothing says otherwise.
constexpr const char* kFallbackVersion = "1.0.0";

// The parts of one switch row that the popup needs later. The pointers refer to components owned
// by their nodes, so the struct can be copied and dropped freely.
struct Switch {
  engine::Button* button = nullptr;
  engine::RectTransform* knob = nullptr;
  qb_StateVisualToggle* track = nullptr;
};

// A row with a caption on the left and an on/off switch on the right: the
// track is the button, the knob slides between x = -90 and +90 inside it.
Switch AddSwitchRow(engine::World& world, engine::Node& card, const std::string& name, const std::string& caption,
                    float y) {
  AddPanel(world, card, name + "Row", {0.5f, 0.5f}, {0.0f, y}, {740.0f, 170.0f}, {1.0f, 1.0f, 1.0f, 0.06f});
  AddLabel(world, card, name + "Caption", caption, {0.5f, 0.5f}, {-140.0f, y}, {400.0f, 140.0f}, 58.0f, kInk)
      .alignment = engine::TextAnchor::MiddleLeft;

  Switch out;
  // Invisible itself: it gives the button its 300 by 120 tap area, while the two coloured tracks
  // below it show the state.
  engine::Image& trackImage = AddPanel(world, card, name + "Switch", {0.5f, 0.5f}, {210.0f, y}, {300.0f, 120.0f},
                                       {1.0f, 1.0f, 1.0f, 0.0f});
  engine::Node& trackNode = trackImage.GetNode();
  out.button = &trackNode.AddComponent<engine::Button>();
  // Off and On lie exactly on top of each other; the toggle component below is given both nodes so
  // that it can show the one that fits the state.
  engine::Image& off = AddPanel(world, trackNode, "Off", {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f}, kMuted);
  engine::Image& on = AddPanel(world, trackNode, "On", {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f}, kGreen);
  // Each word sits on the side the knob leaves free. With the knob at +90 and 104 wide it covers
  // 38 to 142, so ON is centred at -70; OFF mirrors this at +70.
  AddLabel(world, on.GetNode(), "OnText", "ON", {0.5f, 0.5f}, {-70.0f, 0.0f}, {140.0f, 100.0f}, 48.0f, kInk);
  AddLabel(world, off.GetNode(), "OffText", "OFF", {0.5f, 0.5f}, {70.0f, 0.0f}, {140.0f, 100.0f}, 48.0f, kInk);
  // Added after both tracks so that it is drawn over them. It starts in the on position, matching
  // the toggle's default value below, until UpdateToggle places it from the record.
  engine::Image& knob = AddPanel(world, trackNode, "Knob", {0.5f, 0.5f}, {UISetting::kKnobOnX, 0.0f},
                                 {104.0f, 104.0f}, kInk);
  AddPanel(world, knob.GetNode(), "KnobDot", {0.5f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f}, {0.85f, 0.87f, 0.92f, 1.0f});
  out.knob = knob.GetNode().GetComponent<engine::RectTransform>();

  qb_StateVisualToggle& toggle = trackNode.AddComponent<qb_StateVisualToggle>();
  toggle.m_off = &off.GetNode();
  toggle.m_on = &on.GetNode();
  toggle.m_defaultValue = true;
  toggle.m_resetOnAwake = true;
  out.track = &toggle;
  return out;
}

}  // namespace

LegalPages LegalPages::FromText(std::string_view text, engine::Logger& log) {
  LegalPages pages;
  std::string error;
  if (!engine::RecordFromText(text, pages, &error)) {
    log.Warning("Settings: {} is not valid ({}); the built-in page addresses are used", kPath, error);
    // A fresh object rather than pages, so that nothing a failed read may have left in it gets
    // through.
    return LegalPages{};
  }
  return pages;
}

LegalPages LegalPages::Load(engine::World& world) {
  const std::optional<std::string> text = world.GetAssets().ReadText(kPath);
  // A missing file is an ordinary case and gives no warning, unlike a file that is there but
  // cannot be read as a record.
  if (!text) return LegalPages{};
  return FromText(*text, world.GetLog());
}

// Defined here, where BrowserOpener is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to destroy it.
UISetting::UISetting() = default;
UISetting::~UISetting() = default;

std::string UISetting::ApplicationVersion(engine::World& world) {
  // The A/B tests key their remote lists by the same version, so they carry it.
  auto* abTest = DUroreduvi::ABTest::ABTestManagerBase::Instance(world);
  // An empty version counts as none, so the label is not left blank.
  if (abTest != nullptr && !abTest->applicationVersion.empty()) return abTest->applicationVersion;
  return kFallbackVersion;
}

bool UISetting::Show(const GUI::GUIParams& parameter) {
  engine::World& world = GetWorld();
  // Both are reset before the parameters are read. Otherwise a popup opened without parameters
  // would keep the pause flag of the previous show and tell the game manager to leave a pause on
  // closing.
  isPauseGame = false;
  onClosePopup = {};
  if (!parameter.empty()) {
    // A value of another type gives null here and leaves the default in place, without an error.
    if (const bool* paused = std::any_cast<bool>(&parameter[0])) isPauseGame = *paused;
  }
  if (parameter.size() > 1) {
    if (const auto* callback = std::any_cast<std::function<void()>>(&parameter[1])) onClosePopup = *callback;
  }
  if (tittle != nullptr) tittle->text = TITLE_SETTING;
  if (versionTxt != nullptr) versionTxt->text = ApplicationVersion(world);
  // Read afresh on each show, since the record may have changed while the popup was closed.
  UpdateToggle();
  MuteWhileOpen();
  return GUIBase::Show(parameter);
}

// Undoes MuteWhileOpen from the record and not from the state before opening. If the player
// switched sound off meanwhile, soundOn is false and both channels stay muted.
void UISetting::Hide(const GUI::GUIParams& parameter) {
  if (SoundManager* sound = SoundManager::Instance(GetWorld())) {
    const UserData* record = Record(GetWorld());
    // Without a record, sound counts as on, the same default that UpdateToggle uses.
    const bool soundOn = record == nullptr || record->IsSoundActive;
    sound->MuteBGSound(!soundOn);
    sound->MuteEffectSound(!soundOn);
  }
  GUIBase::Hide(parameter);
}

void UISetting::MuteWhileOpen() {
  if (SoundManager* sound = SoundManager::Instance(GetWorld())) {
    sound->MuteBGSound(true);
    sound->MuteEffectSound(true);
  }
}

// Moves knobs and tracks together so that they cannot disagree. Without a record both switches
// show on.
void UISetting::UpdateToggle() {
  const UserData* record = Record(GetWorld());
  const bool soundOn = record == nullptr || record->IsSoundActive;
  const bool vibrationOn = record == nullptr || record->IsVibrationActive;
  if (toggleSound != nullptr) toggleSound->anchoredPosition.x = soundOn ? kKnobOnX : kKnobOffX;
  if (toggleVibration != nullptr) toggleVibration->anchoredPosition.x = vibrationOn ? kKnobOnX : kKnobOffX;
  if (soundTrack != nullptr) soundTrack->SetState(soundOn);
  if (vibrationTrack != nullptr) vibrationTrack->SetState(vibrationOn);
}

void UISetting::OnToggleSoundTap() {
  PlayButtonClick(GetWorld());
  // Flips the stored flag and leaves the sound manager alone: the popup is still open, so
  // everything stays muted until Hide. Without a record the tap changes nothing and the switch
  // stays on.
  if (UserData* record = Record(GetWorld())) record->IsSoundActive = !record->IsSoundActive;
  UpdateToggle();
}

void UISetting::OnToggleVibrationTap() {
  PlayButtonClick(GetWorld());
  if (UserData* record = Record(GetWorld())) record->IsVibrationActive = !record->IsVibrationActive;
  UpdateToggle();
}

void UISetting::OnClosePopup() {
  // Set when the popup was opened over a paused game. The game manager is told before the popup
  // hides; from elsewhere, as from a menu, it is left out.
  if (isPauseGame) {
    if (QB_Manager* manager = QB_Manager::Instance(GetWorld())) manager->HideSetting();
  }
  Hide({});
}

void UISetting::OnPrivacyPolicyButton() { OpenPage(Pages().privacyPolicyUrl); }

void UISetting::OnTermOfUsesButton() { OpenPage(Pages().termsOfUseUrl); }

// Loads on the first call and returns the same object afterwards, so the content file is read at
// most once per popup, and a value set beforehand keeps it from being read at all.
const LegalPages& UISetting::Pages() {
  if (!legalPages) legalPages = LegalPages::Load(GetWorld());
  return *legalPages;
}

void UISetting::OpenPage(const std::string& address) { Browser().Open(address); }

// Creates the opener on the first link tap, unless one has already been put in place.
platform::BrowserOpener& UISetting::Browser() {
  if (browser == nullptr) browser = std::make_unique<platform::BrowserOpener>(GetWorld().GetLog());
  return *browser;
}

void UISetting::Update() {
  // There is nothing to reap until a link has been opened, and going through Browser() here would
  // create the opener on the first update.
  if (browser != nullptr) browser->ReapFinished();
}

void UISetting::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = 40;
  // The listeners below capture this component by reference, so it has to exist before the buttons
  // are wired.
  UISetting& screen = root.AddComponent<UISetting>();

  // The shade takes every tap that misses the card, so nothing below reacts.
  AddBackdrop(world, root, "Shade", kShade);
  engine::Node& card = AddCard(world, root, "Card", {0.0f, 0.0f}, {860.0f, 1180.0f}, 190.0f).GetNode();

  screen.tittle = &AddLabel(world, card, "Title", TITLE_SETTING, {0.5f, 1.0f}, {0.0f, -95.0f}, {600.0f, 150.0f},
                            96.0f, kInk);
  engine::Button& close = AddButton(world, card, "Close", "X", {1.0f, 1.0f}, {-95.0f, -95.0f}, {120.0f, 120.0f},
                                    kRed, 72.0f);
  close.onClick.AddListener([&screen] { screen.OnClosePopup(); });
  screen.closeButton = &close;

  // Rows are 170 high and 200 apart (y = 300 and 100), which leaves a gap of 30 between them.
  const Switch sound = AddSwitchRow(world, card, "Sound", "SOUND", 300.0f);
  sound.button->onClick.AddListener([&screen] { screen.OnToggleSoundTap(); });
  // The Switch is a local that ends with this function, so its pointers are copied into the popup
  // for UpdateToggle to use.
  screen.soundButton = sound.button;
  screen.toggleSound = sound.knob;
  screen.soundTrack = sound.track;

  const Switch vibration = AddSwitchRow(world, card, "Vibration", "VIBRATION", 100.0f);
  vibration.button->onClick.AddListener([&screen] { screen.OnToggleVibrationTap(); });
  screen.vibrationButton = vibration.button;
  screen.toggleVibration = vibration.knob;
  screen.vibrationTrack = vibration.track;

  const glm::vec4 link{0.27f, 0.36f, 0.7f, 1.0f};
  engine::Button& privacy =
      AddButton(world, card, "PrivacyPolicy", "PRIVACY POLICY", {0.5f, 0.5f}, {0.0f, -110.0f}, {640.0f, 130.0f}, link, 56.0f);
  privacy.onClick.AddListener([&screen] { screen.OnPrivacyPolicyButton(); });
  screen.privacyPolicyButton = &privacy;
  engine::Button& terms =
      AddButton(world, card, "TermsOfUse", "TERMS OF USE", {0.5f, 0.5f}, {0.0f, -270.0f}, {640.0f, 130.0f}, link, 56.0f);
  terms.onClick.AddListener([&screen] { screen.OnTermOfUsesButton(); });
  screen.termOfUsesButton = &terms;

  AddLabel(world, card, "VersionCaption", "VERSION", {0.5f, 0.0f}, {0.0f, 150.0f}, {500.0f, 70.0f}, 48.0f, kMuted);
  // The fallback is a placeholder in the template; Show replaces it with the version from
  // ApplicationVersion.
  screen.versionTxt = &AddLabel(world, card, "Version", kFallbackVersion, {0.5f, 0.0f}, {0.0f, 85.0f},
                                {500.0f, 70.0f}, 52.0f, kInk, false);
}

}  // namespace game
