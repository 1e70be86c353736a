// Animation costs, each beside its reference from the same run:
// - sampling 100 Animation components of 60 bound float rows driven by two
//   playing states each (update, blend, write), in ns per row, against a
//   bare loop that evaluates the same cubic segments from one contiguous
//   array and blends them;
// - expanding a compressed rotation curve of 10k keys, in keys per second,
//   against a bare loop that only unpacks the same bit fields.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Threads/Thread.h"

namespace {

// One hundred Animation components, each with its own twenty children but all sharing the same two
// clips, so each component samples 60 rows from each of two states.
constexpr int kComponents = 100;
constexpr int kChildren = 20;  // 3 rows each: 60 rows
constexpr int kRows = kChildren * 3;
constexpr int kKeys = 8;
// Keys are spaced kLength / (kKeys - 1) apart: 8 keys over 4 seconds make 7 segments of about
// 0.571 s each.
constexpr float kLength = 4.0f;
constexpr int kCompressedKeys = 10000;
// These strings must equal the function names given to BENCHMARK, because main looks up times by
// them; if a name drifts, Time returns false and that ratio line is silently left out.
const char* const kSampleName = "BM_Sample100Components60Rows2States";
const char* const kBareSampleName = "BM_BareCubicBlendLoop";
const char* const kExpandName = "BM_ExpandCompressedRotationCurve10kKeys";
const char* const kBareExpandName = "BM_BareUnpackSameBits";

// Registers the engine's classes once; later calls return at once, so the static world can be
// built on whichever run comes first.
void InitializeClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterEngineClasses();
  CompleteClassRegistration();
}

// A fixed value from row, key and salt; salt 0 and 1 give the two clips different data, and the
// bare loop calls it with the same arguments so both sides evaluate identical curves.
float Wave(int row, int key, int salt) { return std::sin(0.37f * row + 1.3f * key + 0.71f * salt); }

// One clip: kRows float curves (child i's position x, y, z) of kKeys keys.
AnimationClip* MakeClip(int salt) {
  AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateInstance(ClassID(AnimationClip)));
  clip->Reset();
  // The names "a" and "b" are the ones SampleWorld passes to GetState.
  clip->SetName(salt == 0 ? "a" : "b");
  clip->SetWrapMode(kWrapLoop);
  static const char* const kAxes[] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z"};
  for (int row = 0; row < kRows; ++row) {
    FloatCurve curve;
    // Three rows per child: row 7 binds child "c2" (7 / 3) and its y axis (7 % 3 = 1), matching
    // the child names SampleWorld creates.
    curve.path = "c" + std::to_string(row / 3);
    curve.classID = ClassID(Transform);
    curve.attribute = kAxes[row % 3];
    std::vector<KeyframeTpl<float>> keys;
    for (int k = 0; k < kKeys; ++k) {
      // Key k sits at kLength * k / 7, so key 7 lands at 4.0 s, the clip's end, where the loop
      // wrap begins again.
      KeyframeTpl<float> key(kLength * k / (kKeys - 1), Wave(row, k, salt));
      key.inSlope = key.outSlope = Wave(row, k + 5, salt);
      keys.push_back(key);
    }
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    clip->GetFloatCurves().push_back(curve);
  }
  clip->PostLoad(4);
  clip->ClipWasModified();
  return clip;
}

struct SampleWorld {
  std::vector<Animation*> animations;
  SampleWorld() {
    InitializeClasses();
    AnimationClip* a = MakeClip(0);
    AnimationClip* b = MakeClip(1);
    // Each root gets its own child transforms, so every component writes its own 60 rows.
    for (int i = 0; i < kComponents; ++i) {
      Korvo::GameObject* root = CreateGameObjectWithComponents("root", "Transform", "Animation", nullptr);
      for (int c = 0; c < kChildren; ++c) {
        Korvo::GameObject* child =
            CreateGameObjectWithComponents(("c" + std::to_string(c)).c_str(), "Transform", nullptr);
        child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
      }
      Animation* animation = root->QueryComponent<Animation>();
      animation->SetClips({PPtr<AnimationClip>(a), PPtr<AnimationClip>(b)});
      // Both states are enabled at weight 0.5, so each update samples and blends two clips per
      // row; the bare loop's 0.5 factor mirrors this.
      for (const char* name : {"a", "b"}) {
        AnimationState* state = animation->GetState(name);
        state->SetEnabled(true);
        state->SetWeight(0.5f);
      }
      animations.push_back(animation);
    }
  }
};

