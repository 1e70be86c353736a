// Internal calls of KorvoEngine.SkinnedMeshRenderer: the shared mesh and
// the bones.
#include <vector>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// Turns the managed wrapper into its native SkinnedMeshRenderer, and raises the script null
// exception when there is none.
SkinnedMeshRenderer& Self(MonoObject* self) {
  SkinnedMeshRenderer* renderer = ScriptingObjectTo<SkinnedMeshRenderer>(self);
  if (!renderer) RaiseNullExceptionObject(self);
  return *renderer;
}

MonoObject* SkinnedMeshRenderer_get_sharedMesh(MonoObject* self) {
  return ObjectToScriptingObject(Self(self).GetSharedMesh());
}

// The mesh is stored by instance ID. A null wrapper, or one with no native Mesh, becomes ID 0,
// which clears the shared mesh reference.
void SkinnedMeshRenderer_set_sharedMesh(MonoObject* self, MonoObject* mesh) {
  SkinnedMeshRenderer& renderer = Self(self);
  Mesh* shared = ScriptingObjectTo<Mesh>(mesh);
  renderer.SetSharedMesh(PPtr<Mesh>(shared ? shared->GetInstanceID() : 0));
}

// A null element becomes a missing bone (0); a null array no bones.
void SkinnedMeshRenderer_set_bones(MonoObject* self, MonoArray* bones) {
  SkinnedMeshRenderer& renderer = Self(self);
  // The whole list is built before SetBones, so the renderer gets all the bones in one call, in
  // array order and at array length. For example, [a, null, b] becomes the IDs of a, then 0, then
  // the ID of b.
  std::vector<PPtr<Transform>> list;
  const int count = bones ? GetMonoArrayLength(bones) : 0;
  // Reserving count entries lets the loop push every bone without reallocating.
  list.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    Transform* bone = ScriptingObjectTo<Transform>(GetScriptingArrayElement(bones, size_t(i)));
    list.push_back(PPtr<Transform>(bone ? bone->GetInstanceID() : 0));
  }
  renderer.SetBones(list);
}

// SKINNED_CALL(set_bones) binds "KorvoEngine.SkinnedMeshRenderer::set_bones" to
// SkinnedMeshRenderer_set_bones.
#define SKINNED_CALL(name) \
  {"KorvoEngine.SkinnedMeshRenderer::" #name, SCRIPTING_CALL(SkinnedMeshRenderer_##name)}
const InternalCall kSkinnedMeshRendererCalls[] = {
    SKINNED_CALL(get_sharedMesh),
    SKINNED_CALL(set_sharedMesh),
    SKINNED_CALL(set_bones),
};
#undef SKINNED_CALL

}  // namespace

InternalCallTable GetSkinnedMeshRendererBindings() { return MakeInternalCallTable(kSkinnedMeshRendererCalls); }
