// Screenshots read back from the real context and written as PNG, checked by
// decoding the file with libpng against the colours the test cleared.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/iPhone_GlesSupport.h"
#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/File.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Hands InitializeGfxDevice a GLES device built on whatever context is current. SetUp installs
// this host before initialising, and TearDown clears it after DestroyGfxDevice.
class DeviceHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};

// Both sizes are even, so each quadrant is exactly 16 by 12 pixels.
constexpr int kWidth = 32, kHeight = 24;

// The screen's quadrants, in GL's bottom-up coordinates.
void ExpectedColour(int x, int glY, unsigned char out[3]) {
  // The quadrant is chosen against the half sizes. For example, x=20, glY=5 is right and not top,
  // so the colour is (0,255,0), green. x=3, glY=20 is top and not right, so only blue is set.
  const bool right = x >= kWidth / 2, top = glY >= kHeight / 2;
  out[0] = (!top && !right) || (top && right) ? 255 : 0;  // red bottom-left, white top-right
  out[1] = (!top && right) || (top && right) ? 255 : 0;   // green bottom-right
  out[2] = top ? 255 : 0;                                 // blue top-left
}

class CaptureScreenshotTest : public ::testing::Test {
 protected:
  // The context must exist before anything else. The window rectangle matches the whole screen, so
  // a default shot covers every pixel. The host is set before InitializeGfxDevice, because the
  // device comes from it. The offscreen framebuffer is left bound, so DrawQuadrants clears into
  // it.
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    m_RenderManager = static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
    m_RenderManager->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
    SetGfxDeviceHost(&m_Host);
    ASSERT_TRUE(InitializeGfxDevice());
    // The frame: a colour renderbuffer with the four quadrants.
    glGenRenderbuffersOES(1, &m_Renderbuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffer);
    // RGBA8 storage of the full screen size, so every pixel the window rectangle can address
    // exists.
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
    glGenFramebuffersOES(1, &m_Framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_Renderbuffer);
    DrawQuadrants();
  }
  void TearDown() override {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glDeleteFramebuffersOES(1, &m_Framebuffer);
    glDeleteRenderbuffersOES(1, &m_Renderbuffer);
    // Drains any request a test left queued, so the next test starts with HasQueuedScreenshot
    // false, as the first test checks.
    TakeQueuedScreenshot();
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    // The failure test may already have removed the manager and nulled the pointer.
    if (m_RenderManager) RemoveTestManager(m_RenderManager, ManagerContext::kRenderManager);
  }

  static void DrawQuadrants() {
    glEnable(GL_SCISSOR_TEST);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      // Quadrants 0 to 3 map to bottom-left, bottom-right, top-left and top-right. For quadrant 3:
      // 3%2*32/2 = 16 and 3/2*24/2 = 12. The colour is read from ExpectedColour at that corner, so
      // drawing and checking share one rule.
      const int x = quadrant % 2 * kWidth / 2, y = quadrant / 2 * kHeight / 2;
      unsigned char c[3];
      ExpectedColour(x, y, c);
      glScissor(x, y, kWidth / 2, kHeight / 2);
      glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 0.5f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Turned off so later full-framebuffer clears, such as the grey one in the present test, are
    // not clipped.
    glDisable(GL_SCISSOR_TEST);
  }

  // Every pixel of the file against the screen rectangle it shows.
  static void ExpectScreen(const Png& png, int left, int bottom, int width, int height) {
    // The size checks abort before the loop, so At is never indexed outside the decoded image.
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        unsigned char expected[3];
        // PNG row 0 is the top, so row y is GL row bottom+height-1-y. With bottom 0 and height 24,
        // row 0 is GL row 23.
        ExpectedColour(left + x, bottom + height - 1 - y, expected);
        // Mismatched channels are summed over all pixels and checked once, so a bad image yields
        // one failure with a count.
        for (int c = 0; c < 3; ++c) wrong += png.At(x, y)[c] != expected[c];
      }
    EXPECT_EQ(wrong, 0);
  }

  DeviceHost m_Host;
  // Null once a test removes the manager, which TearDown respects.
  RenderManager* m_RenderManager = nullptr;
  GLuint m_Renderbuffer = 0, m_Framebuffer = 0;
};

