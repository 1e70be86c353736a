/*
 * Sends the kit's mix into an optional 16-bit stereo WAV file, paced either by a background thread
 * or by fixed steps taken on update. StartOutput opens the file, or reopens it after a restart,
 * and starts the thread only when no fixed step is set. StopOutput joins the thread and rewrites
 * the header with the final frame count. MixFrames is the single mixing path for both modes: under
 * the kit lock it mixes in blocks and appends each block to the file, so the file and the DSP
 * clock advance together.
 */
#include "Platform/AudioKit/MixerAudioKit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace audiokit {
namespace {

// The largest block handed to MixBlock at once; the thread also mixes exactly this many frames on
// each wake.
constexpr size_t kBlockFrames = 512;

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Fills a 44-byte PCM WAV header for 16-bit stereo at 4 bytes a frame: format tag 1, 2 channels,
// byte rate rate*4, block align 4. The data size saturates so that 36 + bytes stays within 32
// bits; 44100 frames give 176400 data bytes and a RIFF size of 176436.
void WavHeader(uint8_t* h, int rate, uint64_t frames) {
  const uint64_t bytes64 = frames * 4;
  const uint32_t bytes = bytes64 > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : static_cast<uint32_t>(bytes64);
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);
  PutLe16(h + 22, 2);
  PutLe32(h + 24, static_cast<uint32_t>(rate));
  PutLe32(h + 28, static_cast<uint32_t>(rate) * 4);
  PutLe16(h + 32, 4);
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, bytes);
}

}  // namespace

MixerSystem::MixerSystem(const OutputOptions& options) : options_(options) {
  sampleRate_ = std::clamp(options.sampleRate, kMinRate, kMaxRate);
}

MixerSystem::~MixerSystem() { close(); }

Result MixerSystem::StartOutput() {
  // Dropping the carried fraction means a restarted system begins its first step from zero frames.
  stepCarry_ = 0.0;
  if (!options_.wavPath.empty() && output_ != kOutputNoSound) {
    // A restarted system (a speaker-mode reload) goes on in the same file.
    file_ = std::fopen(options_.wavPath.c_str(), fileStarted_ ? "r+b" : "wb");
    if (!file_) return kErrOutputInit;
    // framesWritten_ is kept across a restart, so the header FinishFile writes counts the frames
    // of both runs.
    if (fileStarted_) {
      std::fseek(file_, 0, SEEK_END);
    } else {
      framesWritten_ = 0;
      uint8_t header[44];
      // Placeholder header with zero frames, rewritten by FinishFile on stop.
      WavHeader(header, sampleRate_, 0);
      std::fwrite(header, 1, sizeof header, file_);
      fileStarted_ = true;
    }
  }
  // With a fixed step, OnUpdate does all the mixing, so no thread is started.
  if (options_.fixedStepSeconds <= 0.0) {
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
  }
  return kOk;
}

void MixerSystem::StopOutput() {
  if (thread_.joinable()) {
    {
      // stopping_ is set under wake_, so Run cannot test the predicate and then sleep past this
      // notify.
      std::lock_guard<std::mutex> guard(wake_);
      stopping_ = true;
    }
    wakeSignal_.notify_all();
    thread_.join();
  }
  // Taking the kit lock keeps a MixFrames on another thread from writing while the header is
  // rewritten and the file closed.
  std::lock_guard<std::recursive_mutex> guard(Lock());
  FinishFile();
}

void MixerSystem::FinishFile() {
  if (!file_) return;
  uint8_t header[44];
  WavHeader(header, sampleRate_, framesWritten_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  std::fclose(file_);
  file_ = nullptr;
}

void MixerSystem::Write(const float* stereo, size_t frames) {
  if (!file_) return;
  pcm_.resize(2 * frames);
  for (size_t i = 0; i < 2 * frames; ++i) {
    // Out-of-range samples are clamped before scaling; 0.5 gives 16383.5, which lrint rounds to
    // 16384.
    const float v = std::clamp(stereo[i], -1.0f, 1.0f);
    pcm_[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pcm_.data());
  // Rewrites each sample in the same buffer as little-endian bytes, so the file's byte order does
  // not depend on the host.
  for (size_t i = 0; i < 2 * frames; ++i) PutLe16(bytes + 2 * i, static_cast<uint16_t>(pcm_[i]));
  std::fwrite(bytes, 2, 2 * frames, file_);
  framesWritten_ += frames;
}

void MixerSystem::MixFrames(size_t frames, std::vector<float>* out) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  out->resize(2 * frames);
  size_t done = 0;
  // For example, 1200 frames are mixed and written as 512, 512 and 176.
  while (done < frames) {
    const size_t n = std::min(kBlockFrames, frames - done);
    MixBlock(out->data() + 2 * done, n);
    Write(out->data() + 2 * done, n);
    done += n;
  }
}

void MixerSystem::OnUpdate() {
  if (options_.fixedStepSeconds <= 0.0 || !initialized_) return;
  // The fractional part carries to the next update; a step of 1/60 s at 22050 Hz gives 367.5, so
  // the updates mix 367, then 368 frames.
  stepCarry_ += options_.fixedStepSeconds * sampleRate_;
  const size_t frames = static_cast<size_t>(stepCarry_);
  stepCarry_ -= static_cast<double>(frames);
  if (frames > 0) MixFrames(frames, &block_);
}

void MixerSystem::Run() {
  using Clock = std::chrono::steady_clock;
  // Deadlines come from the start time and the total mixed, not from per-wait sleeps, so lateness
  // never accumulates and a late thread mixes back-to-back until it has caught up.
  const auto start = Clock::now();
  uint64_t mixed = 0;
  std::vector<float> block;
  std::unique_lock<std::mutex> wait(wake_);
  while (!stopping_) {
    // The output takes a block whenever its clock has reached the samples
    // mixed so far.
    const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(mixed) / sampleRate_));
    // The wait returns true only when stopping_ is set; wake_ is released during the mix so
    // StopOutput never waits behind one.
    if (wakeSignal_.wait_until(wait, due, [this] { return stopping_; })) break;
    wait.unlock();
    MixFrames(kBlockFrames, &block);
    mixed += kBlockFrames;
    wait.lock();
  }
}

}  // namespace audiokit
