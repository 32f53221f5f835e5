/*
 * Turns a World's live renderers into the flat arrays and batches of a DrawList. BuildScene resets
 * the per-build state, takes camera and frustum, then walks the registry once and hands each
 * renderer to the Add function for its kind. Opaque, shade and additive meshes gather in slots
 * that share a draw state, while transparent meshes and quads are kept with a depth. Finish lays
 * the slots out in draw order, sorts the rest back to front and merges neighbours. Build then
 * appends the UI. The caches filled on the way hold for one build only.
 */
#include "engine/render/DrawListBuilder.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderGroup.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

// Used where a sprite or a square particle has no texture, so quad batches still get one and the
// vertex colour shows unchanged.
Texture MakeWhite() {
  Texture texture;
  texture.name = "White";
  texture.width = 2;
  texture.height = 2;
  texture.rgba.assign(2 * 2 * 4, 255);
  texture.revision = 1;
  return texture;
}

// A white dot whose alpha falls off smoothly toward the rim.
Texture MakeDot() {
  constexpr int kSize = 32;
  Texture texture;
  texture.name = "Dot";
  texture.width = kSize;
  texture.height = kSize;
  texture.rgba.resize(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Samples at texel centres, so the dot is symmetric: x = 0 gives -0.96875 and x = 31 gives
      // 0.96875.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Solid out to r = 0.4, gone at r = 1, with a smoothstep between: r = 0.7 gives t = 0.5 and
      // alpha 0.5.
      const float t = std::clamp((1.0f - r) / 0.6f, 0.0f, 1.0f);
      const float alpha = t * t * (3.0f - 2.0f * t);
      std::uint8_t* p = &texture.rgba[static_cast<size_t>((y * kSize + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    }
  }
  texture.revision = 1;
  return texture;
}

// glm indexes by column first, so a row has to be collected across the four columns.
glm::vec4 Row(const glm::mat4& m, int row) { return {m[0][row], m[1][row], m[2][row], m[3][row]}; }

}  // namespace

namespace {
// Depends on the order of its arguments, so swapping two fields generally changes the hash.
size_t Mix(size_t a, size_t b) { return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2)); }
}  // namespace

// Goes by identity: two materials with equal settings are different keys here and meet only
// through their DrawState.
size_t DrawListBuilder::BatchKeyHash::operator()(const BatchKey& key) const {
  return Mix(std::hash<const void*>()(key.mesh), std::hash<const void*>()(key.material));
}

size_t DrawListBuilder::DrawStateHash::operator()(const DrawState& state) const {
  size_t h = Mix(std::hash<const void*>()(state.mesh), std::hash<const void*>()(state.texture));
  h = Mix(h, std::hash<const void*>()(state.animationMap));
  h = Mix(h, std::hash<float>()(state.textureScale.x));
  h = Mix(h, std::hash<float>()(state.textureScale.y));
  // Packs two small fields into one number: surface value 1 gives 9 when lit and 1 when unlit.
  return Mix(h, static_cast<size_t>(state.lit) * 8 + static_cast<size_t>(state.surface));
}

// Gathers what a whole draw call must agree on. Colour, metallic and texture offset are left out
// because they travel in each MeshInstance, so materials differing only in those can share a call.
DrawListBuilder::DrawState DrawListBuilder::StateOf(const Mesh& mesh, const Material& material) {
  DrawState state;
  state.mesh = &mesh;
  state.texture = material.MainTexture();
  state.animationMap = material.GetTexture(ShaderProperty::AnimMap);
  state.textureScale = material.GetTextureScale(material.textureProperty);
  state.lit = material.lit;
  state.surface = material.surface;
  return state;
}

// Leaves instanceCount at zero for the caller to fill or count up. When several materials share
// the state, the material passed is that of the first one seen.
MeshBatch DrawListBuilder::BatchOf(const DrawState& state, const Material* material, std::uint32_t firstInstance) {
  MeshBatch batch;
  batch.mesh = state.mesh;
  batch.material = material;
  batch.texture = state.texture;
  batch.animationMap = state.animationMap;
  batch.textureScale = state.textureScale;
  batch.lit = state.lit;
  // Shade and Transparent both end up as Alpha; they differ in whether they are sorted, not in how
  // they blend.
  batch.blend = state.surface == SurfaceType::Opaque     ? MeshBlend::None
                : state.surface == SurfaceType::Additive ? MeshBlend::Additive
                                                         : MeshBlend::Alpha;
  batch.firstInstance = firstInstance;
  return batch;
}

