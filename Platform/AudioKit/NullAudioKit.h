#pragma once
// The null kit: the shared objects without a mixer, deterministic for
// tests. It records every call with its arguments as text, and answers
// from the test's script: the drivers and their speaker mode, the output
// rate, results forced for named calls, channels ended on demand and the
// DSP clock.
#include <map>
#include <string>
#include <vector>

#include "Platform/AudioKit/KitCore.h"

namespace audiokit {

class NullSystem final : public KitCore {
 public:
  NullSystem() = default;

  // The script.
  void SetDrivers(int count, int speakerMode) {
    drivers_ = count;
    driverSpeakerMode_ = speakerMode;
  }
  void SetSampleRate(int rate) { sampleRate_ = rate; }
  void SetClock(uint64_t clock) { dspClock_ = clock; }
  // The next `times` calls of `name` (as recorded, e.g. "Channel::setPaused")
  // answer `result` and do nothing.
  void Fail(const std::string& name, Result result, int times = 1) { failures_[name] = {result, times}; }
  // Ends a channel as if its sound had finished.
  void EndChannel(const Channel& channel);

  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The calls whose text starts with prefix.
  std::vector<std::string> CallsOf(const std::string& prefix) const;

 protected:
  bool Recording() const override { return true; }
  void Record(const std::string& call) override;
  Result ForcedResult(const char* name) override;
  int DriverCount() const override { return drivers_; }
  int DriverSpeakerMode() const override { return driverSpeakerMode_; }

 private:
  int drivers_ = 1;
  int driverSpeakerMode_ = kSpeakerStereo;
  std::map<std::string, std::pair<Result, int>> failures_;
  std::vector<std::string> calls_;
};

}  // namespace audiokit
