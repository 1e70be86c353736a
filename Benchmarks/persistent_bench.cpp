// Remapping stored identities (file index, path id) to instance ids and
// back: the persistent manager's pooled ordered maps against a plain hash
// map pair doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Serialize/Remapper.h"

namespace {

constexpr int kPairs = 1000000;

// 1M identities spread over 64 files, in a scrambled but fixed order.
const std::vector<SerializedObjectIdentifier>& Identifiers() {
  // The function-local static is built on the first call, before either benchmark's timed loop,
  // and both benchmarks then read the same list.
  static const std::vector<SerializedObjectIdentifier> identifiers = [] {
    std::vector<SerializedObjectIdentifier> out;
    out.reserve(kPairs);
    uint32_t state = 12345;
    for (int i = 0; i < kPairs; ++i) {
      // Each step of this linear congruential recurrence is followed by a shift that keeps the top
      // 6 bits, so file indexes fall in 0 to 63. Because the local identifier is i + 1, all 1M
      // identities are distinct.
      state = state * 1664525u + 1013904223u;
      out.emplace_back(static_cast<int>(state >> 26), i + 1);
    }
    return out;
  }();
  return identifiers;
}

void BM_RemapperRoundTrip(benchmark::State& state) {
  const std::vector<SerializedObjectIdentifier>& identifiers = Identifiers();
  for (auto _ : state) {
    Remapper remapper;
    int64_t sum = 0;
    for (const SerializedObjectIdentifier& identifier : identifiers) sum += remapper.GetOrCreateInstanceID(identifier);
    SerializedObjectIdentifier back;
    // This walks the even ids 2, 4, up to 2M, the same sequence the hash-map version hands out.
    for (int id = 2; id <= 2 * kPairs; id += 2) {
      remapper.InstanceIDToSerializedObjectIdentifier(id, back);
      sum += back.localIdentifierInFile;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_RemapperRoundTrip)->Unit(benchmark::kMillisecond);

struct IdentifierHash {
  size_t operator()(const SerializedObjectIdentifier& identifier) const {
    // The file index goes in the high 32 bits and the local identifier in the low 32, so distinct
    // pairs give distinct 64-bit keys.
    return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(identifier.fileIndex)) << 32) |
                                 static_cast<uint32_t>(identifier.localIdentifierInFile));
  }
};

void BM_HashMapRoundTrip(benchmark::State& state) {
  const std::vector<SerializedObjectIdentifier>& identifiers = Identifiers();
  for (auto _ : state) {
    std::unordered_map<SerializedObjectIdentifier, int, IdentifierHash> toInstanceID;
    std::unordered_map<int, SerializedObjectIdentifier> toIdentifier;
    int highest = 0;
    int64_t sum = 0;
    for (const SerializedObjectIdentifier& identifier : identifiers) {
      // The id highest + 2 is only tentative; highest advances and the reverse entry is added only
      // when the key is new, so a repeated identity gets back its first id.
      auto inserted = toInstanceID.emplace(identifier, highest + 2);
      if (inserted.second) {
        highest += 2;
        toIdentifier.emplace(highest, identifier);
      }
      sum += inserted.first->second;
    }
    // find(id) is dereferenced without a check, which relies on every even id up to 2M having been
    // assigned; that holds because the 1M identities are all distinct.
    for (int id = 2; id <= 2 * kPairs; id += 2) sum += toIdentifier.find(id)->second.localIdentifierInFile;
    benchmark::DoNotOptimize(sum);
  }
  // Each pair is counted twice: once for the forward lookup and once for the reverse one.
  state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_HashMapRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
