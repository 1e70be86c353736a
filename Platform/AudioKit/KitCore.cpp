/*
 * Implements the kit's system object, channel handles, sounds, channel groups, reverb DSPs and the
 * software mixer, all serialized by one recursive mutex owned by KitCore. A channel is a handle
 * holding a slot index and a generation. Every call resolves that pair under the lock, and ending
 * a slot bumps its generation, so old handles then fail with kErrInvalidHandle. createSound reads
 * and decodes a whole sound into float frames, and playSound claims or steals a slot that points
 * at the sound and the master group. MixBlock walks the group tree from the master: each group
 * sums its children, adds its own unpaused channels and runs its DSPs, and dspClock_ advances by
 * each block's frame count.
 */
#include "Platform/AudioKit/KitCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace audiokit {
namespace {

// Used to turn a pan of -1..1 into an angle of 0..π/2 for the constant-power law in MixChannel.
constexpr float kPi = 3.14159265358979f;
// The c of the Doppler ratio in Gain3D. Velocities are compared with it after scaling by
// dopplerScale_ times the channel's Doppler level, not by distanceFactor_.
constexpr float kSpeedOfSound = 340.0f;  // metres per second at distance factor 1

using Guard = std::lock_guard<std::recursive_mutex>;

// Zero for a zero vector. Gain3D and set3DListenerAttributes check for that before dividing or
// accepting a direction.
float Length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector Sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Left-handed use in Gain3D: Cross(up (0,1,0), forward (0,0,1)) gives (1,0,0), the listener's
// right.
Vector Cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The setters reject non-finite input instead of clamping it, because std::clamp returns NaN
// unchanged and it would reach the mixer.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

}  // namespace

// ---- Channel handles: resolve under the lock, then act on the slot. ----

