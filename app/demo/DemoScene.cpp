/*
 * Builds a show scene from engine nodes and then animates it frame by frame. BuildDemoScene puts
 * the DemoScene component on the root node first, because the builders that follow take materials
 * and textures from it and leave their handles on it. The crowd anchor links input to motion:
 * DemoScene::Update moves it with the pointer, while the follow camera targets it and the marchers
 * chase it. The button handler and Update share the tap count and the confetti handle, so a press
 * changes both the number over the crowd and the particles at the finish.
 */
#include "app/demo/DemoScene.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <string>

namespace app {

using engine::Node;
using engine::PrimitiveType;

namespace {

// The cones stand 0.5 outside this width and the drag keeps the anchor 1.2 inside it, so the
// anchor's x stays between -2.8 and 2.8. The road mesh and its texture have sizes of their own and
// must be changed along with this.
constexpr float kRoadHalfWidth = 4.0f;

// Holds a place in the crowd: steers toward the anchor plus its own offset
// and bobs as it runs.
class DemoMarcher : public engine::Component {
 public:
  // Must be set before the first Update, which reads it unchecked; BuildCrowd does so right after
  // adding the component.
  Node* anchor = nullptr;
  // Offset from the anchor along the world axes; it is added as it stands, so turning the anchor
  // would not turn the formation.
  glm::vec3 slot{0.0f};
  float phase = 0.0f;

 protected:
  void Update() override {
    Node& node = GetNode();
    const float dt = GetWorld().GetTime().deltaTime;
    const auto t = static_cast<float>(GetWorld().GetTime().time);
    glm::vec3 goal = anchor->GetPosition() + slot;
    glm::vec3 position = node.GetPosition();
    // Both heights are flattened before the step, so last frame's bob neither counts as distance
    // to cover nor carries over into the new height.
    goal.y = 0.0f;
    position.y = 0.0f;
    // The step is 6 units per second scaled by the frame time, or 0.1 units at 60 frames a second.
    // After a quick drag the crowd therefore trails the anchor and closes up again.
    position = engine::MoveTowards(position, goal, 6.0f * dt);
    // The absolute value turns the sine into hops between 0 and 0.12, so a marcher never sinks
    // below the road. It also doubles the rhythm: 9 radians a second gives about 2.9 hops a
    // second.
    position.y = 0.12f * std::abs(std::sin(t * 9.0f + phase));
    node.SetPosition(position);
  }
};

// Idles in place, swaying a little.
class DemoEnemy : public engine::Component {
 public:
  float phase = 0.0f;

