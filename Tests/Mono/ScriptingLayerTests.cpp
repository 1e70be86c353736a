// Runtime/Scripting holds the helpers every binding is written with and sits
// below the scripting host (Runtime/Mono) and the bindings (Runtime/Export):
// what the helpers need of the host is handed in at start-up, never reached
// by including its headers. The sources are read as they are in the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// True when the path (relative to the tree's root) lies in a folder above the helpers.
bool IsAboveTheHelpers(const fs::path& relative) {
  auto part = relative.begin();
  if (part == relative.end() || *part != "Runtime" || ++part == relative.end()) return false;
  return *part == "Mono" || *part == "Export";
}

// Every include of every file under Runtime/Scripting is resolved as the
// compiler could resolve it: from the tree's root (the include path) and
// beside the including file, so "../Mono/X.h" counts as well.
TEST(ScriptingLayer, HelpersIncludeNoHeaderOfTheHostOrTheBindings) {
  const fs::path root = fs::path(KORVO_SOURCE_DIR).lexically_normal();
  const fs::path helpers = root / "Runtime" / "Scripting";
  ASSERT_TRUE(fs::is_directory(helpers)) << helpers;
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<std::string> violations;
  int files = 0;
  bool sawOwnHeader = false;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(helpers)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string target = match[1];
      if (target == "Runtime/Scripting/ScriptingUtility.h") sawOwnHeader = true;
      for (const fs::path& base : {root, entry.path().parent_path()}) {
        if (!IsAboveTheHelpers((base / target).lexically_normal().lexically_relative(root))) continue;
        violations.push_back(entry.path().lexically_relative(root).string() + ":" + std::to_string(number) + ": " +
                             line);
        break;
      }
    }
  }
  // The scan read the helpers and understood their includes.
  EXPECT_GE(files, 4);
  EXPECT_TRUE(sawOwnHeader);
  std::string list;
  for (const std::string& violation : violations) list += "\n  " + violation;
  EXPECT_TRUE(violations.empty()) << "Runtime/Scripting includes headers of Runtime/Mono or Runtime/Export:" << list;
}

}  // namespace
