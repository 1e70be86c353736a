#include "Runtime/Audio/AudioClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(AudioManager)
DECLARE_REGISTER_CLASS(AudioClip)

void RegisterAudioClasses() {
  RegisterClass_AudioManager();
  RegisterClass_AudioClip();
}