#define KIT_CHANNEL(name, ...)                                      \
  if (!core_) return kErrInvalidHandle;                             \
  Guard guard(core_->Lock());                                       \
  if (Result forced = core_->Enter("Channel::" name, ##__VA_ARGS__)) \
    return forced;                                                  \
  ChannelSlot* s = core_->Resolve(slot_, generation_);              \
  if (!s) return kErrInvalidHandle

// KIT_CHANNEL returns early for a null core, otherwise takes the lock, returns any non-zero result
// of Enter, then resolves slot_ and generation_. Ending the slot bumps its generation, so this
// handle and every copy of it stop resolving.
Result Channel::stop() const {
  KIT_CHANNEL("stop", slot_);
  core_->EndSlot(*s);
  return kOk;
}
Result Channel::setPaused(bool paused) const {
  KIT_CHANNEL("setPaused", slot_, paused);
  s->paused = paused;
  return kOk;
}
Result Channel::getPaused(bool* paused) const {
  KIT_CHANNEL("getPaused", slot_);
  if (paused) *paused = s->paused;
  return kOk;
}
Result Channel::isPlaying(bool* playing) const {
  KIT_CHANNEL("isPlaying", slot_);
  // Paused channels also report true, since only ended slots fail to resolve.
  if (playing) *playing = true;  // an ended channel has no valid handle
  return kOk;
}
Result Channel::setVolume(float volume) const {
  KIT_CHANNEL("setVolume", slot_, volume);
  if (!Finite(volume)) return kErrInvalidParam;
  // Channel volume stops at 1, while group volumes have no upper bound.
  s->volume = std::clamp(volume, 0.0f, 1.0f);
  return kOk;
}
Result Channel::getVolume(float* volume) const {
  KIT_CHANNEL("getVolume", slot_);
  if (volume) *volume = s->volume;
  return kOk;
}
Result Channel::setFrequency(float frequency) const {
  KIT_CHANNEL("setFrequency", slot_, frequency);
  // Frequency is the source's playback rate in frames per second. The mixer steps frequency *
  // pitch / sampleRate_ source frames per output frame, so 22050 on a 44100 output steps 0.5.
  if (!Finite(frequency)) return kErrInvalidParam;
  s->frequency = frequency;  // negative plays backwards
  return kOk;
}
Result Channel::getFrequency(float* frequency) const {
  KIT_CHANNEL("getFrequency", slot_);
  if (frequency) *frequency = s->frequency;
  return kOk;
}
Result Channel::setPan(float pan) const {
  KIT_CHANNEL("setPan", slot_, pan);
  if (!Finite(pan)) return kErrInvalidParam;
  // The mixer clamps again after blending this with the 3D direction.
  s->pan = std::clamp(pan, -1.0f, 1.0f);
  return kOk;
}
Result Channel::getPan(float* pan) const {
  KIT_CHANNEL("getPan", slot_);
  if (pan) *pan = s->pan;
  return kOk;
}
Result Channel::setPriority(int priority) const {
  KIT_CHANNEL("setPriority", slot_, priority);
  // playSound steals the slot with the highest number, and only when that number is at least 128,
  // so a priority below 128 keeps a channel from being stolen.
  s->priority = std::clamp(priority, 0, 256);
  return kOk;
}
Result Channel::getPriority(int* priority) const {
  KIT_CHANNEL("getPriority", slot_);
  if (priority) *priority = s->priority;
  return kOk;
}
Result Channel::setMute(bool mute) const {
  KIT_CHANNEL("setMute", slot_, mute);
  s->mute = mute;
  return kOk;
}
Result Channel::getMute(bool* mute) const {
  KIT_CHANNEL("getMute", slot_);
  if (mute) *mute = s->mute;
  return kOk;
}
Result Channel::setMode(uint32_t mode) const {
  KIT_CHANNEL("setMode", slot_, mode);
  // Each pair of bits is replaced only when the caller sets a bit of that pair. Passing kMode3D
  // alone therefore keeps the loop bits as they are.
  if (mode & (kModeLoopOff | kModeLoopNormal))
    s->mode = (s->mode & ~uint32_t(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
  if (mode & (kMode2D | kMode3D)) s->mode = (s->mode & ~uint32_t(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
  return kOk;
}
Result Channel::getMode(uint32_t* mode) const {
  KIT_CHANNEL("getMode", slot_);
  if (mode) *mode = s->mode;
  return kOk;
}
Result Channel::setPosition(uint32_t position, uint32_t unit) const {
  KIT_CHANNEL("setPosition", slot_, position, unit);
  // For milliseconds, 1500 at 44100 Hz gives 66150 frames. The result is capped at the sound's
  // length, and a position equal to the length ends a non-looping channel on the next mix or wraps
  // a looping one to 0.
  const double frames = unit == kTimeMs ? position * s->sound->Audio().sampleRate / 1000.0 : double(position);
  if (unit != kTimePcm && unit != kTimeMs) return kErrInvalidParam;
  s->position = std::min(frames, double(s->sound->Audio().Frames()));
  return kOk;
}
Result Channel::getPosition(uint32_t* position, uint32_t unit) const {
  KIT_CHANNEL("getPosition", slot_, unit);
  if (unit != kTimePcm) return kErrInvalidParam;
  // The fractional part of the position kept for interpolation is dropped here.
  if (position) *position = static_cast<uint32_t>(s->position);
  return kOk;
}
Result Channel::setDelay(int type, uint32_t high, uint32_t low) const {
  KIT_CHANNEL("setDelay", slot_, type, high, low);
  if (type != kDelayDspClockStart) return kErrInvalidParam;
  // Compared with dspClock_ in MixChannel. A value at or below the current clock starts the
  // channel at once, and 0 always does.
  s->startClock = (uint64_t(high) << 32) | low;
  return kOk;
}
Result Channel::getDelay(int type, uint32_t* high, uint32_t* low) const {
  KIT_CHANNEL("getDelay", slot_, type);
  if (type != kDelayDspClockStart) return kErrInvalidParam;
  if (high) *high = static_cast<uint32_t>(s->startClock >> 32);
  if (low) *low = static_cast<uint32_t>(s->startClock);
  return kOk;
}
Result Channel::setUserData(void* data) const {
  KIT_CHANNEL("setUserData", slot_);
  s->userData = data;
  return kOk;
}
Result Channel::getUserData(void** data) const {
  KIT_CHANNEL("getUserData", slot_);
  if (data) *data = s->userData;
  return kOk;
}
Result Channel::setChannelGroup(ChannelGroup* group) const {
  KIT_CHANNEL("setChannelGroup", slot_, group ? "group" : "null");
  // The cast assumes the group is a GroupImpl of this core, and the pointer is stored without
  // looking it up.
  s->group = static_cast<GroupImpl*>(group);
  return kOk;
}
Result Channel::set3DAttributes(const Vector* position, const Vector* velocity) const {
  KIT_CHANNEL("set3DAttributes", slot_, position ? position->x : 0.0f, position ? position->y : 0.0f,
              position ? position->z : 0.0f, velocity ? velocity->x : 0.0f, velocity ? velocity->y : 0.0f,
              velocity ? velocity->z : 0.0f);
  // Both vectors are checked before either is written, so a bad velocity also leaves the position
  // unchanged. A null pointer leaves that value as it is.
  if ((position && !Finite(*position)) || (velocity && !Finite(*velocity))) return kErrInvalidParam;
  if (position) s->position3D = *position;
  if (velocity) s->velocity3D = *velocity;
  return kOk;
}
Result Channel::get3DAttributes(Vector* position, Vector* velocity) const {
  KIT_CHANNEL("get3DAttributes", slot_);
  if (position) *position = s->position3D;
  if (velocity) *velocity = s->velocity3D;
  return kOk;
}
Result Channel::set3DMinMaxDistance(float min, float max) const {
  KIT_CHANNEL("set3DMinMaxDistance", slot_, min, max);
  // maxDistance may equal minDistance, and minDistance may be 0. With a minimum of 0, the default
  // rolloff in Gain3D yields 0 at any distance, or NaN at distance 0, which the mixer turns into
  // 0.
  if (!Finite(min) || !Finite(max) || min < 0.0f || max < min) return kErrInvalidParam;
  s->minDistance = min;
  s->maxDistance = max;
  return kOk;
}
Result Channel::get3DMinMaxDistance(float* min, float* max) const {
  KIT_CHANNEL("get3DMinMaxDistance", slot_);
  if (min) *min = s->minDistance;
  if (max) *max = s->maxDistance;
  return kOk;
}
Result Channel::set3DDopplerLevel(float level) const {
  KIT_CHANNEL("set3DDopplerLevel", slot_, level);
  if (!Finite(level)) return kErrInvalidParam;
  // Multiplied by the system's dopplerScale_ in Gain3D, so 0 here turns Doppler off for this
  // channel.
  s->dopplerLevel = std::clamp(level, 0.0f, 5.0f);
  return kOk;
}
Result Channel::get3DDopplerLevel(float* level) const {
  KIT_CHANNEL("get3DDopplerLevel", slot_);
  if (level) *level = s->dopplerLevel;
  return kOk;
}
Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) const {
  KIT_CHANNEL("set3DConeSettings", slot_, insideAngle, outsideAngle, outsideVolume);
  if (!Finite(insideAngle) || !Finite(outsideAngle) || !Finite(outsideVolume)) return kErrInvalidParam;
  s->coneInside = std::clamp(insideAngle, 0.0f, 360.0f);
  // The outside angle never falls below the inside one: inside 90 with outside 30 stores 90 for
  // both.
  s->coneOutside = std::clamp(outsideAngle, s->coneInside, 360.0f);
  s->coneOutsideVolume = std::clamp(outsideVolume, 0.0f, 1.0f);
  return kOk;
}
Result Channel::get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const {
  KIT_CHANNEL("get3DConeSettings", slot_);
  if (insideAngle) *insideAngle = s->coneInside;
  if (outsideAngle) *outsideAngle = s->coneOutside;
  if (outsideVolume) *outsideVolume = s->coneOutsideVolume;
  return kOk;
}
Result Channel::set3DConeOrientation(const Vector* orientation) const {
  KIT_CHANNEL("set3DConeOrientation", slot_);
  // Unlike the other 3D setters, a null pointer here is an error rather than "leave unchanged".
  if (!orientation || !Finite(*orientation)) return kErrInvalidParam;
  s->coneOrientation = *orientation;
  return kOk;
}
Result Channel::set3DPanLevel(float level) const {
  KIT_CHANNEL("set3DPanLevel", slot_, level);
  if (!Finite(level)) return kErrInvalidParam;
  // Gain3D blends pan as (1 - level) * pan + level * direction. At 0 only the 2D pan counts, and
  // at 1 only the listener-relative direction.
  s->panLevel = std::clamp(level, 0.0f, 1.0f);
  return kOk;
}
Result Channel::get3DPanLevel(float* level) const {
  KIT_CHANNEL("get3DPanLevel", slot_);
  if (level) *level = s->panLevel;
  return kOk;
}
Result Channel::set3DSpread(float angle) const {
  KIT_CHANNEL("set3DSpread", slot_, angle);
  if (!Finite(angle)) return kErrInvalidParam;
  s->spread = std::clamp(angle, 0.0f, 360.0f);
  return kOk;
}
Result Channel::get3DSpread(float* angle) const {
  KIT_CHANNEL("get3DSpread", slot_);
  if (angle) *angle = s->spread;
  return kOk;
}
#undef KIT_CHANNEL

// ---- Sounds, groups and DSPs. ----

Result SoundImpl::release() {
  // core_ is copied first because ForgetSound destroys this object. It also ends every slot
  // playing the sound before the sound is erased.
  KitCore* core = core_;
  Guard guard(core->Lock());
  if (Result forced = core->Enter("Sound::release")) return forced;
  core->ForgetSound(this);  // deletes this
  return kOk;
}
Result SoundImpl::getFormat(int* type, int* format, int* channels, int* bits) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("Sound::getFormat")) return forced;
  if (type) *type = type_;
  if (format) *format = format_;
  if (channels) *channels = audio_.channels;
  if (bits) *bits = audio_.bits;
  return kOk;
}
Result SoundImpl::getDefaults(float* frequency, float* volume, float* pan, int* priority) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("Sound::getDefaults")) return forced;
  // Only the frequency comes from the sound. The volume, pan and priority are the fixed values
  // playSound effectively starts from.
  if (frequency) *frequency = static_cast<float>(audio_.sampleRate);
  if (volume) *volume = 1.0f;
  if (pan) *pan = 0.0f;
  if (priority) *priority = 128;
  return kOk;
}
Result SoundImpl::setMode(uint32_t mode) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("Sound::setMode", mode)) return forced;
  // A sound keeps only the loop bits here. The 2D and 3D bits come from the mode given to
  // createSound, and playSound copies all four into the slot.
  if (mode & (kModeLoopOff | kModeLoopNormal))
    mode_ = (mode_ & ~uint32_t(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
  return kOk;
}
Result SoundImpl::getMode(uint32_t* mode) {
  Guard guard(core_->Lock());
  if (mode) *mode = mode_;
  return kOk;
}
Result SoundImpl::getLength(uint32_t* length, uint32_t unit) {
  Guard guard(core_->Lock());
  if (!length) return kErrInvalidParam;
  if (unit == kTimePcm) *length = static_cast<uint32_t>(audio_.Frames());
  else if (unit == kTimeMs) *length = static_cast<uint32_t>(audio_.Frames() * 1000 / std::max(1, audio_.sampleRate));
  else return kErrInvalidParam;
  return kOk;
}

Result DspImpl::release() {
  // core_ is copied for the same reason as in SoundImpl::release: ForgetDsp detaches this DSP from
  // its group and then destroys it.
  KitCore* core = core_;
  Guard guard(core->Lock());
  if (Result forced = core->Enter("DSP::release")) return forced;
  core->ForgetDsp(this);
  return kOk;
}
Result DspImpl::remove() {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("DSP::remove")) return forced;
  if (owner) {
    auto& list = owner->dsps;
    // Remove and erase drop every entry for this DSP in the owner's chain.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    owner = nullptr;
  }
  return kOk;
}
Result DspImpl::setParameter(int index, float value) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("DSP::setParameter", index, value)) return forced;
  // The range of valid indices and values is whatever reverb_.SetParameter accepts, and a
  // rejection becomes kErrInvalidParam.
  return reverb_.SetParameter(index, value) ? kOk : kErrInvalidParam;
}
Result DspImpl::getParameter(int index, float* value) {
  Guard guard(core_->Lock());
  return reverb_.GetParameter(index, value) ? kOk : kErrInvalidParam;
}
Result DspImpl::setBypass(bool bypass) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("DSP::setBypass", bypass)) return forced;
  bypass_ = bypass;
  return kOk;
}
Result DspImpl::getBypass(bool* bypass) {
  Guard guard(core_->Lock());
  if (bypass) *bypass = bypass_;
  return kOk;
}
Result DspImpl::getType(int* type) {
  if (type) *type = type_;
  return kOk;
}
void DspImpl::Process(float* stereo, size_t frames) {
  // When bypassed, the group's stereo buffer passes through untouched.
  if (!bypass_) reverb_.Process(stereo, frames);
}

