// The camera's render loop: render objects from the visible list, the
// opaque and transparent lists drawn by the vertex-lit loop, the skybox
// between them.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "External/pixwright/Library/ShaderPass.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// A null reference or a reference to an object that is not a material falls back to
// Material::GetDefault.
Material* ResolveMaterial(const PPtr<Material>& reference) {
  Object* object = reference.Deref();
  if (object && object->IsDerivedFrom(ClassID(Material))) return static_cast<Material*>(object);
  return Material::GetDefault();
}

// Logs an error tagged with this file's path and the calling line.
void ReportWrongPath(const char* message) {
  ReportLogMessage(message, 0, "Runtime/Camera/RenderLoops/RenderLoopPrivate", __LINE__, kError, 0);
}

}  // namespace

RenderLoop::RenderLoop() : vertexLit(new VertexLitRenderLoop()) {
  opaqueObjects.reserve(1);
  transparentObjects.reserve(1);
}

RenderLoop::~RenderLoop() = default;

// The view matrix, position and projection kind cached here are what AddRenderObjects uses for
// sort distances.
void RenderLoop::PrepareFrame(Camera& target) {
  camera = &target;
  viewMatrix = target.GetWorldToCameraMatrix();
  cameraPosition = target.GetPosition();
  orthographic = target.GetOrthographic();
  opaqueObjects.clear();
  transparentObjects.clear();
}

void RenderLoop::AddRenderObjects(const std::vector<SceneSlot*>& visibleList) {
  for (SceneSlot* slot : visibleList) {
    SceneNode* node = slot->node;
    if (!node || !node->renderer) continue;
    BaseRenderer& renderer = *node->renderer;
    const Vector3f center = node->bounds.GetCenter();
    float distance;
    // Orthographic cameras sort by view-space z of the bounds centre, taken from row 2 of the
    // world-to-camera matrix.
    if (orthographic) {
      distance = viewMatrix.Get(2, 0) * center.x + viewMatrix.Get(2, 1) * center.y + viewMatrix.Get(2, 2) * center.z +
                 viewMatrix.Get(2, 3);
    } else {
      const Vector3f d = center - cameraPosition;
      // Negative squared distance, so larger is nearer: a centre 2 units away gives -4, one 3
      // units away gives -9, and -4 > -9.
      distance = -(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // Each material slot becomes one render object, and all of a renderer's objects share its
    // distance and batch key.
    const int count = renderer.GetMaterialCount();
    const int batchKey = renderer.GetStaticBatchKey();
    for (int i = 0; i < count; ++i) {
      Material* material = ResolveMaterial(renderer.GetMaterial(i));
      RenderObject object;
      object.material = material;
      // Queue 2500 goes to the opaque list and 2501 goes to the transparent list.
      object.queue = material->GetRenderQueue();
      // The submesh index is stored in 16 bits.
      object.submeshIndex = static_cast<uint16_t>(renderer.GetSubmeshIndex(i));
      object.materialIndex = i;
      object.staticBatchKey = batchKey;
      object.sortDistance = distance;
      object.slot = slot;
      object.shader = material->GetShader();
      (object.queue <= kQueueLastOpaque ? opaqueObjects : transparentObjects).push_back(object);
    }
  }
}

void RenderLoop::ReleaseTemporaryBuffers() { Pixwright::ReleaseGrabTextures(); }

// The order is opaque objects, then the skybox, then transparent objects. queueStart and queueEnd
// tell the vertex-lit loop which of the render manager's renderables belong to each half.
void DoRenderLoop(Camera& camera, RenderLoop& loop, int renderingPath, const std::vector<SceneSlot*>& visibleList) {
  loop.PrepareFrame(camera);
  loop.AddRenderObjects(visibleList);
  loop.queueStart = 0;
  loop.queueEnd = kQueueFirstTransparent;
  // Path 0 and every value other than 1 or 2 run the vertex-lit loop.
  switch (renderingPath) {
    case 1:
      ReportWrongPath("Forward rendering loop should never happen on this platform!");
      break;
    case 2:
      ReportWrongPath("Pre-pass rendering loop should never happen on this platform!");
      break;
    default:
      RunVertexLitLoop(*loop.vertexLit, loop, loop.opaqueObjects, true);
      break;
  }
  camera.RenderSkybox();
  loop.queueStart = kQueueFirstTransparent;
  loop.queueEnd = kQueueRangeEnd;
  // For paths 1 and 2 the transparent half logs the forward message in both cases.
  if (renderingPath == 1 || renderingPath == 2)
    ReportWrongPath("Forward rendering loop should never happen on this platform!");
  else
    RunVertexLitLoop(*loop.vertexLit, loop, loop.transparentObjects, false);
}

void SetupObjectMatrix(const Matrix4x4f& world, int transformType) {
  GfxDevice& device = GetGfxDevice();
  device.SetWorldMatrix(world);
  // & 6 keeps the scale-kind bits (2 or 4) and & 8 the mirrored flag; for example 12 gives
  // normalization 4 with the front face flipped.
  device.SetNormalizationBackface(transformType & 6, (transformType & 8) != 0);
}