DrawListBuilder::DrawListBuilder() : white(MakeWhite()), dot(MakeDot()) {
  // The plain grey used for meshes and instance batches that have no material.
  defaultMaterial.SetMainColor(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
}

// The UI is appended even when BuildScene stops early for want of a camera, so menus still draw
// without a scene.
void DrawListBuilder::Build(World& world, glm::ivec2 viewport, DrawList& out) {
  BuildScene(world, viewport, out);
  BuildUiDrawList(world, glm::vec2(viewport), ui);
  AppendUi(ui, out);
}

void DrawListBuilder::BuildScene(World& world, glm::ivec2 viewport, DrawList& out) {
  out.Clear();
  out.viewport = viewport;
  // Slots from earlier builds stay allocated and are taken again from index 0; SlotFor empties
  // each one as it is reused.
  slotsUsed = 0;
  pairSlots.clear();
  stateSlots.clear();
  // Material values may have changed since the last build, so both the last-material shortcut and
  // the map start afresh.
  lastMaterial = nullptr;
  materialValues.clear();
  lastKey = {};
  // SIZE_MAX marks that there is no last slot, which keeps SlotFor from trusting the blank key.
  lastSlot = SIZE_MAX;
  transparentItems.clear();
  quadItems.clear();
  quadScratch.clear();

  // The registry holds what is live; only then is there enough to cull and
  // shade with.
  RenderRegistry& registry = RenderRegistry::Of(world);
  registry.CompactIfSparse();
  // Set before the early return, so the list has its light even without a camera; AddShadow reads
  // it from there.
  out.light = LightSettings::From(registry.Sun(world));
  Camera* camera = registry.MainCamera(world);
  // Also protects the aspect division below from a zero height.
  if (camera == nullptr || viewport.x <= 0 || viewport.y <= 0) return;
  out.hasCamera = true;
  const float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);
  out.view = camera->GetViewMatrix();
  out.projection = camera->GetProjectionMatrix(aspect);
  out.clearColor = camera->backgroundColor;
  out.fogStart = camera->fogStart;
  out.fogEnd = camera->fogEnd;
  const Node& eye = camera->GetNode();
  cameraPosition = eye.GetPosition();
  cameraRotation = eye.GetRotation();
  cameraForward = cameraRotation * glm::vec3(0.0f, 0.0f, 1.0f);
  cameraRight = cameraRotation * glm::vec3(1.0f, 0.0f, 0.0f);
  cameraUp = cameraRotation * glm::vec3(0.0f, 1.0f, 0.0f);
  out.cameraPosition = cameraPosition;

  // Frustum planes from the combined matrix, pointing inward, normalised.
  const glm::mat4 clip = out.projection * out.view;
  // A point is in view when x, y and z each lie between -w and w. Adding a row to the w row gives
  // the plane for the lower bound, subtracting it the upper: x + w >= 0 is the left side.
  const glm::vec4 w = Row(clip, 3);
  for (int axis = 0; axis < 3; ++axis) {
    frustum[axis * 2] = w + Row(clip, axis);
    frustum[axis * 2 + 1] = w - Row(clip, axis);
  }
  // With unit normals the plane equation yields world distances that can be compared with radii.
  // The floor avoids dividing by zero.
  for (glm::vec4& plane : frustum) plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);

  // A live renderer may sit under a node marked for destruction this frame;
  // it draws no more, though it leaves the registry only at the frame's end.
  const bool someDying = world.HasPendingNodeDestroys();
  // The remembered answer belongs to the previous build and may be out of date.
  dyingCheckedParent = nullptr;
  // A new number makes every group verdict from earlier builds stale without visiting the groups.
  ++buildCount;
  // Renderers and their nodes lie scattered over the heap, and a crowd's
  // parts are mostly a cache miss each: fetching them a few entries ahead
  // lets those misses overlap instead of queuing one after another.
  const std::vector<Renderer*>& live = registry.Renderers();
  const size_t liveCount = live.size();
  // Three stages: the renderer, then its node and its overrides (read from
  // the renderer), then the node's parent (a moved part's matrix is
  // refreshed from it).
  constexpr size_t kRendererAhead = 24;
  constexpr size_t kNodeAhead = 12;
  constexpr size_t kParentAhead = 6;
  for (size_t i = 0; i < liveCount; ++i) {
    if (i + kRendererAhead < liveCount && live[i + kRendererAhead] != nullptr) {
      const char* ahead = reinterpret_cast<const char*>(live[i + kRendererAhead]);
      // A mesh renderer spans three cache lines; its mesh sits in the last.
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    // Each stage reads what an earlier one requested: entry 24 is fetched at i = 0, its node at i
    // = 12, its parent at i = 18, and it is drawn at i = 24.
    if (i + kNodeAhead < liveCount && live[i + kNodeAhead] != nullptr) {
      live[i + kNodeAhead]->GetNode().PrefetchPose();
      live[i + kNodeAhead]->PropertyBlock().Prefetch();
    }
    if (i + kParentAhead < liveCount && live[i + kParentAhead] != nullptr) {
      if (const Node* parent = live[i + kParentAhead]->GetNode().GetParent()) parent->PrefetchPose();
    }
    Renderer* renderer = live[i];
    // The registry's list can contain null entries, which is why the prefetches above test for
    // them too.
    if (renderer == nullptr || renderer->IsDestroyed()) continue;
    if (someDying && UnderDyingNode(renderer->GetNode())) continue;
    // The kind alone decides the downcast, so a renderer's Kind() has to match its class.
    switch (renderer->Kind()) {
      case RendererKind::Mesh:
        AddMesh(static_cast<MeshRenderer&>(*renderer), GroupVerdictOf(*renderer, registry), out);
        break;
      case RendererKind::Sprite: AddSprite(static_cast<SpriteRenderer&>(*renderer), out); break;
      case RendererKind::Text: AddText(static_cast<TextMesh&>(*renderer), out); break;
      case RendererKind::Particles: AddParticles(static_cast<ParticleSystem&>(*renderer), out); break;
      case RendererKind::Instances: AddInstances(static_cast<InstanceBatch&>(*renderer), out); break;
    }
  }
  Finish(out);
}

