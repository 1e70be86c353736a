// The pool of temporary render textures: reuse by description (the oldest
// release first), the collection of buffers nobody asked for, the requests
// it refuses and the camera-sized request.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// InitRenderBufferManager installs the global pool that m_Pool points at; TearDown checks that
// cleanup uninstalls it again.
class RenderBufferManagerTest : public RenderTargetTest {
 protected:
  void SetUp() override {
    RenderTargetTest::SetUp();
    InitRenderBufferManager();
    m_Pool = GetRenderBufferManager();
  }
  void TearDown() override {
    CleanupRenderBufferManager();
    EXPECT_EQ(GetRenderBufferManager(), nullptr);
    RenderTargetTest::TearDown();
  }
  // The defaults describe a 256 x 256 buffer with depth format 1, colour format 0 and no cube.
  RenderTexture* Get(int width = 256, int height = 256, int depth = 1, int format = 0, bool cube = false) {
    return m_Pool->GetTempBuffer(width, height, depth, format, cube);
  }
  // Looks the object up by instance id, so a destroyed buffer is tested without dereferencing a
  // dangling pointer.
  static bool Alive(int instanceID) { return InstanceIDToObject(instanceID) != nullptr; }

  RenderBufferManager* m_Pool = nullptr;
};

TEST_F(RenderBufferManagerTest, ReleasedBuffersAreReusedOldestFirst) {
  RenderTexture* first = Get();
  RenderTexture* second = Get();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // Buffers are named by a counter that starts at 1 and counts every buffer the pool creates.
  EXPECT_EQ(std::string(first->GetName()), "TempBuffer 1");
  EXPECT_EQ(std::string(second->GetName()), "TempBuffer 2");
  EXPECT_EQ(first->GetHideFlags(), 4);
  EXPECT_EQ(first->GetWidth(), 256);
  EXPECT_EQ(first->GetDepthFormat(), 1);

  // A used buffer keeps its surfaces through the pool; its settings are fresh.
  RenderTexture::SetActive(first);
  RenderTexture::SetActive(nullptr);
  ASSERT_TRUE(first->IsCreated());
  first->GetSettings().m_FilterMode = 0;
  m_Pool->ReleaseTempBuffer(first);
  EXPECT_EQ(Get(), first);
  EXPECT_TRUE(first->IsCreated());
  // Filter mode 0 was set before the release; reuse hands the buffer back with filter mode 1 and
  // wrap mode 1.
  EXPECT_EQ(first->GetSettings().m_FilterMode, 1);
  EXPECT_EQ(first->GetSettings().m_WrapMode, 1);

  // Two free buffers match: the earlier release comes back first.
  m_Pool->ReleaseTempBuffer(second);
  // Both free buffers match the default description; second was released before first, so it is
  // handed out first.
  m_Pool->ReleaseTempBuffer(first);
  EXPECT_EQ(Get(), second);
  EXPECT_EQ(Get(), first);
  // A different description makes a new buffer.
  struct Case {
    int width, height, depth, format;
  };
  m_Pool->ReleaseTempBuffer(first);
  // Each case differs from first in exactly one of width, height, depth or format, so none of them
  // can be served by the pooled buffer.
  for (const Case& c : {Case{128, 256, 1, 0}, Case{256, 128, 1, 0}, Case{256, 256, 2, 0}, Case{256, 256, 1, 4}}) {
    RenderTexture* other = Get(c.width, c.height, c.depth, c.format);
    EXPECT_NE(other, first);
    m_Pool->ReleaseTempBuffer(other);
  }
  // That makes 6: the two default buffers plus one new buffer for each of the four cases.
  EXPECT_EQ(m_Pool->GetCreatedCount(), 6);
}

