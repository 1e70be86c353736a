#include "Runtime/Audio/AudioClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(AudioManager)

void RegisterAudioClasses() { RegisterClass_AudioManager(); }
