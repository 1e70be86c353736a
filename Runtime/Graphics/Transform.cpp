/*
 * Keeps each Transform's local position, rotation and scale, and derives world values from them by
 * walking the father chain. The walk is either direct or goes through a per-transform cache of the
 * world matrix and its transform-type bits. Every setter stores the local value and then calls
 * SendTransformChanged, which walks the subtree depth first with an explicit stack, clearing each
 * cached matrix and messaging game objects that handle the change. SetParent keeps the father
 * reference and the father's child list in step, and CheckConsistency repairs both after loading.
 * Path lookups share a memo of failed (transform, path) pairs and a nesting limit.
 */
#include "Runtime/Graphics/Transform.h"

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(Transform)

// The object model's scene types live in the engine namespace.
using namespace Korvo;

namespace {

// Walk depth of the cached world-matrix rebuild: this transform and up to 31
// ancestors, kept on the stack so the rebuild never allocates.
constexpr int kWorldMatrixStackSize = 32;
// Nesting of FindBelow calls past which that branch of a search returns null and counts a depth
// cut.
constexpr int kMaxFindDepth = 2000;
// Tolerance under which two scale components, or a component and 1, count as equal in
// RecalculateTransformType.
constexpr float kScaleEpsilon = 1e-4f;

// Plain process-wide counter guarding Find against runaway recursion.
int gFindDepth = 0;

// Raises gFindDepth for the lifetime of one FindBelow call, so every return path, early or not,
// lowers it again.
struct FindDepthGuard {
  FindDepthGuard() { ++gFindDepth; }
  ~FindDepthGuard() { --gFindDepth; }
};

float InverseSafe(float f) { return std::fabs(f) > 1e-5f ? 1.0f / f : 0.0f; }

Vector3f InverseSafe(const Vector3f& v) { return Vector3f(InverseSafe(v.x), InverseSafe(v.y), InverseSafe(v.z)); }

void Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& result) {
  MultiplyMatrices4x4_VFP(a.GetPtr(), b.GetPtr(), result.GetPtr());
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b) {
  Matrix3x3f result = a;
  result *= b;
  return result;
}

Matrix3x3f RotationMatrix(const Quaternionf& q) {
  Matrix3x3f m;
  QuaternionToMatrix(q, m);
  return m;
}

void ZeroIfNotFinite(float& f) {
  if (!IsFinite(f)) f = 0.0f;
}

// The transform named by a loaded reference, looked up without resolving the
// reference: null when the object is missing or is not a Transform, so
// nothing is ever used through a pointer of the wrong class.
Transform* LoadedTransform(int instanceID) {
  if (instanceID == 0) return nullptr;
  return dynamic_korvo_cast<Transform>(InstanceIDToObject(instanceID));
}

// One path search: the (transform, path position) pairs that already failed
// (a null transform stands for the search over the active game objects).
// Without it two roots of one name and "//" in a path make the search
// exponential in the path's length. A failure in which the depth cut took
// part is not remembered: the same pair may succeed when reached at a
// smaller depth.
struct FindSearch {
  std::set<std::pair<const Transform*, const char*>> failed;
  int depthCuts = 0;
};

Transform* FindBelow(const Transform& from, const char* path, FindSearch& search);
Transform* FindByPath(const char* path, FindSearch& search);

}  // namespace

// The child list allocates through the same allocator as the object.
Transform::Transform(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode), m_Children(LabelAllocator<ImmediatePtr<Transform>>(allocator)) {}

Transform::~Transform() = default;

// Identity pose; the type recalculation makes it kNoScaleTransform. This method itself sends no
// change message.
void Transform::Reset() {
  Super::Reset();
  m_LocalRotation = Quaternionf::identity();
  m_LocalPosition = Vector3f::zero;
  m_LocalScale = Vector3f::one;
  RecalculateTransformType();
}

// A load from a file only drops the cached world matrices of the subtree. Other loads also notify
// the hierarchy of a full local change and refresh the scale type.
void Transform::PostLoad(int mode) {
  Super::PostLoad(mode);
  InvalidateWorldMatrixCache();
  if ((mode & kPostLoadFromFile) == 0) {
    SendTransformChanged(kLocalTRSChanged);
    RecalculateTransformType();
  }
}

