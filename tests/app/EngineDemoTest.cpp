// Two Worlds run the same scene side by side; any drift between them is a
// determinism bug (hidden shared state, unordered iteration, wall-clock reads).
#include "app/demo/EngineDemo.h"
#include "support/WorldFixture.h"

namespace {

TEST(EngineDemoTest, TwoWorldsWithOneSeedStayIdenticalFrameByFrame) {
  engine::World a(testsupport::QuietWorldOptions(11));
  engine::World b(testsupport::QuietWorldOptions(11));
  app::BuildEngineDemo(a, 80);
  app::BuildEngineDemo(b, 80);
  for (int frame = 1; frame <= 900; ++frame) {
    a.Step();
    b.Step();
    if (frame % 30 != 0) continue;
    const app::EngineDemoResult ra = app::ReadEngineDemo(a);
    const app::EngineDemoResult rb = app::ReadEngineDemo(b);
    ASSERT_EQ(ra.checksum, rb.checksum) << "diverged by frame " << frame;
    ASSERT_EQ(ra.active, rb.active) << "frame " << frame;
  }
  const app::EngineDemoResult end = app::ReadEngineDemo(a);
  EXPECT_EQ(end.spawned, 80);
  EXPECT_EQ(end.despawned, 80) << "after 15 s every marcher has walked the whole lane";
  EXPECT_EQ(end.active, 0);
}

}  // namespace
