// Internal calls of KorvoEngine.Screen: the screen's size and orientation,
// and the orientations automatic rotation may turn to.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// Before the screen manager exists (and after it is gone) the screen has
// no size and no orientation, and nothing can be allowed.
int Screen_get_width() {
  const ScreenManager* screen = GetScreenManagerPtr();
  return screen ? screen->GetWidth() : 0;
}

int Screen_get_height() {
  const ScreenManager* screen = GetScreenManagerPtr();
  return screen ? screen->GetHeight() : 0;
}

int Screen_get_orientation() {
  const ScreenManager* screen = GetScreenManagerPtr();
  return screen ? static_cast<int>(screen->GetScreenOrientation()) : 0;
}

void AllowOrientation(int bit, mono_bool allowed) {
  if (ScreenManager* screen = GetScreenManagerPtr()) screen->SetAllowedOrientation(bit, allowed != 0);
}

void Screen_set_autorotateToPortrait(mono_bool allowed) { AllowOrientation(1, allowed); }
void Screen_set_autorotateToPortraitUpsideDown(mono_bool allowed) { AllowOrientation(2, allowed); }
void Screen_set_autorotateToLandscapeLeft(mono_bool allowed) { AllowOrientation(4, allowed); }
void Screen_set_autorotateToLandscapeRight(mono_bool allowed) { AllowOrientation(8, allowed); }

#define SCREEN_CALL(name) {"KorvoEngine.Screen::" #name, SCRIPTING_CALL(Screen_##name)}
const InternalCall kScreenCalls[] = {
    SCREEN_CALL(get_width),
    SCREEN_CALL(get_height),
    SCREEN_CALL(get_orientation),
    SCREEN_CALL(set_autorotateToPortrait),
    SCREEN_CALL(set_autorotateToPortraitUpsideDown),
    SCREEN_CALL(set_autorotateToLandscapeLeft),
    SCREEN_CALL(set_autorotateToLandscapeRight),
};

}  // namespace

InternalCallTable GetScreenBindings() { return MakeInternalCallTable(kScreenCalls); }
