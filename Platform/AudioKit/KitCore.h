#pragma once
// The objects both kits share: sounds (decoded float frames), channel slots
// with every setting, channel groups with DSP chains, and the system state
// (drivers, speaker mode, listener, callbacks, DSP clock). The real kit adds
// the mixer and its output; the null kit records calls and answers from a
// test's script. Every entry point takes the DSP lock (recursive) through
// Enter, which also lets the null kit record the call and force a result.
#include <mutex>
#include <sstream>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Decoders.h"
#include "Platform/AudioKit/Reverb.h"

namespace audiokit {

class GroupImpl;

class SoundImpl final : public Sound {
 public:
  SoundImpl(KitCore* core, DecodedAudio audio, uint32_t mode, int type, int format)
      : core_(core), audio_(std::move(audio)), mode_(mode), type_(type), format_(format) {}
  Result release() override;
  Result getFormat(int* type, int* format, int* channels, int* bits) override;
  Result getDefaults(float* frequency, float* volume, float* pan, int* priority) override;
  Result setMode(uint32_t mode) override;
  Result getMode(uint32_t* mode) override;
  Result getLength(uint32_t* length, uint32_t unit) override;

  const DecodedAudio& Audio() const { return audio_; }
  uint32_t Mode() const { return mode_; }

 private:
  KitCore* core_;
  DecodedAudio audio_;
  uint32_t mode_;
  int type_;
  int format_;
};

class DspImpl final : public DSP {
 public:
  DspImpl(KitCore* core, int type, int sampleRate) : core_(core), type_(type), reverb_(sampleRate) {}
  Result release() override;
  Result remove() override;
  Result setParameter(int index, float value) override;
  Result getParameter(int index, float* value) override;
  Result setBypass(bool bypass) override;
  Result getBypass(bool* bypass) override;
  Result getType(int* type) override;

  // Mixer side (under the lock).
  void Process(float* stereo, size_t frames);
  GroupImpl* owner = nullptr;

 private:
  KitCore* core_;
  int type_;
  bool bypass_ = false;
  Reverb reverb_;
};

class GroupImpl final : public ChannelGroup {
 public:
  GroupImpl(KitCore* core, std::string name) : core_(core), name_(std::move(name)) {}
  Result release() override;
  Result setVolume(float volume) override;
  Result getVolume(float* volume) override;
  Result addGroup(ChannelGroup* group) override;
  Result addDSP(DSP* dsp, void* connection) override;
  Result getName(std::string* name) override;
  Result getNumDSPs(int* count) override;

  float volume = 1.0f;
  GroupImpl* parent = nullptr;
  std::vector<GroupImpl*> children;
  std::vector<DspImpl*> dsps;  // in processing order
  bool master = false;

 private:
  KitCore* core_;
  std::string name_;
};

// One channel slot; a handle names it while its generation matches.
struct ChannelSlot {
  uint32_t generation = 1;
  bool inUse = false;
  SoundImpl* sound = nullptr;
  GroupImpl* group = nullptr;
  void* userData = nullptr;
  bool paused = false;
  bool mute = false;
  uint32_t mode = kModeLoopOff | kMode2D;
  float volume = 1.0f;
  float frequency = 44100.0f;
  float pan = 0.0f;
  int priority = 128;
  double position = 0.0;  // frames into the sound
  uint64_t startClock = 0;  // DSP clock at which it starts
  Vector position3D, velocity3D, coneOrientation;
  float minDistance = 1.0f, maxDistance = 10000.0f;
  float dopplerLevel = 1.0f;
  float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
  float panLevel = 1.0f;
  float spread = 0.0f;
};

class KitCore : public System {
 public:
  KitCore();
  ~KitCore() override;

