// Internal calls of KorvoEngine.iPhoneSettings: the device's generation and
// model, network reachability, screen dimming and the screen orientation.
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// Passes the device layer's generation value through unchanged as the managed property's int.
int iPhoneSettings_get_generation() { return GetDeviceGeneration(); }

// Copies the model into a new managed string through CreateMonoStringOrEmpty, the same helper the
// keyboard's text getter uses.
MonoString* iPhoneSettings_get_model() { return CreateMonoStringOrEmpty(GetDeviceModel()); }

int iPhoneSettings_get_internetReachability() { return GetInternetReachability(); }

// Any nonzero managed boolean counts as true; the comparison folds it to a C++ bool before the
// device call.
void iPhoneSettings_set_screenCanDarken(mono_bool canDarken) { SetScreenCanDarken(canDarken != 0); }

int iPhoneSettings_get_screenOrientation() {
  const ScreenManager* screen = GetScreenManagerPtr();
  // Before a screen manager exists there is nothing to read, so the getter answers
  // kScreenOrientationUnset instead of dereferencing null.
  return screen ? screen->GetScreenOrientation() : kScreenOrientationUnset;
}

// The application shell applies the request; only the orientations 0 to 5
// are requests it knows.
void iPhoneSettings_set_screenOrientation(int orientation) {
  // Values below kScreenOrientationUnset or above kAutoRotation are refused before the cast, so no
  // out-of-range int ever becomes a ScreenOrientation; a request of 7 logs an error and leaves the
  // requested orientation as it was.
  if (orientation < kScreenOrientationUnset || orientation > kAutoRotation) {
    ReportLogMessageString(Format("Screen orientation %d is not one of 0 to 5; the orientation stays as it was",
                                  orientation),
                           0, "Runtime/Export/iPhoneSettingsBindings", __LINE__, kError);
    return;
  }
  // With no screen manager a valid request is dropped without any message; with one, the request
  // is only recorded for the application shell to apply.
  if (ScreenManager* screen = GetScreenManagerPtr())
    screen->SetRequestedOrientation(static_cast<ScreenOrientation>(orientation));
}

// The runtime resolves each internal call by the full managed name in its entry, so a name must
// match the accessor exactly.
const InternalCall kiPhoneSettingsCalls[] = {
    {"KorvoEngine.iPhoneSettings::get_screenOrientation",
     SCRIPTING_CALL(iPhoneSettings_get_screenOrientation)},
    {"KorvoEngine.iPhoneSettings::set_screenOrientation",
     SCRIPTING_CALL(iPhoneSettings_set_screenOrientation)},
    {"KorvoEngine.iPhoneSettings::set_screenCanDarken", SCRIPTING_CALL(iPhoneSettings_set_screenCanDarken)},
    {"KorvoEngine.iPhoneSettings::get_model", SCRIPTING_CALL(iPhoneSettings_get_model)},
    {"KorvoEngine.iPhoneSettings::get_internetReachability",
     SCRIPTING_CALL(iPhoneSettings_get_internetReachability)},
    {"KorvoEngine.iPhoneSettings::get_generation", SCRIPTING_CALL(iPhoneSettings_get_generation)},
};

}  // namespace

InternalCallTable GetiPhoneSettingsBindings() { return MakeInternalCallTable(kiPhoneSettingsCalls); }
