#pragma once

// A folder of its own under /tmp for the files of one test, removed with
// everything in it when the test is done.

#include <filesystem>
#include <string>
#include <vector>

class ScratchFolder {
 public:
  // prefix names the folder: /tmp/PREFIX.XXXXXX.
  explicit ScratchFolder(const char* prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Whether the folder could be made.
  bool made() const { return !dir_.empty(); }
  const std::filesystem::path& dir() const { return dir_; }
  // The path of name in the folder.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The names in the folder, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path dir_;
};
