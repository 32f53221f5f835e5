/*
 * Finds the game's content and data folders and reads content files as text. Paths given to
 * ReadText and Exists first pass through Resolve, which turns a relative path into one under the
 * content root or refuses it. The two static functions choose folders from the executable's
 * location and the environment. File system queries use error codes, so a failed lookup becomes a
 * return value instead of an exception.
 */
#include "engine/assets/Assets.h"

#include "engine/log/Logger.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace engine {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr int kMarkerSearchDepth = 3;

// Unset and empty count the same. Relative paths are ignored: the XDG rules
// call them invalid, and a data folder that moves with the working folder
// would lose the player's progress.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  std::filesystem::path path(value);
  if (!path.is_absolute()) {
    return std::nullopt;
  }
  return path;
}

}  // namespace

Assets::Assets(std::filesystem::path contentRoot, std::filesystem::path writableFolder, Logger& log)
    : contentRoot(std::move(contentRoot)), writableFolder(std::move(writableFolder)), log(log) {}

bool Assets::EnsureWritableFolder() const {
  std::error_code error;
  std::filesystem::create_directories(writableFolder, error);
  // A failed creation skips the second test and keeps its error for the message. Without an error,
  // the path exists but is not a folder.
  if (error || !std::filesystem::is_directory(writableFolder, error)) {
    log.Error("Could not create the data folder {}: {}", writableFolder.string(),
              error ? error.message() : "a file is in the way");
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> Assets::Resolve(std::string_view relativePath) const {
  // Normalizing first leaves any remaining ".." at the front, so checking the first component is
  // enough: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and is refused. The empty
  // test must come before begin() is read.
  const std::filesystem::path relative = std::filesystem::path(relativePath).lexically_normal();
  if (relative.empty() || relative.has_root_path() || *relative.begin() == "..") {
    return std::nullopt;
  }
  return contentRoot / relative;
}

std::optional<std::string> Assets::ReadText(std::string_view relativePath) const {
  const auto path = Resolve(relativePath);
  if (!path) {
    log.Warning("Asset path '{}' is not inside the content folder", relativePath);
    return std::nullopt;
  }
  std::error_code error;
  // Tested apart from the next check so that a folder gets its own message rather than "not
  // found".
  if (std::filesystem::is_directory(*path, error)) {
    log.Warning("Asset {} is a folder, not a file", path->string());
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(*path, error)) {
    log.Warning("Asset not found: {}", path->string());
    return std::nullopt;
  }
  // Binary mode keeps line endings as they are in the file.
  std::ifstream file(*path, std::ios::binary);
  if (!file) {
    log.Warning("Could not read asset {}", path->string());
    return std::nullopt;
  }
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (text.starts_with(kUtf8Bom)) {
    text.erase(0, kUtf8Bom.size());
  }
  return text;
}

bool Assets::Exists(std::string_view relativePath) const {
  const auto path = Resolve(relativePath);
  std::error_code error;
  // The path is tested first because a refused one holds no value to dereference.
  return path && std::filesystem::exists(*path, error);
}

std::filesystem::path Assets::DefaultContentRoot(const std::filesystem::path& executablePath) {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::absolute(executablePath, error);
  if (error) {
    executable = executablePath;
  }
  const std::filesystem::path executableFolder = executable.lexically_normal().parent_path();
  // This folder is accepted without the marker file; those further up need it, since an unrelated
  // folder could also be called "content".
  const std::filesystem::path besideExecutable = executableFolder / "content";
  if (std::filesystem::is_directory(besideExecutable, error)) {
    return besideExecutable;
  }
  std::filesystem::path folder = executableFolder;
  // For /repo/build/bin/game this tries /repo/build/content, /repo/content and /content, nearest
  // first. The loop ends early at the file system root, which has no parent to climb to.
  for (int depth = 0; depth < kMarkerSearchDepth && folder.has_relative_path(); ++depth) {
    folder = folder.parent_path();
    const std::filesystem::path candidate = folder / "content";
    if (std::filesystem::is_regular_file(candidate / kContentMarker, error)) {
      return candidate;
    }
  }
  return besideExecutable;
}

std::filesystem::path Assets::DefaultWritableFolder() {
  // A relative value counts as unset here, so the search moves on to HOME.
  if (const auto dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME")) {
    return *dataHome / "march-fire";
  }
  if (const auto home = AbsoluteFromEnvironment("HOME")) {
    return *home / ".local" / "share" / "march-fire";
  }
  return std::filesystem::path(".") / "march-fire-data";
}

}  // namespace engine