Result GroupImpl::release() {
  KitCore* core = core_;
  Guard guard(core->Lock());
  if (Result forced = core->Enter("ChannelGroup::release", name_)) return forced;
  if (master) return kErrInvalidParam;  // the system releases its master group
  // ForgetGroup moves this group's children and channels to the master and detaches its DSPs
  // before destroying it.
  core->ForgetGroup(this);
  return kOk;
}
Result GroupImpl::setVolume(float v) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("ChannelGroup::setVolume", name_, v)) return forced;
  if (!Finite(v)) return kErrInvalidParam;
  // Only floored at 0, so 2.0 doubles every channel under this group. Volumes multiply along the
  // parent chain.
  volume = std::max(0.0f, v);
  return kOk;
}
Result GroupImpl::getVolume(float* v) {
  Guard guard(core_->Lock());
  if (v) *v = volume;
  return kOk;
}
Result GroupImpl::addGroup(ChannelGroup* group) {
  Guard guard(core_->Lock());
  auto* child = static_cast<GroupImpl*>(group);
  if (Result forced = core_->Enter("ChannelGroup::addGroup", name_, child ? child->name_ : "null")) return forced;
  if (!child || child == this || child->master) return kErrInvalidParam;
  // Walks from this group up to the root. For example, calling B.addGroup(A) when B is already
  // under A finds A among B's ancestors and is refused.
  for (GroupImpl* up = this; up; up = up->parent)
    if (up == child) return kErrInvalidParam;  // no cycles
  // Unlinking from the old parent first keeps each group in exactly one children list.
  if (child->parent) {
    auto& list = child->parent->children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
  child->parent = this;
  children.push_back(child);
  return kOk;
}
Result GroupImpl::addDSP(DSP* dsp, void*) {
  Guard guard(core_->Lock());
  if (Result forced = core_->Enter("ChannelGroup::addDSP", name_)) return forced;
  auto* d = static_cast<DspImpl*>(dsp);
  if (!d) return kErrInvalidParam;
  // remove() takes the lock again, which the recursive mutex permits, and takes the DSP out of its
  // previous group's chain.
  if (d->owner) d->remove();
  d->owner = this;
  // MixGroup runs the chain in vector order, front first.
  dsps.insert(dsps.begin(), d);  // the newest DSP runs first, nearest the input
  return kOk;
}
Result GroupImpl::getName(std::string* name) {
  if (name) *name = name_;
  return kOk;
}
Result GroupImpl::getNumDSPs(int* count) {
  Guard guard(core_->Lock());
  if (count) *count = static_cast<int>(dsps.size());
  return kOk;
}

// ---- The system. ----

KitCore::KitCore() {}

// Sounds, groups and DSPs are owned by unique_ptr vectors and freed with the core.
KitCore::~KitCore() = default;

Result KitCore::release() {
  // Every Sound, ChannelGroup, DSP and Channel obtained from this core refers to freed memory
  // after this call.
  close();
  delete this;
  return kOk;
}

Result KitCore::init(int maxChannels, uint32_t flags, const DriverRecord* record) {
  Guard guard(lock_);
  if (Result forced = Enter("System::init", maxChannels, flags, record ? record->sessionCategory : -1,
                            record ? record->forceSpeakerOutput : false, record ? record->mixWithOthers : false))
    return forced;
  if (initialized_) return kErrInitialized;
  // maxChannels fixes the slot count for the whole session, since slots are only allocated here.
  if (maxChannels < 1 || maxChannels > 4093) return kErrInvalidParam;
  slots_.assign(static_cast<size_t>(maxChannels), ChannelSlot{});
  // The master group is created before output starts, so the first mixed block already has a root.
  groups_.push_back(std::make_unique<GroupImpl>(this, "ChannelGroup"));
  master_ = groups_.back().get();
  master_->master = true;
  dspClock_ = 0;
  // If output fails to start, the master group is discarded and initialized_ stays false, so calls
  // that need init keep failing with kErrUninitialized.
  if (Result r = StartOutput()) {
    groups_.clear();
    master_ = nullptr;
    return r;
  }
  initialized_ = true;
  return kOk;
}

Result KitCore::close() {
  StopOutput();  // outside the lock: the mixer thread takes it
  Guard guard(lock_);
  if (Result forced = Enter("System::close")) return forced;
  // Ending each slot bumps its generation, so channel handles fail before their sounds are freed
  // below.
  for (ChannelSlot& slot : slots_)
    if (slot.inUse) EndSlot(slot);
  slots_.clear();
  // Owner pointers are cleared first so that no DSP refers to a group while groups_ is destroyed.
  for (auto& dsp : dsps_) dsp->owner = nullptr;
  sounds_.clear();
  groups_.clear();
  dsps_.clear();
  master_ = nullptr;
  initialized_ = false;
  return kOk;
}

Result KitCore::update() {
  Guard guard(lock_);
  if (Result forced = Enter("System::update")) return forced;
  // OnUpdate runs only after init has succeeded.
  if (!initialized_) return kErrUninitialized;
  OnUpdate();
  return kOk;
}

Result KitCore::getNumDrivers(int* count) {
  Guard guard(lock_);
  if (Result forced = Enter("System::getNumDrivers")) return forced;
  if (count) *count = DriverCount();
  return kOk;
}
Result KitCore::getDriver(int* driver) {
  Guard guard(lock_);
  if (Result forced = Enter("System::getDriver")) return forced;
  if (driver) *driver = driver_;
  return kOk;
}
Result KitCore::setDriver(int driver) {
  Guard guard(lock_);
  if (Result forced = Enter("System::setDriver", driver)) return forced;
  // A valid driver index is one in [0, DriverCount()).
  if (driver < 0 || driver >= DriverCount()) return kErrInvalidParam;
  driver_ = driver;
  return kOk;
}
Result KitCore::getDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency, int* speakerMode) {
  Guard guard(lock_);
  if (Result forced = Enter("System::getDriverCaps", driver)) return forced;
  if (driver < 0 || driver >= DriverCount()) return kErrInvalidParam;
  if (caps) *caps = 0;
  if (minFrequency) *minFrequency = kMinRate;
  if (maxFrequency) *maxFrequency = kMaxRate;
  if (speakerMode) *speakerMode = DriverSpeakerMode();
  return kOk;
}
Result KitCore::setOutput(int output) {
  Guard guard(lock_);
  if (Result forced = Enter("System::setOutput", output)) return forced;
  // The output, speaker mode and DSP buffer setters are accepted only before init.
  if (initialized_) return kErrInitialized;
  output_ = output;
  return kOk;
}
Result KitCore::getOutput(int* output) {
  Guard guard(lock_);
  if (output) *output = output_;
  return kOk;
}
Result KitCore::setSpeakerMode(int mode) {
  Guard guard(lock_);
  if (Result forced = Enter("System::setSpeakerMode", mode)) return forced;
  if (initialized_) return kErrInitialized;
  if (mode < 0 || mode > kSpeaker7Point1) return kErrInvalidParam;
  speakerMode_ = mode;
  return kOk;
}
Result KitCore::getSpeakerMode(int* mode) {
  Guard guard(lock_);
  if (mode) *mode = speakerMode_;
  return kOk;
}
Result KitCore::setDSPBufferSize(uint32_t length, int count) {
  Guard guard(lock_);
  if (Result forced = Enter("System::setDSPBufferSize", length, count)) return forced;
  if (initialized_) return kErrInitialized;
  // The length is in frames, 64 to 16384. count must be 2 to 16.
  if (length < 64 || length > 16384 || count < 2 || count > 16) return kErrInvalidParam;
  dspBufferLength_ = length;
  return kOk;
}
Result KitCore::setStreamBufferSize(uint32_t size, uint32_t unit) {
  Guard guard(lock_);
  if (Result forced = Enter("System::setStreamBufferSize", size, unit)) return forced;
  // Sounds are decoded whole in createSound, so only a zero size is refused.
  return size > 0 ? kOk : kErrInvalidParam;
}
Result KitCore::getSoftwareFormat(int* sampleRate, int* channels) {
  Guard guard(lock_);
  if (Result forced = Enter("System::getSoftwareFormat")) return forced;
  if (sampleRate) *sampleRate = sampleRate_;
  // The mixer's output is always interleaved stereo at sampleRate_.
  if (channels) *channels = 2;
  return kOk;
}
Result KitCore::setCallback(SystemCallback callback) {
  Guard guard(lock_);
  if (Result forced = Enter("System::setCallback")) return forced;
  systemCallback_ = callback;
  return kOk;
}
Result KitCore::set3DRolloffCallback(RolloffCallback callback) {
  Guard guard(lock_);
  if (Result forced = Enter("System::set3DRolloffCallback")) return forced;
  rolloff_ = callback;
  return kOk;
}
Result KitCore::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
  Guard guard(lock_);
  if (Result forced = Enter("System::set3DSettings", dopplerScale, distanceFactor, rolloffScale)) return forced;
  // distanceFactor divides distances in Gain3D, so it must be positive. A factor of 100 makes 500
  // world units a distance of 5.
  if (!Finite(dopplerScale) || !Finite(distanceFactor) || !Finite(rolloffScale) || distanceFactor <= 0.0f)
    return kErrInvalidParam;
  dopplerScale_ = std::max(0.0f, dopplerScale);
  distanceFactor_ = distanceFactor;
  rolloffScale_ = std::max(0.0f, rolloffScale);
  return kOk;
}
Result KitCore::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                        const Vector* forward, const Vector* up) {
  Guard guard(lock_);
  if (Result forced = Enter("System::set3DListenerAttributes", listener, position ? position->x : 0.0f,
                            position ? position->y : 0.0f, position ? position->z : 0.0f))
    return forced;
  if (listener != 0) return kErrInvalidParam;
  // Each vector is applied on its own. A null, non-finite or zero-length one is skipped without an
  // error while the others still apply.
  if (position && Finite(*position)) listenerPosition_ = *position;
  if (velocity && Finite(*velocity)) listenerVelocity_ = *velocity;
  // A zero forward or up vector would make the right vector in Gain3D zero, and its rl > 0 check
  // would then keep every source centred.
  if (forward && Finite(*forward) && Length(*forward) > 0.0f) listenerForward_ = *forward;
  if (up && Finite(*up) && Length(*up) > 0.0f) listenerUp_ = *up;
  return kOk;
}
Result KitCore::getMasterChannelGroup(ChannelGroup** group) {
  Guard guard(lock_);
  if (Result forced = Enter("System::getMasterChannelGroup")) return forced;
  if (!master_) return kErrUninitialized;
  if (group) *group = master_;
  return kOk;
}
Result KitCore::createChannelGroup(const char* name, ChannelGroup** group) {
  Guard guard(lock_);
  if (Result forced = Enter("System::createChannelGroup", name ? name : "")) return forced;
  if (!initialized_) return kErrUninitialized;
  if (!group) return kErrInvalidParam;
  groups_.push_back(std::make_unique<GroupImpl>(this, name ? name : ""));
  GroupImpl* g = groups_.back().get();
  // addGroup takes the lock again through the recursive mutex, and it links the new group under
  // the master until it is moved.
  master_->addGroup(g);  // a new group sits under the master until moved
  *group = g;
  return kOk;
}

