// korvo-webstream: writes and reads compressed web-stream containers.
//   korvo-webstream pack OUTPUT [--format-version N] [--levels-needed N]
//                        [--level-end INDEX]... [NAME=]FILE...
//   korvo-webstream list CONTAINER [--chunk BYTES]
//   korvo-webstream extract CONTAINER FOLDER [--chunk BYTES]
// list and extract decode through the engine's incremental decoder; a bad
// container prints its message and exits with 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/WebStream/WebStreamWriter.h"

namespace {

// Returns 2, which keeps argument mistakes apart from read, pack and write failures, which return
// 1.
int Usage() {
  std::fprintf(stderr,
               "usage: korvo-webstream pack OUTPUT [--format-version N] [--levels-needed N] [--level-end INDEX]... "
               "[NAME=]FILE...\n"
               "       korvo-webstream list CONTAINER [--chunk BYTES]\n"
               "       korvo-webstream extract CONTAINER FOLDER [--chunk BYTES]\n");
  return 2;
}

// Accepts only a non-empty, all-digit decimal that is not negative: "12" gives 12, while "12x", ""
// and "-3" fail, because end must stop at the terminator and must have moved past the start.
bool ParseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= 0;
}

int Pack(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string output = argv[2];
  WebStreamPackOptions options;
  std::vector<WebStreamEntry> entries;
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    long number = 0;
    // Each of these options takes the next argument as its number, and ++i skips that value.
    // Options may come between files.
    if (argument == "--format-version" || argument == "--levels-needed" || argument == "--level-end") {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], number)) return Usage();
      ++i;
      if (argument == "--format-version") options.formatVersion = int(number);
      if (argument == "--levels-needed") options.levelsNeeded = uint32_t(number);
      // May be repeated; each value is an index into the entries in the order they are given on
      // the command line.
      if (argument == "--level-end") options.levelEnds.push_back(size_t(number));
      continue;
    }
    // "maps/a.bin=out/x" splits at the first '=' into name "maps/a.bin" and path "out/x"; without
    // '=' the name is the file's last path component.
    WebStreamEntry entry;
    std::string path = argument;
    const size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      entry.name = argument.substr(0, equals);
      path = argument.substr(equals + 1);
    } else {
      entry.name = GetLastPathNameComponent(argument);
    }
    if (!ReadStringFromFile(&entry.data, path)) {
      std::fprintf(stderr, "korvo-webstream: cannot read %s\n", path.c_str());
      return 1;
    }
    // Argument order is the payload order, and it fixes the indexes that --level-end refers to.
    entries.push_back(entry);
  }
  std::string container, error;
  if (!WriteWebStreamContainer(entries, options, container, error)) {
    std::fprintf(stderr, "korvo-webstream: %s\n", error.c_str());
    return 1;
  }
  // The write fails with 1 but prints no message of its own.
  if (!WriteBytesToFile(container.data(), int(container.size()), output)) return 1;
  return 0;
}

int Read(int argc, char** argv, bool extract) {
  // list needs the command and CONTAINER (argc 3); extract also needs FOLDER (argc 4). Only
  // --chunk may follow them.
  const int positional = extract ? 4 : 3;
  if (argc < positional) return Usage();
  long chunk = 4096;
  for (int i = positional; i < argc; ++i) {
    // The chunk must be positive; anything else after the positionals, including a bare --chunk,
    // prints the usage.
    if (std::string(argv[i]) == "--chunk" && i + 1 < argc && ParseNumber(argv[i + 1], chunk) && chunk > 0) {
      ++i;
      continue;
    }
    return Usage();
  }
  std::string container;
  if (!ReadStringFromFile(&container, argv[2])) {
    std::fprintf(stderr, "korvo-webstream: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<WebStreamEntry> files;
  std::string error;
  // The chunk size only sets how many bytes go to the decoder per call; the decoded result does
  // not depend on it.
  if (!ReadWebStreamContainer(reinterpret_cast<const uint8_t*>(container.data()), container.size(), size_t(chunk),
                              files, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (const WebStreamEntry& file : files) {
    if (!extract) {
      // Prints the size right-aligned in 10 columns, then the stored name.
      std::printf("%10zu  %s\n", file.data.size(), file.name.c_str());
      continue;
    }
    // The decoder has refused names that leave the folder.
    const std::string path = AppendPathName(argv[3], file.name);
    // Names may contain separators, so the parent folders of each file are created first.
    CreateDirectoryRecursive(DeleteLastPathNameComponent(path));
    if (!WriteBytesToFile(file.data.data(), int(file.data.size()), path)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "pack") return Pack(argc, argv);
  if (command == "list") return Read(argc, argv, false);
  if (command == "extract") return Read(argc, argv, true);
  return Usage();
}
