// The default window: portrait 9:16, fitted to the desktop it opens on.
#include "engine/window/Window.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTest, TheDefaultSizeIsPortraitAndFitsTheDesktop) {
  struct Case {
    glm::ivec2 desktop;
    glm::ivec2 expected;
  };
  const Case cases[] = {
      {{1920, 1040}, {526, 936}},   // a 1080p desktop under a task bar
      {{2560, 1400}, {708, 1260}},  // taller screens stop at 1280 high
      {{3840, 2120}, {720, 1280}},
      {{1024, 300}, {180, 320}},    // never smaller than a usable minimum
      {{400, 1900}, {400, 711}},    // a narrow, rotated screen: width decides
      {{0, 0}, {540, 960}},         // nothing known: the screenshot size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktop.x << "x" << c.desktop.y);
    EXPECT_EQ(engine::Window::DefaultSize(c.desktop), c.expected);
  }
}

}  // namespace
