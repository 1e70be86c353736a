#pragma once
// Projector: the behaviour that projects its material onto the renderers
// in front of it (a slide projector, a blob shadow). While enabled on an
// active game object it is a renderable of the render manager, drawn at the
// queue its material had when it joined; each time it is drawn it finds
// the renderers inside both its own frustum and the current camera's and
// draws them once more with its material and the three "_Projector*"
// matrices. Nothing is cached between frames. Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Material;
struct SceneNode;

class Projector : public Behaviour, public Renderable {
  REGISTER_DERIVED_CLASS(Projector, Behaviour)
  DECLARE_OBJECT_SERIALIZE(Projector)

 public:
  Projector(BaseAllocator* allocator, ObjectCreationMode mode);
  // Leaves the render manager's renderables when still among them.
  ~Projector() override;
  static void InitializeClass() {}
  static void CleanupClass() {}

  // Every field but the material back to its default.
  void Reset() override;
  // Joins the renderables at the material's queue (2501 for queue 2000 or
  // no material); the queue stays until the projector joins again.
  void AddToManager() override;
  void RemoveFromManager() override;

  // Draws the receivers of the current camera; nothing without a material
  // or when the camera does not render the projector's layer.
  void Render() override;

  // Orthographic over (size * aspect) x size half extents, else perspective.
  Matrix4x4f GetProjectionMatrix() const;
  // The receiver matrices for the projector's world-to-local matrix without
  // scale: to the image's texture coordinates, to z / far and to
  // (z - near) / (far - near) in the first coordinate.
  void GetReceiverMatrices(const Matrix4x4f& worldToLocal, Matrix4x4f& projector, Matrix4x4f& distance,
                           Matrix4x4f& clip) const;

  float GetNearClipPlane() const { return m_NearClipPlane; }
  void SetNearClipPlane(float value) { m_NearClipPlane = value; }
  float GetFarClipPlane() const { return m_FarClipPlane; }
  void SetFarClipPlane(float value) { m_FarClipPlane = value; }
  float GetFieldOfView() const { return m_FieldOfView; }
  void SetFieldOfView(float value) { m_FieldOfView = value; }
  float GetAspectRatio() const { return m_AspectRatio; }
  void SetAspectRatio(float value) { m_AspectRatio = value; }
  bool GetOrthographic() const { return m_Orthographic; }
  void SetOrthographic(bool value) { m_Orthographic = value; }
  float GetOrthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float value) { m_OrthographicSize = value; }
  uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
  void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
  // The material, or null when the reference does not resolve to one.
  Material* GetMaterial() const;
  int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
  // Stores the reference only (0 for null): the queue changes on the next join.
  void SetMaterialInstanceID(int instanceID);
  // The queue the projector joined the renderables at; -1 while it is not
  // among them.
  int GetRegisteredQueue() const { return m_RegisteredQueue; }

 private:
  struct DrawContext;
  static void CullCallback(void* userData, SceneNode& node, const Plane* planes, int frame, bool prepared);
  void DrawReceiver(DrawContext& context, SceneNode& node);

  float m_NearClipPlane = 0.1f;
  float m_FarClipPlane = 100.0f;
  float m_FieldOfView = 60.0f;
  float m_AspectRatio = 1.0f;
  bool m_Orthographic = false;
  float m_OrthographicSize = 10.0f;
  ClassIDPPtr<ClassID(Material)> m_Material;
  BitField m_IgnoreLayers;
  int m_RegisteredQueue = -1;
};

template <class TransferFunction>
void Projector::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 2);
  transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kMetaSetting);
  transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kMetaSetting);
  transfer.Transfer(m_FieldOfView, "m_FieldOfView", kMetaSetting);
  transfer.Transfer(m_AspectRatio, "m_AspectRatio");
  transfer.Transfer(m_Orthographic, "m_Orthographic");
  transfer.Align();
  transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
  transfer.Transfer(m_Material, "m_Material", kMetaSetting);
  transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
