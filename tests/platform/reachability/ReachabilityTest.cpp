/*
 * Checks how reachability is worked out from a folder of network interfaces, using a temporary
 * folder in place of the system's own. The answer follows the files as they are changed between
 * calls, until an override is set.
 */
#include "platform/reachability/Reachability.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Mirrors the Linux layout of one folder per interface with its state in "operstate", including
// the trailing newline a reader has to cope with. The temporary stream closes at the end of its
// statement, so the state is on disk before the next query.
void Interface(const std::filesystem::path& root, const std::string& name, const std::string& state) {
  std::filesystem::create_directories(root / name);
  std::ofstream(root / name / "operstate") << state << "\n";
}

TEST(ReachabilityTest, AnyInterfaceButLoopbackThatIsUpMeansReachable) {
  testsupport::TempFolder folder("reachability");
  const auto root = folder.Create();
  // Built while the folder is still empty, so interfaces added later are seen only if each query
  // reads it again.
  platform::Reachability reachability(root);
  Interface(root, "lo", "unknown");
  EXPECT_EQ(reachability.InternetReachability(), platform::NetworkReachability::NotReachable);
  Interface(root, "eth0", "down");
  EXPECT_EQ(reachability.InternetReachability(), platform::NetworkReachability::NotReachable);
  Interface(root, "wlan0", "up");
  EXPECT_EQ(reachability.InternetReachability(), platform::NetworkReachability::ReachableViaLocalAreaNetwork);

  // The override wins over the files, as wlan0 is still up at this point.
  reachability.SetOverride(platform::NetworkReachability::NotReachable);
  EXPECT_EQ(reachability.InternetReachability(), platform::NetworkReachability::NotReachable);
}

TEST(ReachabilityTest, AMissingInterfaceListMeansNotReachable) {
  platform::Reachability reachability("/nonexistent/interfaces");
  EXPECT_EQ(reachability.InternetReachability(), platform::NetworkReachability::NotReachable);
}

}  // namespace
