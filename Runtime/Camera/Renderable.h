#pragma once
// Something the render loop draws at a render-queue position among the
// scene's objects (projectors, the halo manager), registered with the
// render manager under its queue.
class Renderable {
 public:
  virtual ~Renderable() = default;
  // Draws with the camera's view matrix set on the device.
  virtual void Render() = 0;
};
