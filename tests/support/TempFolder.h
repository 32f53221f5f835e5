#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace testsupport {

// A fresh folder under the system temp folder, removed with everything in it
// when the test is done. Not created until asked for, so tests can check code
// that creates it.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix)
      : path(std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(std::random_device{}()))) {}
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  const std::filesystem::path& Create() const {
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  std::filesystem::path path;
};

}  // namespace testsupport
