#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Logger;

// Where the game reads its content from and writes its data to.
// Content paths are relative to the content root and may not leave it.
class Assets {
 public:
  Assets(std::filesystem::path contentRoot, std::filesystem::path writableFolder, Logger& log);

  const std::filesystem::path& ContentRoot() const { return contentRoot; }
  const std::filesystem::path& WritableFolder() const { return writableFolder; }
  // Creates the writable folder if it is missing; false (logged) if it cannot.
  bool EnsureWritableFolder() const;

  // The whole file, minus a leading UTF-8 byte-order mark. A missing or
  // unreadable file logs a warning and gives nullopt.
  std::optional<std::string> ReadText(std::string_view relativePath) const;
  // True for a file or folder under the content root.
  bool Exists(std::string_view relativePath) const;

  // `<executable dir>/content` if it exists; otherwise the first `content`
  // folder holding the marker file found in up to three folders above the
  // executable's (so a binary in a build folder finds the repo's content);
  // otherwise `<executable dir>/content` anyway.
  static std::filesystem::path DefaultContentRoot(const std::filesystem::path& executablePath);
  // `$XDG_DATA_HOME/march-fire`, else `$HOME/.local/share/march-fire`,
  // else `./march-fire-data`.
  static std::filesystem::path DefaultWritableFolder();

  static constexpr const char* kContentMarker = ".march-fire-content";

 private:
  // Empty when the path is absolute or climbs out with "..".
  std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;

  std::filesystem::path contentRoot;
  std::filesystem::path writableFolder;
  Logger& log;
};

}  // namespace engine
