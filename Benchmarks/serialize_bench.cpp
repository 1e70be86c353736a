// Reading a 100 MB serialized file of many small objects (text assets of
// about 150 bytes), in MB/s and objects/s, against reading the same bytes
// with plain read() in 16 KB pieces, the path a level load takes (through
// the persistent manager, first in the process and again), the read path
// without object creation and the instance-id map's part of creation alone. The file is written with
// the tool writer when the benchmark starts and removed when it ends. The
// last lines put the objects created per second beside the plain read of the
// same run, and the map's and the plain read's share of a file's time. A
// last row writes, once a page, as much fresh memory as the first read
// through the manager made resident: what the kernel alone costs a first
// load, whatever the loader does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/InstanceIDMap.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

constexpr size_t kTargetFileSize = 100u * 1024 * 1024;
constexpr int kBlockSize = 16 * 1024;  // as the persistent manager opens disk files
constexpr int kBlockCount = 16;

struct BenchFile {
  std::string path;
  size_t size = 0;
  size_t objects = 0;

  BenchFile() : path("/tmp/korvo_serialize_bench_" + std::to_string(getpid()) + ".assets") {
    Thread::SetMainThread();
    InitializeEngineClasses();
    TextAsset* asset = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
    SerializedFileWriter writer;
    std::vector<uint8_t> bytes;
    // Each object: its bytes, 8 bytes of alignment at most, 20 bytes of table.
    for (int32_t pathID = 1; size < kTargetFileSize; ++pathID) {
      asset->SetName(("asset" + std::to_string(pathID)).c_str());
      asset->SetScriptUnchecked(std::string(100 + pathID % 32, char('a' + pathID % 26)));
      asset->SetPathName("Assets/Text/" + std::to_string(pathID) + ".txt");
      WriteObjectToVector(*asset, &bytes, kReadWriteFromSerializedFile);
      size += bytes.size() + 8 + 20;
      writer.AddObject(pathID, ClassID(TextAsset), ClassID(TextAsset), bytes);
      ++objects;
    }
    DestroySingleObject(asset);
    std::vector<uint8_t> written;
    std::string error;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!writer.Write(written, &error) || !out || std::fwrite(written.data(), 1, written.size(), out) != written.size())
      std::fprintf(stderr, "serialize_bench: cannot write %s %s\n", path.c_str(), error.c_str());
    if (out) std::fclose(out);
    size = written.size();
  }
  ~BenchFile() { std::remove(path.c_str()); }
};

