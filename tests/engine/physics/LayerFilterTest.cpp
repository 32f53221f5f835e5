/*
 * Checks layer names and the matrix that decides which layers may touch. The naming tests use only
 * the World's Layers table. The later ones set the matrix through Physics(), place overlapping
 * bodies and compare the contacts in the fixture's journal or the distance between the bodies. The
 * matrix is set before the frames that depend on it, as it filters contacts while they are
 * simulated.
 */
#include "PhysicsFixture.h"

namespace {

using physicstest::BodyKind;
using physicstest::Journal;
using physicstest::PhysicsFixture;
using physicstest::Layers;

class LayerFilterTest : public PhysicsFixture {};

TEST_F(LayerFilterTest, TheEngineNamesOnlyItsBuiltInLayers) {
  const engine::Layers& layers = world->GetLayers();
  EXPECT_EQ(layers.NameToLayer("Default"), Layers::Default);
  EXPECT_EQ(layers.NameToLayer("UI"), Layers::UI);
  for (int layer = Layers::kFirstUserLayer; layer < Layers::kCount; ++layer) {
    EXPECT_EQ(layers.LayerToName(layer), "") << "slot " << layer << " is the game's to name";
  }
}

TEST_F(LayerFilterTest, AGameNamesItsLayersAndMasksFollowTheNames) {
  engine::Layers& layers = world->GetLayers();
  EXPECT_TRUE(layers.Name(Layers::Enemy, "Enemy"));
  EXPECT_TRUE(layers.Name(Layers::Agent, "Agent"));
  EXPECT_TRUE(layers.Name(Layers::Agent, "Agent")) << "naming a slot again with its own name is fine";
  EXPECT_EQ(layers.NameToLayer("Enemy"), Layers::Enemy);
  // Enemy is slot 8 and Agent slot 9, so the mask is 256 + 512 = 768; the unknown name adds no
  // bit.
  EXPECT_EQ(layers.GetMask({"Enemy", "Agent", "Unknown"}), (1u << 8) | (1u << 9));

  EXPECT_FALSE(layers.Name(Layers::Agent, "Bullet")) << "a named slot keeps its name";
  EXPECT_FALSE(layers.Name(Layers::Bullet, "Agent")) << "a name lives on one slot";
  EXPECT_FALSE(layers.Name(Layers::kCount, "Far")) << "out of range";
  EXPECT_FALSE(layers.Name(Layers::Bullet, "")) << "empty names find nothing, so they name nothing";
  EXPECT_EQ(layers.LayerToName(Layers::Bullet), "");

  // Enemy and Agent are taken, and the refused calls above left Bullet without a name, so it is
  // the first slot still free.
  EXPECT_EQ(layers.Define("Ground"), Layers::Bullet) << "new names take the first free slot for a game";
  EXPECT_EQ(layers.Define("Agent"), Layers::Agent) << "a known name keeps its slot";
}

TEST_F(LayerFilterTest, TheMatrixIsSymmetricAndStartsFull) {
  EXPECT_FALSE(Physics().GetIgnoreLayerCollision(Layers::Agent, Layers::Enemy));
  Physics().IgnoreLayerCollision(Layers::Agent, Layers::Enemy);
  // Reads the pair in the opposite order to the one it was set in, which shows the symmetry.
  EXPECT_TRUE(Physics().GetIgnoreLayerCollision(Layers::Enemy, Layers::Agent));
  Physics().SetLayerCollisionMask(Layers::Bullet, Layers::MaskOf(Layers::Enemy));
  EXPECT_EQ(Physics().GetLayerCollisionMask(Layers::Bullet), Layers::MaskOf(Layers::Enemy));
  // Only Bullet's mask was written, yet asking from Default's side shows the change too.
  EXPECT_TRUE(Physics().GetIgnoreLayerCollision(Layers::Default, Layers::Bullet));
  EXPECT_FALSE(Physics().GetIgnoreLayerCollision(Layers::Enemy, Layers::Bullet));
}

TEST_F(LayerFilterTest, BulletsNarrowedToEnemiesMeetNothingElse) {
  Physics().SetLayerCollisionMask(Layers::Bullet, Layers::MaskOf(Layers::Enemy));
  // All four bodies share one centre, so they all overlap and only the layers decide which pairs
  // are reported.
  engine::Node& bullet = Sphere("bullet", {0, 0, 0}, 0.2f, true, BodyKind::Kinematic);
  bullet.SetLayer(Layers::Bullet);
  Sphere("soldier", {0, 0, 0}, 0.3f, false, BodyKind::Dynamic).SetLayer(Layers::Agent);
  Box("gate", {0, 0, 0}, {4, 4, 1}, true).SetLayer(Layers::Default);
  Sphere("enemy", {0, 0, 0}, 0.3f, true, BodyKind::Dynamic).SetLayer(Layers::Enemy);
  world->Step();
  // Four bodies make six pairs; the mask removes bullet with soldier and bullet with gate, and the
  // remaining four are each reported from both sides, giving eight entries.
  EXPECT_EQ(journal, (Journal{"bullet trigger enemy", "enemy trigger bullet", "soldier trigger gate",
                              "gate trigger soldier", "soldier trigger enemy", "enemy trigger soldier",
                              "gate trigger enemy", "enemy trigger gate"}))
      << "the bullet meets only the enemy; everything else meets as usual";
}

TEST_F(LayerFilterTest, IgnoredLayersDoNotPushEachOther) {
  Physics().IgnoreLayerCollision(Layers::Agent, Layers::Agent);
  engine::Node& a = Sphere("a", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  // Two radii of 0.5 with centres 0.5 apart overlap by half a unit, so the solver would separate
  // them if the layer did not ignore itself.
  engine::Node& b = Sphere("b", {0.5f, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  a.SetLayer(Layers::Agent);
  b.SetLayer(Layers::Agent);
  Simulate(0.5f);
  EXPECT_TRUE(journal.empty());
  EXPECT_NEAR(b.GetPosition().x - a.GetPosition().x, 0.5f, 1e-5f);

  Physics().IgnoreLayerCollision(Layers::Agent, Layers::Agent, false);
  Simulate(0.5f);
  EXPECT_EQ(journal, (Journal{"a collision b", "b collision a"}));
  // Full separation is the sum of the radii, 1.0; the bound of 0.9 leaves room for a solver that
  // stops slightly short.
  EXPECT_GT(b.GetPosition().x - a.GetPosition().x, 0.9f);
}

}  // namespace
