// Internal calls of KorvoEngine.Mesh. Channel arrays cross the boundary as
// one block each in the value types' engine layouts; the mesh itself checks
// every length against its vertex count and refuses what does not fit.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Resolves the managed wrapper to its native mesh and raises on a null or destroyed one, so every
// call below can use the reference without a check.
Mesh& Self(MonoObject* self) {
  Mesh* mesh = ScriptingObjectTo<Mesh>(self);
  if (!mesh) RaiseNullExceptionObject(self);
  return *mesh;
}

// The member pointer picks the managed element class out of the common scripting classes, and the
// vector's contents are copied into a new managed array with one element per entry.
template <class T>
MonoArray* ToArray(const std::vector<T>& values, MonoClass* CommonMonoTypes::*member) {
  return CreateScriptingArrayFromBuffer(values.data(), values.size(), GetCommonScriptingClasses().*member);
}

// Index lists always come back as managed int arrays; the uint32 values are copied as they are.
MonoArray* IndicesToArray(const std::vector<uint32_t>& indices) {
  return CreateScriptingArrayFromBuffer(indices.data(), indices.size(), mono_get_int32_class());
}
// Narrows the managed length to the uint32 count that the mesh's index setters take.
uint32_t IndexCount(MonoArray* indices) { return static_cast<uint32_t>(GetMonoArrayLength(indices)); }

// The new mesh is reset to its defaults and bound to the managed object before PostLoad runs, so
// PostLoad sees a mesh that already has its wrapper.
void Mesh_Internal_Create(MonoObject* created) {
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  BindScriptingWrapper(created, mesh);
  mesh->PostLoad(kPostLoadCreated);
}

MonoArray* Mesh_get_vertices(MonoObject* self) { return ToArray(Self(self).GetVertices(), &CommonMonoTypes::vector3); }
MonoArray* Mesh_get_normals(MonoObject* self) { return ToArray(Self(self).GetNormals(), &CommonMonoTypes::vector3); }
MonoArray* Mesh_get_tangents(MonoObject* self) { return ToArray(Self(self).GetTangents(), &CommonMonoTypes::vector4); }
MonoArray* Mesh_get_uv(MonoObject* self) { return ToArray(Self(self).GetUV(), &CommonMonoTypes::vector2); }
// The managed uv2 property maps onto the mesh's UV1 channel, as uv maps onto UV.
MonoArray* Mesh_get_uv2(MonoObject* self) { return ToArray(Self(self).GetUV1(), &CommonMonoTypes::vector2); }
MonoArray* Mesh_get_boneWeights(MonoObject* self) {
  return ToArray(Self(self).GetSkin(), &CommonMonoTypes::boneWeight);
}
MonoArray* Mesh_get_bindposes(MonoObject* self) {
  return ToArray(Self(self).GetBindposes(), &CommonMonoTypes::matrix4x4);
}
// Colors are stored as four bytes each but leave as managed Color values, so each stored entry is
// converted through ColorRGBAFromBytes into a temporary vector of the same length before the copy.
MonoArray* Mesh_get_colors(MonoObject* self) {
  const std::vector<ColorRGBA32>& stored = Self(self).GetColors();
  std::vector<ColorRGBA> colors;
  colors.reserve(stored.size());
  for (const ColorRGBA32& c : stored) colors.push_back(ColorRGBAFromBytes(c.r, c.g, c.b, c.a));
  return ToArray(colors, &CommonMonoTypes::color);
}

// The mesh is resolved before the array is checked, so a destroyed mesh is reported ahead of a
// null array; vertices and tangents, unlike the other channels, raise on null.
void Mesh_set_vertices(MonoObject* self, MonoArray* values) {
  Mesh& mesh = Self(self);
  if (!values) RaiseNullReferenceException("%s", "");
  // The managed block is passed in place with its element count; the mesh decides whether the
  // length fits.
  mesh.SetVertices(GetScriptingArrayData<Vector3f>(values), GetMonoArrayLength(values));
}
void Mesh_set_tangents(MonoObject* self, MonoArray* values) {
  Mesh& mesh = Self(self);
  if (!values) RaiseNullReferenceException("%s", "");
  mesh.SetTangents(GetScriptingArrayData<Vector4f>(values), GetMonoArrayLength(values));
}
// A null array empties the channel.
void Mesh_set_normals(MonoObject* self, MonoArray* values) {
  Self(self).SetNormals(GetScriptingArrayData<Vector3f>(values), GetMonoArrayLength(values));
}
void Mesh_set_uv(MonoObject* self, MonoArray* values) {
  Self(self).SetUV(GetScriptingArrayData<Vector2f>(values), GetMonoArrayLength(values));
}
void Mesh_set_uv2(MonoObject* self, MonoArray* values) {
  Self(self).SetUV1(GetScriptingArrayData<Vector2f>(values), GetMonoArrayLength(values));
}
void Mesh_set_colors(MonoObject* self, MonoArray* values) {
  Self(self).SetColors(GetScriptingArrayData<ColorRGBA>(values), GetMonoArrayLength(values));
}
void Mesh_set_boneWeights(MonoObject* self, MonoArray* values) {
  Self(self).SetBoneWeights(GetScriptingArrayData<BoneInfluence>(values), GetMonoArrayLength(values));
}
void Mesh_set_bindposes(MonoObject* self, MonoArray* values) {
  Self(self).SetBindposes(GetScriptingArrayData<Matrix4x4f>(values), GetMonoArrayLength(values));
}

