#include "Runtime/Scripting/ScriptingEngineImage.h"

namespace {

// The process-wide hand-over (its data belongs to the scripting manager).
MonoImage* gEngineImage = nullptr;
const CommonMonoTypes* gCommonClasses = nullptr;

const CommonMonoTypes kNoCommonClasses;

}  // namespace

void SetScriptingEngineImage(MonoImage* engineImage, const CommonMonoTypes* commonClasses) {
  gEngineImage = engineImage;
  gCommonClasses = commonClasses;
}

MonoImage* GetScriptingEngineImage() { return gEngineImage; }

const CommonMonoTypes& GetCommonScriptingClasses() { return gCommonClasses ? *gCommonClasses : kNoCommonClasses; }
