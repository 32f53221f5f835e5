// Headless drawing slot: frames are counted and, when asked, the scene is still read.
#include "engine/render/NullRenderer.h"

#include "RenderFixture.h"

#include <gtest/gtest.h>

namespace {

// Puts a NullRenderer into the world's renderer slot and steps the world, first with frame
// counting alone and then with draw lists built as well.
class NullRendererTest : public rendertest::RenderFixture {};

TEST_F(NullRendererTest, CountsFramesAndBuildsDrawListsWhenAsked) {
  engine::Material& material = NewMaterial("M");
  for (int i = 0; i < 30; ++i) AddMesh(engine::PrimitiveType::Capsule, material, {0.1f * static_cast<float>(i), 0.0f, 10.0f});

  auto counting = std::make_unique<engine::NullRenderer>(*world);
  // The reference is taken before the pointer moves into the world, which owns the renderer from
  // then on.
  engine::NullRenderer& quiet = *counting;
  world->SetRenderer(std::move(counting));
  Steps(3);
  EXPECT_EQ(quiet.FramesRendered(), 3);
  EXPECT_TRUE(quiet.LastDrawList().instances.empty());

  auto reading = std::make_unique<engine::NullRenderer>(*world, glm::ivec2(540, 960), true);
  engine::NullRenderer& reader = *reading;
  world->SetRenderer(std::move(reading));
  Steps(1);
  // The count belongs to the renderer, so it starts again at 1 although the world has already
  // taken three steps.
  EXPECT_EQ(reader.FramesRendered(), 1);
  EXPECT_EQ(reader.LastDrawList().instances.size(), 30u);
  EXPECT_EQ(reader.LastDrawList().opaqueBatches.size(), 1u);
  // The viewport is expected to match the screen size that the world's input reports.
  EXPECT_EQ(reader.LastDrawList().viewport, glm::ivec2(world->GetInput().ScreenWidth(), world->GetInput().ScreenHeight()));
}

}  // namespace
