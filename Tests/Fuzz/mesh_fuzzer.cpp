// libFuzzer target: the fuzz input is opened as a serialized file, every
// mesh in its table is read, and what was read goes through the mesh's own
// operations (triangles, bounds, normals, skin caches, collision triangles,
// compression and back, a transformed copy), after two instances of it have
// been drawn through MeshRenderer::RenderMultiple (the batching path) on
// the headless OpenGL ES device. A mesh whose stored counts do not fit
// together must be refused on reading, so that none of these reads outside
// its arrays. Any crash, sanitizer report or leak fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzInputBlocks.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

void DiscardConsole(const char*) {}

class Host : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};

void EnsureStarted() {
  static const bool started = [] {
    SetConsoleSink(&DiscardConsole);
    InitializeEngineClasses();
    if (!EnsureTestGLContext()) std::abort();
    static TestFramebuffer* framebuffer = new TestFramebuffer(16, 16);  // kept to the end
    (void)framebuffer;
    static Host host;
    SetGfxDeviceHost(&host);
    if (!InitializeGfxDevice()) std::abort();
    return true;
  }();
  (void)started;
}

// Two instances of the mesh as one renderer, through the batching path and
// (the mesh's own buffer) drawn alone.
void Draw(Mesh& mesh) {
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("fuzz", "Transform", "MeshFilter", nullptr);
  gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
  MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
  ChannelBindingSet channels;
  channels.Bind(kVertexChannelPosition, kShaderChannelVertex);
  channels.Bind(kVertexChannelNormal, kShaderChannelNormal);
  channels.Bind(kVertexChannelColor, kShaderChannelColor);
  channels.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
  Matrix4x4f moved;
  moved.SetTranslate(Vector3f(0.25f, 0, 0));
  const BatchInstance instances[2] = {{Matrix4x4f::identity, renderer, 0, 1}, {moved, renderer, 0, 1}};
  MeshRenderer::RenderMultiple(instances, 2, channels);
  MeshRenderer::RenderMultiple(instances, 1, channels);
  DestroyGameObjectHierarchy(*gameObject);
  UpdateDirtyRenderers();
}

void Exercise(Mesh& mesh) {
  Draw(mesh);
  std::vector<uint32_t> triangles;
  mesh.GetAllTriangles(triangles);
  for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i) mesh.GetTriangleStrip(i, triangles);
  mesh.RecalculateBounds();
  mesh.GetBoneInfluences(1);
  mesh.GetBoneInfluences(2);
  mesh.GetMaxBoneIndex();
  uint32_t missing = 0;
  VertexBufferData data;
  mesh.FillVertexBufferData(kVertexMaskAll, data, missing);
  CompressedMesh compressed;
  CompressMesh(compressed, mesh, 1);
  Mesh* copy = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  std::string error;
  DecompressMesh(compressed, *copy, error);
  mesh.CopyTransformed(Matrix4x4f::identity, *copy);
  DestroySingleObject(copy);
  mesh.RebuildCollisionTriangles();
  mesh.RecalculateNormals();
  const std::vector<Vector3f> positions = mesh.GetVertices();
  mesh.SetVertices(positions.data(), static_cast<int>(positions.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureStarted();
  FuzzInputBlocks blocks(data, size);
  SerializedFile file;
  if (!file.InitializeFromMemory("fuzz", blocks.data(), size, 0, 0)) return 0;
  for (const ObjectEntry& entry : file.GetObjects()) {
    if (entry.classID != ClassID(Mesh)) continue;
    Object* object = nullptr;
    file.ReadObject(entry.pathID, 0, kCreateObjectDefault, false, nullptr, object);
    if (object && object->GetClassID() == ClassID(Mesh)) Exercise(*static_cast<Mesh*>(object));
    DestroySingleObject(object);
  }
  return 0;
}