 protected:
  void Update() override {
    const auto t = static_cast<float>(GetWorld().GetTime().time);
    // The half turn faces the enemy back down the road toward the crowd, and the sway moves it
    // between 168 and 192 degrees.
    GetNode().SetLocalEulerAngles({0.0f, 180.0f + 12.0f * std::sin(t * 2.0f + phase), 0.0f});
  }
};

// Keeps a label turned toward the main camera.
class FaceMainCamera : public engine::Component {
 protected:
  void LateUpdate() override {
    if (engine::Camera* camera = engine::Camera::Main(GetWorld())) {
      // Copying the camera's rotation, rather than aiming at its position, keeps the label
      // parallel to the screen wherever it stands. With no main camera the label keeps the
      // rotation it had.
      GetNode().SetRotation(camera->GetNode().GetRotation());
    }
  }
};

// Sizes the pixel buffer at four bytes a pixel, 32768 for the 64 by 128 road, and must run before
// Put. The fill of 255 also makes the texture opaque, since Put writes no alpha.
void Fill(engine::Texture& texture, int width, int height, const char* name) {
  texture.name = name;
  texture.width = width;
  texture.height = height;
  texture.rgba.assign(static_cast<size_t>(width * height * 4), 255);
  texture.revision = 1;
}

// Writes one pixel of a row-by-row buffer; x and y must lie inside the texture, as no check is
// made here. Channels are clamped before rounding so that a value above 1 cannot wrap round in the
// byte: 0.37 becomes 94 and 1.2 becomes 255.
void Put(engine::Texture& texture, int x, int y, glm::vec3 rgb) {
  std::uint8_t* p = &texture.rgba[static_cast<size_t>((y * texture.width + x) * 4)];
  p[0] = static_cast<std::uint8_t>(std::lround(engine::Clamp01(rgb.r) * 255.0f));
  p[1] = static_cast<std::uint8_t>(std::lround(engine::Clamp01(rgb.g) * 255.0f));
  p[2] = static_cast<std::uint8_t>(std::lround(engine::Clamp01(rgb.b) * 255.0f));
}

// Asphalt with edge lines and a dashed centre line; one tile is 10 units of road.
void PaintRoad(engine::Texture& texture) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 128;
  Fill(texture, kWidth, kHeight, "DemoRoad");
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      glm::vec3 color(0.37f, 0.38f, 0.41f);
      // The edge lines are two texels wide and mirrored, at columns 2 and 3 and columns 60 and 61.
      const bool edge = x == 2 || x == 3 || x == kWidth - 3 || x == kWidth - 4;
      // The pattern repeats every 64 rows and is painted for the first 32, which makes two dashes
      // per tile. With 10 units to a tile, dashes and gaps are 2.5 units long each.
      const bool centre = (x == 31 || x == 32) && (y % 64) < 32;
      if (edge || centre) color = glm::vec3(0.95f, 0.95f, 0.9f);
      Put(texture, x, y, color);
    }
  }
}

void PaintChecker(engine::Texture& texture) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 8;
  Fill(texture, kWidth, kHeight, "DemoChecker");
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Squares are 4 texels wide, so the texture holds 16 by 2 of them, starting dark at (0, 0)
      // and flipping at x = 4 or y = 4. On the 8.4 by 1.05 banner each one comes out 0.525 units
      // square.
      const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
      Put(texture, x, y, dark ? glm::vec3(0.08f) : glm::vec3(0.97f));
    }
  }
}

// Position, scale and rotation are local to the parent. Bodies and guns are separate children of
// an unscaled node, so the stretch of one does not distort the other. The renderer is given a
// pointer to the material, which must outlive it; the reference returned lets callers add a
// property block.
engine::MeshRenderer& AddMesh(engine::World& world, Node& parent, const char* name, PrimitiveType type,
                              engine::Material& material, glm::vec3 position, glm::vec3 scale,
                              glm::vec3 euler = glm::vec3(0.0f)) {
  Node& node = world.CreateNode(name, &parent);
  node.SetLocalPosition(position);
  node.SetLocalScale(scale);
  node.SetLocalEulerAngles(euler);
  return node.AddComponent<engine::MeshRenderer>(type, &material);
}

engine::ParticleSystem& AddEffect(engine::World& world, Node& parent, const char* name, glm::vec3 position,
                                  engine::ParticleSettings settings) {
  Node& node = world.CreateNode(name, &parent);
  node.SetLocalPosition(position);
  return node.AddComponent<engine::ParticleSystem>(std::move(settings));
}

engine::TextMesh& AddLabel(engine::World& world, Node& parent, const char* name, const std::string& text,
                           glm::vec3 position, float size, glm::vec4 color) {
  Node& node = world.CreateNode(name, &parent);
  node.SetLocalPosition(position);
  return node.AddComponent<engine::TextMesh>(text, size, color);
}

