#pragma once
// The per-camera render loop: one render object per (visible renderer,
// material), split by queue into the opaque list (queue <= 2500) and the
// transparent list, each drawn through the vertex-lit loop; the camera's
// skybox between them and the render manager's renderables at their queues.
// Main thread only; the arrays keep their capacity from frame to frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Material;
class Shader;
struct SceneSlot;
class VertexLitRenderLoop;

enum { kQueueLastOpaque = 2500, kQueueFirstTransparent = 2501, kQueueRangeEnd = 5000 };

struct RenderObject {
  Material* material;  // never null: a missing one is the default material
  // The material's queue in full: queue tags take any offset, so a 16-bit
  // copy would wrap large queues negative and sort them first.
  int32_t queue;
  uint16_t submeshIndex;
  int32_t materialIndex;
  int32_t staticBatchKey;
  float sortDistance;  // larger is nearer the camera
  SceneSlot* slot;
  Shader* shader;
};
typedef std::vector<RenderObject> RenderObjectList;

class RenderLoop {
 public:
  RenderLoop();
  ~RenderLoop();
  RenderLoop(const RenderLoop&) = delete;
  RenderLoop& operator=(const RenderLoop&) = delete;

  // The camera's view, position and projection kind; both lists emptied.
  void PrepareFrame(Camera& camera);
  // Appends the render objects of the visible list to the two lists.
  void AddRenderObjects(const std::vector<SceneSlot*>& visibleList);
  // End of a camera: the frame's grab textures go back to the pool.
  void ReleaseTemporaryBuffers();

  Camera* camera = nullptr;
  Matrix4x4f viewMatrix = Matrix4x4f::identity;
  Vector3f cameraPosition;
  bool orthographic = false;
  int32_t queueStart = 0, queueEnd = kQueueFirstTransparent;
  RenderObjectList opaqueObjects;
  RenderObjectList transparentObjects;
  std::unique_ptr<VertexLitRenderLoop> vertexLit;
};

// Renders one camera's visible list (path 0 is the only one this device has;
// the others report and draw only the skybox).
void DoRenderLoop(Camera& camera, RenderLoop& loop, int renderingPath, const std::vector<SceneSlot*>& visibleList);

// World matrix and the normalization / front-face flip of the transform's
// scale kind (1 none, 2 uniform, 4 non-uniform, +8 mirrored).
void SetupObjectMatrix(const Matrix4x4f& world, int transformType);