// Two caches keep this cheap. The renderer remembers its group id until its direct parent changes,
// and the group remembers its verdict for this builder and build, so the first part to ask pays
// for the sphere test and the others reuse it. None means the part must be tested alone.
DrawListBuilder::GroupVerdict DrawListBuilder::GroupVerdictOf(Renderer& renderer, const RenderRegistry& registry) {
  const Node* parent = renderer.GetNode().GetParent();
  if (renderer.groupParent != parent) {
    renderer.groupId = RenderRegistry::GroupIdOf(renderer);
    renderer.groupParent = parent;
  }
  if (renderer.groupId == 0) return GroupVerdict::None;
  RenderGroup* group = registry.Group(renderer.groupId);
  if (group == nullptr) return GroupVerdict::None;
  if (group->testedBy != this || group->testedInBuild != buildCount) {
    group->testedBy = this;
    group->testedInBuild = buildCount;
    // Stored before the enabled check, so later parts of a disabled group read None rather than a
    // verdict from an earlier build.
    group->verdict = static_cast<std::uint8_t>(GroupVerdict::None);
    if (!group->IsActiveAndEnabled()) return GroupVerdict::None;
    const glm::mat4& model = group->GetNode().GetLocalToWorldMatrix();
    const glm::vec3 centre(model * glm::vec4(group->centre, 1.0f));
    // The largest axis scale keeps the sphere big enough under uneven scaling: radius 3 at scale
    // (1, 2, 1) becomes 6.
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float radius = group->radius * scale;
    GroupVerdict verdict = GroupVerdict::Inside;
    for (const glm::vec4& plane : frustum) {
      const float distance = glm::dot(glm::vec3(plane), centre) + plane.w;
      // With radius 2, a distance of -3 is wholly outside, 1 straddles the plane, and 5 leaves the
      // verdict at Inside.
      if (distance < -radius) {
        verdict = GroupVerdict::Outside;
        break;
      }
      // No break here, because a later plane can still put the whole group outside.
      if (distance < radius) verdict = GroupVerdict::Partly;
    }
    group->verdict = static_cast<std::uint8_t>(verdict);
  }
  return static_cast<GroupVerdict>(group->verdict);
}

// The node's own mark is read on every call; only the answer for its chain of parents is
// remembered.
bool DrawListBuilder::UnderDyingNode(const Node& node) {
  if (node.IsDestroyed()) return true;
  const Node* parent = node.GetParent();
  if (parent == nullptr) return false;
  // A character's parts come in a run under a few parents, and nothing is
  // marked for destruction while the list is built: a parent's answer holds
  // for the whole build.
  if (parent != dyingCheckedParent) {
    dyingCheckedParent = parent;
    dyingParentVerdict = false;
    // Goes up to the root, since a mark on any ancestor takes the renderer with it.
    for (const Node* at = parent; at != nullptr; at = at->GetParent()) {
      if (at->IsDestroyed()) {
        dyingParentVerdict = true;
        break;
      }
    }
  }
  return dyingParentVerdict;
}

// Rejects a sphere only when it lies wholly behind one plane. One near a frustum corner can pass
// while out of view, which costs a draw but loses nothing visible.
bool DrawListBuilder::Visible(glm::vec3 centre, float radius) const {
  for (const glm::vec4& plane : frustum) {
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
  }
  return true;
}

