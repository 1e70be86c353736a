#pragma once
// What the mesh tests share: the registered engine classes, a device on the
// headless context, and small meshes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/GLSupport/GLESTestContext.h"

void EnsureMeshTestClassesRegistered();

// A mesh made as scripts make one (instance id, Reset, PostLoad mode 4).
Mesh* NewTestMesh();

// Tests that need the shared vertex buffer: a device on the test context,
// drawing into a small framebuffer. Every mesh made with NewTestMesh is
// destroyed at the end.
class MeshDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Mesh* MakeMesh();
  std::vector<Mesh*> meshes;
  std::unique_ptr<TestFramebuffer> framebuffer;
};

// A quad of four vertices at z 0 spanning [x0, x1] x [y0, y1], two triangles
// (0 1 2, 0 2 3) in submesh 0.
void FillQuad(Mesh& mesh, float x0, float y0, float x1, float y1);