void BM_Sample100Components60Rows2States(benchmark::State& state) {
  // Static, so the world is built once, outside the timed loop, and shared by every repetition.
  static SampleWorld world;
  double time = 0.0;
  for (auto _ : state) {
    // Time advances one 60 Hz frame per iteration; the clips' loop wrap mode keeps it inside the
    // clip.
    time += 1.0 / 60.0;
    for (Animation* animation : world.animations) animation->UpdateAnimation(time);
  }
  // 100 * 60 = 6000 rows, the same figure main divides by for ns per row.
  state.counters["rows"] = double(kComponents * kRows);
}
BENCHMARK(BM_Sample100Components60Rows2States)->Unit(benchmark::kMicrosecond);

// The reference: the same segments' cubic coefficients in one array, found
// by time, evaluated and blended into one output per row.
void BM_BareCubicBlendLoop(benchmark::State& state) {
  struct Segment {
    float start, end, c[4];
  };
  // Filled in the order the timed loop walks it: each row's two states take 2 * 7 = 14 consecutive
  // segments.
  std::vector<Segment> segments;  // [component][row][state][segment]
  for (int i = 0; i < kComponents; ++i)
    for (int row = 0; row < kRows; ++row)
      for (int s = 0; s < 2; ++s)
        for (int k = 0; k + 1 < kKeys; ++k) {
          const float t0 = kLength * k / (kKeys - 1), t1 = kLength * (k + 1) / (kKeys - 1);
          const float dt = t1 - t0;
          const float p0 = Wave(row, k, s), p1 = Wave(row, k + 1, s);
          // Slopes are scaled by the segment length for the Hermite form; key k's slope uses
          // Wave(row, k + 5), as in MakeClip, and key k + 1's uses k + 6.
          const float m0 = Wave(row, k + 5, s) * dt, m1 = Wave(row, k + 6, s) * dt;
          // Coefficients of c0 u^3 + c1 u^2 + c2 u + c3: at u = 0 this gives p0, and at u = 1 the
          // terms sum to p1, so each segment meets its keys.
          segments.push_back({t0, t1, {2 * p0 + m0 - 2 * p1 + m1, -3 * p0 - 2 * m0 + 3 * p1 - m1, m0, p0}});
        }
  std::vector<float> out(size_t(kComponents) * kRows);
  double time = 0.0;
  for (auto _ : state) {
    time += 1.0 / 60.0;
    // Wraps time into [0, 4) the same way the looping clips do.
    const float t = float(std::fmod(time, double(kLength)));
    const Segment* segment = segments.data();
    float* target = out.data();
    for (int r = 0; r < kComponents * kRows; ++r) {
      float sum = 0.0f;
      // After each state the pointer moves past that state's 7 segments to the next state's, or
      // the next row's.
      for (int s = 0; s < 2; ++s, segment += kKeys - 1) {
        int k = 0;
        while (k < kKeys - 2 && t > segment[k].end) ++k;
        const Segment& g = segment[k];
        const float u = (t - g.start) / (g.end - g.start);
        sum += 0.5f * (((g.c[0] * u + g.c[1]) * u + g.c[2]) * u + g.c[3]);
      }
      *target++ = sum;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BareCubicBlendLoop)->Unit(benchmark::kMicrosecond);

const CompressedAnimationCurve& CompressedCurve() {
  // Built on first call and kept, so both expand benchmarks read the same compressed bits and
  // neither pays for compression.
  static CompressedAnimationCurve record;
  static bool made = false;
  if (!made) {
    made = true;
    QuaternionCurve curve;
    curve.path = "bone";
    std::vector<KeyframeTpl<Quaternionf>> keys;
    for (int k = 0; k < kCompressedKeys; ++k) {
      const float angle = 0.01f * k;
      // Keys 0.02 s apart, so 10k keys span about 200 s; the value is a unit quaternion turning
      // about y.
      KeyframeTpl<Quaternionf> key(0.02f * k, Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle)));
      // The time derivative of the key value: with angle = 0.5 * time, sin(angle) changes at 0.5 *
      // cos(angle) per second.
      key.inSlope = key.outSlope = Quaternionf(0.0f, std::cos(angle) * 0.5f, 0.0f, -std::sin(angle) * 0.5f);
      keys.push_back(key);
    }
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    record.CompressRotationCurve(curve);
  }
  return record;
}