  Result release() override;
  Result init(int maxChannels, uint32_t flags, const DriverRecord* driverRecord) override;
  Result close() override;
  Result update() override;
  Result getNumDrivers(int* count) override;
  Result getDriver(int* driver) override;
  Result setDriver(int driver) override;
  Result getDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency, int* speakerMode) override;
  Result setOutput(int output) override;
  Result getOutput(int* output) override;
  Result setSpeakerMode(int mode) override;
  Result getSpeakerMode(int* mode) override;
  Result setDSPBufferSize(uint32_t length, int count) override;
  Result setStreamBufferSize(uint32_t size, uint32_t unit) override;
  Result getSoftwareFormat(int* sampleRate, int* channels) override;
  Result setCallback(SystemCallback callback) override;
  Result set3DRolloffCallback(RolloffCallback callback) override;
  Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) override;
  Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                 const Vector* up) override;
  Result getMasterChannelGroup(ChannelGroup** group) override;
  Result createChannelGroup(const char* name, ChannelGroup** group) override;
  Result createSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound) override;
  Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel) override;
  Result createDSPByType(int type, DSP** dsp) override;
  Result lockDSP() override;
  Result unlockDSP() override;
  Result getDSPClock(uint32_t* high, uint32_t* low) override;

  // Shared by the objects: the lock, and the null kit's record and script.
  // Returns a non-zero result the caller answers instead of doing the call.
  template <class... Args>
  Result Enter(const char* name, const Args&... args) {
    if (!Recording()) return ForcedResult(name);
    std::ostringstream text;
    text << name << "(";
    [[maybe_unused]] const char* sep = "";
    ((text << sep << args, sep = ","), ...);
    text << ")";
    Record(text.str());
    return ForcedResult(name);
  }
  std::recursive_mutex& Lock() { return lock_; }
  ChannelSlot* Resolve(uint32_t slot, uint32_t generation);
  // Ends a slot (end of sound, stop, steal): its handles go invalid.
  void EndSlot(ChannelSlot& slot);
  void ForgetSound(SoundImpl* sound);
  void ForgetGroup(GroupImpl* group);
  void ForgetDsp(DspImpl* dsp);
  int SampleRate() const { return sampleRate_; }
  Channel HandleOf(uint32_t slot) { return Channel(this, slot, slots_[slot].generation); }

 protected:
  virtual bool Recording() const { return false; }
  virtual void Record(const std::string&) {}
  virtual Result ForcedResult(const char*) { return kOk; }
  // Drivers the platform reports.
  virtual int DriverCount() const { return 1; }
  virtual int DriverSpeakerMode() const { return kSpeakerStereo; }
  // Starts and stops the output once init succeeded / on close.
  virtual Result StartOutput() { return kOk; }
  virtual void StopOutput() {}
  virtual void OnUpdate() {}

  // Mixes frames of stereo output into out (2 floats a frame) and advances
  // the DSP clock; the caller holds the lock.
  void MixBlock(float* out, size_t frames);

  int sampleRate_ = 44100;
  bool initialized_ = false;
  uint64_t dspClock_ = 0;
  int output_ = kOutputAuto;

 private:
  void MixGroup(GroupImpl* group, float* out, size_t frames);
  void MixChannel(ChannelSlot& slot, float* out, size_t frames);
  float Gain3D(ChannelSlot& slot, uint32_t index, float* pan, float* pitch);
  void DetachGroup(GroupImpl* group);

  std::recursive_mutex lock_;
  std::vector<ChannelSlot> slots_;
  std::vector<std::unique_ptr<SoundImpl>> sounds_;
  std::vector<std::unique_ptr<GroupImpl>> groups_;
  std::vector<std::unique_ptr<DspImpl>> dsps_;
  GroupImpl* master_ = nullptr;
  int driver_ = 0;
  int speakerMode_ = kSpeakerStereo;
  SystemCallback systemCallback_ = nullptr;
  RolloffCallback rolloff_ = nullptr;
  float dopplerScale_ = 1.0f, distanceFactor_ = 1.0f, rolloffScale_ = 1.0f;
  Vector listenerPosition_, listenerVelocity_, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
  uint32_t dspBufferLength_ = 1024;
  std::vector<float> scratch_;
  int groupDepth_ = 0;
};

}  // namespace audiokit
