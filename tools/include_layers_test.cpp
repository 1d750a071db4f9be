// The folders of the program depend one way. Every #include "folder/file.h"
// of the program's own sources is read here and checked against the layers:
// a folder includes only the folders it is allowed to, and inside a folder no
// two concepts (a .h/.cpp pair) include each other, directly or round a
// longer loop. Tests may include the test support (testing/) too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef NEWTON_SOURCE_DIR
#error "NEWTON_SOURCE_DIR must come from the build"
#endif

namespace {

namespace fs = std::filesystem;

// Each folder of the program, with the folders it may include besides
// itself. The run's arithmetic knows no console and no picture; the picture
// knows only the base, and gets its points from whoever runs it.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"base", {}},
    {"console", {"base"}},
    {"evaluator", {"base"}},
    {"editor", {"base", "console", "evaluator"}},
    {"integration", {"base", "evaluator"}},
    {"report", {"base", "console", "evaluator", "editor", "integration"}},
    {"picture", {"base"}},
    {"dialogue", {"base", "console", "evaluator", "editor", "integration", "report", "picture"}},
};

struct Include {
  std::string from;    // the file, relative to the source folder
  std::string target;  // the included file, relative to the source folder
};

bool isTest(const std::string& file) { return file.find("_test.cpp") != std::string::npos; }

std::string folderOf(const std::string& file) { return file.substr(0, file.find('/')); }

// The concept a file belongs to: its name without the extension and without
// a _test suffix.
std::string conceptOf(const std::string& file) {
  std::string name = file.substr(0, file.rfind('.'));
  const std::string suffix = "_test";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

// The quoted file of an #include line ("folder/file.h"), or "" for any other
// line and for includes of a file without a folder.
std::string quotedInclude(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return "";
  const std::size_t close = line.find('"', at + 1);
  if (close == std::string::npos) return "";
  const std::string target = line.substr(at + 1, close - at - 1);
  return target.find('/') == std::string::npos ? "" : target;
}

std::vector<Include> programIncludes() {
  const fs::path root = NEWTON_SOURCE_DIR;
  std::vector<Include> found;
  for (const auto& [folder, allowed] : kAllowed) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      const std::string file = folder + "/" + entry.path().filename().string();
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        const std::string target = quotedInclude(line);
        if (!target.empty()) found.push_back({file, target});
      }
    }
  }
  return found;
}

}  // namespace

TEST(IncludeLayers, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  const std::vector<Include> includes = programIncludes();
  ASSERT_GT(includes.size(), 100u) << "the sources were not found under " << NEWTON_SOURCE_DIR;
  for (const Include& edge : includes) {
    const std::string from = folderOf(edge.from), to = folderOf(edge.target);
    if (to == from) continue;
    if (to == "testing" && isTest(edge.from)) continue;
    const auto allowed = kAllowed.find(from);
    EXPECT_TRUE(allowed->second.count(to) == 1) << edge.from << " includes " << edge.target;
  }
}

TEST(IncludeLayers, NoTwoConceptsOfAFolderDependOnEachOther) {
  std::map<std::string, std::set<std::string>> uses;  // concept -> concepts of the same folder it includes
  for (const Include& edge : programIncludes()) {
    if (folderOf(edge.target) != folderOf(edge.from) || isTest(edge.from)) continue;
    const std::string from = conceptOf(edge.from), to = conceptOf(edge.target);
    if (from != to) uses[from].insert(to);
  }
  // A depth-first walk from every concept; meeting a concept still on the
  // path closes a loop.
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    for (const std::string& next : uses[node]) {
      if (state[next] == 1) {
        std::string loop;
        for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) loop += *at + " -> ";
        ADD_FAILURE() << "loop of includes: " << loop << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[node] = 2;
  };
  for (const auto& [node, targets] : uses)
    if (state[node] == 0) visit(node);
}
