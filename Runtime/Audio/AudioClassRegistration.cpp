/*
 * Declares a registration function for each of the seven audio classes and calls them in a fixed
 * order, base classes before the classes derived from them.
 */
#include "Runtime/Audio/AudioClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

// Each macro declares the RegisterClass_ function that is called below.
DECLARE_REGISTER_CLASS(AudioManager)
DECLARE_REGISTER_CLASS(AudioClip)
DECLARE_REGISTER_CLASS(AudioBehaviour)
DECLARE_REGISTER_CLASS(AudioListener)
DECLARE_REGISTER_CLASS(AudioSource)
DECLARE_REGISTER_CLASS(AudioFilter)
DECLARE_REGISTER_CLASS(AudioReverbFilter)

void RegisterAudioClasses() {
  RegisterClass_AudioManager();
  RegisterClass_AudioClip();
  RegisterClass_AudioBehaviour();
  RegisterClass_AudioListener();
  RegisterClass_AudioSource();
  RegisterClass_AudioFilter();
  RegisterClass_AudioReverbFilter();
}
