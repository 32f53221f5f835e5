/*
 * Checks that the benchmark offers no score until one is set by hand, and that the device
 * description holds plausible values.
 */
#include "platform/benchmark/HardwareBenchmark.h"

#include <gtest/gtest.h>

namespace {

TEST(HardwareBenchmarkTest, ADesktopHasNoScoreUnlessOneIsPretended) {
  platform::HardwareBenchmark benchmark;
  EXPECT_FALSE(benchmark.IsAvailable());
  EXPECT_FALSE(benchmark.ComputeScore());
  benchmark.SetScore(180.0f);
  EXPECT_EQ(benchmark.ComputeScore(), 180.0f);
}

TEST(HardwareBenchmarkTest, TheMachineDescribesItself) {
  const auto device = platform::DeviceInfo::Read();
  EXPECT_FALSE(device.model.empty());
  // Just lower bounds are checked, because the real figures differ between machines.
  EXPECT_GT(device.systemMemoryMB, 0);
  EXPECT_GE(device.processorCount, 1);
}

}  // namespace
