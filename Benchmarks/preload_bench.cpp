// Integrating what the loading thread read: 100k small objects of a shared
// assets file integrated frame by frame within the 4 ms budget while the
// loading thread waits (frames taken, longest frame by the clock and by the
// main thread's own processor time; goal: none over 6 ms),
// and one frame integrating a level of 100k objects at once (objects/s).
// Then the loading thread's read of the whole file plus its integration
// against the main thread's read of the same objects one by one through the
// manager (goal: within 2 times). The file is written with the tool writer
// when the benchmark starts and removed when it ends; the last lines put
// each figure beside its reference from the same run.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

constexpr int kObjects = 100000;
constexpr float kBudgetSeconds = 0.004f;

struct BenchFile {
  std::string path;

  BenchFile() : path("/tmp/korvo_preload_bench_" + std::to_string(getpid()) + ".assets") {
    Thread::SetMainThread();
    InitializeEngineClasses();
    TextAsset* asset = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
    SerializedFileWriter writer;
    std::vector<uint8_t> bytes;
    for (int32_t pathID = 1; pathID <= kObjects; ++pathID) {
      asset->SetName(("asset" + std::to_string(pathID)).c_str());
      asset->SetScriptUnchecked(std::string(16 + pathID % 16, 'a'));
      WriteObjectToVector(*asset, &bytes, kReadWriteFromSerializedFile);
      writer.AddObject(pathID, ClassID(TextAsset), ClassID(TextAsset), bytes);
    }
    DestroySingleObject(asset);
    std::string error;
    if (!writer.WriteToFile(path, &error)) std::fprintf(stderr, "preload_bench: %s\n", error.c_str());
  }
  ~BenchFile() { std::remove(path.c_str()); }
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

void DeleteLoaded() {
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(TextAsset), &objects);
  Object::LockObjectMap();
  for (Object* object : objects) Object::Delete(object);
  Object::UnlockObjectMap();
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// This thread's processor time: a frame's own work, without the time other
// processes of a loaded machine took the processor away.
double ThreadTime() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_IntegrateSharedAssetsWithinBudget(benchmark::State& state) {
  const BenchFile& file = File();
  double frames = 0, longest = 0, over = 0, longestOwn = 0, overOwn = 0;
  for (auto _ : state) {
    PathNamePersistentManager manager(16);
    std::thread loading([&] {
      std::vector<int> pathIDs, ids;
      manager.LoadFileCompletelyThreaded(file.path, pathIDs, ids, -1, false);
      manager.AllowIntegrationAndWait();
    });
    // The thread has read everything before the first frame of integration.
    while (!manager.HasThreadedObjectsToIntegrate()) std::this_thread::yield();
    for (;;) {
      if (!loading.joinable()) break;
      const double start = Now();
      const double startOwn = ThreadTime();
      manager.IntegrateThreadedObjects(kBudgetSeconds);
      const double took = Now() - start;
      const double tookOwn = ThreadTime() - startOwn;
      if (!manager.HasThreadedObjectsToIntegrate()) {
        loading.join();
      }
      if (took > 0.0001) {
        ++frames;
        longest = std::max(longest, took);
        if (took > 0.006) ++over;
        longestOwn = std::max(longestOwn, tookOwn);
        if (tookOwn > 0.006) ++overOwn;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.PauseTiming();
    DeleteLoaded();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames / state.iterations();
  state.counters["longest_ms"] = longest * 1000;
  state.counters["frames_over_6ms"] = over;
  state.counters["longest_own_ms"] = longestOwn * 1000;
  state.counters["own_over_6ms"] = overOwn;
}
BENCHMARK(BM_IntegrateSharedAssetsWithinBudget)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IntegrateLevelAtOnce(benchmark::State& state) {
  const BenchFile& file = File();
  for (auto _ : state) {
    state.PauseTiming();
    PathNamePersistentManager manager(16);
    std::thread loading([&] {
      std::vector<int> pathIDs, ids;
      manager.LoadFileCompletelyThreaded(file.path, pathIDs, ids, -1, true);
    });
    loading.join();
    state.ResumeTiming();
    manager.IntegrateAllThreadedObjects();
    state.PauseTiming();
    DeleteLoaded();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_IntegrateLevelAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

// The loading thread reads the whole file into the queue; the main thread
// then integrates it at once (ids entered, checked, woken up).
void BM_ThreadedReadAndIntegrate(benchmark::State& state) {
  const BenchFile& file = File();
  for (auto _ : state) {
    PathNamePersistentManager manager(16);
    std::thread loading([&] {
      std::vector<int> pathIDs, ids;
      manager.LoadFileCompletelyThreaded(file.path, pathIDs, ids, -1, false);
    });
    loading.join();
    manager.IntegrateAllThreadedObjects();
    state.PauseTiming();
    DeleteLoaded();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ThreadedReadAndIntegrate)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: the same objects read on the main thread one by one.
void BM_MainThreadReadObject(benchmark::State& state) {
  const BenchFile& file = File();
  for (auto _ : state) {
    PathNamePersistentManager manager(16);
    for (int pathID = 1; pathID <= kObjects; ++pathID)
      benchmark::DoNotOptimize(manager.ReadObject(manager.GetInstanceIDFromPathAndPathID(file.path, pathID)));
    state.PauseTiming();
    DeleteLoaded();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_MainThreadReadObject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double threaded = 0, main = 0, budgeted = 0, atOnce = 0;
    if (times.Time("BM_ThreadedReadAndIntegrate/iterations:5", threaded) &&
        times.Time("BM_MainThreadReadObject/iterations:5", main) && main > 0)
      std::printf("loading-thread read + integration: %.1f ms against %.1f ms of main-thread ReadObject (%.2f times;"
                  " goal: at most 2)\n",
                  threaded, main, threaded / main);
    if (times.Time("BM_IntegrateSharedAssetsWithinBudget/iterations:3", budgeted) &&
        times.Time("BM_IntegrateLevelAtOnce/iterations:5", atOnce))
      std::printf("frame-budgeted integration (whole run, 1 ms between frames): %.1f ms beside %.1f ms integrating"
                  " the same objects at once\n",
                  budgeted, atOnce);
  });
}
