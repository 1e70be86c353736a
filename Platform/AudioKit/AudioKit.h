#pragma once
// The audio kit: sound output behind an interface of our own, shaped after
// the calls the engine's audio layer makes. A system owns drivers and the
// output, the speaker mode, a master channel group, the 64-bit DSP clock
// (output samples mixed so far) with its lock, the 3D listener 0 and the
// registered callbacks. Sounds are decoded audio in one of the creation
// modes below; channels play a sound with every setting a source uses, may
// start at a DSP clock and carry one word of user data; channel groups nest
// and carry a DSP chain.
//
// Rules every implementation keeps:
// - A channel is a handle (slot and generation). Once its sound has ended,
//   it was stopped or its slot was given to another sound (stolen), every
//   call on it answers kErrInvalidHandle (36) and changes nothing.
// - Channel::stop returns once the mixer has let go of the channel: after
//   it no callback names the channel's user data again.
// - Every call locks the system's DSP lock for its duration; the mixer holds
//   it while it mixes a block, and calls the rolloff callback inside it.
// - A sound is created whole or not at all: every size and count read from
//   the data is bounded, and nothing is read past the data or the file
//   range named in the creation record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audiokit {

enum Result : int {
  kOk = 0,
  kErrChannelAlloc = 3,
  kErrFileBad = 19,
  kErrFileNotFound = 23,
  kErrFormat = 25,
  kErrInitialized = 32,
  kErrInvalidHandle = 36,
  kErrInvalidParam = 37,
  kErrMemory = 43,
  kErrNotReady = 46,
  kErrOutputInit = 54,
  kErrUninitialized = 70,
};
// The error text of a result; every result has one.
const char* ResultText(Result result);

// Creation mode bits.
enum : uint32_t {
  kModeLoopOff = 0x1,
  kModeLoopNormal = 0x2,
  kMode2D = 0x8,
  kMode3D = 0x10,
  kModeSoftware = 0x40,
  kModeCreateStream = 0x80,
  kModeCreateCompressedSample = 0x200,
  kModeOpenMemory = 0x800,
  kModeMpegSearch = 0x8000,
  kMode3DCustomRolloff = 0x4000000,
};

// Sound types the decoders know.
enum SoundType : int {
  kTypeUnknown = 0,
  kTypeMpeg = 13,
  kTypeOggVorbis = 14,
  kTypeWav = 20,
  kTypeAudioQueue = 24,
};

enum SpeakerMode : int { kSpeakerRaw = 0, kSpeakerMono = 1, kSpeakerStereo = 2, kSpeaker5Point1 = 6, kSpeaker7Point1 = 7 };
enum OutputType : int { kOutputAuto = 0, kOutputNoSound = 2 };
enum TimeUnit : uint32_t { kTimeMs = 1, kTimePcm = 2, kTimeRawBytes = 8 };
enum DelayType : int { kDelayDspClockStart = 1 };
enum DspType : int { kDspSfxReverb = 18 };
enum SystemCallbackType : int { kCallbackDeviceListChanged = 0 };

struct Vector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The creation record: sizes and formats of raw data, where a stream's data
// sits in its file, and the type the data is expected to be.
struct CreateSoundInfo {
  int cbsize = 124;
  uint32_t length = 0;      // bytes of data (memory) or of the file range
  uint32_t fileoffset = 0;  // start of the range in the file
  int numchannels = 0;
  int defaultfrequency = 0;
  int format = 0;
  int suggestedsoundtype = kTypeUnknown;
  const int32_t* codecOption = nullptr;  // hardware-decoding choice for streams
};

// The record handed to System::init with the platform's session settings.
struct DriverRecord {
  int32_t sessionCategory = 1;
  bool forceSpeakerOutput = false;
  bool mixWithOthers = true;
};

class System;
class Sound;
class ChannelGroup;
class DSP;
class KitCore;
struct ChannelSlot;

// A handle to a playing channel; the default handle names none.
class Channel {
 public:
  Channel() = default;
  bool IsNull() const { return core_ == nullptr; }
  explicit operator bool() const { return core_ != nullptr; }
  bool operator==(const Channel& o) const { return core_ == o.core_ && slot_ == o.slot_ && generation_ == o.generation_; }
  bool operator!=(const Channel& o) const { return !(*this == o); }