namespace {
// Reads [offset, offset + length) of a file after checking the range
// against the file's size; length 0 reads to the end.
Result ReadFileRange(const char* path, uint32_t offset, uint32_t length, std::vector<uint8_t>* out) {
  // Gets the size with fseek and ftell. For a 1000-byte file at offset 200, length 0 reads 800
  // bytes, while length 900 is more than the 800 available and gives kErrFileBad.
  FILE* file = std::fopen(path, "rb");
  if (!file) return kErrFileNotFound;
  Result result = kOk;
  long size = -1;
  // ftell reports failure as -1, which the size < 0 test below catches.
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || uint64_t(offset) > uint64_t(size)) {
    result = kErrFileBad;
  } else {
    const uint64_t available = uint64_t(size) - offset;
    const uint64_t want = length == 0 ? available : length;
    // Reads are capped at 1 GiB.
    if (want > available || want > (uint64_t(1) << 30)) {
      result = kErrFileBad;
    } else {
      out->resize(static_cast<size_t>(want));
      if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
          (want > 0 && std::fread(out->data(), 1, out->size(), file) != out->size()))
        result = kErrFileBad;
    }
  }
  // Every path reaches fclose, since the outcome is collected in result.
  std::fclose(file);
  return result;
}
}  // namespace

Result KitCore::createSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound) {
  Guard guard(lock_);
  if (Result forced = Enter("System::createSound", mode, info ? info->suggestedsoundtype : -1,
                            info ? info->length : 0, info ? info->fileoffset : 0))
    return forced;
  if (!initialized_) return kErrUninitialized;
  if (!nameOrData || !sound) return kErrInvalidParam;
  *sound = nullptr;
  // The suggested type only steers Decode towards MPEG for data with no RIFF or OggS signature. It
  // is also stored as the sound's type.
  const int suggested = info ? info->suggestedsoundtype : kTypeUnknown;
  DecodedAudio audio;
  Result r;
  if (mode & kModeOpenMemory) {
    // In-memory data has no size of its own, so info->length is required.
    if (!info || info->length == 0) return kErrInvalidParam;
    r = Decode(reinterpret_cast<const uint8_t*>(nameOrData), info->length, suggested, &audio);
  } else {
    std::vector<uint8_t> bytes;
    // Without info, the whole file is read from offset 0.
    r = ReadFileRange(nameOrData, info ? info->fileoffset : 0, info ? info->length : 0, &bytes);
    if (r == kOk) r = Decode(bytes.data(), bytes.size(), suggested, &audio);
  }
  if (r != kOk) return r;
  // A sound that decodes to zero frames is refused, so every sound has at least one frame.
  if (audio.Frames() == 0) return kErrFileBad;
  sounds_.push_back(std::make_unique<SoundImpl>(this, std::move(audio), mode, suggested, info ? info->format : 0));
  *sound = sounds_.back().get();
  return kOk;
}