void BuildUi(engine::World& world, DemoScene& scene) {
  engine::Canvas& canvas = engine::CreateCanvas(world, "DemoCanvas", 10);
  Node& root = canvas.GetNode();

  Node& bar = engine::CreateUiNode(world, "TopBar", &root);
  auto& barRect = *bar.GetComponent<engine::RectTransform>();
  // The anchors span the full width along the top edge, so a width delta of 0 means as wide as the
  // canvas, while 170 is the bar's real height. The pivot at the top makes the bar hang down from
  // the edge.
  barRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  barRect.pivot = {0.5f, 1.0f};
  barRect.sizeDelta = {0.0f, 170.0f};
  bar.AddComponent<engine::Image>().color = {0.07f, 0.09f, 0.22f, 0.92f};

  Node& title = engine::CreateUiNode(world, "Level", &bar);
  title.GetComponent<engine::RectTransform>()->Stretch({48.0f, 0.0f}, {0.0f, 0.0f});
  auto& titleText = title.AddComponent<engine::Text>();
  titleText.text = "LEVEL 1";
  titleText.fontSize = 64.0f;
  titleText.fontStyle = engine::FontStyle::Bold;
  titleText.alignment = engine::TextAnchor::MiddleLeft;

  Node& coins = engine::CreateUiNode(world, "Coins", &bar);
  // The coin text is stretched over the bar just as the level text is; the left and right
  // alignments are what keep the two apart.
  coins.GetComponent<engine::RectTransform>()->Stretch({0.0f, 0.0f}, {48.0f, 0.0f});
  auto& coinText = coins.AddComponent<engine::Text>();
  coinText.text = "COINS 120";
  coinText.fontSize = 56.0f;
  coinText.alignment = engine::TextAnchor::MiddleRight;
  coinText.color = {1.0f, 0.85f, 0.2f, 1.0f};

  Node& button = engine::CreateUiNode(world, "PlayButton", &root);
  auto& buttonRect = *button.GetComponent<engine::RectTransform>();
  buttonRect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
  buttonRect.pivot = {0.5f, 0.0f};
  buttonRect.anchoredPosition = {0.0f, 70.0f};
  buttonRect.sizeDelta = {600.0f, 150.0f};
  button.AddComponent<engine::Image>().color = {0.16f, 0.78f, 0.32f, 1.0f};
  auto& press = button.AddComponent<engine::Button>();
  // The handler holds the scene by reference, so the component must live as long as the button can
  // be pressed. Confetti is looked up at press time, which is why the UI may be built before or
  // after it.
  press.onClick.AddListener([&scene] {
    ++scene.taps;
    if (scene.confetti != nullptr) scene.confetti->Emit(80);
  });

  Node& caption = engine::CreateUiNode(world, "Caption", &button);
  caption.GetComponent<engine::RectTransform>()->Stretch();
  auto& captionText = caption.AddComponent<engine::Text>();
  captionText.text = "TAP TO PLAY";
  captionText.fontSize = 72.0f;
  captionText.fontStyle = engine::FontStyle::Bold;
  captionText.alignment = engine::TextAnchor::MiddleCenter;
}

}  // namespace

// Each material has its own heap allocation, so the reference returned stays valid when the vector
// grows. DemoLook and the renderers depend on that, as they keep plain pointers.
engine::Material& DemoScene::AddMaterial(const char* name) {
  materials.push_back(std::make_unique<engine::Material>(name));
  return *materials.back();
}

// Separate allocations matter here too: MakeLook still uses the road texture's reference after
// adding the checker.
engine::Texture& DemoScene::AddTexture() {
  textures.push_back(std::make_unique<engine::Texture>());
  return *textures.back();
}

