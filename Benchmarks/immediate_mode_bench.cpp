// Immediate-mode drawing of 100k vertices (collected one by one, drawn in
// batches through client arrays) against one glDrawArrays of the same
// vertices from a prepared array, on the headless OpenGL ES context.
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ImmediateModeGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// A multiple of 3, so GL_TRIANGLES uses every vertex; the "100k" in the names is rounded.
constexpr int kVertices = 99999;  // 33333 triangles
// Must match the function names that main looks up.
const char kImmediateName[] = "BM_ImmediateMode100kVertices";
const char kDrawArraysName[] = "BM_OneDrawArrays100kVertices";

// The context, a small framebuffer and the device, made once.
struct Drawing {
  // Declared before device, so the device is destroyed first, while its context still exists.
  std::unique_ptr<shell::GLContext> context;
  std::unique_ptr<GfxDevice> device;
  std::vector<ImmediateVertex> vertices;
  // Set only at the end of the constructor; any early return leaves it false and both benchmarks
  // skip.
  bool ready = false;

  Drawing() {
    if (!shell::OpenDisplay(shell::DisplayMode::kHeadless, 64, 64, 1.0f)) return;
    context = shell::GLContext::Create(1);
    if (!context || !shell::GLContext::SetCurrentContext(context.get())) return;
    // A 64 × 64 RGBA8 renderbuffer attached to a bound framebuffer object gives the headless
    // context a draw target.
    GLuint color = 0, framebuffer = 0;
    glGenRenderbuffersOES(1, &color);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, color);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 64, 64);
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, color);
    // The console sink is silenced while the device is created, then reset to nullptr.
    SetConsoleSink([](const char*) {});
    device.reset(CreateGfxDeviceGLES());
    SetConsoleSink(nullptr);
    device->SetViewport(0, 0, 64, 64);
    // Small triangles over the frame: the cost is in the vertices, not the fill.
    vertices.resize(kVertices);
    for (int i = 0; i < kVertices; ++i) {
      ImmediateVertex& v = vertices[i];
      v = ImmediateVertex();
      // Vertex i belongs to triangle t = i/3, placed at grid cell (t % 97, t/97 % 97). For
      // example, i = 300 gives t = 100, cell (3, 1), so x ≈ -0.938 and y ≈ -0.979. With 97 × 97 =
      // 9409 cells, the 33333 triangles cover the grid about 3.5 times.
      const float x = -1.0f + 2.0f * float((i / 3) % 97) / 97.0f, y = -1.0f + 2.0f * float((i / 3) / 97 % 97) / 97.0f;
      // Corner 0 sits at (x, y), corner 1 is 0.01 to the right and corner 2 is 0.01 up, so each
      // triangle is tiny.
      v.position[0] = x + (i % 3 == 1 ? 0.01f : 0.0f);
      v.position[1] = y + (i % 3 == 2 ? 0.01f : 0.0f);
      // Opaque white as bytes; position[2] keeps the value from ImmediateVertex().
      v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
    }
    ready = true;
  }
};

Drawing& GetDrawing() {
  static Drawing drawing;
  return drawing;
}

void BM_ImmediateMode100kVertices(benchmark::State& state) {
  Drawing& d = GetDrawing();
  if (!d.ready) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  for (auto _ : state) {
    d.device->ImmediateBegin(kImmediateTriangles);
    // The color is set once; every vertex after it passes only its position.
    d.device->ImmediateColor(1, 1, 1, 1);
    for (const ImmediateVertex& v : d.vertices) d.device->ImmediateVertex(v.position[0], v.position[1], v.position[2]);
    d.device->ImmediateEnd();
    // Both benchmarks wait for the driver, so the GPU work counts on both sides.
    glFinish();
  }
}
BENCHMARK(BM_ImmediateMode100kVertices)->Unit(benchmark::kMillisecond);

void BM_OneDrawArrays100kVertices(benchmark::State& state) {
  Drawing& d = GetDrawing();
  if (!d.ready) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  // A byte pointer, so the color array can start at byte 24 of each vertex, with the whole struct
  // as the stride.
  const char* base = reinterpret_cast<const char*>(d.vertices.data());
  for (auto _ : state) {
    // With no buffer object bound, the pointers below are read as client memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ImmediateVertex), base);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImmediateVertex), base + 24);
    glDrawArrays(GL_TRIANGLES, 0, kVertices);
    // Both client states are turned off again, so each iteration starts from the same state.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glFinish();
  }
}
BENCHMARK(BM_OneDrawArrays100kVertices)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double immediate = 0, arrays = 0;
    // Nothing is printed unless both times are found and the divisor is positive.
    if (!times.Time(kImmediateName, immediate) || !times.Time(kDrawArraysName, arrays) || arrays <= 0.0) return;
    std::printf("immediate mode / one glDrawArrays: %.2fx (%.3f ms against %.3f ms, %d vertices)\n",
                immediate / arrays, immediate, arrays, kVertices);
  });
}
