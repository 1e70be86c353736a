// Internal calls of KorvoEngine.Graphics: full-screen blits for image
// effects and drawing a mesh at once with the pass a script set last.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/GUIElementBindings.h"
#include "Runtime/Export/LastSetPass.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/DrawMeshNow.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Null or destroyed arguments pass through as null.
Texture* SourceOf(MonoObject* source) { return ScriptingObjectTo<Texture>(source); }
RenderTexture* DestinationOf(MonoObject* destination) { return ScriptingObjectTo<RenderTexture>(destination); }

void Graphics_Blit(MonoObject* source, MonoObject* destination) {
  ImageFilters::Blit(SourceOf(source), DestinationOf(destination));
}

void Graphics_Internal_BlitMaterial(MonoObject* source, MonoObject* destination, MonoObject* materialObject,
                                    int pass) {
  Material* material = ScriptingObjectTo<Material>(materialObject);
  if (!material) {
    ErrorString("Graphics.Blit: material is null");
    return;
  }
  ImageFilters::BlitMaterial(SourceOf(source), DestinationOf(destination), material, pass);
}

// An empty or missing offsets array has no first tap to set the blur
// offsets from: refused before anything is drawn.
void Graphics_Internal_BlitMultiTap(MonoObject* source, MonoObject* destination, MonoObject* materialObject,
                                    MonoArray* offsets) {
  Material* material = ScriptingObjectTo<Material>(materialObject);
  if (!material) {
    ErrorString("Graphics.BlitMultiTap: material is null");
    return;
  }
  const int count = GetMonoArrayLength(offsets);
  if (count == 0) RaiseMonoException("System", "ArgumentException", "Graphics.BlitMultiTap: offsets must not be empty");
  const Vector2f* taps = GetScriptingArrayData<Vector2f>(offsets);
  ImageFilters::BlitMultiTap(SourceOf(source), DestinationOf(destination), material, count, taps);
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* meshObject, const Matrix4x4f* matrix, int submesh) {
  const LastSetPassRecord& record = GetLastSetPass();
  // A pass that set up nothing to draw with counts as no pass at all.
  Object* shader = record.shaderInstanceID != 0 ? IDToPointer(record.shaderInstanceID) : nullptr;
  if (!shader || !shader->IsDerivedFrom(ClassID(Shader)) || !record.channels) {
    ErrorString("DrawMesh requires material.SetPass before!");
    return;
  }
  Mesh* mesh = ScriptingObjectTo<Mesh>(meshObject);
  if (!mesh) RaiseNullExceptionObject(meshObject);
  DrawMeshNow(*record.channels, *mesh, *matrix, submesh);
}

#define GRAPHICS_CALL(name) {"KorvoEngine.Graphics::" #name, SCRIPTING_CALL(Graphics_##name)}
const InternalCall kGraphicsCalls[] = {
    GRAPHICS_CALL(Blit),
    GRAPHICS_CALL(Internal_BlitMaterial),
    GRAPHICS_CALL(Internal_BlitMultiTap),
    GRAPHICS_CALL(INTERNAL_CALL_Internal_DrawMeshNow2),
    GRAPHICS_CALL(DrawTexture),
};
#undef GRAPHICS_CALL

}  // namespace

InternalCallTable GetGraphicsBindings() { return MakeInternalCallTable(kGraphicsCalls); }
