// The frame-pacing thread on the real clock: 600 frames posted to a main
// run loop and waited for, as the player's pacing thread does, with a frame
// that does a little work. Reports how far frame starts stray from
// 1/60 s and how much CPU the pacing thread itself uses.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Classes/FramePacing.h"
#include "Platform/Shell/FrameClock.h"
#include "Platform/Shell/RunLoop.h"

namespace {

double ThreadCPUSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Busy for about seconds on the calling thread (the engine's frame).
void Work(shell::RealFrameClock& clock, double seconds) {
  const double end = clock.Now() + seconds;
  while (clock.Now() < end) {
  }
}

void FramePacing(benchmark::State& state) {
  const int frames = 600;
  const double frameWork = double(state.range(0)) * 1e-3;
  for (auto _ : state) {
    shell::RunLoop loop;
    shell::RealFrameClock clock;
    std::vector<double> starts;
    starts.reserve(frames);
    double pacingCPU = 0;
    std::thread pacing([&] {
      const double cpuStart = ThreadCPUSeconds();
      int posted = 0;
      RunFramePacing(
          clock,
          [&] {
            loop.PerformAndWait([&] {
              starts.push_back(clock.Now());
              Work(clock, frameWork);
            });
          },
          [&] { return posted++ < frames; });
      pacingCPU = ThreadCPUSeconds() - cpuStart;
      loop.Post([&] { loop.Stop(); });
    });
    loop.Run();
    pacing.join();

    double sum = 0, sumSquares = 0, worst = 0;
    std::vector<double> deviations;
    for (size_t i = 1; i < starts.size(); ++i) {
      const double deviation = (starts[i] - starts[i - 1] - kFrameInterval) * 1e3;
      sum += deviation;
      sumSquares += deviation * deviation;
      worst = std::max(worst, std::fabs(deviation));
      deviations.push_back(std::fabs(deviation));
    }
    std::sort(deviations.begin(), deviations.end());
    const double n = double(deviations.size());
    state.counters["mean_dev_ms"] = sum / n;
    state.counters["rms_dev_ms"] = std::sqrt(sumSquares / n);
    state.counters["p99_abs_dev_ms"] = deviations[size_t(n * 0.99)];
    state.counters["max_abs_dev_ms"] = worst;
    state.counters["mean_interval_ms"] = (starts.back() - starts.front()) / (n)*1e3;
    state.counters["pacing_cpu_ms"] = pacingCPU * 1e3;
    state.counters["pacing_cpu_pct"] = 100.0 * pacingCPU / (starts.back() - starts.front());
  }
}

}  // namespace

// Frame work of 2 ms and 12 ms; one run of 600 frames (10 s) each.
BENCHMARK(FramePacing)->Arg(2)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
