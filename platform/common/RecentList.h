#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

// What a stand-in records of its calls, for tests to read: the newest ones
// only, so a long session does not grow with every event. Holds at least the
// last kKeep entries (up to twice as many; older ones are dropped a batch at
// a time, which keeps an append cheap) and counts every entry ever added.
template <class T, size_t kKeep = 1000>
class RecentList {
 public:
  void Add(T entry) {
    if (entries.size() >= 2 * kKeep) entries.erase(entries.begin(), entries.begin() + kKeep);
    entries.push_back(std::move(entry));
    ++total;
  }
  // Oldest first.
  const std::vector<T>& Entries() const { return entries; }
  size_t Total() const { return total; }

 private:
  std::vector<T> entries;
  size_t total = 0;
};

}  // namespace platform