void DemoScene::Update() {
  engine::World& world = GetWorld();
  const float dt = world.GetTime().deltaTime;
  // The road runs toward the camera, so the crowd seems to march on.
  roadScroll += dt * 0.8f;
  // Only the fraction of a tile is passed on, since a whole tile's shift looks the same: a scroll
  // of 2.3 gives an offset of -0.3. At 0.8 tiles a second and 10 units a tile the road runs at 8
  // units a second.
  if (road != nullptr) road->SetTextureOffset("_BaseMap", {0.0f, -std::fmod(roadScroll, 1.0f)});

  // Drag sideways to steer the crowd, unless the press belongs to the UI.
  engine::Input& input = world.GetInput();
  const engine::UiSystem* ui = engine::UiSystem::Find(world);
  const bool overUi = ui != nullptr && ui->IsPointerCaptured();
  // The frame of the press itself is skipped. On a touch screen the pointer can land far from its
  // last position, and that jump would otherwise count as a drag and throw the crowd sideways.
  if (input.GetPointer() && !input.GetPointerDown() && !overUi && crowdAnchor != nullptr) {
    const float dx = input.PointerPosition().x - lastPointerX;
    // A drag across the whole screen equals the whole road width of 8 units, whatever the
    // resolution: on a 1080 pixel wide screen, 270 pixels move the crowd by 2 units. The lower
    // bound of 1 avoids dividing by a zero width.
    const float perPixel = 2.0f * kRoadHalfWidth / static_cast<float>(std::max(1, input.ScreenWidth()));
    glm::vec3 position = crowdAnchor->GetPosition();
    position.x = engine::Clamp(position.x + dx * perPixel, -kRoadHalfWidth + 1.2f, kRoadHalfWidth - 1.2f);
    crowdAnchor->SetPosition(position);
  }
  // Stored on every frame, dragging or not, so that the next difference covers one frame of
  // movement. Moving this above the drag code would make the difference zero.
  lastPointerX = input.PointerPosition().x;
  // Fires the same burst as the button but leaves the tap count alone.
  if (input.GetKeyDown(engine::KeyCode::Space) && confetti != nullptr) confetti->Emit(80);

  // A shine that comes and goes, through the sphere's own property block.
  if (sphere != nullptr) {
    const auto t = static_cast<float>(world.GetTime().time);
    engine::MaterialPropertyBlock block;
    // Starts from the overrides the sphere already has, so that writing the block back changes
    // just the metallic value. That value swings between 0 and 1 about every 2.5 seconds.
    sphere->GetPropertyBlock(block);
    block.SetFloat("_Metallic", 0.5f + 0.5f * std::sin(t * 2.5f));
    sphere->SetPropertyBlock(block);
  }
  // Each button press adds one to the number shown, though no marcher is added: a crowd of 24
  // after 3 taps reads 27.
  if (countLabel != nullptr) countLabel->text = std::to_string(crowdSize + taps);
}