// Vertex and submesh counts go back as ints; the submesh count is narrowed from the mesh's
// unsigned value.
int Mesh_get_vertexCount(MonoObject* self) { return Self(self).GetVertexCount(); }
int Mesh_get_subMeshCount(MonoObject* self) { return static_cast<int>(Self(self).GetSubMeshCount()); }
// A negative count would read as some four billion submeshes; a count is
// bounded before the submesh list grows to it.
constexpr int kMaxScriptSubMeshCount = 65536;
// Self runs before the range checks, so a destroyed mesh raises even for an invalid count. For -1
// or 70000 an error is logged and the mesh is left unchanged; for 3 the mesh gets three submeshes.
void Mesh_set_subMeshCount(MonoObject* self, int count) {
  Mesh& mesh = Self(self);
  if (count < 0) {
    ErrorString("Mesh.subMeshCount can not be negative.");
    return;
  }
  if (count > kMaxScriptSubMeshCount) {
    ErrorString("Mesh.subMeshCount can not be larger than " + std::to_string(kMaxScriptSubMeshCount) + ".");
    return;
  }
  mesh.SetSubMeshCount(static_cast<uint32_t>(count));
}

// Negative submesh indexes become out-of-bounds ones, which the mesh reports.
uint32_t SubMeshIndex(int submesh) { return submesh < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(submesh); }

// The mesh is resolved before any local with a destructor exists: a null
// mesh raises straight out of this frame.
MonoArray* Mesh_get_triangles(MonoObject* self) {
  const Mesh& mesh = Self(self);
  std::vector<uint32_t> indices;
  mesh.GetAllTriangles(indices);
  return IndicesToArray(indices);
}
// The mesh is first cut to one submesh, so the whole array becomes submesh 0's index list.
void Mesh_set_triangles(MonoObject* self, MonoArray* triangles) {
  Mesh& mesh = Self(self);
  mesh.SetSubMeshCount(1);
  mesh.SetTriangles(GetScriptingArrayData<uint32_t>(triangles), IndexCount(triangles), 0, false);
}
// The submesh number goes through SubMeshIndex, so a negative one reaches the mesh as an
// out-of-range index.
MonoArray* Mesh_GetTriangles(MonoObject* self, int submesh) {
  const Mesh& mesh = Self(self);
  std::vector<uint32_t> indices;
  mesh.GetTriangles(SubMeshIndex(submesh), indices);
  return IndicesToArray(indices);
}
MonoArray* Mesh_GetTriangleStrip(MonoObject* self, int submesh) {
  const Mesh& mesh = Self(self);
  std::vector<uint32_t> indices;
  mesh.GetTriangleStrip(SubMeshIndex(submesh), indices);
  return IndicesToArray(indices);
}
void Mesh_SetTriangles(MonoObject* self, MonoArray* triangles, int submesh) {
  Self(self).SetTriangles(GetScriptingArrayData<uint32_t>(triangles), IndexCount(triangles),
                          SubMeshIndex(submesh), false);
}
void Mesh_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int submesh) {
  Self(self).SetTriangles(GetScriptingArrayData<uint32_t>(triangles), IndexCount(triangles),
                          SubMeshIndex(submesh), true);
}
// Unlike SetTriangles, this goes through SetIndices; the strip flag is turned into the integer
// topology argument that call takes.
void Mesh_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* triangles, mono_bool strip,
                                                    int submesh) {
  Self(self).SetIndices(GetScriptingArrayData<uint32_t>(triangles), IndexCount(triangles), SubMeshIndex(submesh),
                        strip ? 2 : 0);
}

// Bounds cross as a pointer to the managed struct: the getter writes the mesh's box into it, and
// the setter copies it into the mesh.
void Mesh_INTERNAL_get_bounds(MonoObject* self, AABB* bounds) { *bounds = Self(self).GetBounds(); }
void Mesh_INTERNAL_set_bounds(MonoObject* self, const AABB* bounds) { Self(self).SetBounds(*bounds); }
void Mesh_INTERNAL_CALL_Clear(MonoObject* self) { Self(self).Clear(); }
void Mesh_INTERNAL_CALL_RecalculateBounds(MonoObject* self) { Self(self).RecalculateBounds(); }
void Mesh_INTERNAL_CALL_RecalculateNormals(MonoObject* self) { Self(self).RecalculateNormals(); }
void Mesh_INTERNAL_CALL_Optimize(MonoObject* self) { Self(self).Optimize(); }

