// Writes the precomputed-visibility fuzzer's seeds: each JSON description
// given is encoded by the bundle tool's encoder into OUTPUT_DIR/<name>.pvs.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/BundleBuilder/PVSEncoder.h"

// Descriptions start at argv[2]; the first failure ends the run with status 1, leaving the seeds
// already written in place.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pvs_seed_writer OUTPUT_DIR DESCRIPTION.json...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::vector<uint8_t> bytes;
    // Parsing without exceptions turns malformed or empty text into a discarded value, and with
    // error still empty the message reads "not JSON".
    OrderedJson description = OrderedJson::parse(text.str(), nullptr, false);
    if (description.is_discarded() || !EncodePVSDescription(description, bytes, error)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.empty() ? "not JSON" : error.c_str());
      return 1;
    }
    std::string name = argv[i];
    // The directory and the last extension are dropped: "in/room.v1.json" gives "room.v1"; with no
    // slash, npos + 1 is 0 and the whole name stays.
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    std::ofstream out(std::string(argv[1]) + "/" + name + ".pvs", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