Result KitCore::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel) {
  Guard guard(lock_);
  if (Result forced = Enter("System::playSound", channelIndex, paused)) return forced;
  if (!initialized_) return kErrUninitialized;
  auto* s = static_cast<SoundImpl*>(sound);
  if (!s || !channel) return kErrInvalidParam;
  *channel = Channel();
  // A free slot, else steal the least important playing one (highest
  // priority number; the oldest slot among equals).
  size_t pick = slots_.size();
  // The first free slot takes the lowest index.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].inUse) {
      pick = i;
      break;
    }
  if (pick == slots_.size()) {
    // The strict > keeps the lowest index among equal priorities. With priorities [128, 200, 200],
    // slot 1 is taken, and if every priority is below 128 the call fails with kErrChannelAlloc.
    int worst = -1;
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].priority > worst) {
        worst = slots_[i].priority;
        pick = i;
      }
    if (pick == slots_.size() || worst < 128) return kErrChannelAlloc;
    EndSlot(slots_[pick]);
  }
  ChannelSlot& slot = slots_[pick];
  // The generation survives the reset, so the new handle matches it and any handle to the slot's
  // earlier use, already bumped by EndSlot, does not.
  const uint32_t generation = slot.generation;
  slot = ChannelSlot{};
  slot.generation = generation;
  slot.inUse = true;
  slot.sound = s;
  slot.group = master_;
  slot.paused = paused;
  slot.mode = s->Mode() & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D);
  // A sound created with neither 2D nor 3D plays as 2D.
  if (!(slot.mode & (kMode2D | kMode3D))) slot.mode |= kMode2D;
  // Starting at the sound's own rate makes the mixer step 1 when that rate equals the output rate.
  slot.frequency = static_cast<float>(s->Audio().sampleRate);
  slot.startClock = 0;
  *channel = Channel(this, static_cast<uint32_t>(pick), generation);
  return kOk;
}