void BM_ExpandCompressedRotationCurve10kKeys(benchmark::State& state) {
  const CompressedAnimationCurve& record = CompressedCurve();
  QuaternionCurve curve;
  std::string reason;
  for (auto _ : state) {
    // A failed decompression marks the run with the decoder's reason.
    if (!record.DecompressRotationCurve(curve, reason)) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(curve.curve.GetKey(0));
  }
  // Items per iteration are the 10k keys, so the table shows keys per second.
  state.SetItemsProcessed(state.iterations() * kCompressedKeys);
}
BENCHMARK(BM_ExpandCompressedRotationCurve10kKeys)->Unit(benchmark::kMicrosecond);

// Reads width-bit fields back to back from bytes (low bits first).
inline void UnpackBits(const std::vector<uint8_t>& data, uint32_t items, uint32_t width, uint32_t* out) {
  uint32_t byte = 0, bit = 0;
  for (uint32_t i = 0; i < items; ++i) {
    uint32_t value = 0, got = 0;
    while (got < width) {
      // Never more than the bits left in the current byte, so the mask below is at most 8 bits
      // wide.
      const uint32_t take = std::min(width - got, 8 - bit);
      value |= ((uint32_t(data[byte]) >> bit) & ((1u << take) - 1)) << got;
      got += take;
      bit += take;
      if (bit == 8) {
        bit = 0;
        ++byte;
      }
    }
    out[i] = value;
  }
}

void BM_BareUnpackSameBits(benchmark::State& state) {
  const CompressedAnimationCurve& record = CompressedCurve();
  std::vector<uint32_t> times(record.m_Times.m_NumItems), values(record.m_Values.m_NumItems),
      slopes(record.m_Slopes.m_NumItems);
  for (auto _ : state) {
    UnpackBits(record.m_Times.m_Data, record.m_Times.m_NumItems, record.m_Times.m_BitSize, times.data());
    // Values are read at a fixed 32-bit width, while times and slopes use their recorded bit
    // sizes.
    UnpackBits(record.m_Values.m_Data, record.m_Values.m_NumItems, 32, values.data());
    UnpackBits(record.m_Slopes.m_Data, record.m_Slopes.m_NumItems, record.m_Slopes.m_BitSize, slopes.data());
    benchmark::DoNotOptimize(times.data());
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(slopes.data());
  }
  state.SetItemsProcessed(state.iterations() * kCompressedKeys);
}
BENCHMARK(BM_BareUnpackSameBits)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double sample = 0, bare = 0, expand = 0, unpack = 0;
    // Times come back in the benchmarks' unit, microseconds, so time * 1e3 / 6000 gives ns per
    // row.
    const double rows = double(kComponents) * kRows;
    if (times.Time(kSampleName, sample) && times.Time(kBareSampleName, bare) && bare > 0.0)
      std::printf("row sample: %.1f ns per row against %.1f ns bare: %.2fx\n", sample * 1e3 / rows, bare * 1e3 / rows,
                  sample / bare);
    // Microseconds per 10k keys: 10000 / expand is keys per microsecond, that is M keys/s; for
    // example 500 us gives 20 M keys/s.
    if (times.Time(kExpandName, expand) && times.Time(kBareExpandName, unpack) && unpack > 0.0 && expand > 0.0)
      std::printf("compressed expand: %.1f M keys/s against %.1f M keys/s bare unpacking: %.2fx the time\n",
                  kCompressedKeys / expand, kCompressedKeys / unpack, expand / unpack);
  });
}
