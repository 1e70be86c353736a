// Internal calls of KorvoEngine.LayerMask.
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// -1 when no layer has the name (a null name included).
int LayerMask_NameToLayer(MonoString* name) {
  if (!name) return -1;
  return TagManager::StringToLayer(MonoStringToCpp(name));
}

const InternalCall kLayerMaskCalls[] = {
    {"KorvoEngine.LayerMask::NameToLayer", SCRIPTING_CALL(LayerMask_NameToLayer)},
};

}  // namespace

InternalCallTable GetLayerMaskBindings() { return MakeInternalCallTable(kLayerMaskCalls); }
