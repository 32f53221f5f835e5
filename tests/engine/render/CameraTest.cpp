// Perspective with a field of view, the game's +z-forward convention, and the main camera lookup.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Camera;

class CameraTest : public testsupport::WorldFixture {
 protected:
  // The world owns the node and its camera, so the reference stays valid just as long as they do.
  // The position is set in world space, and the rotation stays at its default until a test changes
  // it.
  Camera& MakeCamera(const char* name, glm::vec3 position = glm::vec3(0.0f)) {
    engine::Node& node = world->CreateNode(name);
    node.SetPosition(position);
    return node.AddComponent<Camera>();
  }
};

// A portrait screen with an aspect of 0.5625 and its centre at (270, 480); the unequal sides
// expose a mix-up of width and height.
const glm::vec2 kScreen{540.0f, 960.0f};

TEST_F(CameraTest, APointOnTheEdgeOfTheFieldOfViewLandsOnTheScreenEdge) {
  Camera& camera = MakeCamera("Eye");
  const float aspect = kScreen.x / kScreen.y;
  for (float fov : {30.0f, 60.0f, 75.0f, 90.0f}) {
    SCOPED_TRACE(fov);
    camera.fieldOfView = fov;
    // This is the half height of the view at distance 1. At 90 degrees it is 1, so at distance 10
    // the top edge is 10 above the axis and the right edge 5.625 to the side.
    const float half = std::tan(glm::radians(fov) * 0.5f);
    const float distance = 10.0f;
    // Vertical field of view: the top edge is fov/2 above the view direction.
    const glm::vec3 top = camera.WorldToScreenPoint({0.0f, half * distance, distance}, kScreen);
    EXPECT_NEAR(top.x, kScreen.x * 0.5f, 1e-2f);
    // The top edge maps to y = 960, so screen y grows upwards from the bottom.
    EXPECT_NEAR(top.y, kScreen.y, 1e-2f);
    EXPECT_NEAR(top.z, distance, 1e-4f);
    // The horizontal extent follows the aspect ratio.
    const glm::vec3 right = camera.WorldToScreenPoint({half * aspect * distance, 0.0f, distance}, kScreen);
    EXPECT_NEAR(right.x, kScreen.x, 1e-2f);
    EXPECT_NEAR(right.y, kScreen.y * 0.5f, 1e-2f);
  }
}

TEST_F(CameraTest, TheViewFollowsTheNodeAndLooksAlongItsForwardAxis) {
  Camera& camera = MakeCamera("Eye", {3.0f, 8.0f, -6.0f});
  // Pitch and yaw together make sure that the view uses the node's full rotation and not just its
  // position.
  camera.GetNode().SetEulerAngles({40.0f, 20.0f, 0.0f});
  const engine::Node& node = camera.GetNode();
  const glm::vec3 ahead = node.GetPosition() + node.Forward() * 12.0f;
  const glm::vec3 centre = camera.WorldToScreenPoint(ahead, kScreen);
  EXPECT_NEAR(centre.x, 270.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 480.0f, 1e-2f);
  // The z of a screen point is the distance along the view direction in world units, not a
  // normalized depth.
  EXPECT_NEAR(centre.z, 12.0f, 1e-3f);
  // Right of the camera is right on screen, up is up, behind is negative depth.
  EXPECT_GT(camera.WorldToScreenPoint(ahead + node.Right(), kScreen).x, centre.x);
  EXPECT_GT(camera.WorldToScreenPoint(ahead + node.Up(), kScreen).y, centre.y);
  EXPECT_LT(camera.WorldToScreenPoint(node.GetPosition() - node.Forward(), kScreen).z, 0.0f);
  // In GL's view space the scene in front has negative z.
  EXPECT_LT((camera.GetViewMatrix() * glm::vec4(ahead, 1.0f)).z, 0.0f);
}

TEST_F(CameraTest, ScreenPointToRayGoesBackThroughTheSamePixel) {
  Camera& camera = MakeCamera("Eye", {0.0f, 9.0f, -8.0f});
  camera.GetNode().SetEulerAngles({35.0f, -10.0f, 0.0f});
  camera.fieldOfView = 50.0f;
  // One pixel is the centre and two are near opposite corners, where a wrong field of view or
  // aspect would show most.
  for (glm::vec2 pixel : {glm::vec2(270.0f, 480.0f), glm::vec2(10.0f, 20.0f), glm::vec2(500.0f, 900.0f)}) {
    const engine::Ray ray = camera.ScreenPointToRay(pixel, kScreen);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // Any point in front of the camera on the ray must project back to the same pixel; 15 is just
    // a convenient distance.
    const glm::vec3 back = camera.WorldToScreenPoint(ray.GetPoint(15.0f), kScreen);
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
  }
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstActiveOne) {
  EXPECT_EQ(Camera::Main(*world), nullptr);
  Camera& first = MakeCamera("First");
  Camera& tagged = MakeCamera("Tagged");
  // Without a tag the first camera wins, and the two were created in this order.
  EXPECT_EQ(Camera::Main(*world), &first);
  tagged.GetNode().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(*world), &tagged);
  // A disabled camera is passed over even though it keeps the tag, so the lookup falls back to the
  // untagged one.
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(*world), &first);
  // Deactivating the node also rules its camera out, and with none left the result is null, which
  // callers have to handle.
  first.GetNode().SetActive(false);
  EXPECT_EQ(Camera::Main(*world), nullptr);
}

}  // namespace
