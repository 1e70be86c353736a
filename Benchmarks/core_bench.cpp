// Instance-id map lookups against bare dense hash maps (the fair reference
// with the engine's hash, and one with the library's default hash), and the
// job scheduler's throughput on many small jobs by worker count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Utilities/InstanceIDMap.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kLookups = 1000000;

struct Dummy {
  int value;
};

// Run-time ids as the object model hands them out: -12, -14, ...
std::vector<int> MakeIDs() {
  std::vector<int> ids(kObjects);
  for (int i = 0; i < kObjects; ++i) ids[i] = -12 - 2 * i;
  return ids;
}

// kLookups keys cycling through the ids, in id order or shuffled.
std::vector<int> MakeLookups(bool random) {
  const std::vector<int> ids = MakeIDs();
  std::vector<int> keys(kLookups);
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> pick(0, kObjects - 1);
  for (int i = 0; i < kLookups; ++i) keys[i] = random ? ids[pick(rng)] : ids[i % kObjects];
  return keys;
}

template <class Map>
void Fill(Map& map, Dummy* objects) {
  const std::vector<int> ids = MakeIDs();
  for (int i = 0; i < kObjects; ++i) map[ids[i]] = &objects[i];
}

template <class Map>
void RunLookups(benchmark::State& state, Map& map) {
  const std::vector<int> keys = MakeLookups(state.range(0) != 0);
  for (auto _ : state) {
    intptr_t sum = 0;
    for (int key : keys) {
      typename Map::const_iterator it = map.find(key);
      if (it != map.end()) sum += it->second->value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  state.SetLabel(state.range(0) ? "random" : "sequential");
}

void BM_InstanceIDMapLookup(benchmark::State& state) {
  std::vector<Dummy> objects(kObjects, Dummy{1});
  InstanceIDMap<Dummy> map(kInstanceIDMapInitialBuckets);
  Fill(map, objects.data());
  RunLookups(state, map);
}
BENCHMARK(BM_InstanceIDMapLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

template <class Hash>
void BareDenseHashMapLookup(benchmark::State& state) {
  std::vector<Dummy> objects(kObjects, Dummy{1});
  google::dense_hash_map<int, Dummy*, Hash> map(kInstanceIDMapInitialBuckets / 2 - 1);
  map.set_empty_key(kInstanceIDMapEmptyKey);
  map.set_deleted_key(kInstanceIDMapDeletedKey);
  Fill(map, objects.data());
  RunLookups(state, map);
}

// The fair reference: the same library and the same hash as the engine's map,
// so any difference is the wrapper's.
void BM_BareDenseHashMapEngineHashLookup(benchmark::State& state) { BareDenseHashMapLookup<InstanceIDHash>(state); }
BENCHMARK(BM_BareDenseHashMapEngineHashLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The library's default hash, for the cost of the engine's hash itself.
void BM_BareDenseHashMapLookup(benchmark::State& state) { BareDenseHashMapLookup<std::hash<int>>(state); }
BENCHMARK(BM_BareDenseHashMapLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A small job: a few microseconds of arithmetic.
void* SmallJob(void* data) {
  uint32_t x = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)) | 1u;
  for (int i = 0; i < 2000; ++i) x = x * 1664525u + 1013904223u;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(x));
}

void BM_JobScheduler1000Jobs(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  JobScheduler scheduler(workers, 4, -1);
  std::vector<void*> results(1000);
  for (auto _ : state) {
    const int group = scheduler.BeginGroup();
    for (int i = 0; i < 1000; ++i)
      scheduler.SubmitJob(group, &SmallJob, reinterpret_cast<void*>(intptr_t{i}), &results[i]);
    scheduler.WaitForGroup(group);
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetLabel(std::to_string(workers) + " workers");
}

void WorkerCounts(benchmark::internal::Benchmark* b) {
  const int maxWorkers = std::max(1, GetProcessorCount() - 1);
  for (int w = 0; w <= maxWorkers; ++w) b->Arg(w);
}
BENCHMARK(BM_JobScheduler1000Jobs)->Apply(WorkerCounts)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