// Sends a mesh one of three ways: culled, queued for depth sorting if transparent, or appended to
// the slot of its draw state. Parts of a group that is fully inside skip their own bounds unless
// they need a depth.
void DrawListBuilder::AddMesh(MeshRenderer& renderer, GroupVerdict group, DrawList& out) {
  const Material* material = renderer.GetSharedMaterial();
  if (material == nullptr) material = &defaultMaterial;
  const bool castsShadow = renderer.castShadows && material->surface == SurfaceType::Opaque;
  // A blob shadow may fall outside its group's sphere: such parts are tested alone.
  if (castsShadow) group = GroupVerdict::None;
  if (group == GroupVerdict::Outside) {
    ++out.stats.culled;
    return;
  }
  const Mesh& mesh = renderer.GetMesh();
  const glm::mat4& model = renderer.GetNode().GetLocalToWorldMatrix();
  const bool sorted = material->surface == SurfaceType::Transparent;
  if (group != GroupVerdict::Inside || sorted) {
    const Bounds bounds = mesh.bounds.Transformed(model);
    // Comes before the visibility test, because a caster just off screen can still throw a shadow
    // into view.
    if (castsShadow) AddShadow(bounds, out);
    // The length of the extents is the radius of the sphere around the box: (1, 2, 2) gives 3.
    if (!Visible(bounds.center, glm::length(bounds.extents))) {
      ++out.stats.culled;
      return;
    }
    if (sorted) {
      ++out.stats.meshRenderers;
      // Holds a finished copy of the instance, as its place in the output is unknown until
      // everything is sorted.
      transparentItems.push_back({StateOf(mesh, *material), material, renderer.sortingOrder,
                                  ViewDepth(bounds.center), InstanceOf(renderer, *material, model)});
      return;
    }
  }
  ++out.stats.meshRenderers;

  // A crowd comes in runs of one material: its own values are looked up once
  // per run, and a renderer without a block of its own needs no other lookup.
  // Within a character materials alternate (body, gun, disc), so each one's
  // values are also kept for the rest of the build.
  if (material != lastMaterial) {
    lastMaterial = material;
    auto [values, added] = materialValues.try_emplace(material);
    if (added) values->second = MaterialInstanceOf(*material);
    lastMaterialInstance = values->second;
  }
  // Starts from the material's shared values; the matrix and then the renderer's own overrides are
  // written over them, so the overrides win.
  MeshInstance& instance = SlotFor(mesh, *material).instances.emplace_back(lastMaterialInstance);
  instance.model = model;
  ApplyBlock(renderer.PropertyBlock(), *material, instance);
}

// The values a material gives each instance before any override. The anim fields stay zero without
// a baked map, which ApplyBlock relies on.
MeshInstance DrawListBuilder::MaterialInstanceOf(const Material& material) {
  MeshInstance instance;
  instance.color = material.Color();
  instance.params.x = material.GetFloat(ShaderProperty::Metallic);
  const glm::vec2 offset = material.GetTextureOffset(material.textureProperty);
  instance.params.z = offset.x;
  instance.params.w = offset.y;
  if (material.GetTexture(ShaderProperty::AnimMap) != nullptr) {
    instance.anim = {material.GetFloat(ShaderProperty::AnimTime), material.GetFloat(ShaderProperty::AnimLen),
                     material.GetFloat(ShaderProperty::AnimFirstRow), material.GetFloat(ShaderProperty::AnimRows)};
  }
  return instance;
}

// Lays a renderer's overrides over values already taken from its material, so it has to run after
// MaterialInstanceOf has filled the instance. Current values are passed in and the results copied
// back.
void DrawListBuilder::ApplyBlock(const MaterialPropertyBlock& block, const Material& material, MeshInstance& instance) {
  if (block.IsEmpty()) return;
  glm::vec2 offset(instance.params.z, instance.params.w);
  // Only copies playing a baked map read the time and length; a renderer
  // sets its own time. All in the one pass over the block.
  glm::vec2 animation(instance.anim.x, instance.anim.y);
  // The clip length doubles as the sign of a baked map, being zero when the material has none.
  const bool animated = instance.anim.y != 0.0f;
  block.ApplyTo(material.tintProperty, material.textureProperty, instance.color, instance.params.x, offset,
                animated ? &animation : nullptr);
  instance.params.z = offset.x;
  instance.params.w = offset.y;
  instance.anim.x = animation.x;
  instance.anim.y = animation.y;
}

// The uncached route for transparent meshes: values are read from the material each time.
MeshInstance DrawListBuilder::InstanceOf(const Renderer& renderer, const Material& material, const glm::mat4& model) {
  MeshInstance instance = MaterialInstanceOf(material);
  instance.model = model;
  ApplyBlock(renderer.PropertyBlock(), material, instance);
  return instance;
}

