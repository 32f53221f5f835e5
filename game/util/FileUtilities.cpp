/*
 * Reads, writes, lists and deletes files, by default below one writable folder. The operations
 * that take a path with an `absolute` flag pass it through Resolve first, which turns it into a
 * full path or refuses it, and they fail without touching the disk when it is refused. Saving ends
 * in WriteWhole, which is static and needs neither the folder nor the logger, so it can also run
 * on another thread.
 */
#include "game/util/FileUtilities.h"

#include "engine/assets/Assets.h"
#include "engine/log/Logger.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace Corvane::Utils {

namespace fs = std::filesystem;

FileUtilities::FileUtilities(const engine::Assets& assets, engine::Logger& logger)
    : writableFolder(assets.WritableFolder()), log(logger) {}

std::optional<fs::path> FileUtilities::Resolve(std::string_view path, bool absolute) const {
  if (path.empty()) return std::nullopt;
  // System calls end a path at the first NUL, so the file opened would not be the one named by the
  // whole string.
  if (path.find('\0') != std::string_view::npos) {
    log.Warning("File path refused (NUL byte)");
    return std::nullopt;
  }
  const fs::path given{std::string(path)};
  // Absolute paths are returned as given; the checks below apply only to relative ones.
  if (absolute) return given;
  if (writableFolder.empty()) {
    log.Warning("No writable folder; cannot use {}", path);
    return std::nullopt;
  }
  // The `/` operator of std::filesystem drops its left side when the right side is absolute, so
  // the join below would ignore writableFolder.
  if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
    log.Warning("File path refused, it must stay inside the writable folder: {}", path);
    return std::nullopt;
  }
  // Compares whole path steps: "a..b" passes, while "a/../b" is refused even though it would end
  // up inside the folder.
  for (const fs::path& part : given) {
    if (part == "..") {
      log.Warning("File path refused, it must stay inside the writable folder: {}", path);
      return std::nullopt;
    }
  }
  return writableFolder / given;
}

std::string FileUtilities::GetWritablePath(std::string_view relative) const {
  const auto full = Resolve(relative, false);
  return full ? full->string() : std::string();
}

std::string FileUtilities::GetWritableFolder() const { return writableFolder.string(); }

// Has a side effect: the parent folder is created even when the answer is false. A directory at
// the path also answers false.
bool FileUtilities::IsFileExist(std::string_view path, bool absolute) const {
  const auto full = Resolve(path, absolute);
  if (!full) return false;
  std::error_code ignored;
  if (full->has_parent_path()) fs::create_directories(full->parent_path(), ignored);
  return fs::is_regular_file(*full, ignored);
}

// An existing empty file gives an empty string, which callers must tell apart from none, the
// answer for a failed read.
std::optional<std::string> FileUtilities::LoadFile(std::string_view path, bool absolute) const {
  const auto full = Resolve(path, absolute);
  if (!full) return std::nullopt;
  std::ifstream file(*full, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b", with no extra empty line for the final
// newline. An empty file gives an empty list.
std::optional<std::vector<std::string>> FileUtilities::LoadTextFile(std::string_view path, bool absolute) const {
  const auto bytes = LoadFile(path, absolute);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream in(*bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// Lists regular files directly in the folder, not in its subfolders, as full paths. The order is
// whatever the file system gives, so sort the result if order matters.
std::optional<std::vector<std::string>> FileUtilities::GetFiles(std::string_view folder, bool absolute) const {
  const auto full = Resolve(folder, absolute);
  std::error_code error;
  if (!full || !fs::is_directory(*full, error)) return std::nullopt;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(*full, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path().string());
  }
  if (error) return std::nullopt;
  return files;
}

bool FileUtilities::WriteWhole(const fs::path& file, std::string_view bytes, std::string* error) {
  std::error_code code;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), code);
  // The temporary file sits beside its target because a rename can replace a file in one step only
  // within one file system. The process id keeps two processes from sharing a temporary name.
  fs::path temporary = file;
  temporary += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail only when they are flushed, so the stream is tested after this. The
    // enclosing block then closes the file before the rename.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temporary.string();
      fs::remove(temporary, code);
      return false;
    }
  }
  fs::rename(temporary, file, code);
  if (code) {
    if (error) *error = "cannot replace " + file.string() + ": " + code.message();
    fs::remove(temporary, code);
    return false;
  }
  return true;
}

std::optional<std::string> FileUtilities::SaveFile(std::string_view bytes, std::string_view path, bool absolute) const {
  const auto full = Resolve(path, absolute);
  if (!full) return std::nullopt;
  std::string error;
  if (!WriteWhole(*full, bytes, &error)) {
    log.Error("SaveFile failed: {}", error);
    return std::nullopt;
  }
  return full->string();
}

// Ends each line with '\n', the last included, so LoadTextFile reads {"a", "b"} back as the same
// two lines.
std::optional<std::string> FileUtilities::SaveTextFile(const std::vector<std::string>& lines, std::string_view path,
                                                       bool absolute) const {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return SaveFile(text, path, absolute);
}

// The task owns its bytes and path and does not capture `this`, so it may outlive the object. The
// future comes from std::async, so destroying it waits for the write; a caller that drops it
// blocks right there.
std::future<bool> FileUtilities::SaveFileOtherThread(std::string bytes, fs::path absolutePath) const {
  return std::async(std::launch::async, [bytes = std::move(bytes), absolutePath = std::move(absolutePath)] {
    return WriteWhole(absolutePath, bytes, nullptr);
  });
}

bool FileUtilities::DeleteFile(std::string_view path, bool absolute) const {
  const auto full = Resolve(path, absolute);
  if (!full) return false;
  std::error_code error;
  if (!fs::is_regular_file(*full, error)) return false;
  return fs::remove(*full, error);
}

// With `replace`, whatever is at the path is removed with all its contents, even a plain file.
// Without it, an existing folder counts as success and an existing file as failure.
bool FileUtilities::CreateDirectory(std::string_view folder, bool replace, bool absolute) const {
  const auto full = Resolve(folder, absolute);
  if (!full) return false;
  std::error_code error;
  if (fs::exists(*full, error)) {
    if (!replace) return fs::is_directory(*full, error);
    fs::remove_all(*full, error);
  }
  fs::create_directories(*full, error);
  return !error && fs::is_directory(*full, error);
}

// Works byte by byte: "a/b:1.png" becomes "a_b_1.png", and a two-byte UTF-8 letter becomes "__".
// Dots are allowed characters, so ".." would pass the loop unchanged and needs the allDots test.
std::optional<std::string> FileUtilities::SafeCacheName(std::string_view name) {
  constexpr size_t kMaxLength = 200;  // leaves room for "ver" and a temporary suffix
  if (name.empty() || name.size() > kMaxLength) return std::nullopt;
  std::string safe;
  safe.reserve(name.size());
  bool allDots = true;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    safe += plain ? c : '_';
    allDots = allDots && c == '.';
  }
  if (allDots) return std::nullopt;
  return safe;
}

}  // namespace Corvane::Utils
