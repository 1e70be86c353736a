// Internal calls of KorvoEngine.MeshFilter: the shared mesh reference and
// the filter's own copy of it.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

MeshFilter& Self(MonoObject* self) {
  MeshFilter* filter = ScriptingObjectTo<MeshFilter>(self);
  if (!filter) RaiseNullExceptionObject(self);
  return *filter;
}

MonoObject* MeshFilter_get_sharedMesh(MonoObject* self) {
  return ObjectToScriptingObject(Self(self).GetSharedMesh().Deref());
}

void MeshFilter_set_sharedMesh(MonoObject* self, MonoObject* mesh) {
  MeshFilter& filter = Self(self);
  Mesh* shared = ScriptingObjectTo<Mesh>(mesh);
  filter.SetSharedMesh(PPtr<Mesh>(shared ? shared->GetInstanceID() : 0));
}

// The copy is made on first access and becomes the filter's shared mesh.
MonoObject* MeshFilter_get_mesh(MonoObject* self) {
  return ObjectToScriptingObject(Self(self).GetInstantiatedMesh());
}

#define MESH_FILTER_CALL(name) {"KorvoEngine.MeshFilter::" #name, SCRIPTING_CALL(MeshFilter_##name)}
const InternalCall kMeshFilterCalls[] = {
    MESH_FILTER_CALL(get_sharedMesh),
    MESH_FILTER_CALL(set_sharedMesh),
    MESH_FILTER_CALL(get_mesh),
};
#undef MESH_FILTER_CALL

}  // namespace

InternalCallTable GetMeshFilterBindings() { return MakeInternalCallTable(kMeshFilterCalls); }
