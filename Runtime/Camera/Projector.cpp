/*
 * Projects a material onto the renderers that lie inside both a projector's frustum and the
 * current camera's. AddToManager registers the projector with the render manager at its material's
 * queue and records that queue in m_RegisteredQueue; RemoveFromManager sets it back to -1, and the
 * destructor reads it. Render builds the projector's world-to-clip planes and a DrawContext, then
 * has the scene cull against those planes. Each node found comes back through CullCallback to
 * DrawReceiver, which tests it against the camera again and draws it once more per pass with the
 * three projector matrices. The device's view and world matrices are saved before culling and put
 * back after it.
 */
#include "Runtime/Camera/Projector.h"

#include "External/pixwright/Library/IntShader.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraTimeSource.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"

IMPLEMENT_CLASS_HAS_INIT(Projector)
IMPLEMENT_OBJECT_SERIALIZE(Projector)

namespace {

// Queue 2000 would put the projection among the opaque objects it lands on.
const int kDefaultQueue = 2501;

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b) {
  Matrix4x4f out = a;
  out.MultiplyInPlace(b);
  return out;
}

Matrix4x4f ScaleMatrix(float x, float y, float z) {
  Matrix4x4f m;
  m.SetScale(Vector3f(x, y, z));
  return m;
}

Matrix4x4f TranslateMatrix(float x, float y, float z) {
  Matrix4x4f m;
  m.SetTranslate(Vector3f(x, y, z));
  return m;
}

// The first coordinate becomes the local z: the distance along the
// projector's forward axis.
Matrix4x4f DepthToFirstRow() {
  Matrix4x4f m = Matrix4x4f::identity;
  m.Get(0, 0) = 0;
  m.Get(0, 2) = 1;
  return m;
}

// False when the material, its shader or the shader's IntShader is missing, so such receivers are
// still drawn.
bool IgnoresProjector(const Material* material) {
  const Shader* shader = material ? material->GetShader() : nullptr;
  const Pixwright::IntShader* intShader = shader ? shader->GetIntShader() : nullptr;
  return intShader && intShader->ignoreProjector;
}

}  // namespace

// The per-draw state that Render fills and Scene::Cull hands back through its void* user data; it
// lives on Render's stack, so it is valid only during that Cull call.
struct Projector::DrawContext {
  Projector* projector;
  Material* material;
  Shader* shader;
  int passCount;
  Plane cameraPlanes[6];
  // The camera's own far-plane distance, kept because DrawReceiver overwrites
  // cameraPlanes[5].distance for each node.
  float cameraFarDistance;
  // One camera value per layer, indexed by node.layer & 31.
  float layerOffsets[32];
  Matrix4x4f projectorMatrix, distanceMatrix, clipMatrix;
};

Projector::Projector(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}

Projector::~Projector() {
  // Only a projector that is still registered leaves the manager; -1 marks one that is not.
  if (m_RegisteredQueue != -1)
    if (RenderManager* manager = GetRenderManager()) manager->RemoveRenderable(this);
}

void Projector::Reset() {
  Behaviour::Reset();
  m_NearClipPlane = 0.1f;
  m_FarClipPlane = 100.0f;
  m_FieldOfView = 60.0f;
  m_AspectRatio = 1.0f;
  m_Orthographic = false;
  m_OrthographicSize = 10.0f;
  m_IgnoreLayers.m_Bits = 0;
}

Material* Projector::GetMaterial() const {
  Object* object = m_Material.Deref();
  return object && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(object) : nullptr;
}

void Projector::SetMaterialInstanceID(int instanceID) { m_Material = ClassIDPPtr<ClassID(Material)>(instanceID); }

void Projector::AddToManager() {
  RenderManager* manager = GetRenderManager();
  if (!manager) return;
  // Leaving first means a projector that is already registered joins again at its material's
  // current queue, which is how a new material set through SetMaterialInstanceID takes effect.
  manager->RemoveRenderable(this);
  Material* material = GetMaterial();
  // Example: a material at queue 3000 joins at 3000, while queue 2000 or no material joins at
  // 2501.
  int queue = material ? material->GetRenderQueue() : kDefaultQueue;
  if (queue == 2000) queue = kDefaultQueue;
  manager->AddRenderable(this, queue);
  m_RegisteredQueue = queue;
}

void Projector::RemoveFromManager() {
  if (RenderManager* manager = GetRenderManager()) manager->RemoveRenderable(this);
  m_RegisteredQueue = -1;
}

Matrix4x4f Projector::GetProjectionMatrix() const {
  Matrix4x4f projection;
  if (m_Orthographic) {
    // Example: size 10 and aspect 2 span x from -20 to 20 and y from -10 to 10.
    const float halfWidth = m_OrthographicSize * m_AspectRatio;
    projection.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane,
                        m_FarClipPlane);
  } else {
    projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
  }
  return projection;
}

