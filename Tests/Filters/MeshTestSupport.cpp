/*
 * Shared set-up for the mesh tests: classes are registered through the test start-up, a local host
 * makes the GLES device, and meshes are created the way scripts create them. MeshDeviceTest::SetUp
 * needs the GL context and the 16 by 16 framebuffer before it installs the host and initializes
 * the device. TearDown runs in the opposite order: it destroys the tracked meshes, unbinds client
 * arrays and the array buffer while the device still exists, checks for GL errors, then destroys
 * the device, removes the host and resets the GL state.
 */
#include "Tests/Filters/MeshTestSupport.h"

#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

namespace {

class DeviceHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};
DeviceHost gHost;

}  // namespace

void EnsureMeshTestClassesRegistered() { RunTestStartUp(&RegisterEngineClasses); }

Mesh* NewTestMesh() {
  EnsureMeshTestClassesRegistered();
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  mesh->PostLoad(4);
  return mesh;
}

void MeshDeviceTest::SetUp() {
  EnsureMeshTestClassesRegistered();
  ASSERT_TRUE(EnsureTestGLContext());
  framebuffer.reset(new TestFramebuffer(16, 16));
  // Keeps the console output of device start-up out of the test log while it is in scope.
  ConsoleCapture quiet;
  SetGfxDeviceHost(&gHost);
  ASSERT_TRUE(InitializeGfxDevice());
}

void MeshDeviceTest::TearDown() {
  for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  meshes.clear();
  DisableAllClientArrays();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
  framebuffer.reset();
  ResetTestGLState();
}

Mesh* MeshDeviceTest::MakeMesh() {
  Mesh* mesh = NewTestMesh();
  meshes.push_back(mesh);
  return mesh;
}

void FillQuad(Mesh& mesh, float x0, float y0, float x1, float y1) {
  const Vector3f positions[4] = {Vector3f(x0, y0, 0), Vector3f(x0, y1, 0), Vector3f(x1, y1, 0), Vector3f(x1, y0, 0)};
  ASSERT_TRUE(mesh.SetVertices(positions, 4));
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(mesh.SetTrianglesFrom16Bit(indices, 6, 0, false));
}