TEST_F(RenderBufferManagerTest, UnusedBuffersAreDestroyedAfterFifteenFrames) {
  // Each GarbageCollect advances the frame counter by one, so the release below happens at frame
  // 10.
  for (int frame = 0; frame < 10; ++frame) m_Pool->GarbageCollect();
  ASSERT_EQ(m_Pool->GetFrameCounter(), 10);
  RenderTexture* buffer = Get();
  const int id = buffer->GetInstanceID();
  RenderTexture::SetActive(buffer);
  RenderTexture::SetActive(nullptr);
  m_Pool->ReleaseTempBuffer(buffer);
  // Up to frame 25, which is 15 frames after the release, the buffer survives; the next collection
  // destroys it.
  for (int frame = 11; frame <= 25; ++frame) m_Pool->GarbageCollect();
  EXPECT_EQ(m_Pool->GetFrameCounter(), 25);
  EXPECT_TRUE(Alive(id));
  m_Pool->GarbageCollect();
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(m_Pool->GetFreeCount(), 0u);
  // Its surfaces went with it.
  EXPECT_EQ(GetGfxDevice().GetFrameStats().GetRenderTextureMemory(), 0);

  // A buffer someone else destroyed is skipped, not handed out.
  RenderTexture* gone = Get();
  m_Pool->ReleaseTempBuffer(gone);
  // The destroyed buffer is still in the free list, so the next Get has to step over it and create
  // TempBuffer 3.
  DestroySingleObject(gone);
  RenderTexture* fresh = Get();
  EXPECT_EQ(std::string(fresh->GetName()), "TempBuffer 3");
  // Taken buffers are not collected.
  for (int frame = 0; frame < 20; ++frame) m_Pool->GarbageCollect();
  EXPECT_TRUE(Alive(fresh->GetInstanceID()));
}

TEST_F(RenderBufferManagerTest, RefusedRequestsAndReleases) {
  // A width and height of -1 ask for the current camera's size; with no camera set, nothing is
  // created.
  EXPECT_EQ(Get(-1, -1), nullptr);  // no current camera
  // The cube requests are refused because the sides differ, 96 is not a power of two, or the size
  // comes from a camera.
  EXPECT_EQ(Get(128, 64, 1, 0, true), nullptr);
  EXPECT_EQ(Get(96, 96, 1, 0, true), nullptr);
  EXPECT_EQ(Get(-1, -1, 1, 0, true), nullptr);
  EXPECT_EQ(m_Pool->GetCreatedCount(), 0);

  RenderTexture* buffer = Get();
  m_Pool->ReleaseTempBuffer(buffer);
  ConsoleCapture console;
  // A second release of the same buffer, followed by a release of null: only one warning appears
  // over both calls, and the buffer stays in the free list once.
  m_Pool->ReleaseTempBuffer(buffer);
  m_Pool->ReleaseTempBuffer(nullptr);
  EXPECT_EQ(console.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1)
      << console.Text();
  EXPECT_EQ(m_Pool->GetFreeCount(), 1u);
}

TEST_F(RenderBufferManagerTest, CameraSizedRequestsTakeTheCurrentCamerasPixelRect) {
  Camera* camera = static_cast<Camera*>(Object::CreateInstance(ClassID(Camera)));
  camera->Reset();
  camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.51f));  // 32 x 24.48 of the 64 x 48 window
  m_RenderManager->SetCurrentCamera(camera);
  RenderTexture* buffer = Get(-1, -1);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetWidth(), 32);
  // The height of 24.48 is cut down to 24.
  EXPECT_EQ(buffer->GetHeight(), 24);
  // The -1 applies to one side only: the explicit width stays at 100, and the height comes from
  // the camera.
  RenderTexture* mixed = Get(100, -1);
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->GetWidth(), 100);
  EXPECT_EQ(mixed->GetHeight(), 24);
  m_RenderManager->SetCurrentCamera(nullptr);
  DestroySingleObject(camera);
  // Cleanup destroys taken buffers too.
  const int id = buffer->GetInstanceID();
  // Cleanup also destroys a buffer that was taken and never released.
  m_Pool->Cleanup();
  EXPECT_FALSE(Alive(id));
}

}  // namespace