Result KitCore::createDSPByType(int type, DSP** dsp) {
  Guard guard(lock_);
  if (Result forced = Enter("System::createDSPByType", type)) return forced;
  if (!initialized_) return kErrUninitialized;
  if (!dsp) return kErrInvalidParam;
  // Only the SFX reverb type can be created.
  if (type != kDspSfxReverb) return kErrInvalidParam;
  dsps_.push_back(std::make_unique<DspImpl>(this, type, sampleRate_));
  *dsp = dsps_.back().get();
  return kOk;
}

// Holds the mutex across calls until unlockDSP. As with any std::recursive_mutex, the unlock must
// come from the same thread, once for each lock.
Result KitCore::lockDSP() {
  lock_.lock();
  Enter("System::lockDSP");
  return kOk;
}
Result KitCore::unlockDSP() {
  Enter("System::unlockDSP");
  lock_.unlock();
  return kOk;
}
Result KitCore::getDSPClock(uint32_t* high, uint32_t* low) {
  Guard guard(lock_);
  if (Result forced = Enter("System::getDSPClock")) return forced;
  if (high) *high = static_cast<uint32_t>(dspClock_ >> 32);
  if (low) *low = static_cast<uint32_t>(dspClock_);
  return kOk;
}

// A handle is live only if its index is in range, the slot is in use and its generation matches.
ChannelSlot* KitCore::Resolve(uint32_t slot, uint32_t generation) {
  if (slot >= slots_.size()) return nullptr;
  ChannelSlot& s = slots_[slot];
  return s.inUse && s.generation == generation ? &s : nullptr;
}

