/*
 * Resolves each animation curve's identity (transform path, class id, attribute and script) to a
 * direct write target below a root transform, and builds an Animation's table of bound rows from
 * those targets. BindCurve finds the transform and the component. CalculateTargetPtr then turns
 * the attribute into an address and a kind: a fixed transform field, an encoded material property,
 * a script field, or a float or bool found by byte offset in a cached type tree.
 * RebuildBoundCurves gathers the distinct identities from every state's clip, binds them,
 * renumbers the ones that resolve as rows, and gives each state a table of curve pointers indexed
 * by row. Destroying any bound component clears the rows and marks them for rebuild on the next
 * sample.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Animation/AnimationScriptHost.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace {

constexpr int kTransformClassID = 4;
constexpr int kMaterialClassID = 21;
constexpr int kRendererClassID = 25;
constexpr int kScriptClassID = 114;

// Hashing uses the precomputed hash field; equality still compares every field, so identities with
// colliding hashes only share a bucket.
struct CurveIDHasher {
  size_t operator()(const CurveID& id) const { return id.hash; }
};
// During a rebuild this maps an identity to its position in the ids list, and afterwards to its
// row, or to -1 when the bind failed.
typedef std::unordered_map<CurveID, int, CurveIDHasher> CurveSet;

// Material curves animate the renderer; script curves the first behaviour
// of the script's class or a class derived from it.
Korvo::Component* QueryBindingComponent(Korvo::GameObject& gameObject, int classID, Object* script) {
  // Material curves are looked up on the renderer component. Every other class, transforms
  // included, goes through the script-class query; transform curves pass a null script.
  if (classID == kMaterialClassID) return QueryComponentByClassID(gameObject, kRendererClassID);
  return QueryComponentOfScriptClass(gameObject, classID, reinterpret_cast<MonoScript*>(script));
}

// "[index]." prefix, property name, optional "." component suffix.
bool ParseMaterialAttribute(const char* attribute, AnimationBinder::Target& out) {
  // Example "[1]._Color.g": the first dot is at 3 and strtol reads 1 from "1]". The property
  // becomes "_Color.g", the name "_Color", and suffix 'g' gives colour component 1. Without a
  // leading '[' the whole text is the property and the index stays 0.
  const std::string text(attribute);
  long index = 0;
  std::string property = text;
  if (!text.empty() && text[0] == '[') {
    const size_t dot = text.find('.');
    // A '[' prefix with no dot names no property, so the attribute fails to bind.
    if (dot == std::string::npos) return false;
    index = std::strtol(text.c_str() + 1, nullptr, 10);
    property = text.substr(dot + 1);
  }
  uint32_t kind = Animation::kBindMaterialFloat;
  uint32_t component = 0;
  std::string name = property;
  const size_t dot = property.find('.');
  if (dot != std::string::npos) {
    name = property.substr(0, dot);
    // suffix is the character right after the first dot in the property. last is the final
    // character of the whole attribute, and it picks the scale/offset component.
    const char suffix = dot + 1 < property.size() ? property[dot + 1] : '\0';
    const char last = text.empty() ? '\0' : text.back();
    kind = Animation::kBindMaterialColor;
    switch (suffix) {
      case 'r':
        // An 'r' with nothing after it is colour component 0. Two or more characters after the dot
        // bind a texture rotation instead.
        if (dot + 2 < property.size()) kind = Animation::kBindMaterialTextureRotation;
        break;
      case 'x': break;
      case 'g':
      case 'y': component = 1; break;
      case 'b':
      case 'z': component = 2; break;
      case 'a':
      case 'w': component = 3; break;
      // A final 'x' picks the first of each pair and any other character the second. So
      // "_MainTex.s.y" gives component 1, and "_MainTex.o.x" gives component 2.
      case 's':
        kind = Animation::kBindMaterialScaleOffset;
        component = last == 'x' ? 0 : 1;
        break;
      case 'o':
        kind = Animation::kBindMaterialScaleOffset;
        component = last == 'x' ? 2 : 3;
        break;
      // Any other character after the dot fails the bind.
      default: return false;
    }
  }
  const int32_t id = GetPropertyNameID(name.c_str());
  out.propertyID = id;
  // Bits 0-3 hold the bind kind, bits 4-23 the low 20 bits of the property id, and bits 28-31 the
  // component. Readers mask with 15 for the kind and shift by 28 for the component.
  out.kind = kind | ((static_cast<uint32_t>(id) & 0xFFFFFu) << 4) | (component << 28);
  // An index outside what 32 bits hold can name no material ("[4294967295]"
  // must not become -1 and reach the list): -1 binds nothing at sampling.
  const int materialIndex = index < 0 || index > INT_MAX ? -1 : static_cast<int>(index);
  // The material index travels in the target pointer; RebuildBoundCurves later swaps it for a slot
  // in the bound material list.
  out.target = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
  return true;
}

// Only float, bool and kMetaSwitch-flagged UInt8 fields are animatable. 0 means not animatable,
// and the caller rejects it.
int AnimatableKind(const TypeTree& node) {
  if (node.m_Type == "float") return Animation::kBindFloat;
  if (node.m_Type == "bool") return Animation::kBindBool;
  if (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaSwitch)) return Animation::kBindBool;
  return 0;
}

template <class Curve>
uint32_t CachedHash(Curve& record, const char* attribute, int classID) {
  // 0 marks a hash not yet computed. The three-argument CurveIDHash never returns 0, so each clip
  // record is hashed once and the value stays cached in the clip.
  if (record.hash == 0) record.hash = static_cast<int>(CurveIDHash(record.path.c_str(), attribute, classID));
  return static_cast<uint32_t>(record.hash);
}

bool IsFloatKind(uint32_t kind) {
  // The low four bits hold the kind. A float curve may drive float and bool rows, and the material
  // kinds from kBindMaterialFloat through 9.
  const uint32_t k = kind & 15;
  return k == Animation::kBindFloat || k == Animation::kBindBool || (k >= Animation::kBindMaterialFloat && k <= 9);
}

void CollectAffected(Transform& transform, const std::unordered_set<Transform*>& marked,
                     std::vector<Transform*>& out) {
  // The walk is depth-first from the root. A marked transform is recorded and its subtree is not
  // searched further, so a marked transform below another marked one is not listed on its own.
  if (marked.count(&transform)) {
    out.push_back(&transform);
    return;
  }
  for (int i = 0; i < transform.GetChildrenCount(); ++i)
    if (Transform* child = transform.GetChild(i)) CollectAffected(*child, marked, out);
}

}  // namespace

CurveID::CurveID(const char* inPath, int inClassID, const char* inAttribute, Object* inScript, uint32_t inHash)
    : path(inPath), classID(inClassID), attribute(inAttribute), script(inScript), hash(inHash) {}

bool CurveID::operator==(const CurveID& other) const {
  // The hash and class id are compared before the strings; the script is compared by pointer.
  return hash == other.hash && classID == other.classID && std::strcmp(path, other.path) == 0 &&
         std::strcmp(attribute, other.attribute) == 0 && script == other.script;
}

uint32_t CurveIDHash(const char* text) {
  uint32_t h = 0;
  for (const char* p = text; *p; ++p) {
    // Each character is sign-extended before it is added, so bytes above 127 count as negative
    // values. The top four bits are then folded into bits 4-7 and cleared.
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    const uint32_t g = h & 0xF0000000u;
    h = h ^ g ^ (g >> 24);
  }
  return h;
}

uint32_t CurveIDHash(const char* path, const char* attribute, int classID) {
  const uint32_t h = CurveIDHash(path) ^ CurveIDHash(attribute) ^ static_cast<uint32_t>(classID);
  // 0 and 1 are mapped to 2, which keeps 0 free as the not-computed mark that CachedHash relies
  // on.
  return h == 0 || h == 1 ? 2 : h;
}

AnimationBinder& GetAnimationBinder() {
  // A function-local static, built on the first call.
  static AnimationBinder binder;
  return binder;
}

bool AnimationBinder::CalculateTargetPtr(int classID, Korvo::Component& component, const char* attribute,
                                         Target& out) {
  // This is set before any check, so a failed bind can still leave targetObject filled.
  out.targetObject = &component;
  // Transform attributes other than these three fall through to the type-tree lookup below.
  if (classID == kTransformClassID) {
    Transform& transform = static_cast<Transform&>(component);
    if (std::strcmp(attribute, "m_LocalPosition") == 0) {
      out.kind = Animation::kBindPosition;
      // This points at the object the getter's reference names. Writes through it skip any setter,
      // which is why sampling sends transform-changed notifications itself.
      out.target = const_cast<Vector3f*>(&transform.GetLocalPosition());
      return true;
    }
    if (std::strcmp(attribute, "m_LocalScale") == 0) {
      out.kind = Animation::kBindScale;
      out.target = const_cast<Vector3f*>(&transform.GetLocalScale());
      return true;
    }
    if (std::strcmp(attribute, "m_LocalRotation") == 0) {
      out.kind = Animation::kBindRotation;
      out.target = const_cast<Quaternionf*>(&transform.GetLocalRotation());
      return true;
    }
  }
  if (classID == kMaterialClassID) return ParseMaterialAttribute(attribute, out);
  if (classID == kScriptClassID) {
    int kind = 0;
    void* target = nullptr;
    // The script host resolves script fields, and only float and bool results are kept. Nothing is
    // cached here for scripts.
    if (!GetAnimationScriptHost().BindScriptField(component, attribute, target, kind)) return false;
    if (kind != Animation::kBindFloat && kind != Animation::kBindBool) return false;
    out.kind = static_cast<uint32_t>(kind);
    out.target = target;
    return true;
  }
  // The tree is built from the first component of a class that reaches this point, then reused for
  // every later component with that class id.
  auto found = m_TypeTrees.find(classID);
  if (found == m_TypeTrees.end()) {
    TypeTree tree;
    GenerateTypeTree(component, &tree);
    found = m_TypeTrees.emplace(classID, std::move(tree)).first;
  }
  const TypeTree* node = FindTypeTreeNodeByPath(found->second, attribute);
  // A negative byte offset means the field has no fixed place in the object, so it cannot be
  // written directly.
  if (!node || node->m_ByteOffset < 0) return false;
  const int kind = AnimatableKind(*node);
  if (kind == 0) return false;
  out.kind = static_cast<uint32_t>(kind);
  // The address is the component's Object base plus the field's byte offset.
  out.target = reinterpret_cast<uint8_t*>(static_cast<Object*>(&component)) + node->m_ByteOffset;
  return true;
}

bool AnimationBinder::BindCurve(const CurveID& id, Transform& root, Target& out) {
  // An empty path binds to the root itself; any other path is searched below the root.
  Transform* transform = id.path[0] == '\0' ? &root : root.Find(id.path);
  if (!transform) return false;
  Korvo::GameObject* gameObject = transform->GetGameObjectPtr();
  if (!gameObject) return false;
  Korvo::Component* component = QueryBindingComponent(*gameObject, id.classID, id.script);
  if (!component) return false;
  return CalculateTargetPtr(id.classID, *component, id.attribute, out);
}

// ---- Animation: the bound-curve table

void Animation::OnBoundComponentDestroyed(Object*, void* userData) {
  // Rows may point into the destroyed component, so all of them are dropped; the rebuild happens
  // on the next Sample.
  static_cast<Animation*>(userData)->ClearBoundCurves();
}

void Animation::ClearBoundCurves() {
  // Returns early when there are no rows and no observers are registered.
  if (m_BoundCurves.empty() && !m_ObservingComponents) return;
  // Observers are removed before the rows are dropped; the flag records whether RebuildBoundCurves
  // registered any.
  if (m_ObservingComponents)
    if (NotificationManager* notifications = GetNotificationManager())
      notifications->RemoveObserver(kDestroyedComponent, this);
  m_ObservingComponents = false;
  m_BoundCurves.clear();
  m_BoundMaterials.clear();
  // The transforms may be the component being destroyed.
  m_AffectedTransforms.clear();
  m_TransformChangeMask = 0;
  // Zeroing the active count makes BuildActiveStates recompute state masks against the new rows.
  m_ActiveStateCount = 0;
  // Sets the rebuild flag, so the next Sample calls RebuildBoundCurves.
  m_DirtyMask |= AnimationState::kDirtyBindCurves;
}

void Animation::RebuildBoundCurves() {
  ClearBoundCurves();

  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Transform* root = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  CurveSet set;
  set.reserve(1024);
  std::vector<CurveID> ids;
  auto add = [&](const CurveID& id) {
    // A duplicate keeps its first index, so each identity is bound once. Example: clips listing A,
    // B and then B, C give ids A, B, C with indexes 0, 1, 2.
    if (set.emplace(id, static_cast<int>(ids.size())).second) ids.push_back(id);
  };
  if (root) {
    for (AnimationState* state : m_AnimationStates) {
      AnimationClip* clip = state->GetClip();
      if (!clip) continue;
      for (QuaternionCurve& c : clip->GetRotationCurves())
        add(CurveID(c.path.c_str(), kTransformClassID, "m_LocalRotation", nullptr,
                    CachedHash(c, "m_LocalRotation", kTransformClassID)));
      for (Vector3Curve& c : clip->GetPositionCurves())
        add(CurveID(c.path.c_str(), kTransformClassID, "m_LocalPosition", nullptr,
                    CachedHash(c, "m_LocalPosition", kTransformClassID)));
      for (Vector3Curve& c : clip->GetScaleCurves())
        add(CurveID(c.path.c_str(), kTransformClassID, "m_LocalScale", nullptr,
                    CachedHash(c, "m_LocalScale", kTransformClassID)));
      for (FloatCurve& c : clip->GetFloatCurves())
        add(CurveID(c.path.c_str(), c.classID, c.attribute.c_str(), c.script.Deref(),
                    CachedHash(c, c.attribute.c_str(), c.classID)));
    }
    // Bind every identity; those that do not resolve are dropped and the
    // rest renumbered in order.
    AnimationBinder& binder = GetAnimationBinder();
    // remap turns an ids index into a row index, and failed binds stay -1. Example: if B fails
    // among A, B, C, remap is 0, -1, 1 and two rows exist.
    std::vector<int> remap(ids.size(), -1);
    std::unordered_set<Transform*> marked;
    for (size_t i = 0; i < ids.size(); ++i) {
      AnimationBinder::Target target;
      if (!binder.BindCurve(ids[i], *root, target)) continue;
      const CurveID& id = ids[i];
      if (id.classID == kTransformClassID) {
        marked.insert(static_cast<Transform*>(target.targetObject));
        // The change mask gets bit 1 for position, 2 for rotation and 8 for scale;
        // SendTransformChanged passes it on.
        if (target.kind == kBindRotation) m_TransformChangeMask |= 2;
        if (target.kind == kBindPosition) m_TransformChangeMask |= 1;
        if (target.kind == kBindScale) m_TransformChangeMask |= 8;
      }
      BoundCurve row;
      row.target = target.target;
      row.kind = target.kind;
      row.targetObject = target.targetObject;
      row.propertyID = target.propertyID;
      if ((row.kind & 15) >= kBindMaterialFloat) {
        // For material rows, target still holds the material index set by ParseMaterialAttribute.
        const int materialIndex = static_cast<int>(reinterpret_cast<intptr_t>(target.target));
        Renderer* renderer = static_cast<Renderer*>(target.targetObject);
        size_t m = 0;
        // A linear search for an existing pair of renderer and material index, so rows on the same
        // material share one slot.
        while (m < m_BoundMaterials.size() &&
               !(m_BoundMaterials[m].materialIndex == materialIndex && m_BoundMaterials[m].renderer == renderer))
          ++m;
        if (m == m_BoundMaterials.size()) m_BoundMaterials.push_back(BoundMaterial{materialIndex, renderer});
        // From here on, a material row's target is its slot in m_BoundMaterials, which
        // ApplyMaterial reads back.
        row.target = reinterpret_cast<void*>(static_cast<intptr_t>(m));
      }
      remap[i] = static_cast<int>(m_BoundCurves.size());
      m_BoundCurves.push_back(row);
    }
    // Only the top-most animated transforms are listed for change notification.
    CollectAffected(*root, marked, m_AffectedTransforms);
    // The set's values are rewritten from ids indexes to row indexes, so the lookups below yield a
    // row or -1.
    for (auto& entry : set) entry.second = remap[static_cast<size_t>(entry.second)];

    if (NotificationManager* notifications = GetNotificationManager()) {
      std::unordered_set<Object*> observed;
      // Each distinct target object is observed once; destroying any of them later clears all
      // rows.
      for (const BoundCurve& row : m_BoundCurves)
        if (row.targetObject && observed.insert(row.targetObject).second)
          notifications->AddObserver(kDestroyedComponent, &Animation::OnBoundComponentDestroyed, this,
                                     row.targetObject);
      // Recorded so ClearBoundCurves knows whether to unregister.
      m_ObservingComponents = !observed.empty();
    }
  }

  const int rows = static_cast<int>(m_BoundCurves.size());
  for (AnimationState* state : m_AnimationStates) {
    // Every state's table is sized to the row count before the checks for a missing clip or zero
    // rows.
    state->AllocateCurves(rows);
    AnimationClip* clip = state->GetClip();
    if (!clip || rows == 0) continue;
    AnimationState::Curve* table = state->GetCurves();
    // Only a curve of the row's value type may drive it (a float curve
    // that names a transform attribute must not reach a rotation row).
    auto store = [&](const CurveID& id, void* curve, bool isFloat, uint32_t transformKind) {
      // The lookup depends on the hashes CachedHash stored in the first pass. c.hash is read raw
      // here and must match for the set to find the identity.
      const auto found = set.find(id);
      // A negative value marks an identity whose bind failed.
      if (found == set.end() || found->second < 0) return;
      const uint32_t kind = m_BoundCurves[static_cast<size_t>(found->second)].kind;
      if (isFloat ? !IsFloatKind(kind) : (kind & 15) != transformKind) return;
      table[found->second] = curve;
    };
    // Curves with fewer than two keys are not stored, so a state can hold no curve for a row it
    // animates.
    for (QuaternionCurve& c : clip->GetRotationCurves())
      if (c.curve.GetKeyCount() >= 2)
        store(CurveID(c.path.c_str(), kTransformClassID, "m_LocalRotation", nullptr, static_cast<uint32_t>(c.hash)),
              &c.curve, false, kBindRotation);
    for (Vector3Curve& c : clip->GetPositionCurves())
      if (c.curve.GetKeyCount() >= 2)
        store(CurveID(c.path.c_str(), kTransformClassID, "m_LocalPosition", nullptr, static_cast<uint32_t>(c.hash)),
              &c.curve, false, kBindPosition);
    for (Vector3Curve& c : clip->GetScaleCurves())
      if (c.curve.GetKeyCount() >= 2)
        store(CurveID(c.path.c_str(), kTransformClassID, "m_LocalScale", nullptr, static_cast<uint32_t>(c.hash)),
              &c.curve, false, kBindScale);
    for (FloatCurve& c : clip->GetFloatCurves())
      if (c.curve.GetKeyCount() >= 2)
        store(CurveID(c.path.c_str(), c.classID, c.attribute.c_str(), c.script.Deref(), static_cast<uint32_t>(c.hash)),
              &c.curve, true, 0);
  }
  // Forces BuildActiveStates to recompute state masks against the new tables.
  m_ActiveStateCount = 0;
  // Cleared last, because ClearBoundCurves at the start set this flag.
  m_DirtyMask &= ~AnimationState::kDirtyBindCurves;
}