// Finds the slot for a mesh and material, going from cheapest to dearest lookup. If materials A
// and B draw alike, A opens slot 0; B misses as a pair, matches by state, and is recorded as a
// pair for slot 0 too. A later call can add slots, so callers use the reference at once.
DrawListBuilder::OpaqueSlot& DrawListBuilder::SlotFor(const Mesh& mesh, const Material& material) {
  // A crowd arrives in runs of identical renderers: try the last pair first,
  // then the pairs seen this frame, and only then work out how it draws.
  const BatchKey key{&mesh, &material};
  if (lastSlot != SIZE_MAX && key == lastKey) return slots[lastSlot];
  size_t slot = SIZE_MAX;
  if (auto known = pairSlots.find(key); known != pairSlots.end()) {
    slot = known->second;
  } else {
    const DrawState state = StateOf(mesh, material);
    if (auto shared = stateSlots.find(state); shared != stateSlots.end()) {
      slot = shared->second;
    } else {
      slot = slotsUsed++;
      // Grows only past the slots kept from earlier builds; a reused one still holds old
      // instances, cleared below.
      if (slot == slots.size()) slots.emplace_back();
      slots[slot].state = state;
      slots[slot].material = &material;
      slots[slot].instances.clear();
      stateSlots.emplace(state, slot);
    }
    pairSlots.emplace(key, slot);
  }
  lastKey = key;
  lastSlot = slot;
  return slots[slot];
}

// Takes a batch's instances as they come, without a frustum test, and counts them apart from mesh
// renderers.
void DrawListBuilder::AddInstances(InstanceBatch& batch, DrawList& out) {
  if (!batch.source && batch.instances.empty()) return;
  const Material* material = batch.GetSharedMaterial();
  if (material == nullptr) material = &defaultMaterial;
  if (material->surface == SurfaceType::Transparent) {
    instanceScratch.clear();
    batch.AppendInstances(instanceScratch);
    out.stats.batchedInstances += static_cast<int>(instanceScratch.size());
    const DrawState state = StateOf(batch.GetMesh(), *material);
    for (const MeshInstance& instance : instanceScratch) {
      // Each copy is sorted on its own, by the depth of its matrix's translation.
      transparentItems.push_back(
          {state, material, batch.sortingOrder, ViewDepth(glm::vec3(instance.model[3])), instance});
    }
    return;
  }
  // Straight into the batch it joins.
  std::vector<MeshInstance>& into = SlotFor(batch.GetMesh(), *material).instances;
  // The slot may already hold instances from other renderers, so only the growth is counted: from
  // 40 to 140 adds 100.
  const size_t before = into.size();
  batch.AppendInstances(into);
  out.stats.batchedInstances += static_cast<int>(into.size() - before);
}

// Adds a dark disc on the shadow plane under an opaque caster, sized by its box and fading with
// its height. It is culled by its own position, apart from the caster.
void DrawListBuilder::AddShadow(const Bounds& bounds, DrawList& out) {
  const LightSettings& light = out.light;
  if (!light.blobShadows || light.shadowStrength <= 0.0f) return;
  // Flat things (the road) and things sunk into the ground cast none.
  const float bottom = bounds.center.y - bounds.extents.y;
  if (bounds.extents.y < 0.05f || bottom < light.shadowPlaneHeight - 0.05f) return;
  // The wider horizontal half-size plus a quarter: extents of 0.5 and 0.3 give 0.625.
  const float radius = std::max(bounds.extents.x, bounds.extents.z) * 1.25f;
  const float height = bottom - light.shadowPlaneHeight;
  // Full strength on the plane, gone at a height of 2 + 2 * radius: for radius 1, height 2 gives
  // 0.5 and height 4 gives no shadow.
  const float fade = std::clamp(1.0f - height / (2.0f + 2.0f * radius), 0.0f, 1.0f);
  if (fade <= 0.0f || radius <= 0.0f) return;
  // Raised a little so the disc does not coincide with the plane itself.
  const glm::vec3 centre(bounds.center.x, light.shadowPlaneHeight + 0.015f, bounds.center.z);
  if (!Visible(centre, radius)) return;
  MeshInstance shadow;
  shadow.model = glm::mat4(1.0f);
  shadow.model[0][0] = 2.0f * radius;
  shadow.model[2][2] = 2.0f * radius;
  shadow.model[3] = glm::vec4(centre, 1.0f);
  shadow.color = glm::vec4(0.0f, 0.0f, 0.0f, light.shadowStrength * fade);
  out.shadows.push_back(shadow);
  ++out.stats.shadows;
}