// Resident bytes of this process, from /proc/self/statm (0 if unreadable).
size_t ResidentBytes() {
  size_t pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

// What the first read through the manager added to the resident set.
size_t g_FirstReadResidentGrowth = 0;

const BenchFile& GetBenchFile() {
  static const BenchFile file;
  return file;
}

// The level-load path as users take it: every object of the file read by
// the persistent manager on a loading thread (ids from the remapper) and
// integrated on this one (the consistency check and PostLoad included);
// the manager goes with the iteration, timed.
void ReadThroughManager(benchmark::State& state) {
  const BenchFile& bench = GetBenchFile();
  double readSeconds = 0, integrateSeconds = 0;
  const size_t residentBefore = ResidentBytes();
  for (auto _ : state) {
    PathNamePersistentManager manager(kBlockCount);
    std::thread loading([&] {
      const auto start = std::chrono::steady_clock::now();
      std::vector<int> pathIDs, ids;
      manager.LoadFileCompletelyThreaded(bench.path, pathIDs, ids, -1, false);
      readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    loading.join();
    const auto start = std::chrono::steady_clock::now();
    manager.IntegrateAllThreadedObjects();
    integrateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (g_FirstReadResidentGrowth == 0) {
      const size_t residentAfter = ResidentBytes();
      g_FirstReadResidentGrowth = residentAfter > residentBefore ? residentAfter - residentBefore : 1;
    }
    // Deleted without the bookkeeping of a destruction: the manager and its
    // file go with the iteration.
    std::vector<Object*> objects;
    Object::FindObjectsOfClass(ClassID(TextAsset), &objects);
    Object::LockObjectMap();
    for (Object* object : objects) Object::Delete(object);
    Object::UnlockObjectMap();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
  state.counters["objects"] =
      benchmark::Counter(double(state.iterations()) * double(bench.objects), benchmark::Counter::kIsRate);
  // Where a file's time goes: the loading thread's read, the integration.
  state.counters["read_ms"] = 1000.0 * readSeconds / double(state.iterations());
  state.counters["integrate_ms"] = 1000.0 * integrateSeconds / double(state.iterations());
}

// The first read of the process: nothing of the engine warmed up yet (the
// id map, the allocator's pools and the remapper all grow from empty).
void BM_ReadThroughManagerCold(benchmark::State& state) { ReadThroughManager(state); }
// Real time: most of the work is on the loading thread, so the rates are of
// the wall-clock time.
BENCHMARK(BM_ReadThroughManagerCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReadThroughManager(benchmark::State& state) { ReadThroughManager(state); }
BENCHMARK(BM_ReadThroughManager)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Opens the file and reads every object into a new object, as loading does.
void BM_ReadSerializedFile(benchmark::State& state) {
  const BenchFile& bench = GetBenchFile();
  std::vector<Object*> objects;
  objects.reserve(bench.objects);
  for (auto _ : state) {
    SerializedFile file;
    if (!file.InitializeFromFile(bench.path, ResourceImageGroup(), kBlockSize, kBlockCount, 0)) {
      state.SkipWithError("the benchmark file does not open");
      return;
    }
    for (const ObjectEntry& entry : file.GetObjects()) {
      Object* object = nullptr;
      file.ReadObject(entry.pathID, 0, kCreateObjectDefault, true, nullptr, object);
      objects.push_back(object);
    }
    state.PauseTiming();
    for (Object* object : objects) DestroySingleObject(object);
    objects.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
  state.counters["objects"] =
      benchmark::Counter(double(state.iterations()) * double(bench.objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadSerializedFile)->Unit(benchmark::kMillisecond);

// The read path alone: every object's bytes read into one existing object,
// so object creation (allocation, the instance-id map) is left out.
void BM_ReadSerializedFileIntoOneObject(benchmark::State& state) {
  const BenchFile& bench = GetBenchFile();
  Object* object = Object::CreateInstance(ClassID(TextAsset));
  for (auto _ : state) {
    SerializedFile file;
    if (!file.InitializeFromFile(bench.path, ResourceImageGroup(), kBlockSize, kBlockCount, 0)) {
      state.SkipWithError("the benchmark file does not open");
      break;
    }
    for (const ObjectEntry& entry : file.GetObjects())
      file.ReadObject(entry.pathID, 0, kCreateObjectDefault, true, nullptr, object);
  }
  DestroySingleObject(object);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
  state.counters["objects"] =
      benchmark::Counter(double(state.iterations()) * double(bench.objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadSerializedFileIntoOneObject)->Unit(benchmark::kMillisecond);

// The instance-id map's share of creating the file's objects: as many
// consecutive ids entered into a map of the engine's type, configured as the
// process-wide one, after a file's worth was erased from it (so it shrinks
// back and grows through every size again, as when a level follows another),
// with the bucket fetched eight ids ahead as object creation does. The hash
// and the growth are fixed, so this is a floor for the creating read.
void BM_InstanceIDMapRefill(benchmark::State& state) {
  const BenchFile& bench = GetBenchFile();
  const int count = static_cast<int>(bench.objects);
  InstanceIDMap<Object> map(kInstanceIDMapInitialBuckets);
  Object* const value = reinterpret_cast<Object*>(&map);
  for (auto _ : state) {
    for (int i = 0, id = -12; i < count; ++i, id -= 2) {
      map[id] = value;
      map.PrefetchBucket(id - 16);
    }
    state.PauseTiming();
    for (int i = 0, id = -12; i < count; ++i, id -= 2) map.erase(id);
    state.ResumeTiming();
  }
  state.counters["objects"] =
      benchmark::Counter(double(state.iterations()) * double(bench.objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstanceIDMapRefill)->Unit(benchmark::kMillisecond);

// Fresh anonymous memory, as much as the first read through the manager made
// resident, written once a page and given back: the kernel's page faults and
// zeroing, which a first load pays for the memory of its new objects.
void BM_TouchFreshMemory(benchmark::State& state) {
  GetBenchFile();
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t bytes = (std::max<size_t>(g_FirstReadResidentGrowth, page) + page - 1) / page * page;
  for (auto _ : state) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      state.SkipWithError("no memory");
      return;
    }
    volatile uint8_t* const bytesOut = static_cast<uint8_t*>(memory);
    for (size_t offset = 0; offset < bytes; offset += page) bytesOut[offset] = 1;
    munmap(memory, bytes);
  }
  state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TouchFreshMemory)->Unit(benchmark::kMillisecond);

// The same bytes through read() alone: the floor for any reader.
void BM_PlainRead(benchmark::State& state) {
  const BenchFile& bench = GetBenchFile();
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlockSize]);
  for (auto _ : state) {
    const int fd = open(bench.path.c_str(), O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("the benchmark file does not open");
      return;
    }
    size_t total = 0;
    for (ssize_t n; (n = read(fd, buffer.get(), kBlockSize)) > 0;) total += size_t(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.size));
  state.counters["objects"] =
      benchmark::Counter(double(state.iterations()) * double(bench.objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double created = 0, plain = 0, map = 0;
    if (!times.Time("BM_ReadSerializedFile", created) || !times.Time("BM_PlainRead", plain) || created <= 0.0) return;
    // The times are per iteration in the benchmarks' unit (ms): objects/s from the file's object count.
    const double objects = double(GetBenchFile().objects);
    std::printf("created objects/s: %.2f M against %.2f M objects/s of plain read() of the same bytes (%.1f%%)\n",
                objects / created / 1000.0, objects / plain / 1000.0, 100.0 * plain / created);
    double cold = 0, repeat = 0;
    if (times.Time("BM_ReadThroughManagerCold/iterations:1/real_time", cold) &&
        times.Time("BM_ReadThroughManager/iterations:3/real_time", repeat))
      std::printf("through the persistent manager: %.2f M objects/s cold (%.1f%% of plain read()), %.2f M objects/s"
                  " on a repeat (%.1f%%); goal: at least 10%%\n",
                  objects / cold / 1000.0, 100.0 * plain / cold, objects / repeat / 1000.0, 100.0 * plain / repeat);
    if (times.Time("BM_InstanceIDMapRefill", map))
      std::printf("of the %.1f ms per file: %.1f ms entering the ids into the map, %.1f ms plain read()\n", created,
                  map, plain);
    double into = 0, fresh = 0;
    if (times.Time("BM_ReadSerializedFileIntoOneObject", into) && times.Time("BM_InstanceIDMapRefill", map))
      std::printf("the goal's budget, 10 times plain read(): %.1f ms; reading every object into one object and"
                  " entering the ids alone: %.1f ms (%.1f%% of plain read())\n",
                  10.0 * plain, into + map, 100.0 * plain / (into + map));
    if (times.Time("BM_TouchFreshMemory", fresh))
      std::printf("a first read's new resident memory (%.0f MB) written once a page: %.1f ms\n",
                  double(g_FirstReadResidentGrowth) / (1024.0 * 1024.0), fresh);
  });
}
