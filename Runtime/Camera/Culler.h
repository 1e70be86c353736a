#pragma once
// A camera's culler: asks the scene for the renderers inside the camera's
// frustum and layer mask, gives each a slot, fills the camera's visible
// list and sends "OnWillRenderObject" after the walk. A renderer that
// leaves the scene is forgotten by every culler at once, so nothing culled
// before is drawn or touched after its renderer is gone. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct SceneSlot;
struct SceneNode;
struct Plane;

class Culler {
 public:
  typedef std::vector<SceneSlot*> VisibleList;

  explicit Culler(VisibleList& visibleList);
  ~Culler();
  Culler(const Culler&) = delete;
  Culler& operator=(const Culler&) = delete;

  // layerDistances: per layer, added to the far plane's distance (0 keeps it).
  // usePVS: narrowed by the level's precomputed visibility from the position.
  void Cull(const Vector3f& position, const Matrix4x4f& worldToClip, uint32_t cullingMask,
            const float* layerDistances, int frame, bool usePVS = true);
  // Empties the visible list; reported when rendering is under way.
  void Flush();
  static void FlushAll();
  // A slot taken back because its renderer left the scene: out of every list.
  static void ForgetSlot(const SceneSlot* slot);

 private:
  static void CullCallback(void* culler, SceneNode& node, const Plane* planes, int frame, bool prepared);

  VisibleList& m_VisibleList;
  std::vector<SceneSlot*>* m_WillRenderList = nullptr;
  bool m_IsCulling = false;
};