// Opens an item that owns every quad pushed until EndQuadItem. Items cannot nest, because each is
// one unbroken range of quadScratch, and its quads share a single depth and order.
void DrawListBuilder::BeginQuadItem(int sortOrder, glm::vec3 centre, const Texture* texture, QuadBlend blend) {
  QuadItem item;
  item.order = sortOrder;
  item.depth = ViewDepth(centre);
  item.texture = texture;
  item.blend = blend;
  item.firstVertex = static_cast<std::uint32_t>(quadScratch.size());
  quadItems.push_back(item);
}

void DrawListBuilder::EndQuadItem() {
  QuadItem& item = quadItems.back();
  item.vertexCount = static_cast<std::uint32_t>(quadScratch.size()) - item.firstVertex;
  // An item can stay empty, for example when all of a system's particles have faded, and would
  // otherwise reach the batching with nothing to draw.
  if (item.vertexCount == 0) quadItems.pop_back();
}

// Corners go round the quad starting at uvMin, with uvMax at the third. The two triangles share
// the diagonal from corner 0 to corner 2.
void DrawListBuilder::PushQuad(const glm::vec3 corners[4], glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color) {
  const glm::vec2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
  for (int index : {0, 1, 2, 0, 2, 3}) quadScratch.push_back({corners[index], uv[index], color});
}

void DrawListBuilder::AddSprite(SpriteRenderer& renderer, DrawList& out) {
  const glm::vec2 size = renderer.DrawSize();
  const Sprite& sprite = renderer.sprite;
  const glm::mat4& model = renderer.GetNode().GetLocalToWorldMatrix();
  const glm::vec2 pivot = renderer.pivot;
  // The pivot is a fraction of the size: width 2 spans -1 to 1 at pivot 0.5 and 0 to 2 at pivot 0.
  const float x0 = -pivot.x * size.x;
  const float x1 = (1.0f - pivot.x) * size.x;
  const float y0 = -pivot.y * size.y;
  const float y1 = (1.0f - pivot.y) * size.y;
  const glm::vec3 corners[4] = {glm::vec3(model * glm::vec4(x0, y0, 0.0f, 1.0f)),
                                glm::vec3(model * glm::vec4(x1, y0, 0.0f, 1.0f)),
                                glm::vec3(model * glm::vec4(x1, y1, 0.0f, 1.0f)),
                                glm::vec3(model * glm::vec4(x0, y1, 0.0f, 1.0f))};
  const glm::vec3 centre = 0.5f * (corners[0] + corners[2]);
  // Adding both half diagonals overestimates the radius, so a sprite skewed by its parents is
  // still covered.
  if (!Visible(centre, 0.5f * glm::length(corners[2] - corners[0]) + 0.5f * glm::length(corners[3] - corners[1]))) {
    return;
  }
  glm::vec2 uvMin = sprite.uv.min;
  glm::vec2 uvMax = sprite.uv.max;
  // Swaps texture coordinates rather than corners, so the sprite keeps its place around the pivot.
  if (renderer.flipX) std::swap(uvMin.x, uvMax.x);
  if (renderer.flipY) std::swap(uvMin.y, uvMax.y);
  ++out.stats.sprites;
  BeginQuadItem(renderer.sortingOrder, centre, sprite.texture != nullptr ? sprite.texture : &white, QuadBlend::Alpha);
  PushQuad(corners, uvMin, uvMax, renderer.color);
  EndQuadItem();
}

void DrawListBuilder::AddText(TextMesh& text, DrawList& out) {
  const Font* font = text.font != nullptr ? text.font : defaultFont;
  if (font == nullptr || text.text.empty()) return;
  const TextLayout& layout = text.Layout(defaultFont);
  if (layout.quads.empty()) return;
  const Node& node = text.GetNode();
  glm::vec3 origin;
  glm::vec3 right;
  glm::vec3 up;
  // Facing text takes the camera's axes and the node's scale, ignoring the node's rotation;
  // otherwise the matrix columns supply both.
  if (text.faceCamera) {
    const glm::vec3 scale = node.GetLossyScale();
    origin = node.GetPosition();
    right = cameraRight * scale.x;
    up = cameraUp * scale.y;
  } else {
    const glm::mat4& model = node.GetLocalToWorldMatrix();
    origin = glm::vec3(model[3]);
    right = glm::vec3(model[0]);
    up = glm::vec3(model[1]);
  }
  // Uses the full width and height, not half, since the origin need not be the middle of the text.
  const float reach = glm::length(layout.size.x * right) + glm::length(layout.size.y * up);
  if (!Visible(origin, reach)) return;
  ++out.stats.textMeshes;
  // The whole string is one item with one depth, so other quads cannot sort in between its glyphs.
  BeginQuadItem(text.sortingOrder, origin, &font->Atlas(), QuadBlend::Alpha);
  for (const GlyphQuad& glyph : layout.quads) {
    const glm::vec3 corners[4] = {origin + right * glyph.min.x + up * glyph.min.y,
                                  origin + right * glyph.max.x + up * glyph.min.y,
                                  origin + right * glyph.max.x + up * glyph.max.y,
                                  origin + right * glyph.min.x + up * glyph.max.y};
    PushQuad(corners, glyph.uvMin, glyph.uvMax, text.color);
  }
  EndQuadItem();
}

