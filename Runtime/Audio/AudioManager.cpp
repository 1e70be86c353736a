#include "Runtime/Audio/AudioManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

AudioManager* GetAudioManager() {
  return static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}
