/*
 * Draws a mesh immediately with whatever pass state is current. It saves the device's view and
 * world matrices, switches the view to the current camera's world-to-camera matrix when a render
 * manager and camera exist, and sets up the object matrix. It then draws the chosen submesh, or
 * all of them in order, and restores both saved matrices.
 */
#include "Runtime/Filters/Mesh/DrawMeshNow.h"

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void DrawMeshNow(const ChannelBindingSet& channels, Mesh& mesh, const Matrix4x4f& matrix, int submeshIndex) {
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f view = device.GetViewMatrix();
  const Matrix4x4f world = device.GetWorldMatrix();
  if (const RenderManager* manager = GetRenderManager())
    if (Camera* camera = manager->GetCurrentCamera()) device.SetViewMatrix(camera->GetWorldToCameraMatrix());
  // Uniform scale kind: normals are renormalized, whatever the matrix holds.
  SetupObjectMatrix(matrix, 2);
  // -1 loops over every submesh; any other value goes to DrawMeshSubset as given.
  if (submeshIndex == -1) {
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i) DrawMeshSubset(channels, mesh, static_cast<int>(i));
  } else {
    DrawMeshSubset(channels, mesh, submeshIndex);
  }
  // Restoring both matrices undoes the camera view and the object matrix set above.
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}