// Builds one quad per visible particle under a single item, so a system sorts as a whole by its
// node's position and its particles keep their stored order.
void DrawListBuilder::AddParticles(ParticleSystem& system, DrawList& out) {
  const std::vector<Particle>& particles = system.Particles();
  if (particles.empty()) return;
  const ParticleSettings& settings = system.settings;
  const Texture* texture = settings.texture != nullptr ? settings.texture : (settings.square ? &white : &dot);
  const QuadBlend blend = settings.blend == ParticleBlend::Additive ? QuadBlend::Additive : QuadBlend::Alpha;
  const Node& node = system.GetNode();
  const glm::mat4& model = node.GetLocalToWorldMatrix();
  BeginQuadItem(system.sortingOrder, node.GetPosition(), texture, blend);
  for (const Particle& p : particles) {
    const float t = p.NormalizedAge();
    const glm::vec4 color = p.startColor * glm::mix(glm::vec4(1.0f), settings.endColor, t);
    // End values are factors on the start values: start size 2 with endSize 0.5 is 1.5 at half its
    // age, so half is 0.75.
    const float half = 0.5f * p.startSize * glm::mix(1.0f, settings.endSize, t);
    if (half <= 0.0f || color.a <= 0.0f) continue;
    glm::vec3 position = p.position;
    glm::vec3 velocity = p.velocity;
    if (!settings.worldSpace) {
      position = glm::vec3(model * glm::vec4(position, 1.0f));
      // A w of 0 leaves out the node's translation, which must move positions but not velocities.
      velocity = glm::vec3(model * glm::vec4(velocity, 0.0f));
    }
    const float angle = p.rotation * kDeg2Rad;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    glm::vec3 axisA;
    glm::vec3 axisB;
    switch (settings.renderMode) {
      case ParticleRenderMode::Billboard:
        // Turns the camera's right and up by the particle's angle within the screen plane; angle 0
        // gives them unchanged.
        axisA = (c * cameraRight + s * cameraUp) * half;
        axisB = (c * cameraUp - s * cameraRight) * half;
        break;
      case ParticleRenderMode::Horizontal:
        // No y component, so the quad lies flat whatever the camera does.
        axisA = glm::vec3(c, 0.0f, s) * half;
        axisB = glm::vec3(-s, 0.0f, c) * half;
        break;
      case ParticleRenderMode::Stretched: {
        const float speed = glm::length(velocity);
        const glm::vec3 toEye = cameraPosition - position;
        // Perpendicular to both the motion and the line to the eye, so the streak turns about its
        // path to show its broad side.
        const glm::vec3 side = speed > 1e-4f ? glm::cross(velocity / speed, toEye) : glm::vec3(0.0f);
        // A particle nearly at rest, or flying straight along the line to the eye, gives no usable
        // side vector to normalise; it is drawn as a plain billboard.
        if (glm::dot(side, side) < 1e-10f) {
          axisA = cameraRight * half;
          axisB = cameraUp * half;
        } else {
          axisA = glm::normalize(side) * half;
          // The half length grows with speed: half 0.1, speed 10 and stretch 0.05 give 0.6.
          axisB = velocity / speed * (half + speed * settings.stretch);
        }
        break;
      }
    }
    const glm::vec3 corners[4] = {position - axisA - axisB, position + axisA - axisB, position + axisA + axisB,
                                  position - axisA + axisB};
    PushQuad(corners, glm::vec2(0.0f), glm::vec2(1.0f), color);
    ++out.stats.particles;
  }
  EndQuadItem();
}