void Transform::CheckConsistency() {
  Super::CheckConsistency();
  // Non-finite components are zeroed first, so NormalizeSafe never sees NaN or infinity.
  for (int i = 0; i < 4; ++i) ZeroIfNotFinite(m_LocalRotation[i]);
  for (int i = 0; i < 3; ++i) {
    ZeroIfNotFinite(m_LocalPosition[i]);
    ZeroIfNotFinite(m_LocalScale[i]);
  }
  m_LocalRotation = NormalizeSafe(m_LocalRotation);

  // The references are tested by id before anything resolves them: a loaded
  // file may name any object there.
  const int instanceID = GetInstanceID();
  const int fatherID = m_Father.GetInstanceID();
  Transform* father = LoadedTransform(fatherID);
  // Only an id that resolves to a loaded non-Transform object is cleared. An id that names no
  // loaded object is left in place and is treated as no father for the rest of this check.
  if (father == nullptr && fatherID != 0 && InstanceIDToObject(fatherID) != nullptr) {
    ReportLogMessage("CheckConsistency: Transform father is not a Transform", 0, KORVO_FILE, __LINE__, kError,
                     instanceID);
    m_Father = nullptr;
  }

  // A father chain never contains the transform itself; other loops in the
  // chain are broken by their own members' checks.
  if (father != nullptr) {
    std::set<const Transform*> seen;
    // The seen set ends the walk at the first repeated ancestor, so a loop higher up that does not
    // pass through this transform stops the walk instead of spinning.
    for (const Transform* t = father; t != nullptr && seen.insert(t).second;
         t = LoadedTransform(t->m_Father.GetInstanceID())) {
      if (t != this) continue;
      ReportLogMessage("CheckConsistency: Transform is its own ancestor. Removing its father!", 0, KORVO_FILE,
                       __LINE__, kError, instanceID);
      // Every entry carrying this transform's id is removed from the direct father's list.
      TransformComList& siblings = father->m_Children;
      for (size_t i = 0; i < siblings.size();) {
        if (siblings[i].GetInstanceID() == instanceID)
          siblings.erase(siblings.begin() + i);
        else
          ++i;
      }
      m_Father = nullptr;
      father = nullptr;
      break;
    }
  }

  // Stores the resolved pointer back and adds this transform to the father's child list if no
  // entry carries its id, so father and child agree.
  if (father != nullptr) {
    m_Father = father;
    bool listed = false;
    for (const ImmediatePtr<Transform>& entry : father->m_Children) listed = listed || entry.GetInstanceID() == instanceID;
    if (!listed) father->m_Children.push_back(this);
  }

  // i only advances when an entry is kept, since erasing shifts the next entry into slot i. An
  // entry is dropped if it does not load as a Transform, if that transform names another father,
  // or if an earlier entry has the same id; a kept entry is stored back as a resolved pointer.
  for (size_t i = 0; i < m_Children.size();) {
    const int childID = m_Children[i].GetInstanceID();
    Transform* child = LoadedTransform(childID);
    bool duplicate = false;
    for (size_t j = 0; j < i && !duplicate; ++j) duplicate = m_Children[j].GetInstanceID() == childID;
    if (child == nullptr) {
      ReportLogMessage("CheckConsistency: Transform child can't be loaded", 0, KORVO_FILE, 1260, kError,
                       instanceID);
      m_Children.erase(m_Children.begin() + i);
    } else if (child->m_Father.GetInstanceID() != instanceID) {
      m_Children.erase(m_Children.begin() + i);
      ReportLogMessage("CheckConsistency: Transform child has another parent", 0, KORVO_FILE, 1282, kError,
                       childID);
    } else if (duplicate) {
      // Listed twice, it would be destroyed twice with the hierarchy.
      m_Children.erase(m_Children.begin() + i);
      ReportLogMessage("CheckConsistency: Transform child is listed twice", 0, KORVO_FILE, __LINE__, kError, childID);
    } else {
      m_Children[i] = child;
      ++i;
    }
  }
  RecalculateTransformType();
}

// Advertises transform-change support only when a game object exists and would handle
// kTransformChanged; otherwise 0.
uint32_t Transform::GetSupportedMessages() {
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr || !gameObject->WillHandleMessage(kTransformChanged)) return 0;
  return GameObject::kSupportsTransformChanged;
}

// ---------------------------------------------------------------------------
// Types

