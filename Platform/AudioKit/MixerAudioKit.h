#pragma once
// The real kit: the shared objects with our own float mixer. The mix goes
// nowhere (the default) or into a 16-bit stereo WAV file. On the real clock
// a mixer thread mixes a block whenever the output is due for one (paced by
// the output's sample rate); with a fixed step each System::update mixes
// the step's samples on the calling thread, so the file follows the
// simulated clock and a run writes the same bytes every time.
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "Platform/AudioKit/KitCore.h"

namespace audiokit {

class MixerSystem final : public KitCore {
 public:
  explicit MixerSystem(const OutputOptions& options);
  ~MixerSystem() override;

  // Mixes frames on the calling thread (tests and benchmarks drive it).
  void MixFrames(size_t frames, std::vector<float>* out);

 protected:
  int DriverCount() const override { return output_ == kOutputNoSound ? 0 : 1; }
  Result StartOutput() override;
  void StopOutput() override;
  void OnUpdate() override;

 private:
  void Run();
  void Write(const float* stereo, size_t frames);
  void FinishFile();

  OutputOptions options_;
  FILE* file_ = nullptr;
  bool fileStarted_ = false;
  uint64_t framesWritten_ = 0;
  double stepCarry_ = 0.0;
  std::thread thread_;
  std::mutex wake_;
  std::condition_variable wakeSignal_;
  bool stopping_ = false;
  std::vector<float> block_;
  std::vector<int16_t> pcm_;
};

}  // namespace audiokit
