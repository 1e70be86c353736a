// Internal calls of KorvoEngine.Renderer: the enabled and shadow flags, the
// material slots (shared references, or the renderer's own copy of its
// first material), the world matrix and the world bounds.
#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace {

Renderer& Self(MonoObject* self) {
  Renderer* renderer = ScriptingObjectTo<Renderer>(self);
  if (!renderer) RaiseNullExceptionObject(self);
  return *renderer;
}

mono_bool Renderer_get_enabled(MonoObject* self) { return Self(self).GetEnabled(); }
void Renderer_set_enabled(MonoObject* self, mono_bool enabled) { Self(self).SetEnabled(enabled != 0); }
void Renderer_set_castShadows(MonoObject* self, mono_bool cast) { Self(self).m_CastShadows = cast != 0; }
void Renderer_set_receiveShadows(MonoObject* self, mono_bool receive) { Self(self).m_ReceiveShadows = receive != 0; }

MonoObject* Renderer_get_material(MonoObject* self) {
  return ObjectToScriptingObject(Self(self).GetInstantiatedMaterial(0, false));
}

// Slot 0 refers to the material as given; no copy is made. A renderer
// without slots gets one.
void Renderer_set_sharedMaterial(MonoObject* self, MonoObject* material) {
  Renderer& renderer = Self(self);
  Material* shared = ScriptingObjectTo<Material>(material);
  renderer.SetMaterialCount(std::max(1, renderer.GetMaterialCount()));
  renderer.SetMaterial(PPtr<Material>(shared ? shared->GetInstanceID() : 0), 0);
}
void Renderer_set_material(MonoObject* self, MonoObject* material) { Renderer_set_sharedMaterial(self, material); }

MonoObject* Renderer_get_sharedMaterial(MonoObject* self) {
  Renderer& renderer = Self(self);
  if (renderer.GetMaterialCount() == 0) return nullptr;
  return ObjectToScriptingObject(renderer.GetMaterial(0).Deref());
}

// One element per slot in slot order; empty and unloadable slots are null.
MonoArray* Renderer_get_sharedMaterials(MonoObject* self) {
  Renderer& renderer = Self(self);
  const size_t count = static_cast<size_t>(renderer.GetMaterialCount());
  return ObjectsToManagedArray(GetPublishedClassForClassID(ClassID(Material)), count,
                               [&renderer](size_t i) { return renderer.GetMaterial(static_cast<int>(i)).Deref(); });
}

void Renderer_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value) {
  *value = Self(self).GetLocalToWorldMatrix();
}

// The game object's world bounds: its first visible renderer's, else its
// filter's mesh bounds in world space, else a zero box.
AABB Renderer_get_bounds(MonoObject* self) {
  Renderer& renderer = Self(self);
  AABB bounds;
  if (Korvo::GameObject* gameObject = renderer.GetGameObjectPtr())
    CalculateWorldAABB(*gameObject, bounds);
  else
    bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  return bounds;
}

#define RENDERER_CALL(name) {"KorvoEngine.Renderer::" #name, SCRIPTING_CALL(Renderer_##name)}
const InternalCall kRendererCalls[] = {
    RENDERER_CALL(get_enabled),
    RENDERER_CALL(set_enabled),
    RENDERER_CALL(set_castShadows),
    RENDERER_CALL(set_receiveShadows),
    RENDERER_CALL(get_material),
    RENDERER_CALL(set_material),
    RENDERER_CALL(get_sharedMaterial),
    RENDERER_CALL(set_sharedMaterial),
    RENDERER_CALL(get_sharedMaterials),
    RENDERER_CALL(INTERNAL_get_localToWorldMatrix),
    RENDERER_CALL(get_bounds),
};
#undef RENDERER_CALL

}  // namespace

InternalCallTable GetRendererBindings() { return MakeInternalCallTable(kRendererCalls); }
