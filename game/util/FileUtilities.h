#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Assets;
class Logger;
}  // namespace engine

namespace Corvane::Utils {

// Files in the app's writable folder. Paths not marked absolute are taken
// relative to that folder and may not leave it: an empty path, an absolute
// one, a ".." step or a NUL byte is refused (logged, and the call fails).
// Without a writable folder (a World that writes nothing) every relative
// operation fails.
class FileUtilities {
 public:
  FileUtilities(const engine::Assets& assets, engine::Logger& log);

  // The full path, or "" when the relative path is refused.
  std::string GetWritablePath(std::string_view relative) const;
  std::string GetWritableFolder() const;

  // Creates the file's folder if it is missing. False for an empty path.
  bool IsFileExist(std::string_view path, bool absolute = false) const;
  std::optional<std::string> LoadFile(std::string_view path, bool absolute = false) const;
  std::optional<std::vector<std::string>> LoadTextFile(std::string_view path, bool absolute = false) const;
  std::optional<std::vector<std::string>> GetFiles(std::string_view folder, bool absolute = false) const;
  // Writes through a temporary file and a rename, so a reader (or a later
  // run, after a crash) sees the old file or the new one, never half of one.
  // The full path, or none on failure.
  std::optional<std::string> SaveFile(std::string_view bytes, std::string_view path, bool absolute = false) const;
  std::optional<std::string> SaveTextFile(const std::vector<std::string>& lines, std::string_view path,
                                          bool absolute = false) const;
  // The same write on another thread; the future says whether it worked.
  std::future<bool> SaveFileOtherThread(std::string bytes, std::filesystem::path absolutePath) const;
  // Whether a file was deleted.
  bool DeleteFile(std::string_view path, bool absolute = false) const;
  // A folder that exists is emptied (deleted and re-created) when `replace`.
  bool CreateDirectory(std::string_view folder, bool replace, bool absolute = false) const;

  // A cache name reduced to one plain file name in the writable folder:
  // every character outside [A-Za-z0-9._-] becomes '_', so "/", "\" and NUL
  // cannot reach the file system; names that are empty, all dots ("." and
  // "..") or longer than 200 characters are refused (none).
  static std::optional<std::string> SafeCacheName(std::string_view name);

  static bool WriteWhole(const std::filesystem::path& file, std::string_view bytes, std::string* error);

 private:
  std::optional<std::filesystem::path> Resolve(std::string_view path, bool absolute) const;

  std::filesystem::path writableFolder;
  engine::Logger& log;
};

}  // namespace Corvane::Utils
