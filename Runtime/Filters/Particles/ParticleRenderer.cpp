/*
 * Draws an emitter's particles as quads in one dynamic vertex chunk. It reads the particle array
 * and frame state of the ParticleEmitter on its game object. UpdateSceneNode derives visibility
 * from the particle count, and the AABB methods pad the frame bounds into world or local space.
 * Render builds four view-space vertices per particle for the stretch mode, optionally sorting
 * back to front, and picks a UV tile from each particle's remaining life. UpdateUVTiles rebuilds
 * m_UVFrames from the tile counts, and Render relies on that table matching them.
 */
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(ParticleRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

namespace {

// Half a unit square's diagonal: a quad of side s rotated any way stays within s times this of its
// centre.
const float kHalfSqrt2 = 0.70710677f;

// The depths of the sorted mode and the order they give, shared by every
// renderer and used only inside one Render call.
std::vector<float> gParticleDistances;
std::vector<std::pair<float, uint32_t>> gParticleOrder;
// Swapped with the emitter's array, so the sorted order becomes the array's order and the old
// storage is reused next time.
ParticleArray gSortedParticles;

// Returns 0 for a zero input instead of infinity, so a direction scaled by it collapses to zero.
float InvSqrt(float value) { return value == 0.0f ? 0.0f : 1.0f / std::sqrt(value); }

struct ParticleVertex {
  Vector3f position;
  Vector3f normal;
  ColorRGBA32 color;
  float u, v;
};
// Position, normal, colour and UV take 12 + 12 + 4 + 8 bytes.
static_assert(sizeof(ParticleVertex) == 36, "the dynamic buffer's vertex layout");

// Sorts the particles back to front by view depth, keeping the order of
// equal depths (the order a gnome sort of the depths gives).
void SortBackToFront(ParticleArray& particles, const Matrix4x4f& m) {
  const size_t count = particles.size();
  if (gParticleDistances.size() < count) gParticleDistances.resize(count);
  gParticleOrder.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Vector3f& p = particles[i].position;
    // Only the depth row is used, without its translation entry; that entry would shift every
    // depth equally and so cannot change the order.
    gParticleDistances[i] = m[2] * p.x + m[6] * p.y + m[10] * p.z;
    gParticleOrder[i] = std::make_pair(gParticleDistances[i], uint32_t(i));
  }
  // Ascending depth puts the most negative view z first, which Render's depth limit treats as in
  // front of the camera.
  std::stable_sort(gParticleOrder.begin(), gParticleOrder.end(),
                   [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) {
                     return a.first < b.first;
                   });
  bool moved = false;
  // When the stable sort left every index in place, no copy is made.
  for (size_t i = 0; i < count && !moved; ++i) moved = gParticleOrder[i].second != i;
  if (!moved) return;
  gSortedParticles.resize(count);
  for (size_t i = 0; i < count; ++i) {
    gSortedParticles[i] = particles[gParticleOrder[i].second];
    // Distances are rewritten to follow the reordered array.
    gParticleDistances[i] = gParticleOrder[i].first;
  }
  particles.swap(gSortedParticles);
}

}  // namespace

unsigned GetParticleUVFrame(float energy, float startEnergy, int framesTotal, int frames) {
  float t = energy / startEnergy;
  // t is the fraction of life left, clamped to 0..1, and a NaN ratio becomes 0. For example, with
  // 4 tiles and 2 cycles framesTotal is 8; at half life 8 × 0.5 = 4, and 4 % 4 gives frame 0,
  // which starts the second cycle.
  t = t > 1.0f ? 1.0f : (t >= 0.0f ? t : 0.0f);
  return unsigned(float(framesTotal) * (1.0f - t)) % unsigned(frames);
}

float GetNearPlaneWorldWidth(Camera& camera) {
  const Rectf rect = camera.GetPixelRect();
  const float nearClip = camera.GetNear();
  const Vector3f left = camera.ScreenToWorldPoint(Vector3f(rect.x, rect.y, nearClip));
  const Vector3f right = camera.ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, nearClip));
  // The near plane's world width along the pixel rect's bottom edge; Render scales it by
  // m_MaxParticleSize to cap quad sizes.
  return Magnitude(right - left);
}