// The managed element's fields are read by name: the runtime decides the
// layout of a struct that holds a reference.
void Mesh_CombineMeshes(MonoObject* self, MonoArray* combine, mono_bool mergeSubMeshes, mono_bool useMatrices) {
  Mesh& mesh = Self(self);
  std::vector<CombineInstance> instances;
  // An empty array skips the field lookup, and CombineMeshes runs with an empty instance list.
  if (GetMonoArrayLength(combine) > 0) {
    // The element class comes from the array's own class, so the fields are found by name on
    // whatever type the managed side passed.
    MonoClass* element = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(combine)));
    MonoClassField* meshField = mono_class_get_field_from_name(element, "m_Mesh");
    MonoClassField* subMeshField = mono_class_get_field_from_name(element, "m_SubMeshIndex");
    MonoClassField* transformField = mono_class_get_field_from_name(element, "m_Transform");
    // All three fields are needed; if any one is missing, an error is logged and the mesh is not
    // touched.
    if (!meshField || !subMeshField || !transformField) {
      ErrorString("CombineMeshes: the combine instance type lacks its fields.");
      return;
    }
    // Mono field offsets on a value type count the boxed object header, so the header size is
    // taken off each offset to reach the field inside an unboxed array element.
    const int header = static_cast<int>(sizeof(MonoObject));
    // The array's element size is the stride used to step from one element to the next.
    const size_t elementSize = static_cast<size_t>(GetScriptingArrayElementSize(combine));
    const int count = GetMonoArrayLength(combine);
    instances.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const char* base = static_cast<const char*>(GetScriptingArrayElementAddress(combine, elementSize, size_t(i)));
      MonoObject* meshObject = nullptr;
      // Fields are copied out as raw bytes rather than read through typed pointers at computed
      // addresses.
      std::memcpy(&meshObject, base + mono_field_get_offset(meshField) - header, sizeof(meshObject));
      CombineInstance& instance = instances[static_cast<size_t>(i)];
      // The managed mesh reference is mapped to its native mesh.
      instance.mesh = ScriptingObjectTo<Mesh>(meshObject);
      // The submesh index and the transform are copied straight from the managed layout, so those
      // fields must hold an int and the engine's 4x4 float matrix layout.
      std::memcpy(&instance.subMeshIndex, base + mono_field_get_offset(subMeshField) - header, sizeof(int));
      std::memcpy(&instance.transform, base + mono_field_get_offset(transformField) - header, sizeof(Matrix4x4f));
    }
  }
  // The managed bools become C++ bools for the combiner, which writes its result into this mesh.
  CombineMeshes(instances, mesh, mergeSubMeshes != 0, useMatrices != 0);
}

// The macro pastes the same name into the managed method path and the native function name, so
// every entry pairs KorvoEngine.Mesh::name with Mesh_name.
#define MESH_CALL(name) {"KorvoEngine.Mesh::" #name, SCRIPTING_CALL(Mesh_##name)}
const InternalCall kMeshCalls[] = {
    MESH_CALL(Internal_Create),
    MESH_CALL(INTERNAL_CALL_Clear),
    MESH_CALL(get_vertices),
    MESH_CALL(set_vertices),
    MESH_CALL(get_normals),
    MESH_CALL(set_normals),
    MESH_CALL(get_tangents),
    MESH_CALL(set_tangents),
    MESH_CALL(get_uv),
    MESH_CALL(set_uv),
    MESH_CALL(get_uv2),
    MESH_CALL(set_uv2),
    MESH_CALL(INTERNAL_get_bounds),
    MESH_CALL(INTERNAL_set_bounds),
    MESH_CALL(get_colors),
    MESH_CALL(set_colors),
    MESH_CALL(INTERNAL_CALL_RecalculateBounds),
    MESH_CALL(INTERNAL_CALL_RecalculateNormals),
    MESH_CALL(INTERNAL_CALL_Optimize),
    MESH_CALL(get_triangles),
    MESH_CALL(set_triangles),
    MESH_CALL(GetTriangles),
    MESH_CALL(SetTriangles),
    MESH_CALL(SetTrianglesDontRebuildCollisionTriangles),
    MESH_CALL(get_vertexCount),
    MESH_CALL(get_subMeshCount),
    MESH_CALL(set_subMeshCount),
    MESH_CALL(SetTriangleStrip),
    MESH_CALL(GetTriangleStrip),
    MESH_CALL(CombineMeshes),
    MESH_CALL(get_boneWeights),
    MESH_CALL(set_boneWeights),
    MESH_CALL(get_bindposes),
    MESH_CALL(set_bindposes),
};
#undef MESH_CALL

}  // namespace

// Exposes the table above for registration with the scripting runtime.
InternalCallTable GetMeshBindings() { return MakeInternalCallTable(kMeshCalls); }
