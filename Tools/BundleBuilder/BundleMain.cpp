// korvo-bundle DESCRIPTION.json OUTPUT: writes the serialized file that a
// scene description describes.
// korvo-bundle --bundle BUNDLE.json FOLDER: writes a whole bundle folder
// (BundleWriter.h).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/BundleBuilder/BundleWriter.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/BundleBuilder/ShaderSources.h"
#include "Tools/Shared/ToolClassRegistration.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Mono/MonoRuntime.h"

namespace {

// The description with its shader files read in (paths relative to its
// folder); false after printing why.
bool PrepareDescription(const char* descriptionPath, const std::string& text, std::string& prepared) {
  OrderedJson description = OrderedJson::parse(text, nullptr, false);
  if (description.is_discarded()) {
    prepared = text;  // the writer reports the JSON error itself
    return true;
  }
  std::string folder(descriptionPath);
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  std::string error;
  if (!ResolveShaderSources(description, folder, error)) {
    std::fprintf(stderr, "korvo-bundle: %s: %s\n", descriptionPath, error.c_str());
    return false;
  }
  prepared = description.dump();
  return true;
}

int WriteBundle(const char* descriptionPath, const char* folder) {
  std::ifstream input(descriptionPath, std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "korvo-bundle: cannot read '%s'\n", descriptionPath);
    return 1;
  }
  std::stringstream text;
  text << input.rdbuf();
  std::string prepared;
  if (!PrepareDescription(descriptionPath, text.str(), prepared)) return 1;
  InitializeToolClasses();
  ClassLayoutCache layouts;
  std::string error;
  if (!WriteBundleFolderFromText(prepared, layouts, folder, error)) {
    std::fprintf(stderr, "korvo-bundle: %s: %s\n", descriptionPath, error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--bundle") return WriteBundle(argv[2], argv[3]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvo-bundle DESCRIPTION.json OUTPUT\n       korvo-bundle --bundle BUNDLE.json FOLDER\n");
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "korvo-bundle: cannot read '%s'\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << input.rdbuf();

  std::string prepared;
  if (!PrepareDescription(argv[1], text.str(), prepared)) return 1;
  InitializeToolClasses();
  ClassLayoutCache layouts;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!BuildSerializedFileFromText(prepared, layouts, bytes, error)) {
    std::fprintf(stderr, "korvo-bundle: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  output.close();
  if (!output) {
    std::fprintf(stderr, "korvo-bundle: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}

// The managed runtime (started for script layouts) keeps some of its own
// allocations until the process ends; leak checks cover the tool's memory.
extern "C" const char* __lsan_default_suppressions() { return KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS; }