  Result stop() const;
  Result setPaused(bool paused) const;
  Result getPaused(bool* paused) const;
  Result isPlaying(bool* playing) const;
  Result setVolume(float volume) const;
  Result getVolume(float* volume) const;
  Result setFrequency(float frequency) const;
  Result getFrequency(float* frequency) const;
  Result setPan(float pan) const;
  Result getPan(float* pan) const;
  Result setPriority(int priority) const;
  Result getPriority(int* priority) const;
  Result setMute(bool mute) const;
  Result getMute(bool* mute) const;
  Result setMode(uint32_t mode) const;
  Result getMode(uint32_t* mode) const;
  Result setPosition(uint32_t position, uint32_t unit) const;
  Result getPosition(uint32_t* position, uint32_t unit) const;
  Result setDelay(int type, uint32_t high, uint32_t low) const;
  Result getDelay(int type, uint32_t* high, uint32_t* low) const;
  Result setUserData(void* data) const;
  Result getUserData(void** data) const;
  Result setChannelGroup(ChannelGroup* group) const;
  Result set3DAttributes(const Vector* position, const Vector* velocity) const;
  Result get3DAttributes(Vector* position, Vector* velocity) const;
  Result set3DMinMaxDistance(float min, float max) const;
  Result get3DMinMaxDistance(float* min, float* max) const;
  Result set3DDopplerLevel(float level) const;
  Result get3DDopplerLevel(float* level) const;
  Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) const;
  Result get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const;
  Result set3DConeOrientation(const Vector* orientation) const;
  Result set3DPanLevel(float level) const;
  Result get3DPanLevel(float* level) const;
  Result set3DSpread(float angle) const;
  Result get3DSpread(float* angle) const;

 private:
  friend class KitCore;
  Channel(KitCore* core, uint32_t slot, uint32_t generation) : core_(core), slot_(slot), generation_(generation) {}
  KitCore* core_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

using SystemCallback = Result (*)(System* system, int type, void* data1, void* data2);
// The engine's distance attenuation for a 3D channel (called by the mixer).
using RolloffCallback = float (*)(const Channel& channel, float distance);

class Sound {
 public:
  virtual ~Sound() = default;
  virtual Result release() = 0;
  virtual Result getFormat(int* type, int* format, int* channels, int* bits) = 0;
  virtual Result getDefaults(float* frequency, float* volume, float* pan, int* priority) = 0;
  virtual Result setMode(uint32_t mode) = 0;
  virtual Result getMode(uint32_t* mode) = 0;
  virtual Result getLength(uint32_t* length, uint32_t unit) = 0;
};

class DSP {
 public:
  virtual ~DSP() = default;
  virtual Result release() = 0;
  virtual Result remove() = 0;  // detaches it from the chain that holds it
  virtual Result setParameter(int index, float value) = 0;
  virtual Result getParameter(int index, float* value) = 0;
  virtual Result setBypass(bool bypass) = 0;
  virtual Result getBypass(bool* bypass) = 0;
  virtual Result getType(int* type) = 0;
};

class ChannelGroup {
 public:
  virtual ~ChannelGroup() = default;
  virtual Result release() = 0;
  virtual Result setVolume(float volume) = 0;
  virtual Result getVolume(float* volume) = 0;
  virtual Result addGroup(ChannelGroup* group) = 0;  // moves the group under this one
  virtual Result addDSP(DSP* dsp, void* connection) = 0;
  virtual Result getName(std::string* name) = 0;
  virtual Result getNumDSPs(int* count) = 0;
};

class System {
 public:
  virtual ~System() = default;
  virtual Result release() = 0;
  virtual Result init(int maxChannels, uint32_t flags, const DriverRecord* driverRecord) = 0;
  virtual Result close() = 0;
  virtual Result update() = 0;
  virtual Result getNumDrivers(int* count) = 0;
  virtual Result getDriver(int* driver) = 0;
  virtual Result setDriver(int driver) = 0;
  virtual Result getDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency,
                               int* speakerMode) = 0;
  virtual Result setOutput(int output) = 0;
  virtual Result getOutput(int* output) = 0;
  virtual Result setSpeakerMode(int mode) = 0;
  virtual Result getSpeakerMode(int* mode) = 0;
  virtual Result setDSPBufferSize(uint32_t length, int count) = 0;
  virtual Result setStreamBufferSize(uint32_t size, uint32_t unit) = 0;
  virtual Result getSoftwareFormat(int* sampleRate, int* channels) = 0;
  virtual Result setCallback(SystemCallback callback) = 0;
  virtual Result set3DRolloffCallback(RolloffCallback callback) = 0;
  virtual Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) = 0;
  virtual Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                         const Vector* forward, const Vector* up) = 0;
  virtual Result getMasterChannelGroup(ChannelGroup** group) = 0;
  virtual Result createChannelGroup(const char* name, ChannelGroup** group) = 0;
  // nameOrData is a path, or the data itself with kModeOpenMemory.
  virtual Result createSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound) = 0;
  virtual Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel) = 0;
  virtual Result createDSPByType(int type, DSP** dsp) = 0;
  virtual Result lockDSP() = 0;
  virtual Result unlockDSP() = 0;
  virtual Result getDSPClock(uint32_t* high, uint32_t* low) = 0;
};

// Where the real kit sends its mix.
struct OutputOptions {
  std::string wavPath;      // empty: the mix goes nowhere
  int sampleRate = 44100;
  // Above 0 the mix follows a simulated clock: each System::update mixes
  // this many seconds of output on the calling thread (no mixer thread), so
  // a run writes the same bytes every time.
  double fixedStepSeconds = 0.0;
};

// The kit the engine's audio layer creates: the real mixer by default; the
// player installs its output options at start-up, tests install a factory.
using SystemFactory = Result (*)(System** system);
void SetOutputOptions(const OutputOptions& options);
OutputOptions GetOutputOptions();
void SetSystemFactory(SystemFactory factory);  // null restores the real kit
Result CreateSystem(System** system);
// The debug level (the kit keeps it; nothing logs below it).
Result SetDebugLevel(uint32_t level);

}  // namespace audiokit