void Transform::RecalculateTransformType() {
  // Examples: (1,1,1) gives kNoScaleTransform and (2,2,2) kUniformScaleTransform. (-1,-1,-1) and
  // (0,0,0) give non-uniform with the odd-negative bit, (1,2,3) non-uniform alone, and (-1,2,3)
  // non-uniform with the odd-negative bit.
  const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
  if (std::fabs(x - y) < kScaleEpsilon && std::fabs(y - z) < kScaleEpsilon) {
    if (std::fabs(x - 1.0f) < kScaleEpsilon)
      m_LocalTransformType = kNoScaleTransform;
    else if (x > 0.0f)
      m_LocalTransformType = kUniformScaleTransform;
    else
      m_LocalTransformType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
  } else {
    m_LocalTransformType = kNonUniformScaleTransform;
    // "not greater than zero" so that NaN components count as well.
    if (!(x > 0.0f) || !(y > 0.0f) || !(z > 0.0f)) m_LocalTransformType |= kOddNegativeScaleTransform;
  }
}

// Applied to the OR-ed bits of a whole chain: a non-uniform bit removes the uniform one. The
// odd-negative bit survives only if the lossy world scale has an odd count of negative axes, so
// (-1,-1,1) clears it while (-1,1,1) keeps it.
int Transform::CombineTransformType(int type) const {
  if (type & kNonUniformScaleTransform) type &= ~kUniformScaleTransform;
  if (type & kOddNegativeScaleTransform) {
    const Vector3f scale = GetLossyScale();
    const bool odd = ((scale.x < 0.0f) != (scale.y < 0.0f)) != (scale.z < 0.0f);
    if (!odd) type &= ~kOddNegativeScaleTransform;
  }
  return type;
}

// ---------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& position) {
  m_LocalPosition = position;
  SendTransformChanged(kPositionChanged);
}

// Shared by the rotation setters: stores the rotation as given, then notifies the subtree with the
// mask.
void Transform::StoreLocalRotationAndNotify(const Quaternionf& rotation, int mask) {
  m_LocalRotation = rotation;
  SendTransformChanged(mask);
}

void Transform::SetLocalRotation(const Quaternionf& rotation) {
  StoreLocalRotationAndNotify(NormalizeSafe(rotation), kRotationChanged);
}

