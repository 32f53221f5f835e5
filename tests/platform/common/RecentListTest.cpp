/*
 * Checks that a list bounded to its newest entries drops old ones in batches, while its total
 * still counts every add.
 */
#include "platform/common/RecentList.h"

#include <gtest/gtest.h>

namespace {

TEST(RecentListTest, KeepsTheNewestEntriesInOrderAndCountsAll) {
  platform::RecentList<int, 4> list;
  for (int i = 1; i <= 7; ++i) list.Add(i);
  EXPECT_EQ(list.Entries(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "up to twice the kept count";
  list.Add(8);
  // By now 1 to 4 have gone together, which leaves five entries.
  list.Add(9);
  EXPECT_EQ(list.Entries(), (std::vector<int>{5, 6, 7, 8, 9})) << "the oldest batch dropped, the newest kept";
  EXPECT_EQ(list.Total(), 9u);
  for (int i = 10; i <= 1000; ++i) list.Add(i);
  EXPECT_LE(list.Entries().size(), 8u) << "a long session does not grow the list";
  EXPECT_GE(list.Entries().size(), 4u);
  EXPECT_EQ(list.Entries().back(), 1000);
}

}  // namespace
