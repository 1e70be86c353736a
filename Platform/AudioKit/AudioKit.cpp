/*
 * Holds the process-wide kit settings (output options, an optional system factory and the debug
 * level) behind one mutex, gives each result code its text, and creates systems. The player or
 * tests write the settings first. CreateSystem then takes a snapshot and either calls the
 * installed factory or builds a MixerSystem from the copied options, so settings changed later
 * only affect systems created after the change.
 */
#include "Platform/AudioKit/AudioKit.h"

#include <mutex>

#include "Platform/AudioKit/MixerAudioKit.h"

namespace audiokit {
namespace {

// What the player sets once at start-up and the audio layer reads when it
// creates its system.
struct KitSettings {
  std::mutex lock;
  OutputOptions options;
  SystemFactory factory = nullptr;
  uint32_t debugLevel = 0;
};
// The settings are a function-local static, so they are built on first use with initialisation the
// language makes thread-safe, whatever order other statics start in.
KitSettings& Settings() {
  static KitSettings settings;
  return settings;
}

}  // namespace

const char* ResultText(Result result) {
  switch (result) {
    case kOk: return "No errors.";
    case kErrChannelAlloc: return "Error trying to allocate a channel.";
    case kErrFileBad: return "Error loading file.";
    case kErrFileNotFound: return "File not found.";
    case kErrFormat: return "Unsupported file or audio format.";
    case kErrInitialized: return "Cannot call this command after System::init.";
    case kErrInvalidHandle: return "An invalid object handle was used.";
    case kErrInvalidParam: return "An invalid parameter was passed to this function.";
    case kErrMemory: return "Not enough memory or resources.";
    case kErrNotReady: return "Operation could not be performed because specified sound is not ready.";
    case kErrOutputInit: return "Error initializing output device.";
    case kErrUninitialized: return "This command failed because System::init was not called.";
  }
  // This is reached for values outside the enumeration, such as an integer cast to Result, so any
  // result still gets a text.
  return "Unknown error.";
}

void SetOutputOptions(const OutputOptions& options) {
  std::lock_guard<std::mutex> guard(Settings().lock);
  Settings().options = options;
}

OutputOptions GetOutputOptions() {
  std::lock_guard<std::mutex> guard(Settings().lock);
  return Settings().options;
}

void SetSystemFactory(SystemFactory factory) {
  std::lock_guard<std::mutex> guard(Settings().lock);
  Settings().factory = factory;
}

Result CreateSystem(System** system) {
  if (!system) return kErrInvalidParam;
  SystemFactory factory;
  OutputOptions options;
  {
    std::lock_guard<std::mutex> guard(Settings().lock);
    factory = Settings().factory;
    options = Settings().options;
  }
  if (factory) return factory(system);
  *system = new MixerSystem(options);
  return kOk;
}

Result SetDebugLevel(uint32_t level) {
  std::lock_guard<std::mutex> guard(Settings().lock);
  Settings().debugLevel = level;
  return kOk;
}

}  // namespace audiokit
