#pragma once
// The component that culls its animation by a renderer's visibility (an
// Animation, a higher layer): the renderer tells it when it becomes visible,
// invisible or removed from the scene, and when it is destroyed. A renderer
// has at most one such owner. Main thread.
class Renderer;

class RendererCullingOwner {
 public:
  virtual void RendererBecameVisible() = 0;
  // Also when the renderer leaves the scene.
  virtual void RendererBecameInvisible() = 0;
  virtual void RendererDestroyed(Renderer& renderer) = 0;

 protected:
  ~RendererCullingOwner() = default;
};