ParticleRenderer::ParticleRenderer(BaseAllocator* allocator, ObjectCreationMode mode)
    : Renderer(allocator, mode, kRendererParticle) {
  // Stays invisible until UpdateSceneNode finds particles.
  m_Visible = false;
}

void ParticleRenderer::Reset() {
  Renderer::Reset();
  m_CameraVelocityScale = 0.0f;
  m_StretchParticles = kBillboard;
  m_LengthScale = 2.0f;
  m_VelocityScale = 0.0f;
  m_MaxParticleSize = 0.25f;
  m_UVAnimation = UVAnimation();
}

void ParticleRenderer::PostLoad(int mode) {
  Renderer::PostLoad(mode);
  UpdateUVTiles();
}

void ParticleRenderer::CheckConsistency() {
  Renderer::CheckConsistency();
  if (m_MaxParticleSize <= 0.0f) m_MaxParticleSize = 0.0f;
  // Tile counts below 2 become 1, which is a single untiled frame.
  if (m_UVAnimation.xTile < 2) m_UVAnimation.xTile = 1;
  if (m_UVAnimation.yTile < 2) m_UVAnimation.yTile = 1;
  if (m_UVAnimation.cycles <= 0.0f) m_UVAnimation.cycles = 0.0f;
  // Repairs of values that would draw garbage or overflow the int products
  // of the frame arithmetic.
  bool repaired = false;
  if (m_StretchParticles < kBillboard || m_StretchParticles > kVerticalBillboard) {
    m_StretchParticles = kBillboard;
    repaired = true;
  }
  for (int32_t* tile : {&m_UVAnimation.xTile, &m_UVAnimation.yTile}) {
    if (*tile > kMaxTiles) {
      *tile = kMaxTiles;
      repaired = true;
    }
  }
  // Keeps frames × cycles within int in Render. With 10×10 tiles, INT_MAX / 100 is 21474836, and
  // half of that is 10737418 cycles.
  const float maxCycles = float(INT_MAX / (m_UVAnimation.xTile * m_UVAnimation.yTile)) * 0.5f;
  // Written as !(<=) so that NaN is caught as well; NaN becomes 0.
  if (!(m_UVAnimation.cycles <= maxCycles)) {
    m_UVAnimation.cycles = std::isnan(m_UVAnimation.cycles) ? 0.0f : maxCycles;
    repaired = true;
  }
  if (repaired)
    ReportLogMessageString("ParticleRenderer: a stretch mode outside 0..5, or tiles or cycles too large, were repaired", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
}

void ParticleRenderer::UpdateUVTiles() {
  if (m_UVAnimation.xTile <= 0) m_UVAnimation.xTile = 1;
  if (m_UVAnimation.yTile <= 0) m_UVAnimation.yTile = 1;
  const int xTile = std::min<int>(m_UVAnimation.xTile, kMaxTiles);
  const int yTile = std::min<int>(m_UVAnimation.yTile, kMaxTiles);
  int frames = xTile * yTile;
  const float w = 1.0f / float(xTile), h = 1.0f / float(yTile);
  m_UVFrames.clear();
  // A single tile yields an empty table, so Render uses the full 0..1 UVs and skips the lookup.
  if (frames == 1) frames = 0;
  m_UVFrames.resize(size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const int row = i / xTile;
    const int column = i - row * xTile;
    // Rows run from the top of the texture down. With 2×2 tiles, frame 0 starts at (0, 0.5) and
    // frame 2 at (0, 0).
    m_UVFrames[size_t(i)] = Rectf(float(column) * w, (1.0f - h) - float(row) * h, w, h);
  }
}

ParticleEmitter* ParticleRenderer::GetEmitter() const {
  return GetGameObjectPtr() ? GetGameObject().QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateSceneNode() {
  if (ParticleEmitter* emitter = GetEmitter()) {
    // Set directly: this runs inside the pending-renderer pass.
    m_Visible = !emitter->GetParticles().empty();
    // Bounds are re-read only while particles exist.
    if (m_Visible) BoundsChanged();
  } else {
    SetPendingSceneUpdate(false);
  }
  Renderer::UpdateSceneNode();
}

void ParticleRenderer::GetPaddedMinMax(const ParticleEmitter& emitter, Vector3f& min, Vector3f& max) const {
  const ParticleFrameState& state = emitter.GetFrameState();
  MinMaxAABB box = state.bounds;
  if (m_StretchParticles == kStretchedBackward) {
    for (const Particle& p : emitter.GetParticles()) {
      const float speedSquared = SqrMagnitude(p.velocity);
      if (speedSquared > 1e-5f) {
        // Stretched-backward quads reach back to position − velocity × k, so each tail is added to
        // the box. Here k comes from the particle velocity alone, without the camera term Render
        // subtracts.
        const float k = m_VelocityScale + m_LengthScale * p.size * InvSqrt(speedSquared);
        box.Encapsulate(p.position - p.velocity * k);
      }
    }
  }
  // Half the diagonal of the largest particle covers a quad at any rotation.
  const float pad = state.maxParticleSize * kHalfSqrt2;
  min = box.m_Min - Vector3f(pad, pad, pad);
  max = box.m_Max + Vector3f(pad, pad, pad);
}

void ParticleRenderer::GetWorldAABB(AABB& out) const {
  const ParticleEmitter* emitter = GetEmitter();
  if (!emitter) {
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return;
  }
  Vector3f min, max;
  GetPaddedMinMax(*emitter, min, max);
  const AABB box((min + max) * 0.5f, (max - min) * 0.5f);
  if (emitter->GetFrameState().useWorldSpace) {
    out = box;
  } else {
    Vector3f position;
    Quaternionf rotation;
    GetRenderTransform().GetPositionAndRotation(position, rotation);
    // Local-space bounds are carried to world space with position and rotation only.
    TransformAABB(box, position, rotation, out);
  }
}

void ParticleRenderer::GetLocalAABB(AABB& out) const {
  const ParticleEmitter* emitter = GetEmitter();
  if (!emitter) {
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return;
  }
  Vector3f min, max;
  GetPaddedMinMax(*emitter, min, max);
  const AABB box((min + max) * 0.5f, (max - min) * 0.5f);
  if (emitter->GetFrameState().useWorldSpace) {
    Vector3f position;
    Quaternionf rotation;
    GetRenderTransform().GetPositionAndRotation(position, rotation);
    // World-space bounds are brought into the object's frame for the local box.
    InverseTransformAABB(box, position, rotation, out);
  } else {
    out = box;
  }
}

void ParticleRenderer::Render(int /*subsetIndex*/, const ChannelBindingSet& channels) {
  ParticleEmitter* emitter = GetEmitter();
  if (!emitter || emitter->GetParticles().empty()) return;
  RenderManager* renderManager = GetRenderManager();
  Camera* camera = renderManager ? renderManager->GetCurrentCamera() : nullptr;
  if (!camera) return;
  ParticleArray& particles = emitter->GetParticles();
  GfxDevice& device = GetGfxDevice();
  const Transform& transform = GetRenderTransform();

  const Transform* cameraTransform = camera->GetGameObjectPtr()
                                         ? camera->GetGameObject().QueryComponent<Transform>()
                                         : nullptr;
  int mode = m_StretchParticles;
  // Out-of-range stored modes draw as plain billboards.
  if (mode < kBillboard || mode > kVerticalBillboard) mode = kBillboard;
  Vector3f right(1, 0, 0), up(0, 0, 1);
  // The quad stands upright on world y, and right is perpendicular to it and to the camera's
  // forward, so it turns only about y. Otherwise right and up span the horizontal x–z plane.
  if (mode == kVerticalBillboard) {
    Matrix3x3f cameraRotation;
    QuaternionToMatrix(cameraTransform ? cameraTransform->GetRotation() : Quaternionf::identity(), cameraRotation);
    const Vector3f forward = cameraRotation.MultiplyVector3(Vector3f(0, 0, 1));
    up = Vector3f(0, 1, 0);
    right = NormalizeOrZero(Cross(up, forward));
  }

  Matrix4x4f m;
  Vector3f cameraVelocity;
  // Local-space particles go through view × object-to-world without scale, and the camera velocity
  // is brought into object space to match their velocities.
  if (emitter->GetFrameState().useWorldSpace) {
    m = device.GetViewMatrix();
    cameraVelocity = camera->GetVelocity();
  } else {
    const Matrix4x4f object = transform.GetLocalToWorldMatrixNoScale();
    MultiplyMatrices4x4_VFP(device.GetViewMatrix().GetPtr(), object.GetPtr(), m.GetPtr());
    cameraVelocity = transform.InverseTransformDirection(camera->GetVelocity());
  }

  const float width = GetNearPlaneWorldWidth(*camera) * m_MaxParticleSize;
  const bool orthographic = camera->GetOrthographic();
  // Perspective limits grow with distance. For example, with near 0.3, a particle at z = −3 may be
  // 10 × width.
  const float perDepth = -width / camera->GetNear();
  auto limit = [&](float z) { return orthographic ? width : z * perDepth; };

  // Sorting reorders the emitter's own array before the vertices are written.
  if (mode == kSortedBillboard) SortBackToFront(particles, m);

  const int frames = int(m_UVFrames.size());
  const int framesTotal = int(float(frames) * m_UVAnimation.cycles);

  const size_t count = particles.size();
  DynamicVBO& chunk = device.GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  // Four vertices per particle; when no chunk is granted, nothing is drawn.
  if (!chunk.GetChunk(0xF, uint32_t(4 * count), 0, kPrimitiveQuads, &vertexMemory, &indexMemory)) return;
  ParticleVertex* out = static_cast<ParticleVertex*>(vertexMemory);

  if (mode == kSortedBillboard) mode = kBillboard;
  // After setup, sorted quads draw as billboards, and vertical quads use the plane path with the
  // right and up computed above.
  if (mode == kVerticalBillboard) mode = kHorizontalBillboard;
  bool rotated = false;
  const bool swapColor = GetGraphicsCaps().needsBGRAVertexColors;
  const Vector3f normal(0, 0, 1);

  for (size_t i = 0; i < count; ++i) {
    const Particle& p = particles[i];
    // Once any particle has a non-zero rotation, every later one takes the rotated path. At
    // rotation 0 that path gives the same corners.
    if (!rotated && p.rotation != 0.0f && (mode == kBillboard || mode == kHorizontalBillboard)) rotated = true;
    Vector3f corner[4];
    const Vector3f view = m.MultiplyPoint3(p.position);
    if (mode == kBillboard) {
      const float h = std::min(p.size, limit(view.z)) * 0.5f;
      if (!rotated) {
        corner[0] = Vector3f(view.x - h, view.y + h, view.z);
        corner[1] = Vector3f(view.x + h, view.y + h, view.z);
        corner[2] = Vector3f(view.x + h, view.y - h, view.z);
        corner[3] = Vector3f(view.x - h, view.y - h, view.z);
      } else {
        const float c = cosf(p.rotation), n = sinf(p.rotation);
        const float ox[4] = {-h, h, h, -h}, oy[4] = {h, h, -h, -h};
        for (int k = 0; k < 4; ++k)
          corner[k] = Vector3f(view.x + ox[k] * c + oy[k] * n, view.y - ox[k] * n + oy[k] * c, view.z);
      }
    } else if (mode == kHorizontalBillboard) {
      // Both plane forms clamp at the depth of the plane quad, so that a
      // rotated quad at rotation 0 is exactly the plane quad.
      const float h = std::min(p.size, limit(view.z - kHalfSqrt2 * p.size)) * 0.5f;
      if (!rotated) {
        corner[0] = m.MultiplyPoint3(p.position - right * h + up * h);
        corner[1] = m.MultiplyPoint3(p.position + right * h + up * h);
        corner[2] = m.MultiplyPoint3(p.position + right * h - up * h);
        corner[3] = m.MultiplyPoint3(p.position - right * h - up * h);
      } else {
        // The rotated billboard's corners in the plane's axes.
        const float c = cosf(p.rotation), n = sinf(p.rotation);
        const float ox[4] = {-h, h, h, -h}, oy[4] = {h, h, -h, -h};
        for (int k = 0; k < 4; ++k)
          corner[k] = m.MultiplyPoint3(p.position + right * (ox[k] * c + oy[k] * n) + up * (-ox[k] * n + oy[k] * c));
      }
    } else {
      const Vector3f v = p.velocity - cameraVelocity * m_CameraVelocityScale;
      const float speedSquared = SqrMagnitude(v);
      // The stretch length along v becomes speed × m_VelocityScale + m_LengthScale × size. Below
      // 1e-5 squared speed there is no stretch.
      const float k = speedSquared > 1e-5f ? m_VelocityScale + m_LengthScale * p.size * InvSqrt(speedSquared) : 0.0f;
      if (mode == kStretched) {
        const Vector3f a = view;
        const Vector3f b = m.MultiplyPoint3(p.position + v * k);
        const float h = std::min(p.size, limit(b.z)) * 0.5f;
        float dx = b.x - a.x, dy = b.y - a.y;
        // A degenerate screen direction falls back to x, so the width offset stays defined.
        if (dx * dx + dy * dy < 1e-5f) dx = 1.0f, dy = 0.0f;
        const float scale = h / std::sqrt(dx * dx + dy * dy);
        // This is the screen-space perpendicular, scaled to half the width.
        const float ox = -dy * scale, oy = dx * scale;
        corner[0] = Vector3f(a.x + ox, a.y + oy, a.z);
        corner[1] = Vector3f(b.x + ox, b.y + oy, b.z);
        corner[2] = Vector3f(b.x - ox, b.y - oy, b.z);
        corner[3] = Vector3f(a.x - ox, a.y - oy, a.z);
      } else {
        const Vector3f head = view;
        const Vector3f tail = m.MultiplyPoint3(p.position - v * k);
        const float h = std::min(p.size, limit(tail.z)) * 0.5f;
        const Vector3f dir = head - tail;
        // The x and y of the eye-to-head ray crossed with the stretch direction; if they line up,
        // InvSqrt gives a zero-width quad.
        const float cx = head.y * dir.z - head.z * dir.y;
        const float cy = head.z * dir.x - head.x * dir.z;
        const float s = InvSqrt(cx * cx + cy * cy) * h;
        const float ox = cx * s, oy = cy * s;
        corner[0] = Vector3f(head.x + ox, head.y + oy, head.z);
        corner[1] = Vector3f(tail.x + ox, tail.y + oy, tail.z);
        corner[2] = Vector3f(tail.x - ox, tail.y - oy, tail.z);
        corner[3] = Vector3f(head.x - ox, head.y - oy, head.z);
      }
    }

    float uMin = 0, vMin = 0, uMax = 1, vMax = 1;
    if (frames > 0) {
      // The frame is picked from the energy left, as in GetParticleUVFrame.
      const Rectf& r = m_UVFrames[GetParticleUVFrame(p.energy, p.startEnergy, framesTotal, frames)];
      uMin = r.x, vMin = r.y, uMax = r.x + r.width, vMax = r.y + r.height;
    }
    // Red and blue are swapped where the device expects BGRA vertex colours.
    const ColorRGBA32 color = swapColor ? ColorRGBA32(p.color.b, p.color.g, p.color.r, p.color.a) : p.color;
    // Corners 0 and 1, on the +y side in billboard mode, take the top vMax edge.
    const float us[4] = {uMin, uMax, uMax, uMin}, vs[4] = {vMax, vMax, vMin, vMin};
    for (int k = 0; k < 4; ++k) {
      ParticleVertex& vertex = out[4 * i + size_t(k)];
      vertex.position = corner[k];
      vertex.normal = normal;
      vertex.color = color;
      vertex.u = us[k];
      vertex.v = vs[k];
    }
  }
  chunk.ReleaseChunk(uint32_t(4 * count), 0);
  const Matrix4x4f saved = device.GetViewMatrix();
  // Vertices are already in view space, so the draw uses an identity view and the previous view is
  // restored afterwards; the draw covers 2 × count triangles.
  device.SetViewMatrix(Matrix4x4f::identity);
  chunk.DrawChunk(channels, int(2 * count));
  device.SetViewMatrix(saved);
}