void Transform::SetLocalRotationUnnormalized(const Quaternionf& rotation) {
  StoreLocalRotationAndNotify(rotation, kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale) {
  m_LocalScale = scale;
  // The type bits are refreshed before the notification, so any matrix rebuilt during it uses the
  // new scale type.
  RecalculateTransformType();
  SendTransformChanged(kLocalTRSChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) {
  m_LocalRotation = NormalizeSafe(rotation);
  m_LocalPosition = position;
  m_LocalScale = scale;
  RecalculateTransformType();
  // All three values go out as one kLocalTRSChanged rather than three separate notifications.
  SendTransformChanged(kLocalTRSChanged);
}

Vector3f Transform::GetLocalEulerAngles() const {
  // (0.5 / pi) * 360 is 180 / pi, the radians-to-degrees factor; only a normalized copy of the
  // stored rotation is converted.
  const float toDegrees = (1.0f * 0.5f / kPI) * 360.0f;
  return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * toDegrees;
}

void Transform::SetLocalEulerAngles(const Vector3f& eulerDegrees) {
  // (2 / 360) * pi is pi / 180, degrees to radians; SetLocalRotation normalizes the result.
  const float toRadians = (1.0f / 360.0f * 2.0f) * kPI;
  SetLocalRotation(EulerToQuaternion(eulerDegrees * toRadians));
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle) {
  // An axis whose squared length is within epsilon is ignored, leaving the rotation unchanged and
  // sending nothing. The turn q is composed on the left of the current local rotation.
  if (SqrMagnitude(localAxis) <= Vector3f::epsilon) return;
  const Quaternionf q = AxisAngleToQuaternion(Normalize(localAxis), angle);
  StoreLocalRotationAndNotify(Normalize(q * m_LocalRotation), kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle) {
  // The world axis is first expressed in this transform's frame through the inverse world
  // rotation, and the turn is composed on the right of the local rotation. A near-zero axis again
  // does nothing.
  const Vector3f localAxis = InverseTransformDirection(worldAxis);
  if (SqrMagnitude(localAxis) <= Vector3f::epsilon) return;
  const Quaternionf q = AxisAngleToQuaternion(Normalize(localAxis), angle);
  StoreLocalRotationAndNotify(Normalize(m_LocalRotation * q), kRotationChanged);
}

// ---------------------------------------------------------------------------
// World values

Vector3f Transform::GetPosition() const {
  Vector3f position = m_LocalPosition;
  // Walks up applying each ancestor's scale, then rotation, then translation, without the cache.
  // Local (1,0,0) under a father with scale 2, position (0,5,0) and no rotation gives (2,5,0).
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    position = RotateVectorByQuaternion(t->m_LocalRotation, Scale(position, t->m_LocalScale)) + t->m_LocalPosition;
  return position;
}

Quaternionf Transform::GetRotation() const {
  Quaternionf rotation = m_LocalRotation;
  // Ancestors multiply on the left, so the root's rotation ends up outermost.
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent()) rotation = t->m_LocalRotation * rotation;
  return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const {
  position = m_LocalPosition;
  rotation = m_LocalRotation;
  // One walk computes both values exactly as GetPosition and GetRotation do.
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent()) {
    position = RotateVectorByQuaternion(t->m_LocalRotation, Scale(position, t->m_LocalScale)) + t->m_LocalPosition;
    rotation = t->m_LocalRotation * rotation;
  }
}

Vector3f Transform::TransformPoint(const Vector3f& point) const {
  Vector3f p = point;
  // Same composition as GetPosition, but starting with this transform's own scale, rotation and
  // position.
  for (const Transform* t = this; t != nullptr; t = t->GetParent())
    p = RotateVectorByQuaternion(t->m_LocalRotation, Scale(p, t->m_LocalScale)) + t->m_LocalPosition;
  return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const {
  // From the root down to this transform; hierarchies may be far deeper
  // than the native stack allows recursion.
  std::vector<const Transform*> chain;
  for (const Transform* t = this; t != nullptr; t = t->GetParent()) chain.push_back(t);
  Vector3f p = point;
  // Each level undoes translation, then rotation, then scale, the reverse of TransformPoint. A
  // kNoScaleTransform level skips the division, and an axis of near-zero scale maps to 0 through
  // InverseSafe.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform& t = **it;
    p -= t.m_LocalPosition;
    p = RotateVectorByQuaternion(Conjugate(t.m_LocalRotation), p);
    if (t.m_LocalTransformType != kNoScaleTransform) p = Scale(p, InverseSafe(t.m_LocalScale));
  }
  return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const {
  return RotateVectorByQuaternion(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const {
  // Rotation only; scale and position play no part, unlike InverseTransformPoint.
  return RotateVectorByQuaternion(Inverse(GetRotation()), direction);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const {
  // Each ancestor's rotation and scale goes on the left, walking up.
  Matrix3x3f world;
  world.SetIdentity();
  // The result is R_root S_root ... R_this S_this, so shear from a rotated child under a
  // non-uniformly scaled father is kept.
  for (const Transform* t = this; t != nullptr; t = t->GetParent()) {
    Matrix3x3f scale;
    scale.SetScale(t->m_LocalScale);
    world = Multiply(Multiply(RotationMatrix(t->m_LocalRotation), scale), world);
  }
  return world;
}

Matrix3x3f Transform::GetWorldScale() const {
  // Removes the world rotation from the rotation-and-scale product; what is left is the scale plus
  // any shear from the chain.
  return Multiply(RotationMatrix(Inverse(GetRotation())), GetWorldRotationAndScale());
}

Vector3f Transform::GetLossyScale() const {
  const Matrix3x3f worldScale = GetWorldScale();
  // Only the diagonal is kept, so any shear in the chain is dropped from the result.
  return Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
}

Vector3f Transform::WorldToLocalPosition(const Vector3f& position) const {
  const Transform* father = GetParent();
  // With a father, the world point is taken into the father's frame; without one, world and local
  // coincide.
  return father ? father->InverseTransformPoint(position) : position;
}

Quaternionf Transform::WorldToLocalRotation(const Quaternionf& rotation) const {
  const Transform* father = GetParent();
  // The father's world rotation is undone on the left, and the result is normalized.
  return NormalizeSafe(father ? Conjugate(father->GetRotation()) * rotation : rotation);
}

void Transform::SetPosition(const Vector3f& position) { SetLocalPosition(WorldToLocalPosition(position)); }

void Transform::SetRotation(const Quaternionf& rotation) {
  StoreLocalRotationAndNotify(WorldToLocalRotation(rotation), kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation) {
  SetPositionAndRotationSilently(position, rotation);
  SendTransformChanged(kPositionChanged | kRotationChanged);
}

// Stores both locals without notifying and without clearing any cached world matrix.
// SetPositionAndRotation follows it with one combined notification, and that notification clears
// them.
void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation) {
  m_LocalPosition = WorldToLocalPosition(position);
  m_LocalRotation = WorldToLocalRotation(rotation);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale) {
  // The local scale is set to 1 first, so GetWorldRotationAndScale returns the chain's rotation
  // and scale with this rotation but no own scale. Inverting that and multiplying by the target
  // leaves the needed local scale, of which only the diagonal is kept. A father of uniform scale 2
  // and a target of uniform 4 give local scale 2.
  m_LocalScale = Vector3f::one;
  Matrix3x3f inverse = GetWorldRotationAndScale();
  inverse.Invert();
  const Matrix3x3f localScale = Multiply(inverse, worldRotationAndScale);
  m_LocalScale = Vector3f(localScale.Get(0, 0), localScale.Get(1, 1), localScale.Get(2, 2));
  RecalculateTransformType();
  SendTransformChanged(kLocalTRSChanged);
}

// ---------------------------------------------------------------------------
// Matrices

int Transform::GetLocalMatrix(Matrix4x4f& out) const {
  // With no scale the scale step is skipped; the returned bits are the stored local type.
  if (m_LocalTransformType == kNoScaleTransform)
    out.SetTR(m_LocalPosition, m_LocalRotation);
  else
    out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
  return m_LocalTransformType;
}

int Transform::CalculateWorldMatrix(Matrix4x4f& out) const {
  // A cached result is returned as it stands; it stays valid until a change notification or
  // InvalidateWorldMatrixCache clears it.
  if (m_HasCachedWorldMatrix) {
    out = m_CachedWorldMatrix;
    return m_CachedWorldType;
  }

  // Collects this transform and its uncached ancestors up to the first cached one, the anchor.
  // Past 32 entries it falls back to the uncached walk.
  const Transform* stack[kWorldMatrixStackSize];
  int count = 0;
  stack[count++] = this;
  const Transform* anchor = nullptr;
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent()) {
    if (t->m_HasCachedWorldMatrix) {
      anchor = t;
      break;
    }
    if (count == kWorldMatrixStackSize) return CalculateWorldMatrixUncached(out);
    stack[count++] = t;
  }

  int runningType = anchor ? anchor->m_CachedWorldType : 0;
  const Matrix4x4f* parentMatrix = anchor ? &anchor->m_CachedWorldMatrix : nullptr;
  // Rebuilds top down, so each matrix is its father's cached world matrix times its local matrix,
  // and every level gets cached on the way. The type bits accumulate from the anchor's cached
  // bits. With the grandfather cached as G, the father is cached as G * Lf and this transform as
  // (G * Lf) * Lt.
  for (int i = count - 1; i >= 0; --i) {
    const Transform& t = *stack[i];
    Matrix4x4f local;
    runningType |= t.GetLocalMatrix(local);
    if (parentMatrix)
      Multiply(*parentMatrix, local, t.m_CachedWorldMatrix);
    else
      t.m_CachedWorldMatrix = local;
    t.m_CachedWorldType = t.CombineTransformType(runningType);
    t.m_HasCachedWorldMatrix = true;
    parentMatrix = &t.m_CachedWorldMatrix;
  }

  out = m_CachedWorldMatrix;
  return m_CachedWorldType;
}

int Transform::CalculateWorldMatrixUncached(Matrix4x4f& out) const {
  // Multiplies ancestor local matrices onto the left of the result until a cached ancestor's world
  // matrix finishes it. Only this transform's cache is filled; the ancestors stay uncached.
  int type = GetLocalMatrix(out);
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent()) {
    if (t->m_HasCachedWorldMatrix) {
      Multiply(t->m_CachedWorldMatrix, out, out);
      type |= t->m_CachedWorldType;
      break;
    }
    Matrix4x4f local;
    type |= t->GetLocalMatrix(local);
    Multiply(local, out, out);
  }
  m_CachedWorldMatrix = out;
  m_CachedWorldType = CombineTransformType(type);
  m_HasCachedWorldMatrix = true;
  return m_CachedWorldType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const {
  Matrix4x4f m;
  CalculateWorldMatrix(m);
  return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const {
  // This transform's inverse on the left, each ancestor's on the right of
  // what is gathered so far, walking up.
  Matrix4x4f m;
  m.SetIdentity();
  for (const Transform* t = this; t != nullptr; t = t->GetParent()) {
    Matrix4x4f local;
    // Per level, the inverse scale is applied after the inverse translation and rotation, and a
    // level with no scale skips it. Accumulating this level's inverse times its father's gives the
    // inverse of the world matrix.
    local.SetTRInverse(t->m_LocalPosition, t->m_LocalRotation);
    if (t->m_LocalTransformType != kNoScaleTransform) {
      Matrix4x4f inverseScale;
      inverseScale.SetScale(InverseSafe(t->m_LocalScale));
      Multiply(inverseScale, local, local);
    }
    Multiply(m, local, m);
  }
  return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const {
  Vector3f position;
  Quaternionf rotation;
  // Built from the world position and rotation alone: ancestors' scale still moves the position,
  // but the matrix holds no scale.
  GetPositionAndRotation(position, rotation);
  Matrix4x4f m;
  m.SetTR(position, rotation);
  return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const {
  Vector3f position;
  Quaternionf rotation;
  GetPositionAndRotation(position, rotation);
  Matrix4x4f m;
  m.SetTRInverse(position, rotation);
  return m;
}

int Transform::GetWorldMatrixNoScaleWithType(Matrix4x4f& out) const {
  int type = 0;
  // The type bits are the OR of every local type up the chain, combined as in the cached path,
  // while the matrix carries no scale.
  for (const Transform* t = this; t != nullptr; t = t->GetParent()) type |= t->m_LocalTransformType;
  out = GetLocalToWorldMatrixNoScale();
  return CombineTransformType(type);
}

int Transform::GetWorldMatrixAndUniformScale(Matrix4x4f& out, float& uniformScale) const {
  // uniformScale is the product of every level's x scale, so 2 under 3 gives 6. If any level is
  // non-uniform, the result falls back to the scale-free matrix with uniformScale 1, and the
  // uniform bit is removed before combining.
  int type = GetLocalMatrix(out);
  uniformScale = m_LocalScale.x;
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent()) {
    Matrix4x4f local;
    type |= t->GetLocalMatrix(local);
    Multiply(local, out, out);
    uniformScale *= t->m_LocalScale.x;
  }
  if ((type & kNonUniformScaleTransform) == 0) return type;
  type = CombineTransformType(type & ~kUniformScaleTransform);
  out = GetLocalToWorldMatrixNoScale();
  uniformScale = 1.0f;
  return type;
}

namespace {

int WorldScaleMatrix(const Transform& transform, Matrix4x4f& out, int scaleBits) {
  Matrix4x4f world;
  const int type = transform.CalculateWorldMatrix(world);
  // When the type has one of scaleBits, the inverse of the scale-free world matrix is applied to
  // the full world matrix, leaving the scale and shear part, and its translation entries are
  // zeroed. Otherwise the result is identity; the type is returned either way.
  if (type & scaleBits) {
    Multiply(transform.GetWorldToLocalMatrixNoScale(), world, out);
    out[12] = out[13] = out[14] = 0.0f;
  } else {
    out.SetIdentity();
  }
  return type;
}

}  // namespace

// Uniform scale alone gives identity here; the IncludingUniform variant extracts that scale too.
int Transform::GetWorldScaleMatrix(Matrix4x4f& out) const {
  return WorldScaleMatrix(*this, out, kNonUniformScaleTransform);
}

int Transform::GetWorldScaleMatrixIncludingUniform(Matrix4x4f& out) const {
  return WorldScaleMatrix(*this, out, kUniformScaleTransform | kNonUniformScaleTransform);
}

// ---------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* newParent, int flags) {
  // A new parent that is this transform or one of its descendants would close a loop, so it is
  // refused: nothing changes and false is returned.
  for (const Transform* t = newParent; t != nullptr; t = t->GetParent())
    if (t == this) return false;

  Vector3f worldPosition;
  Quaternionf worldRotation;
  // The world pose and rotation-scale are read before relinking, while they still go through the
  // old father.
  GetPositionAndRotation(worldPosition, worldRotation);
  const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

  // The old father's list loses its entry for this transform and the new father's list gains one
  // at the end, before m_Father changes.
  if (Transform* father = GetParent()) {
    iterator it = father->FindChild(this);
    if (it != father->end()) father->m_Children.erase(it);
  }
  if (newParent) newParent->m_Children.push_back(this);
  m_Father = newParent;

  // Rotation goes first because SetWorldRotationAndScale reads the chain including this
  // transform's rotation. Each setter notifies on its own, then one kParentingChanged follows.
  // Without the flag the local values are kept, so the world pose moves with the new father.
  if (flags & kWorldPositionStays) {
    SetRotation(worldRotation);
    SetPosition(worldPosition);
    SetWorldRotationAndScale(worldRotationAndScale);
    SendTransformChanged(kParentingChanged);
  } else {
    SendTransformChanged(kParentChangedLocalKept);
  }
  // Ends with every cache in the subtree cleared, whatever receivers computed meanwhile.
  InvalidateWorldMatrixCache();
  return true;
}

bool Transform::IsChildOf(const Transform& other) const {
  // True also when other is this transform itself.
  for (const Transform* t = this; t != nullptr; t = t->GetParent())
    if (t == &other) return true;
  return false;
}

Transform& Transform::GetRoot() {
  Transform* root = this;
  while (Transform* father = root->GetParent()) root = father;
  return *root;
}

int Transform::GetDepth() const {
  int depth = 0;
  // Counts ancestors, so a root has depth 0.
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent()) ++depth;
  return depth;
}

Transform::iterator Transform::FindChild(const Transform* child) {
  // Compares resolved pointers entry by entry and returns the first match, or end().
  for (iterator it = m_Children.begin(); it != m_Children.end(); ++it)
    if (it->Resolve() == child) return it;
  return m_Children.end();
}

void Transform::RemoveFromParent() {
  // Leaves m_Father as it is; only the father's child list loses this transform.
  Transform* father = GetParent();
  if (father == nullptr) return;
  iterator it = father->FindChild(this);
  if (it != father->end()) father->m_Children.erase(it);
}

Transform* Transform::Find(const char* path) const {
  // Each call gets its own memo, so failures are never shared between calls.
  FindSearch search;
  return FindBelow(*this, path, search);
}

namespace {

// A step of a walk down the hierarchy: the transform, its id (to find out
// whether a receiver destroyed it) and the index of its next child. The
// walks keep their own stack: hierarchies may be far deeper than the native
// stack allows recursion.
struct DescentStep {
  Transform* transform;
  int instanceID;
  size_t next;
};

// Visits transform, then its descendants depth first, children in index
// order. visit(t) answers whether t still exists afterwards. A receiver may
// change the children (the count is read again before each step) or destroy
// a transform's game object (then the walk below it ends).
template <class Visit>
void WalkHierarchy(Transform& root, Visit visit) {
  const int rootID = root.GetInstanceID();
  // The root is visited even without children; the stack is only built when it has some.
  if (!visit(root) || root.GetChildrenInternal().empty()) return;
  std::vector<DescentStep> steps;
  steps.push_back({&root, rootID, 0});
  while (!steps.empty()) {
    DescentStep& step = steps.back();
    // Pops a step whose transform was destroyed or whose children are used up. The size is read
    // again each time, so children a receiver added or removed change how far the loop goes.
    if (!StillExists(step.instanceID, step.transform) || step.next >= step.transform->GetChildrenInternal().size()) {
      steps.pop_back();
      continue;
    }
    Transform* child = step.transform->GetChildrenInternal()[step.next++].Resolve();
    // An entry that does not resolve is skipped; its index has already advanced.
    if (child == nullptr) continue;
    // The id is read before the visit because the visit may destroy the child.
    const int childID = child->GetInstanceID();
    if (visit(*child) && !child->GetChildrenInternal().empty()) steps.push_back({child, childID, 0});
  }
}

}  // namespace

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data) {
  // Every game object in the subtree gets the message in walk order, and the walk below a
  // transform stops if its receiver destroyed it.
  WalkHierarchy(*this, [&](Transform& t) {
    const int instanceID = t.GetInstanceID();
    if (GameObject* gameObject = t.GetGameObjectPtr()) gameObject->SendMessageAny(message, data);
    return StillExists(instanceID, &t);
  });
}

namespace {

Transform* FindBelowUnremembered(const Transform& from, const char* path, FindSearch& search) {
  // A leading slash restarts the search over the scene roots, whatever from is.
  if (path[0] == '/') return FindByPath(path, search);

  const char* slash = std::strchr(path, '/');
  const size_t segmentLength = slash ? static_cast<size_t>(slash - path) : std::strlen(path);

  // '..' alone is the father; '../rest' continues from the father, or fails at a root.
  if (path[0] == '.' && path[1] == '.') {
    Transform* father = from.GetParent();
    if (path[2] == '\0') return father;
    if (path[2] == '/') return father ? FindBelow(*father, path + 3, search) : nullptr;
  }

  // Only the first child whose name equals the segment exactly is tried; a later sibling of the
  // same name is never searched. An empty segment, as in 'a//b', matches only a child with an
  // empty name.
  for (const ImmediatePtr<Transform>& entry : from.GetChildrenInternal()) {
    Transform* child = entry.Resolve();
    if (child == nullptr) continue;
    const char* name = child->GetName();
    if (std::strlen(name) != segmentLength || std::strncmp(name, path, segmentLength) != 0) continue;
    return slash ? FindBelow(*child, slash + 1, search) : child;
  }
  return nullptr;
}

Transform* FindByPathUnremembered(const char* path, FindSearch& search) {
  // A leading slash limits candidates to game objects whose transform has no father; the slash
  // itself is skipped.
  const bool rootOnly = path[0] == '/';
  if (rootOnly) ++path;
  if (path[0] == '\0') return nullptr;

  // Tagged active game objects are tried before the list of all active ones.
  GameObjectList* lists[] = {&GetActiveTaggedGameObjects(), &GetActiveGameObjects()};
  for (GameObjectList* list : lists) {
    for (GameObject& candidate : *list) {
      const char* name = candidate.GetName();
      const size_t nameLength = std::strlen(name);
      // The game object's name only has to be a prefix of the path: 'Player' matches 'Player/Gun',
      // and the rest after one optional slash, 'Gun', is looked for below its transform.
      if (std::strncmp(path, name, nameLength) != 0) continue;
      Transform* transform = static_cast<Transform*>(QueryComponentByClassID(candidate, ClassID(Transform)));
      if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr)) continue;

      const char* rest = path + nameLength;
      if (*rest == '/') ++rest;
      if (*rest == '\0') {
        // A match on the whole path returns only an active game object; an inactive one lets the
        // search try the next candidate.
        if (candidate.IsActive()) return transform;
        continue;
      }
      Transform* found = FindBelow(*transform, rest, search);
      // Unlike the relative search, a failure below one candidate moves on to the next, which is
      // where the memo keeps repeated work down.
      if (found != nullptr && found->IsActive()) return found;
    }
  }
  return nullptr;
}

// Runs search step unless the pair already failed; remembers a failure that
// the depth cut had no part in.
template <class Step>
Transform* Remembered(const Transform* from, const char* path, FindSearch& search, Step step) {
  // Paths are keyed by pointer: each path in one search is a suffix of the caller's string, so
  // equal pointers mean equal text.
  const std::pair<const Transform*, const char*> key(from, path);
  if (search.failed.count(key) != 0) return nullptr;
  const int depthCuts = search.depthCuts;
  Transform* found = step();
  // If a depth cut happened during the step, the failure is not stored, since a shallower route to
  // the same pair could still succeed.
  if (found == nullptr && search.depthCuts == depthCuts) search.failed.insert(key);
  return found;
}

Transform* FindBelow(const Transform& from, const char* path, FindSearch& search) {
  FindDepthGuard guard;
  // Past 2000 nested calls the branch fails and is counted as cut.
  if (gFindDepth > kMaxFindDepth) {
    ++search.depthCuts;
    return nullptr;
  }
  return Remembered(&from, path, search, [&] { return FindBelowUnremembered(from, path, search); });
}

Transform* FindByPath(const char* path, FindSearch& search) {
  return Remembered(nullptr, path, search, [&] { return FindByPathUnremembered(path, search); });
}

}  // namespace

Transform* FindGameObjectByPath(const char* path) {
  // A fresh memo for each call.
  FindSearch search;
  return FindByPath(path, search);
}

// ---------------------------------------------------------------------------
// Change notification

void Transform::SendTransformChanged(int mask) {
  // The descendants hear that their position changed too.
  WalkHierarchy(*this, [&](Transform& t) {
    const int instanceID = t.GetInstanceID();
    // The cache is dropped before the message, so a receiver that computes world matrices gets
    // fresh values.
    t.m_HasCachedWorldMatrix = false;
    if (GameObject* gameObject = t.GetGameObjectPtr()) {
      uint32_t supported = gameObject->GetSupportedMessages();
      // A game object reporting kSupportsAll has its set recomputed before the test.
      if (supported == GameObject::kSupportsAll) supported = gameObject->UpdateSupportedMessages();
      if (supported & GameObject::kSupportsTransformChanged) {
        // This transform receives the mask as given, and every descendant also gets
        // kPositionChanged: a scale change on a parent reaches its children as kLocalTRSChanged
        // plus kPositionChanged.
        MessageData data(kMessageParameterInt, static_cast<uintptr_t>(&t == this ? mask : mask | kPositionChanged));
        gameObject->SendMessageAny(kTransformChanged, data);
      }
    }
    return StillExists(instanceID, &t);
  });
}

void Transform::InvalidateWorldMatrixCache() {
  // Clears the cache on every transform in the subtree. The visitor always answers true, since it
  // sends nothing that could destroy one.
  WalkHierarchy(*this, [](Transform& t) {
    t.m_HasCachedWorldMatrix = false;
    return true;
  });
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