TEST_F(CaptureScreenshotTest, TheWindowRectangleIsWrittenUprightAsRGB) {
  const std::string path = TestTemporaryPath("whole.png");
  EXPECT_FALSE(HasQueuedScreenshot());
  QueueScreenshot(path);
  EXPECT_TRUE(HasQueuedScreenshot());
  EXPECT_TRUE(IsScreenshotPending());
  ConsoleCapture console;
  TakeQueuedScreenshot();
  EXPECT_FALSE(HasQueuedScreenshot());
  EXPECT_EQ(console.Text(), "");
  const Png png = ReadPng(path);
  ExpectScreen(png, 0, 0, kWidth, kHeight);
  // The top row of the screen comes first: blue at the top left.
  EXPECT_EQ(png.At(0, 0)[2], 255);
  EXPECT_EQ(png.At(0, 0)[0], 0);
}

TEST_F(CaptureScreenshotTest, ARelativePathIsRelativeToTheWorkingFolder) {
  // As the player's --out gives it: not joined to the engine's base folder.
  const std::filesystem::path folder = TestTemporaryPath("relative-shots");
  std::filesystem::create_directories(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::string base = GetBaseFolder();
  // A different base folder makes sure the relative name is resolved against the working folder,
  // not the base.
  SetBaseFolder(TestTemporaryPath("some-bundle"));
  std::filesystem::current_path(folder);
  QueueScreenshot("shot.png");
  ConsoleCapture console;
  TakeQueuedScreenshot();
  // The working folder and base are restored before any check, since an ASSERT inside ExpectScreen
  // returns early and would skip a later restore.
  std::filesystem::current_path(previous);
  SetBaseFolder(base);
  EXPECT_EQ(console.Text(), "");
  ExpectScreen(ReadPng((folder / "shot.png").string()), 0, 0, kWidth, kHeight);
}

TEST_F(CaptureScreenshotTest, APartOfTheScreenIsTakenByTruncatedCoordinates) {
  // Each value is truncated: 4.7 to 4, 6.2 to 6, 16.9 to 16 and 12.5 to 12. The file therefore
  // holds 16 by 12 pixels, starting at column 4 and GL row 6.
  m_RenderManager->SetWindowRect(Rectf(4.7f, 6.2f, 16.9f, 12.5f));
  const std::string path = TestTemporaryPath("part.png");
  QueueScreenshot(path);
  TakeQueuedScreenshot();
  ExpectScreen(ReadPng(path), 4, 6, 16, 12);
}

TEST_F(CaptureScreenshotTest, OnlyTheLastRequestOfAFrameIsWritten) {
  const std::string first = TestTemporaryPath("first.png"), second = TestTemporaryPath("second.png");
  QueueScreenshot(first);
  QueueScreenshot(second);
  TakeQueuedScreenshot();
  // The first request is replaced, not queued, so its file never appears.
  EXPECT_FALSE(std::filesystem::exists(first));
  ExpectScreen(ReadPng(second), 0, 0, kWidth, kHeight);
  // Nothing queued: nothing happens.
  ConsoleCapture console;
  // A second take with nothing queued prints nothing.
  TakeQueuedScreenshot();
  EXPECT_EQ(console.Text(), "");
}

TEST_F(CaptureScreenshotTest, FailuresAreReportedAndForgetTheRequest) {
  {
    const std::string path = TestTemporaryPath("missing-folder/shot.png");
    QueueScreenshot(path);
    ConsoleCapture console;
    TakeQueuedScreenshot();
    // The store failure is reported once, and the message names the capture source file.
    EXPECT_EQ(console.Count("Failed to store screen shot"), 1) << console.Text();
    EXPECT_EQ(console.Count("Runtime/Misc/CaptureScreenshot"), 1) << console.Text();
    EXPECT_FALSE(HasQueuedScreenshot());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  for (bool withoutManager : {false, true}) {
    // An empty window rectangle, or no render manager: nothing to read.
    if (withoutManager) {
      RemoveTestManager(m_RenderManager, ManagerContext::kRenderManager);
      m_RenderManager = nullptr;
    } else {
      // A width of 0.5 truncates to 0, giving an empty rectangle.
      m_RenderManager->SetWindowRect(Rectf(0, 0, 0.5f, 10));
    }
    const std::string path = TestTemporaryPath("unread.png");
    QueueScreenshot(path);
    ConsoleCapture console;
    TakeQueuedScreenshot();
    // Both an empty rectangle and a missing manager report a capture failure and write nothing.
    EXPECT_EQ(console.Count("Failed to capture screen shot"), 1) << console.Text();
    EXPECT_FALSE(HasQueuedScreenshot());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

class TestDocuments : public ApplicationFolderProvider {
 public:
  // An empty folder string is used at the end of the Documents test to mean that no Documents
  // folder is known.
  std::string DocumentsDirectoryPath() override { return folder; }
  std::string folder;
};

TEST_F(CaptureScreenshotTest, RequestsNameFilesInsideTheDocumentsFolder) {
  TestDocuments documents;
  documents.folder = TestTemporaryPath("Documents");
  // The subfolder must exist, since storing into a missing folder fails.
  ASSERT_TRUE(CreateDirectoryRecursive(documents.folder + "/shots"));
  SetApplicationFolderProvider(&documents);
  struct Case {
    const char* name;
    const char* written;  // below the Documents folder; null: refused
  };
  // A leading slash is dropped and "." is removed. Any name with ".." is refused, including
  // "shots/..", which names the Documents folder itself.
  const Case cases[] = {
      {"shot.png", "shot.png"},
      {"shots/in-folder.png", "shots/in-folder.png"},
      {"/rooted.png", "rooted.png"},
      {"shots/./dot.png", "shots/dot.png"},
      {"../escape.png", nullptr},
      {"shots/../../escape.png", nullptr},
      {"shots/..", nullptr},
      {"..", nullptr},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    RequestScreenshot(c.name);
    // Only accepted names leave a request pending.
    EXPECT_EQ(IsScreenshotPending(), c.written != nullptr) << c.name;
    EXPECT_EQ(console.Count("the file name must stay inside the Documents folder"), c.written ? 0 : 1)
        << c.name << console.Text();
    // Each accepted request is written before the next case. After a refusal this takes nothing.
    TakeQueuedScreenshot();
    if (c.written) ExpectScreen(ReadPng(documents.folder + "/" + c.written), 0, 0, kWidth, kHeight);
  }
  // escape.png would land beside Documents in the temporary folder if a refused name had been
  // written.
  EXPECT_FALSE(std::filesystem::exists(TestTemporaryPath("escape.png")));

  // Two requests in one frame: the last is written. A refused one in
  // between changes nothing.
  RequestScreenshot("first.png");
  RequestScreenshot("second.png");
  {
    // Swallows the refusal message. The refused request leaves second.png queued.
    ConsoleCapture console;
    RequestScreenshot("../third.png");
  }
  TakeQueuedScreenshot();
  EXPECT_FALSE(std::filesystem::exists(documents.folder + "/first.png"));
  ExpectScreen(ReadPng(documents.folder + "/second.png"), 0, 0, kWidth, kHeight);

  // No Documents folder known: nothing to write into.
  documents.folder.clear();
  ConsoleCapture console;
  RequestScreenshot("shot.png");
  EXPECT_FALSE(IsScreenshotPending());
  EXPECT_EQ(console.Count("the file name must stay inside the Documents folder"), 1);
  // The provider points at a local, so it is cleared before the local goes out of scope.
  SetApplicationFolderProvider(nullptr);
}

bool AllocateFromTestLayer(const shell::GLLayer& layer) {
  // Passed to CreateSurfaceColorBuffer as its allocator. The storage comes from the test GL
  // context, sized by the layer.
  return GetTestGLContext().RenderbufferStorageFromDrawable(layer);
}

TEST_F(CaptureScreenshotTest, ThePresentTakesItFromTheSurfacesDefaultFramebuffer) {
  GlesSurface surface;
  surface.colorFormat = GL_RGBA8_OES;
  surface.width = kWidth;
  surface.height = kHeight;
  shell::GLLayer layer;
  layer.width = kWidth;
  layer.height = kHeight;
  CreateSurfaceColorBuffer(&surface, layer, &AllocateFromTestLayer);
  CreateSurfaceDepthAndMSAABuffers(&surface);
  // Clears into the surface's framebuffer, which the buffer creation above leaves bound.
  DrawQuadrants();

  // Another framebuffer is bound when the frame is presented: the file shows
  // the surface, and the binding is given back.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
  // Grey fills m_Framebuffer, so a file read from it would fail ExpectScreen.
  glClearColor(0.2f, 0.2f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::string path = TestTemporaryPath("present.png");
  QueueScreenshot(path);
  ResolveAndDiscardSurface(&surface);
  // The present consumes the request.
  EXPECT_FALSE(IsScreenshotPending());
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  // The framebuffer bound before the present is bound again afterwards.
  EXPECT_EQ(static_cast<GLuint>(bound), m_Framebuffer);
  ExpectScreen(ReadPng(path), 0, 0, kWidth, kHeight);
  // The surface buffers are freed here, since TearDown only deletes the fixture's own framebuffer
  // and renderbuffer.
  DestroySurfaceBuffers(&surface);
}

}  // namespace
