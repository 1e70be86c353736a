// Writes the preferences fuzzer's seeds into OUTPUT_DIR: preference files
// the player's own encoder writes (every kind of value, an empty file of
// none, and one of more entries than fit the short count form).
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "Platform/Shell/PropertyListUserDefaults.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: preferences_seed_writer OUTPUT_DIR\n");
    return 2;
  }
  using shell::DefaultsValue;
  std::map<std::string, DefaultsValue> many;
  for (int i = 0; i < 20; ++i) many["key" + std::to_string(i)] = DefaultsValue::Integer(int64_t{1} << (i * 3));
  const std::map<std::string, std::map<std::string, DefaultsValue>> seeds = {
      {"empty", {}},
      {"kinds",
       {{"flag", DefaultsValue::Boolean(true)},
        {"score", DefaultsValue::Integer(-42)},
        {"volume", DefaultsValue::Real(0.75)},
        {"name", DefaultsValue::String("Player One, a rather long name to pass fifteen")},
        {"blob", DefaultsValue::Data(std::string("\0\1\2\3", 4))}}},
      {"many", many},
  };
  for (const auto& seed : seeds) {
    std::string bytes;
    if (!shell::PropertyListUserDefaults::Encode(seed.second, bytes)) {
      std::fprintf(stderr, "%s: cannot be encoded\n", seed.first.c_str());
      return 1;
    }
    std::ofstream(std::string(argv[1]) + "/" + seed.first + ".plist", std::ios::binary) << bytes;
  }
  return 0;
}
