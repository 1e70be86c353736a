// Internal calls of KorvoEngine.TextAsset.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Text that is not valid UTF-8 gives the empty string.
MonoString* TextAsset_get_text(MonoObject* self) {
  TextAsset* asset = ScriptingObjectTo<TextAsset>(self);
  if (!asset) RaiseNullExceptionObject(self);
  return CreateMonoStringOrEmpty(asset->GetScript());
}

const InternalCall kTextAssetCalls[] = {
    {"KorvoEngine.TextAsset::get_text", SCRIPTING_CALL(TextAsset_get_text)},
};

}  // namespace

InternalCallTable GetTextAssetBindings() { return MakeInternalCallTable(kTextAssetCalls); }