void Projector::GetReceiverMatrices(const Matrix4x4f& worldToLocal, Matrix4x4f& projector, Matrix4x4f& distance,
                                    Matrix4x4f& clip) const {
  const float nearPlane = m_NearClipPlane, farPlane = m_FarClipPlane;
  // Read from the right: a local point's x and y are halved, z is negated, the point is projected,
  // then 0.5 is added per unit of w. After the divide, an edge at -1 lands at 0.5 * -1 + 0.5 = 0
  // and one at +1 lands at 1.
  projector = TranslateMatrix(0.5f, 0.5f, 0);
  projector.MultiplyInPlace(GetProjectionMatrix());
  projector.MultiplyInPlace(ScaleMatrix(1, 1, -1));
  projector.MultiplyInPlace(ScaleMatrix(0.5f, 0.5f, 1));
  projector.MultiplyInPlace(worldToLocal);

  const float toFar = 1.0f / farPlane;
  // With far 100, a point 50 units ahead of the projector gets 50 / 100 = 0.5 in its first
  // coordinate.
  distance = DepthToFirstRow();
  distance.MultiplyInPlace(ScaleMatrix(toFar, toFar, toFar));
  distance.MultiplyInPlace(worldToLocal);

  const float toRange = 1.0f / (farPlane - nearPlane);
  // Near is subtracted before scaling: with near 0.1 and far 100, z = 0.1 gives 0 and z = 100
  // gives 99.9 / 99.9 = 1.
  clip = DepthToFirstRow();
  clip.MultiplyInPlace(ScaleMatrix(toRange, toRange, toRange));
  clip.MultiplyInPlace(TranslateMatrix(-nearPlane, -nearPlane, -nearPlane));
  clip.MultiplyInPlace(worldToLocal);
}

void Projector::Render() {
  Material* material = GetMaterial();
  if (!material) return;
  RenderManager* manager = GetRenderManager();
  Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Scene* scene = GetScene();
  if (!camera || !gameObject || !scene) return;
  // The camera must render the projector's own layer, or nothing is drawn.
  if ((camera->GetCullingMask() & gameObject->GetLayerMask()) == 0) return;
  const Transform* transform = gameObject->QueryComponent<Transform>();
  if (!transform) return;

  DrawContext context;
  context.projector = this;
  context.material = material;
  context.shader = material->GetShader();
  Pixwright::IntShader* intShader = context.shader ? context.shader->GetIntShader() : nullptr;
  // Passes come from the first subshader; with no shader or no subshaders the count is 0 and
  // DrawReceiver draws nothing.
  context.passCount = intShader && intShader->GetSubShaderCount() > 0 ? intShader->GetSubShader(0).validPassCount : 0;

  const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrixNoScale();
  Matrix4x4f worldToClip = GetProjectionMatrix();
  // The same z flip as in the receiver matrices, so the culling planes match the volume the
  // texture coordinates span.
  worldToClip.MultiplyInPlace(ScaleMatrix(1, 1, -1));
  worldToClip.MultiplyInPlace(worldToLocal);
  Plane planes[6];
  ExtractProjectionPlanes(worldToClip, planes);

  ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), context.cameraPlanes);
  camera->GetLayerCullDistances(context.layerOffsets);
  // Plane 5 is read as the far plane here and in DrawReceiver.
  context.cameraFarDistance = context.cameraPlanes[5].distance;

  GetReceiverMatrices(worldToLocal, context.projectorMatrix, context.distanceMatrix, context.clipMatrix);

  GfxDevice& device = GetGfxDevice();
  // DrawReceiver changes the device matrices through SetupObjectMatrix, so both are restored once
  // culling ends.
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  // No per-layer limit: every layer reaches the projector's own far plane.
  float layerFar[32];
  for (float& distance : layerFar) distance = planes[5].distance;
  // Layers set in m_IgnoreLayers are masked out of the cull; each receiver found reaches
  // CullCallback with &context.
  scene->Cull(transform->GetPosition(), planes, ~m_IgnoreLayers.m_Bits, layerFar, &Projector::CullCallback, &context,
              GetCameraFrameTime().frameCount, false);
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
}

void Projector::CullCallback(void* userData, SceneNode& node, const Plane*, int, bool) {
  DrawContext& context = *static_cast<DrawContext*>(userData);
  context.projector->DrawReceiver(context, node);
}

void Projector::DrawReceiver(DrawContext& context, SceneNode& node) {
  // Each node is tested with the camera's far plane moved by its layer's value: a distance of 1000
  // plus a layer value of -200 tests at 800. The & 31 keeps the index within the 32 entries.
  context.cameraPlanes[5].distance = context.cameraFarDistance + context.layerOffsets[node.layer & 31];
  if (!IntersectAABBFrustum(node.bounds, context.cameraPlanes)) return;
  if (Scene* scene = GetScene()) scene->AcquireSceneSlot(node, GetCameraFrameTime().frameCount);
  // "OnBecameVisible" may have taken the renderer out of the scene.
  if (!node.slot) return;
  BaseRenderer& renderer = *node.renderer;
  Matrix4x4f world;
  renderer.GetWorldMatrix(world);
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // Each receiver matrix is multiplied by the renderer's world matrix, so the shader maps
  // object-space positions directly.
  values.SetMatrixParam(kShaderMatProjector, Product(context.projectorMatrix, world));
  values.SetMatrixParam(kShaderMatProjectorDistance, Product(context.distanceMatrix, world));
  values.SetMatrixParam(kShaderMatProjectorClip, Product(context.clipMatrix, world));
  SetupObjectMatrix(world, node.slot->transformType);
  const int materialCount = renderer.GetMaterialCount();
  // Passes are outer and submeshes inner: each pass is set once and then draws every submesh whose
  // own material does not opt out. A pass that fails to set is skipped.
  for (int pass = 0; pass < context.passCount; ++pass) {
    const ChannelBindingSet* channels = context.material->SetPassWithShader(pass, context.shader, 0);
    if (!channels) continue;
    for (int m = 0; m < materialCount; ++m) {
      const PPtr<Material> receiverMaterial = renderer.GetMaterial(m);
      if (IgnoresProjector(receiverMaterial.Deref())) continue;
      renderer.Render(renderer.GetSubmeshIndex(m), *channels);
    }
  }
}