namespace {

// The materials and textures of the show scene; the scene component owns them.
struct DemoLook {
  // Kept here because the banner sprite takes a texture directly; the road's texture is reached
  // through the road material.
  engine::Texture* checker = nullptr;
  engine::Material* road = nullptr;
  engine::Material* grass = nullptr;
  engine::Material* soldier = nullptr;
  engine::Material* enemy = nullptr;
  engine::Material* crate = nullptr;
  engine::Material* ball = nullptr;
  engine::Material* cone = nullptr;
  engine::Material* post = nullptr;
  engine::Material* glass = nullptr;
};

DemoLook MakeLook(DemoScene& scene) {
  DemoLook look;
  engine::Texture& roadTexture = scene.AddTexture();
  PaintRoad(roadTexture);
  look.checker = &scene.AddTexture();
  PaintChecker(*look.checker);

  look.road = &scene.AddMaterial("Road");
  look.road->SetTexture("_BaseMap", &roadTexture);
  // Fourteen repeats along a road 140 units long give the 10 units per tile that the dash lengths
  // and scroll speed count on.
  look.road->SetTextureScale("_BaseMap", {1.0f, 14.0f});
  look.grass = &scene.AddMaterial("Grass");
  look.grass->SetMainColor({0.42f, 0.72f, 0.33f, 1.0f});
  look.soldier = &scene.AddMaterial("Soldier");
  look.soldier->SetMainColor({0.15f, 0.45f, 1.0f, 1.0f});
  look.enemy = &scene.AddMaterial("Enemy");
  look.enemy->SetMainColor({0.92f, 0.16f, 0.14f, 1.0f});
  look.crate = &scene.AddMaterial("Crate");
  look.crate->SetMainColor({1.0f, 0.62f, 0.12f, 1.0f});
  look.ball = &scene.AddMaterial("Ball");
  look.ball->SetMainColor({0.62f, 0.3f, 0.92f, 1.0f});
  look.cone = &scene.AddMaterial("Cone");
  look.cone->SetMainColor({1.0f, 0.45f, 0.05f, 1.0f});
  look.post = &scene.AddMaterial("Post");
  look.post->SetMainColor({0.93f, 0.93f, 0.95f, 1.0f});
  look.glass = &scene.AddMaterial("Glass");
  // No colour is set here, because each gate pane brings its own tint and alpha in a property
  // block. The surface type is what lets that alpha show.
  look.glass->surface = engine::SurfaceType::Transparent;
  return look;
}

// The crowd anchor, the camera that follows it and the sun; returns the anchor.
Node& BuildCameraAndLight(engine::World& world, Node& root, DemoScene& scene) {
  Node& anchor = world.CreateNode("CrowdAnchor", &root);
  scene.crowdAnchor = &anchor;

  Node& eye = world.CreateNode("MainCamera", &root);
  eye.SetTag("MainCamera");
  engine::Camera& camera = eye.AddComponent<engine::Camera>();
  camera.fieldOfView = 60.0f;
  camera.backgroundColor = {0.55f, 0.78f, 0.96f, 1.0f};
  camera.fogStart = 40.0f;
  // Fog is complete at 110 units, short of the road's far end at z = 130, so the end of the ground
  // is not seen.
  camera.fogEnd = 110.0f;
  scene.camera = &camera;
  engine::FollowCamera& follow = eye.AddComponent<engine::FollowCamera>();
  follow.target = &anchor;
  follow.offset = {0.0f, 9.5f, -8.0f};
  follow.lookOffset = {0.0f, 0.0f, 6.0f};
  // Comes after the target and both offsets are set, as it places the camera from them; the first
  // frame then starts in position instead of gliding there.
  follow.SnapToTarget();

  Node& sun = world.CreateNode("Sun", &root);
  sun.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  sun.AddComponent<engine::Light>();
  return anchor;
}

void BuildGround(engine::World& world, Node& root, const DemoLook& look) {
  // The grass lies 0.02 below the road, since two planes at the same height would flicker where
  // they overlap.
  AddMesh(world, root, "Grass", PrimitiveType::Plane, *look.grass, {0.0f, -0.02f, 60.0f}, {14.0f, 1.0f, 16.0f});
  AddMesh(world, root, "Road", PrimitiveType::Plane, *look.road, {0.0f, 0.0f, 60.0f}, {0.8f, 1.0f, 14.0f});
  for (int i = 0; i < 8; ++i) {
    for (float side : {-1.0f, 1.0f}) {
      AddMesh(world, root, "Cone", PrimitiveType::Cone, *look.cone,
              {side * (kRoadHalfWidth + 0.5f), 0.35f, -2.0f + 6.0f * static_cast<float>(i)}, {0.5f, 0.7f, 0.5f});
    }
  }
}

// The marchers round the anchor and the count label above them.
void BuildCrowd(engine::World& world, Node& root, Node& anchor, const DemoLook& look, DemoScene& scene, int crowd) {
  // Each marcher draws its phase first and its shade second from the world's shared generator.
  // Adding or reordering draws changes the values that later marchers get from the same seed.
  engine::RandomSource& random = world.GetRandom();
  for (int i = 0; i < crowd; ++i) {
    // A sunflower spiral keeps any crowd size round and even.
    const float radius = 0.42f * std::sqrt(static_cast<float>(i) + 0.5f);
    // Successive marchers are turned by the golden angle, about 137.5 degrees, so no spokes form.
    // The square root in the radius gives each the same area: the first stands 0.30 from the
    // centre and the 24th 2.04.
    const float angle = static_cast<float>(i) * 2.39996f;
    const glm::vec3 slot(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
    // Parented to the root and not to the anchor; as a child it would be carried along at once,
    // and DemoMarcher would have nothing to catch up with.
    Node& marcher = world.CreateNode("Marcher", &root);
    // The anchor still stands at the origin, so starting on the slot itself spares the crowd a run
    // into formation.
    marcher.SetPosition(slot);
    auto& brain = marcher.AddComponent<DemoMarcher>();
    brain.anchor = &anchor;
    brain.slot = slot;
    // Nearly a full turn of phase, so that the marchers do not hop in step.
    brain.phase = random.Range(0.0f, 6.28f);
    auto& body = AddMesh(world, marcher, "Body", PrimitiveType::Capsule, *look.soldier, {0.0f, 0.45f, 0.0f},
                         {0.42f, 0.45f, 0.42f});
    // Each soldier's own shade of blue, through its property block: they
    // still draw in one call.
    engine::MaterialPropertyBlock block;
    const float shade = random.Range(-0.08f, 0.08f);
    // Red ranges from 0.07 to 0.23 and green from 0.37 to 0.53 while blue stays full, so each
    // shade still reads as the same team.
    block.SetColor("_BaseColor", {0.15f + shade, 0.45f + shade, 1.0f, 1.0f});
    body.SetPropertyBlock(block);
    AddMesh(world, marcher, "Gun", PrimitiveType::Box, *look.post, {0.18f, 0.5f, 0.25f}, {0.08f, 0.08f, 0.45f});
  }
  scene.crowdSize = crowd;

  // Hung on the anchor itself, so the count moves with the drag immediately while the marchers
  // follow.
  Node& label = world.CreateNode("CountLabel", &anchor);
  label.SetLocalPosition({0.0f, 2.3f, 0.0f});
  label.AddComponent<FaceMainCamera>();
  Node& labelBack = world.CreateNode("Back", &label);
  // The label takes the camera's rotation, so its local +z points away from the viewer and this
  // puts the panel just behind the digits.
  labelBack.SetLocalPosition({0.0f, 0.0f, 0.02f});
  auto& back = labelBack.AddComponent<engine::SpriteRenderer>();
  back.size = {1.3f, 0.75f};
  back.color = {0.12f, 0.35f, 0.95f, 0.9f};
  scene.countLabel = &AddLabel(world, label, "Count", std::to_string(crowd), {0.0f, 0.0f, 0.0f}, 0.6f, glm::vec4(1.0f));
  // The digits and their panel are almost in the same plane, so the order is set explicitly to
  // draw the text over it.
  scene.countLabel->sortingOrder = 1;
}

// Two glass panes between posts, each with its caption.
void BuildGate(engine::World& world, Node& root, const DemoLook& look) {
  const float gateZ = 5.5f;
  for (float side : {-1.0f, 1.0f}) {
    AddMesh(world, root, "GatePost", PrimitiveType::Cylinder, *look.post, {side * 3.7f, 1.25f, gateZ},
            {0.3f, 1.25f, 0.3f});
  }
  struct Pane {
    float x;
    glm::vec4 color;
    const char* caption;
  };
  // The first two bytes are the multiplication sign in UTF-8. The literal is split because a hex
  // escape takes in every hex digit that follows, so the 2 would otherwise become part of the
  // second byte's escape.
  const Pane panes[] = {{-1.8f, {0.2f, 0.55f, 1.0f, 0.45f}, "+10"}, {1.8f, {1.0f, 0.3f, 0.3f, 0.45f}, "\xC3\x97" "2"}};
  for (const Pane& pane : panes) {
    auto& glassPane = AddMesh(world, root, "GatePane", PrimitiveType::Box, *look.glass, {pane.x, 1.25f, gateZ},
                              {3.5f, 2.3f, 0.08f});
    glassPane.castShadows = false;
    engine::MaterialPropertyBlock block;
    block.SetColor("_BaseColor", pane.color);
    glassPane.SetPropertyBlock(block);
    // The pane reaches 0.04 toward the camera from its centre, so an offset of 0.1 leaves the
    // caption 0.06 in front of the glass.
    AddLabel(world, root, "GateCaption", pane.caption, {pane.x, 1.35f, gateZ - 0.1f}, 1.3f, glm::vec4(1.0f));
  }
}

// A crate, the shining ball and two rows of enemies.
void BuildObstaclesAndEnemies(engine::World& world, Node& root, const DemoLook& look, DemoScene& scene, int enemies) {
  AddMesh(world, root, "Crate", PrimitiveType::Box, *look.crate, {-2.4f, 0.6f, 9.5f}, glm::vec3(1.2f),
          {0.0f, 25.0f, 0.0f});
  scene.sphere =
      &AddMesh(world, root, "Ball", PrimitiveType::Sphere, *look.ball, {2.4f, 0.8f, 10.5f}, glm::vec3(1.6f));
  for (int i = 0; i < enemies; ++i) {
    const int row = i % 2;
    const int column = i / 2;
    const int columns = (enemies + 1) / 2;
    // Even indices fill the front row and odd ones the back row, which is shifted by half a column
    // to stand in the gaps. Eight enemies make 4 columns: the front row is at x = -1.95, -0.65,
    // 0.65 and 1.95, the back row at -1.3, 0, 1.3 and 2.6. An odd count rounds the columns up.
    const float x = (static_cast<float>(column) - 0.5f * static_cast<float>(columns - 1)) * 1.3f + 0.65f * row;
    Node& foe = world.CreateNode("Enemy", &root);
    foe.SetPosition({x, 0.0f, 14.0f + 1.2f * static_cast<float>(row)});
    // One radian between successive enemies keeps neighbours from swaying together.
    foe.AddComponent<DemoEnemy>().phase = static_cast<float>(i);
    AddMesh(world, foe, "Body", PrimitiveType::Capsule, *look.enemy, {0.0f, 0.55f, 0.0f}, {0.5f, 0.55f, 0.5f});
    AddMesh(world, foe, "Gun", PrimitiveType::Box, *look.post, {0.22f, 0.6f, 0.3f}, {0.1f, 0.1f, 0.5f});
  }
}

// An explosion, floor ink and hit sparks among the enemies.
void BuildFightEffects(engine::World& world, Node& root) {
  engine::ParticleSettings blast;
  blast.duration = 1.6f;
  // With no steady emission, the particles come from the burst alone.
  blast.emissionRate = 0.0f;
  blast.bursts = {{0.0f, 40, 1, 0.0f}};
  blast.startLifetime = {0.6f, 1.1f};
  blast.startSpeed = {2.0f, 5.5f};
  blast.startSize = {0.35f, 0.8f};
  blast.startColor = {1.0f, 0.72f, 0.2f, 1.0f};
  blast.endColor = {0.9f, 0.15f, 0.05f, 0.0f};
  blast.endSize = 1.5f;
  blast.drag = 2.5f;
  blast.shape = engine::ParticleShape::Hemisphere;
  blast.radius = 0.4f;
  blast.blend = engine::ParticleBlend::Additive;
  AddEffect(world, root, "Explosion", {1.2f, 0.9f, 12.6f}, blast);

  engine::ParticleSettings ink;
  // Five patches a second, living about 3 seconds each, keep roughly 15 on the floor. They do not
  // move, and the effect sits 0.02 above the road so that the flat patches stay clear of its
  // surface.
  ink.emissionRate = 5.0f;
  ink.startLifetime = {2.5f, 3.5f};
  ink.startSpeed = 0.0f;
  ink.startSize = {0.5f, 0.9f};
  ink.startRotation = {0.0f, 360.0f};
  ink.startColor = {0.75f, 0.05f, 0.08f, 0.6f};
  ink.endColor = {1.0f, 1.0f, 1.0f, 0.0f};
  ink.shape = engine::ParticleShape::Box;
  ink.boxSize = {2.0f, 0.0f, 1.0f};
  ink.renderMode = engine::ParticleRenderMode::Horizontal;
  ink.worldSpace = true;
  AddEffect(world, root, "FloorInk", {-0.4f, 0.02f, 12.2f}, ink);

  engine::ParticleSettings sparks;
  sparks.duration = 0.7f;
  sparks.emissionRate = 0.0f;
  sparks.bursts = {{0.0f, 18, 1, 0.0f}};
  sparks.startLifetime = {0.25f, 0.5f};
  sparks.startSpeed = {5.0f, 9.0f};
  sparks.startSize = {0.06f, 0.12f};
  sparks.startColor = {1.0f, 0.95f, 0.55f, 1.0f};
  sparks.gravity = 0.6f;
  sparks.shape = engine::ParticleShape::Sphere;
  sparks.radius = 0.1f;
  sparks.renderMode = engine::ParticleRenderMode::Stretched;
  sparks.blend = engine::ParticleBlend::Additive;
  AddEffect(world, root, "HitSparks", {-1.6f, 1.0f, 13.2f}, sparks);
}

// Posts, the chequered banner, the title and the confetti at the finish.
void BuildFinish(engine::World& world, Node& root, const DemoLook& look, DemoScene& scene) {
  const float finishZ = 21.0f;
  for (float side : {-1.0f, 1.0f}) {
    AddMesh(world, root, "FinishPost", PrimitiveType::Cylinder, *look.post, {side * 4.2f, 2.0f, finishZ},
            {0.3f, 2.0f, 0.3f});
  }
  Node& banner = world.CreateNode("FinishBanner", &root);
  banner.SetPosition({0.0f, 3.4f, finishZ});
  auto& bannerSprite = banner.AddComponent<engine::SpriteRenderer>();
  bannerSprite.sprite.texture = look.checker;
  bannerSprite.size = {8.4f, 1.05f};
  AddLabel(world, root, "Title", "MARCH FIRE", {0.0f, 2.2f, finishZ}, 1.15f, {1.0f, 0.86f, 0.15f, 1.0f});

  engine::ParticleSettings party;
  party.emissionRate = 45.0f;
  party.startLifetime = {2.0f, 3.0f};
  party.startSpeed = {3.0f, 6.0f};
  party.startSize = {0.15f, 0.28f};
  party.startRotation = {0.0f, 360.0f};
  party.angularVelocity = {-360.0f, 360.0f};
  party.palette = {{1.0f, 0.25f, 0.3f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f}, {0.2f, 0.8f, 0.4f, 1.0f},
                   {0.25f, 0.55f, 1.0f, 1.0f}, {0.85f, 0.35f, 1.0f, 1.0f}};
  party.endColor = glm::vec4(1.0f);
  party.gravity = 0.35f;
  party.drag = 0.6f;
  party.coneAngle = 35.0f;
  party.radius = 3.5f;
  party.square = true;
  // The steady rate keeps at most about 135 pieces alive, 45 a second for up to 3 seconds, which
  // leaves room for three bursts of 80 from the button or the Space key.
  party.maxParticles = 400;
  scene.confetti = &AddEffect(world, root, "Confetti", {0.0f, 3.9f, finishZ}, party);
}

}  // namespace

DemoScene& BuildDemoScene(engine::World& world, const DemoSceneOptions& options) {
  Node& root = world.CreateNode("Demo");
  DemoScene& scene = root.AddComponent<DemoScene>();
  scene.crowdSize = options.crowd;

  const DemoLook look = MakeLook(scene);
  // This member is private and is reached here through the friend declaration; until it is set,
  // Update leaves the road markings still.
  scene.road = look.road;
  Node& anchor = BuildCameraAndLight(world, root, scene);
  BuildGround(world, root, look);
  BuildCrowd(world, root, anchor, look, scene, options.crowd);
  BuildGate(world, root, look);
  BuildObstaclesAndEnemies(world, root, look, scene, options.enemies);
  BuildFightEffects(world, root);
  BuildFinish(world, root, look, scene);
  BuildUi(world, scene);
  return scene;
}

}  // namespace app
