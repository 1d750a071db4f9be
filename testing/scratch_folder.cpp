/*
 * Makes a uniquely named folder and removes it with its contents on destruction.
 */
#include "testing/scratch_folder.h"

#include <stdlib.h>

#include <algorithm>

ScratchFolder::ScratchFolder(const char* prefix) {
  std::string name = std::string("/tmp/") + prefix + ".XXXXXX";
  // mkdtemp replaces the X's inside name itself; on failure dir_ stays empty, which made()
  // reports.
  if (mkdtemp(name.data()) != nullptr) dir_ = name;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (made()) std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
