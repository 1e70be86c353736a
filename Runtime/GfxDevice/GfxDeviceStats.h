#pragma once
// The device's drawing statistics: per-frame counters, cleared at every
// frame start, and the screen and render-texture memory figures.
#include <cstdint>

class GfxDeviceStats {
 public:
  struct DrawStats {
    int textureBinds = 0;
    int redundantTextureBinds = 0;  // binds of the texture already bound on that unit
    int calls = 0;
    int triangles = 0;
    int vertices = 0;
    int batchedTriangles = 0;
    int64_t drawTicks = 0;  // absolute-clock ticks spent drawing
    int batches = 0;         // merged runs of objects drawn in one call
    int batchedObjects = 0;  // objects those runs held
    int batchedPrimitives = 0, batchedVertices = 0;
    int64_t batchTicks = 0;
  };
  struct ScreenStats {
    int width = 0, height = 0, samples = 0;
    int64_t memory = 0;  // estimated bytes of the screen's buffers
  };

  GfxDeviceStats();

  // One more draw call; batched <= 0 counts the triangles as batched.
  void AddDrawCall(int triangles, int vertices, int64_t ticks, int batched);
  void AddTextureBind(bool redundant);
  // One merged run of objects (its draw call is counted by the draw itself).
  void AddBatch(int objects, int primitives, int vertices, int64_t ticks);
  // Clears the per-frame counters (draws; the timing accumulator).
  void ResetFrame();
  // Stores the size and samples and estimates the screen memory as
  // width x height x (front + (back + depth) x samples), samples <= 0 as 1.
  void SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel, int depthBytesPerPixel,
                       int samples);
  // true remembers the time since start-up; false adds the time elapsed
  // since then to the frame's accumulated seconds.
  void SetTiming(bool start);

  // How long the last present took: with the driver finishing the frame
  // there, the drawing that the draw calls only queued. Kept across
  // ResetFrame (a frame is presented as the next one starts).
  void SetPresentSeconds(double seconds) { m_PresentSeconds = seconds; }
  double GetPresentSeconds() const { return m_PresentSeconds; }

  const DrawStats& GetDraw() const { return m_Draw; }
  const ScreenStats& GetScreen() const { return m_Screen; }
  float GetAccumulatedSeconds() const { return m_AccumulatedSeconds; }
  int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
  void ChangeRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }

 private:
  DrawStats m_Draw;
  double m_TimingStart = 0;
  float m_AccumulatedSeconds = 0;
  double m_PresentSeconds = 0;
  ScreenStats m_Screen;
  int64_t m_RenderTextureMemory = 0;
};