void KitCore::EndSlot(ChannelSlot& slot) {
  slot.inUse = false;
  slot.sound = nullptr;
  slot.userData = nullptr;
  // The generation wraps past 0: 0xFFFFFFFF becomes 0 and then 1.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
}

void KitCore::ForgetSound(SoundImpl* sound) {
  // Each slot playing the sound ends before the unique_ptr is erased, so no slot keeps pointing at
  // freed audio.
  for (ChannelSlot& slot : slots_)
    if (slot.inUse && slot.sound == sound) EndSlot(slot);
  sounds_.erase(std::remove_if(sounds_.begin(), sounds_.end(), [&](const auto& p) { return p.get() == sound; }),
                sounds_.end());
}

void KitCore::DetachGroup(GroupImpl* group) {
  // Children move to the master, not to this group's own parent.
  if (group->parent) {
    auto& list = group->parent->children;
    list.erase(std::remove(list.begin(), list.end(), group), list.end());
  }
  // Its children and channels move to the master group.
  for (GroupImpl* child : group->children) {
    child->parent = master_;
    master_->children.push_back(child);
  }
  group->children.clear();
  // The DSPs stay alive in dsps_ but belong to no group and are no longer mixed.
  for (DspImpl* dsp : group->dsps) dsp->owner = nullptr;
  group->dsps.clear();
  for (ChannelSlot& slot : slots_)
    if (slot.group == group) slot.group = master_;
}

void KitCore::ForgetGroup(GroupImpl* group) {
  DetachGroup(group);
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [&](const auto& p) { return p.get() == group; }),
                groups_.end());
}

void KitCore::ForgetDsp(DspImpl* dsp) {
  // remove() clears the group link before the erase destroys the DSP.
  dsp->remove();
  dsps_.erase(std::remove_if(dsps_.begin(), dsps_.end(), [&](const auto& p) { return p.get() == dsp; }), dsps_.end());
}

// ---- The mixer. ----

float KitCore::Gain3D(ChannelSlot& slot, uint32_t index, float* pan, float* pitch) {
  // The default rolloff is min / max(distance, min): with a minimum of 2, distance 8 gives 0.25,
  // and distance 1 gives 1. A rolloff callback gets the channel handle and the distance instead.
  const Vector offset = Sub(slot.position3D, listenerPosition_);
  const float distance = Length(offset) / distanceFactor_;
  float gain = 1.0f;
  if (rolloff_) {
    gain = rolloff_(HandleOf(index), distance);
    if (!Resolve(index, slot.generation)) return 0.0f;  // the callback may not end it, but stay safe
  } else {
    gain = slot.minDistance / std::max(distance, slot.minDistance);
  }
  // The engine's rolloff may leave 0..1 (inside the minimum distance, past
  // the maximum): the gain applied is kept to that range.
  gain = Finite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
  // Direction in the listener's frame: right = up x forward (left-handed).
  float side = 0.0f;
  // side is the cosine between the offset and the listener's right: 1 for a source straight to the
  // right, 0 straight ahead, -1 to the left. The result is mixed with the 2D pan by panLevel.
  if (distance > 0.0f) {
    const Vector right = Cross(listenerUp_, listenerForward_);
    const float rl = Length(right);
    if (rl > 0.0f) side = Dot(offset, right) / (rl * Length(offset));
  }
  *pan = (1.0f - slot.panLevel) * slot.pan + slot.panLevel * side;
  // Doppler from the velocities along the line between them.
  if (distance > 0.0f && dopplerScale_ > 0.0f && slot.dopplerLevel > 0.0f) {
    // The pitch is (c + vl) / max(0.1c, c + vs), clamped to 0.1..10. A source moving away at 34
    // with scale 1 gives 340/374 ≈ 0.91, and the 0.1c floor keeps fast approach from dividing by
    // zero or a negative value.
    const float len = Length(offset);
    const Vector dir{offset.x / len, offset.y / len, offset.z / len};
    const float scale = dopplerScale_ * slot.dopplerLevel;
    const float vs = Dot(slot.velocity3D, dir) * scale;       // away from the listener
    const float vl = Dot(listenerVelocity_, dir) * scale;     // towards the source
    const float c = kSpeedOfSound;
    *pitch = std::clamp((c + vl) / std::max(c * 0.1f, c + vs), 0.1f, 10.0f);
  }
  return gain;
}