// Flattens what the pass collected into the output arrays. Each batch refers to one unbroken
// range, so vertices and instances are written in the same order as their batches.
void DrawListBuilder::Finish(DrawList& out) {
  // Opaque batches, then the unsorted blended ones: shade before additive.
  size_t total = 0;
  for (size_t i = 0; i < slotsUsed; ++i) total += slots[i].instances.size();
  out.instances.reserve(total + transparentItems.size());
  for (const SurfaceType surface : {SurfaceType::Opaque, SurfaceType::Shade, SurfaceType::Additive}) {
    for (size_t i = 0; i < slotsUsed; ++i) {
      const OpaqueSlot& slot = slots[i];
      if (slot.state.surface != surface || slot.instances.empty()) continue;
      // The range starts at the current size, so this must precede the insert: slots of 3 and 5
      // instances start at 0 and 3.
      MeshBatch batch = BatchOf(slot.state, slot.material, static_cast<std::uint32_t>(out.instances.size()));
      batch.instanceCount = static_cast<std::uint32_t>(slot.instances.size());
      out.instances.insert(out.instances.end(), slot.instances.begin(), slot.instances.end());
      (surface == SurfaceType::Opaque ? out.opaqueBatches : out.unsortedBatches).push_back(batch);
    }
  }

  // Back to front within a sorting order; equal depths keep scene order.
  std::stable_sort(transparentItems.begin(), transparentItems.end(),
                   [](const TransparentItem& a, const TransparentItem& b) {
                     // The lower sorting order is drawn first, whatever the depths.
                     if (a.order != b.order) return a.order < b.order;
                     return a.depth > b.depth;
                   });
  DrawState lastState;
  for (const TransparentItem& item : transparentItems) {
    MeshBatch* last = out.transparentBatches.empty() ? nullptr : &out.transparentBatches.back();
    // Only neighbours merge: states A, A, B, A make three batches, since joining the last A to the
    // first would break the depth order.
    if (last == nullptr || !(lastState == item.state)) {
      out.transparentBatches.push_back(
          BatchOf(item.state, item.material, static_cast<std::uint32_t>(out.instances.size())));
      lastState = item.state;
      last = &out.transparentBatches.back();
    }
    out.instances.push_back(item.instance);
    ++last->instanceCount;
  }

  // The same rule as for transparent meshes; being stable, it keeps items of equal order and depth
  // from swapping between frames.
  std::stable_sort(quadItems.begin(), quadItems.end(), [](const QuadItem& a, const QuadItem& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.depth > b.depth;
  });
  out.quadVertices.reserve(quadScratch.size());
  for (const QuadItem& item : quadItems) {
    QuadBatch* last = out.quadBatches.empty() ? nullptr : &out.quadBatches.back();
    // Sorted neighbours with the same texture and blend share a call, even when they come from
    // different renderers.
    if (last == nullptr || last->texture != item.texture || last->blend != item.blend) {
      QuadBatch batch;
      batch.texture = item.texture;
      batch.blend = item.blend;
      batch.firstVertex = static_cast<std::uint32_t>(out.quadVertices.size());
      out.quadBatches.push_back(batch);
      last = &out.quadBatches.back();
    }
    // Copies the item's range out of the scratch array, which is still in the order the renderers
    // were visited.
    out.quadVertices.insert(out.quadVertices.end(), quadScratch.begin() + item.firstVertex,
                            quadScratch.begin() + item.firstVertex + item.vertexCount);
    last->vertexCount += item.vertexCount;
  }
}

// Merges UI commands into batches without reordering them, since later commands draw over earlier
// ones.
void DrawListBuilder::AppendUi(const UiDrawList& source, DrawList& out) {
  // Keeps commands from joining a batch that was in the list before this call.
  const size_t firstBatch = out.uiBatches.size();
  for (const UiDrawCommand& command : source.commands) {
    if (command.vertexCount == 0) continue;
    // Drops a command that reaches past the vertex array. The sum is done in size_t so it cannot
    // wrap at 32 bits where size_t is wider.
    if (static_cast<size_t>(command.firstVertex) + command.vertexCount > source.vertices.size()) continue;
    ++out.stats.uiCommands;
    // Stored in each vertex rather than the batch, which is what lets plain and textured commands
    // share one.
    const float mode = command.texture == nullptr ? 0.0f : (command.alphaMask ? 2.0f : 1.0f);
    UiBatch* last = out.uiBatches.size() > firstBatch ? &out.uiBatches.back() : nullptr;
    // Plain colour reads no texture, so it joins whatever batch is open.
    const bool joins = last != nullptr && last->clip == command.clip &&
                       (!command.clip || last->clipRect == command.clipRect) &&
                       (command.texture == nullptr || last->texture == nullptr || last->texture == command.texture);
    if (!joins) {
      UiBatch batch;
      batch.clip = command.clip;
      batch.clipRect = command.clipRect;
      batch.firstVertex = static_cast<std::uint32_t>(out.uiVertices.size());
      out.uiBatches.push_back(batch);
      last = &out.uiBatches.back();
    }
    // A batch opened by plain colour adopts the first texture that joins it: plain, A, plain, B
    // makes two batches, the second starting at B.
    if (command.texture != nullptr) last->texture = command.texture;
    for (std::uint32_t i = 0; i < command.vertexCount; ++i) {
      const UiVertex& v = source.vertices[command.firstVertex + i];
      out.uiVertices.push_back({v.position, v.uv, v.colour, mode});
    }
    last->vertexCount += command.vertexCount;
  }
}

}  // namespace engine
