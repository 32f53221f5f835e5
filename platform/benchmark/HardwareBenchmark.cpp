/*
 * Fills a device description from Linux system files and sysconf, with a fallback wherever a
 * source gives nothing usable.
 */
#include "platform/benchmark/HardwareBenchmark.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

namespace platform {

namespace {

std::string ReadLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

int CpuFrequencyMHz() {
  const std::string maxKHz = ReadLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  if (!maxKHz.empty()) {
    try {
      // The kernel reports kHz, so 3600000 becomes 3600. Text that is no number throws and falls
      // through to /proc/cpuinfo.
      return static_cast<int>(std::stol(maxKHz) / 1000);
    } catch (...) {
    }
  }
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("cpu MHz", 0) == 0) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) break;
      try {
        // Takes the first matching entry, rounded: 2894.561 gives 2895. If neither source can be
        // read the result is 0.
        return static_cast<int>(std::lround(std::stod(line.substr(colon + 1))));
      } catch (...) {
        break;
      }
    }
  }
  return 0;
}

}  // namespace

DeviceInfo DeviceInfo::Read() {
  DeviceInfo device;
  device.model = ReadLine("/sys/devices/virtual/dmi/id/product_name");
  if (device.model.empty()) device.model = "Linux desktop";
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before multiplying so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes
    // give 16384.
    device.systemMemoryMB = static_cast<int>((static_cast<long long>(pages) * pageSize) / (1024 * 1024));
  }
  // hardware_concurrency may return 0 when the count is unknown; at least 1 is reported.
  device.processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  device.processorFrequencyMHz = CpuFrequencyMHz();
  return device;
}

}  // namespace platform