void KitCore::MixChannel(ChannelSlot& slot, float* out, size_t frames) {
  // The index comes from the slot's address, so the slot must be an element of slots_.
  const uint32_t index = static_cast<uint32_t>(&slot - slots_.data());
  const DecodedAudio& audio = slot.sound->Audio();
  const size_t length = audio.Frames();
  const int channels = audio.channels;
  size_t first = 0;
  // A start inside this block begins mid-block. With startClock 1000, a clock of 900 and 256
  // frames, mixing starts at frame 100, and a later start skips the block without moving the
  // position.
  if (slot.startClock > dspClock_) {
    const uint64_t wait = slot.startClock - dspClock_;
    if (wait >= frames) return;
    first = static_cast<size_t>(wait);
  }
  float pan = slot.pan, pitch = 1.0f;
  float gain = slot.volume;
  if (slot.mode & kMode3D) {
    gain *= Gain3D(slot, index, &pan, &pitch);
    // Gain3D returns 0 if the rolloff callback ended the slot. Stopping here avoids reading a
    // sound the slot no longer holds.
    if (!slot.inUse) return;
  }
  if (slot.mute) gain = 0.0f;
  // Every group from the channel's own up to the master multiplies the gain.
  for (GroupImpl* g = slot.group; g; g = g->parent) gain *= g->volume;
  pan = std::clamp(pan, -1.0f, 1.0f);
  // Constant-power pan for mono; balance for more channels.
  float left, right;
  if (channels == 1) {
    // Pan -1 gives angle 0 (left 1, right 0), and pan 0 gives π/4 (0.707 each), so left² + right²
    // stays 1. The balance branch below gives pan 0.5 left 0.5 and right 1.
    const float angle = (pan + 1.0f) * kPi / 4.0f;
    left = std::cos(angle);
    right = std::sin(angle);
  } else {
    left = pan > 0.0f ? 1.0f - pan : 1.0f;
    right = pan < 0.0f ? 1.0f + pan : 1.0f;
  }
  left *= gain;
  right *= gain;
  // pitch stays 1 for 2D channels. A negative frequency steps backwards.
  const double step = double(slot.frequency) * pitch / sampleRate_;
  const bool loop = (slot.mode & kModeLoopNormal) != 0;
  double pos = slot.position;
  for (size_t f = first; f < frames; ++f) {
    // A non-looping channel ends where it leaves the sound, keeping the frames already mixed. A
    // looping one wraps: with length 100, a position of -0.5 becomes 99.5.
    if (pos < 0.0 || pos >= double(length)) {
      if (!loop) {
        EndSlot(slot);
        return;
      }
      pos = std::fmod(pos, double(length));
      if (pos < 0.0) pos += double(length);
    }
    const size_t i0 = static_cast<size_t>(pos);
    // Interpolates towards the next frame. Past the last frame it wraps to frame 0 when looping,
    // otherwise it repeats the last frame.
    const size_t i1 = i0 + 1 < length ? i0 + 1 : (loop ? 0 : i0);
    const float t = static_cast<float>(pos - double(i0));
    const float* a = audio.samples.data() + i0 * channels;
    const float* b = audio.samples.data() + i1 * channels;
    const float l = a[0] + (b[0] - a[0]) * t;
    // Only the first two channels are read, and mono feeds both sides.
    const float r = channels > 1 ? a[1] + (b[1] - a[1]) * t : l;
    out[2 * f] += l * left;
    out[2 * f + 1] += r * right;
    pos += step;
  }
  // The position is stored only when the block finishes without ending the slot.
  slot.position = pos;
}

void KitCore::MixGroup(GroupImpl* group, float* out, size_t frames) {
  // The buffer is zeroed first because channels are added into it with +=.
  std::fill(out, out + 2 * frames, 0.0f);
  if (++groupDepth_ > 64) {  // nesting is acyclic; this only bounds the stack
    --groupDepth_;
    return;
  }
  std::vector<float> child(2 * frames);
  // The children are mixed first, then this group's own channels, then its DSPs, so the DSPs
  // process the whole subtree's sound.
  for (GroupImpl* c : group->children) {
    MixGroup(c, child.data(), frames);
    for (size_t i = 0; i < 2 * frames; ++i) out[i] += child[i];
  }
  for (ChannelSlot& slot : slots_)
    if (slot.inUse && !slot.paused && slot.group == group) MixChannel(slot, out, frames);
  for (DspImpl* dsp : group->dsps) dsp->Process(out, frames);
  --groupDepth_;
}

void KitCore::MixBlock(float* out, size_t frames) {
  // With no master group, before init or after close, silence is produced but the clock still
  // advances.
  if (!master_) {
    std::fill(out, out + 2 * frames, 0.0f);
    dspClock_ += frames;
    return;
  }
  // Group volumes are applied per channel (walking up its groups) so the
  // DSP chains see the levels that reach them.
  MixGroup(master_, out, frames);
  dspClock_ += frames;
}

}  // namespace audiokit
