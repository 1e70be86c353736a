#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// The upper-left 3x3 with each column scaled to length 1. A column whose
// squares already sum to 1 is left as it is: its length is 1 exactly, and
// dividing by 1 changes no value.
Matrix3x3f RotationOnly(const Matrix4x4f& matrix) {
  Matrix3x3f rotation(matrix);
  for (int column = 0; column < 3; ++column) {
    const float squares = rotation.Get(0, column) * rotation.Get(0, column) +
                          rotation.Get(1, column) * rotation.Get(1, column) +
                          rotation.Get(2, column) * rotation.Get(2, column);
    if (squares == 1.0f) continue;
    const float length = std::sqrt(squares);
    if (length > 0.0f)
      for (int row = 0; row < 3; ++row) rotation.Get(row, column) /= length;
  }
  return rotation;
}

// The values make(0) .. make(count - 1) as a random-access range, so that
// vector::insert constructs each appended value in place: appending n values
// costs one pass, not a zero fill before the real values are written.
template <class Make>
class MadeValues {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = decltype(std::declval<const Make&>()(size_t(0)));
  using difference_type = std::ptrdiff_t;
  using pointer = const value_type*;
  using reference = value_type;

  MadeValues(const Make& make, size_t at) : m_Make(make), m_At(at) {}
  value_type operator*() const { return m_Make(m_At); }
  value_type operator[](difference_type k) const { return m_Make(m_At + static_cast<size_t>(k)); }
  MadeValues& operator++() {
    ++m_At;
    return *this;
  }
  MadeValues operator++(int) {
    MadeValues before = *this;
    ++m_At;
    return before;
  }
  MadeValues& operator--() {
    --m_At;
    return *this;
  }
  MadeValues operator--(int) {
    MadeValues before = *this;
    --m_At;
    return before;
  }
  MadeValues& operator+=(difference_type k) {
    m_At = static_cast<size_t>(static_cast<difference_type>(m_At) + k);
    return *this;
  }
  MadeValues& operator-=(difference_type k) { return *this += -k; }
  MadeValues operator+(difference_type k) const { return MadeValues(*this) += k; }
  MadeValues operator-(difference_type k) const { return MadeValues(*this) += -k; }
  difference_type operator-(const MadeValues& other) const {
    return static_cast<difference_type>(m_At) - static_cast<difference_type>(other.m_At);
  }
  bool operator==(const MadeValues& other) const { return m_At == other.m_At; }
  bool operator!=(const MadeValues& other) const { return m_At != other.m_At; }
  bool operator<(const MadeValues& other) const { return m_At < other.m_At; }
  bool operator>(const MadeValues& other) const { return m_At > other.m_At; }
  bool operator<=(const MadeValues& other) const { return m_At <= other.m_At; }
  bool operator>=(const MadeValues& other) const { return m_At >= other.m_At; }

 private:
  // Held by value: the values it reads then live in registers, where the
  // stores of the values made cannot be taken to change them.
  Make m_Make;
  size_t m_At;
};

#if defined(__SSE2__)
// x, y and z of p in the low three lanes and 0 in the top one, read without
// touching the memory after p.
inline __m128 LoadPoint(const Vector3f& p) {
  const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&p.x));
  return _mm_movelh_ps(xy, _mm_load_ss(&p.z));
}
// The low three lanes of v into p, and nothing after it.
inline void StorePoint(Vector3f& p, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(&p.x), v);
  _mm_store_ss(&p.z, _mm_movehl_ps(v, v));
}

// The box widened by each position in order, as Encapsulate does: minps
// keeps its first operand only when it is the smaller, as FloatMin does, so
// ties (signed zeros) and NaNs go as in the scalar fold, lane by lane. The
// top lane carries nothing.
template <class PositionAt>
void WidenBy(MinMaxAABB& box, size_t count, const PositionAt& at) {
  __m128 lo = LoadPoint(box.m_Min), hi = LoadPoint(box.m_Max);
  for (size_t i = 0; i < count; ++i) {
    const __m128 p = LoadPoint(at(i));
    lo = _mm_min_ps(lo, p);
    hi = _mm_max_ps(hi, p);
  }
  StorePoint(box.m_Min, lo);
  StorePoint(box.m_Max, hi);
}
// The same over consecutive positions: each but the last read as one
// sixteen-byte load that takes the next x along in the top lane.
void WidenByPositions(MinMaxAABB& box, const Vector3f* positions, size_t count) {
  if (count == 0) return;
  __m128 lo = LoadPoint(box.m_Min), hi = LoadPoint(box.m_Max);
  for (size_t i = 0; i + 1 < count; ++i) {
    const __m128 p = _mm_loadu_ps(&positions[i].x);
    lo = _mm_min_ps(lo, p);
    hi = _mm_max_ps(hi, p);
  }
  const __m128 last = LoadPoint(positions[count - 1]);
  StorePoint(box.m_Min, _mm_min_ps(lo, last));
  StorePoint(box.m_Max, _mm_max_ps(hi, last));
}

// The box of consecutive positions alone (widened from an empty box), and
// whether any lane read was NaN.
struct PositionBox {
  __m128 lo, hi;
  bool hasNaN;
};
PositionBox BoxOfPositions(const Vector3f* positions, size_t count) {
  __m128 lo = _mm_set1_ps(std::numeric_limits<float>::infinity()), hi = _mm_set1_ps(-std::numeric_limits<float>::infinity());
  __m128 nan = _mm_setzero_ps();
  for (size_t i = 0; i + 1 < count; ++i) {
    // The top lane is the next position's x: a NaN there is one of these
    // positions' NaNs all the same.
    const __m128 p = _mm_loadu_ps(&positions[i].x);
    lo = _mm_min_ps(lo, p);
    hi = _mm_max_ps(hi, p);
    nan = _mm_or_ps(nan, _mm_cmpunord_ps(p, p));
  }
  if (count != 0) {
    const __m128 p = LoadPoint(positions[count - 1]);
    lo = _mm_min_ps(lo, p);
    hi = _mm_max_ps(hi, p);
    nan = _mm_or_ps(nan, _mm_cmpunord_ps(p, p));
  }
  return PositionBox{lo, hi, _mm_movemask_ps(nan) != 0};
}

// The box widened by positions, given their own box (of), exactly as
// widening it by each of them would; false, the box unchanged, where that
// cannot be told from the two boxes. Without NaNs among the positions, the
// fold keeps the smallest value and of equal values the last one seen (a
// NaN in the box gives way to the first position), and equal values are
// the same bits unless they are zeros of both signs. So in the order their
// own box was widened, the answer is minps(box, own) lane by lane. In any
// other order, or with repeats, it is the same unless the positions' own
// extreme is a zero that ties or beats the box's (or the box is NaN): then
// which zero comes last depends on the order.
bool WidenByBoxOf(MinMaxAABB& box, const PositionBox& of, bool inTheirOrder) {
  if (of.hasNaN) return false;
  const __m128 lo = LoadPoint(box.m_Min), hi = LoadPoint(box.m_Max);
  if (!inTheirOrder) {
    const __m128 zero = _mm_setzero_ps();
    __m128 unsure = _mm_cmpunord_ps(lo, hi);
    unsure = _mm_or_ps(unsure, _mm_and_ps(_mm_cmpeq_ps(of.lo, zero), _mm_cmple_ps(of.lo, lo)));
    unsure = _mm_or_ps(unsure, _mm_and_ps(_mm_cmpeq_ps(of.hi, zero), _mm_cmpge_ps(of.hi, hi)));
    if ((_mm_movemask_ps(unsure) & 7) != 0) return false;
  }
  StorePoint(box.m_Min, _mm_min_ps(lo, of.lo));
  StorePoint(box.m_Max, _mm_max_ps(hi, of.hi));
  return true;
}

// to[i] = c0 x + c1 y + c2 z (+ c3 with kTranslate) for each from[i],
// summed in that order as MultiplyPoint3 and MultiplyVector3 sum each row,
// so that every value is the scalar formula's bit for bit. Each point but
// the last is read and written sixteen bytes at a time: the four bytes past
// its z are the next point's x, read along and written again with it.
template <bool kTranslate>
void TransformPoints(const Vector3f* from, Vector3f* to, size_t n, __m128 c0, __m128 c1, __m128 c2, __m128 c3) {
  auto transform = [=](__m128 p) {
    const __m128 v = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(p, p, 0x00)), _mm_mul_ps(c1, _mm_shuffle_ps(p, p, 0x55))),
        _mm_mul_ps(c2, _mm_shuffle_ps(p, p, 0xAA)));
    return kTranslate ? _mm_add_ps(v, c3) : v;
  };
  if (n == 0) return;
  for (size_t i = 0; i + 1 < n; ++i) _mm_storeu_ps(&to[i].x, transform(_mm_loadu_ps(&from[i].x)));
  StorePoint(to[n - 1], transform(LoadPoint(from[n - 1])));
}
// The same values appended to out, each constructed in its place.
template <bool kTranslate>
void AppendTransformed(std::vector<Vector3f>& out, const Vector3f* from, size_t n, __m128 c0, __m128 c1, __m128 c2,
                       __m128 c3) {
  AppendMade(out, n, [=](size_t i) {
    const __m128 p = LoadPoint(from[i]);
    __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(p, p, 0x00)), _mm_mul_ps(c1, _mm_shuffle_ps(p, p, 0x55))),
                          _mm_mul_ps(c2, _mm_shuffle_ps(p, p, 0xAA)));
    if (kTranslate) v = _mm_add_ps(v, c3);
    return Vector3f(_mm_cvtss_f32(v), _mm_cvtss_f32(_mm_shuffle_ps(v, v, 0x55)), _mm_cvtss_f32(_mm_movehl_ps(v, v)));
  });
}
#else
// The box widened by each position in order, as Encapsulate does, with the
// box in locals: kept in memory, every step would wait for the one before
// to be stored (the box might alias the positions). The components are
// stored one by one: built as a box, the compiler packs them every step.
template <class PositionAt>
void WidenBy(MinMaxAABB& box, size_t count, const PositionAt& at) {
  float minX = box.m_Min.x, minY = box.m_Min.y, minZ = box.m_Min.z;
  float maxX = box.m_Max.x, maxY = box.m_Max.y, maxZ = box.m_Max.z;
  for (size_t i = 0; i < count; ++i) {
    const Vector3f& p = at(i);
    minX = FloatMin(minX, p.x);
    minY = FloatMin(minY, p.y);
    minZ = FloatMin(minZ, p.z);
    maxX = FloatMax(maxX, p.x);
    maxY = FloatMax(maxY, p.y);
    maxZ = FloatMax(maxZ, p.z);
  }
  box.m_Min.x = minX;
  box.m_Min.y = minY;
  box.m_Min.z = minZ;
  box.m_Max.x = maxX;
  box.m_Max.y = maxY;
  box.m_Max.z = maxZ;
}
void WidenByPositions(MinMaxAABB& box, const Vector3f* positions, size_t count) {
  WidenBy(box, count, [positions](size_t i) -> const Vector3f& { return positions[i]; });
}
#endif
// indexBytes: count 16-bit indices, as an index buffer holds them.
void WidenByIndexedPositions(MinMaxAABB& box, const Vector3f* positions, const uint8_t* indexBytes, size_t count) {
  WidenBy(box, count, [positions, indexBytes](size_t i) -> const Vector3f& {
    uint16_t index;
    std::memcpy(&index, indexBytes + 2 * i, 2);
    return positions[index];
  });
}

// Every value of type T held in bytes moved by offset, wrapping as T does,
// sixteen bytes at a time: the compiler leaves the plain loop scalar.
template <class T>
void MoveBy(uint8_t* bytes, size_t count, T offset) {
  typedef T Lanes __attribute__((vector_size(16)));
  constexpr size_t kLanes = 16 / sizeof(T);
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Lanes lanes;
    std::memcpy(&lanes, bytes + i * sizeof(T), sizeof(lanes));
    lanes += offset;
    std::memcpy(bytes + i * sizeof(T), &lanes, sizeof(lanes));
  }
  for (; i < count; ++i) {
    T value;
    std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
    value = static_cast<T>(value + offset);
    std::memcpy(bytes + i * sizeof(T), &value, sizeof(T));
  }
}

template <class T, class Make>
void AppendMade(std::vector<T>& out, size_t count, const Make& make) {
  out.insert(out.end(), MadeValues<Make>(make, 0), MadeValues<Make>(make, count));
}

template <class T>
void AppendChannel(std::vector<T>& out, const std::vector<T>& in, size_t count, const T& fallback) {
  if (in.size() == count)
    out.insert(out.end(), in.begin(), in.end());
  else
    out.insert(out.end(), count, fallback);
}

// What the inputs ask of the combined mesh, gathered before anything is
// written: the channels any input has, the totals to reserve, and whether
// every submesh is a strip (then the result is one strip, else lists).
struct CombinePlan {
  bool hasNormals = false, hasTangents = false, hasUV = false, hasUV1 = false, hasColors = false, hasSkin = false;
  size_t vertexTotal = 0, bindPoseTotal = 0, collisionTotal = 0, inputs = 0;
  bool allStrips = true;
  uint32_t stripTotal = 0;
  // List mode: the triangles of each input's strip submesh, by input (a
  // list submesh is read straight from its mesh's index buffer).
  std::vector<std::vector<uint32_t>> stripLists;
  uint32_t listTotal = 0;
};

bool SubMeshIndexInRange(const CombineInstance& instance) {
  return instance.subMeshIndex >= 0 &&
         static_cast<uint32_t>(instance.subMeshIndex) < instance.mesh->GetSubMeshCount();
}

// While every submesh so far is a strip: the input's strip length with the
// degenerate joint before it, or the end of strip mode.
bool AddStripToPlan(const CombineInstance& instance, CombinePlan& plan) {
  if (!SubMeshIndexInRange(instance)) {
    ErrorString("Submesh index out of range: " + std::to_string(instance.subMeshIndex) + "!");
    return false;
  }
  const SubMesh& submesh = instance.mesh->GetSubMesh(static_cast<uint32_t>(instance.subMeshIndex));
  if (!submesh.isTriStrip) {
    plan.allStrips = false;
  } else if (submesh.indexCount > 0) {
    if (plan.stripTotal != 0) plan.stripTotal += plan.stripTotal % 2 == 0 ? 2 : 3;
    plan.stripTotal += submesh.indexCount;
  }
  return true;
}

// One input's share of the plan; false, reported, when it cannot be combined.
bool AddToPlan(const CombineInstance& instance, const Mesh& output, CombinePlan& plan) {
  const Mesh* mesh = instance.mesh;
  if (mesh == &output) {
    ErrorString("Output mesh can't be the same as one of the input meshes!");
    return false;
  }
  if (!mesh->Uses16BitIndices()) {
    ErrorString("Meshes with 32-bit indices can't be combined: the combined mesh has 16-bit indices.");
    return false;
  }
  plan.hasNormals |= !mesh->GetNormals().empty();
  plan.hasTangents |= !mesh->GetTangents().empty();
  plan.hasUV |= !mesh->GetUV().empty();
  plan.hasUV1 |= !mesh->GetUV1().empty();
  plan.hasColors |= !mesh->GetColors().empty();
  plan.hasSkin |= !mesh->GetSkin().empty() && !mesh->GetBindposes().empty();
  plan.vertexTotal += static_cast<size_t>(mesh->GetVertexCount());
  plan.bindPoseTotal += mesh->GetBindposes().size();
  plan.collisionTotal += mesh->GetCollisionTriangles().size();
  ++plan.inputs;
  return !plan.allStrips || AddStripToPlan(instance, plan);
}

// In list mode, the index count of every input's submesh; strips are
// turned into their triangles here.
bool CollectTriangleLists(const std::vector<CombineInstance>& instances, CombinePlan& plan) {
  plan.stripLists.resize(plan.inputs);
  size_t input = 0;
  for (const CombineInstance& instance : instances) {
    if (!instance.mesh) continue;
    if (!SubMeshIndexInRange(instance)) {
      ErrorString("Submesh index out of range!");
      return false;
    }
    const SubMesh& submesh = instance.mesh->GetSubMesh(static_cast<uint32_t>(instance.subMeshIndex));
    if (submesh.isTriStrip) {
      instance.mesh->GetTriangles(static_cast<uint32_t>(instance.subMeshIndex), plan.stripLists[input]);
      plan.listTotal += static_cast<uint32_t>(plan.stripLists[input].size());
    } else {
      plan.listTotal += submesh.indexCount;
    }
    ++input;
  }
  return true;
}

bool PlanCombine(const std::vector<CombineInstance>& instances, const Mesh& output, CombinePlan& plan) {
  for (const CombineInstance& instance : instances)
    if (instance.mesh && !AddToPlan(instance, output, plan)) return false;
  // 16-bit indices with offsets past 65535 would wrap onto other vertices.
  if (plan.vertexTotal > Mesh::kMaxVertexCount) {
    ErrorString("Combining these meshes would give " + std::to_string(plan.vertexTotal) +
                " vertices; a mesh may not have more than 65535.");
    return false;
  }
  return plan.allStrips || CollectTriangleLists(instances, plan);
}

}  // namespace

// The combined mesh as it is built, moved into the output at the end. A
// friend of Mesh for that last step only.
struct CombinedMesh {
  // Every channel sized exactly in advance: appending never moves one. The
  // channels are built in the output's own arrays, emptied: combining again
  // into the same mesh writes memory that is already there (and likely in
  // the cache) instead of new arrays beside the old ones.
  CombinedMesh(const CombinePlan& plan, bool merge, Mesh& output) : submeshes(merge ? 1 : plan.inputs) {
    // Positions and normals are kept as they are and written over in
    // place (see Claim): combining again into the same mesh then neither
    // zero-fills nor constructs them one by one. StoreInto cuts them to size.
    positions.swap(output.m_Vertices);
    normals.swap(output.m_Normals);
    TakeEmptied(tangents, output.m_Tangents);
    TakeEmptied(uv, output.m_UV);
    TakeEmptied(uv1, output.m_UV1);
    TakeEmptied(colors, output.m_Colors);
    TakeEmptied(skin, output.m_Skin);
    TakeEmptied(collision, output.m_CollisionTriangles);
    if (!plan.allStrips) {
      submeshBoxes.resize(submeshes.size());
      submeshBoxesFound = true;
    }
    TakeEmptied(indexBytes, output.m_IndexBuffer);
    indexBytes.reserve(2 * size_t(plan.allStrips ? plan.stripTotal : plan.listTotal));
    bindposes.reserve(plan.hasSkin ? plan.bindPoseTotal : 0);
    collision.reserve(plan.collisionTotal);
    positions.reserve(plan.vertexTotal);
    if (plan.hasNormals) normals.reserve(plan.vertexTotal);
    if (plan.hasTangents) tangents.reserve(plan.vertexTotal);
    if (plan.hasUV) uv.reserve(plan.vertexTotal);
    if (plan.hasUV1) uv1.reserve(plan.vertexTotal);
    if (plan.hasColors) colors.reserve(plan.vertexTotal);
    if (plan.hasSkin) skin.reserve(plan.vertexTotal);
  }
  // The combined indices are built as the output's index buffer holds
  // them, 16 bits each in bytes, so that storing them moves the buffer.
  size_t IndexCount() const { return indexBytes.size() / 2; }
  uint16_t IndexAt(size_t k) const {
    uint16_t index;
    std::memcpy(&index, indexBytes.data() + 2 * k, 2);
    return index;
  }
  void AppendIndices(const uint16_t* values, size_t count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    indexBytes.insert(indexBytes.end(), bytes, bytes + 2 * count);
  }
  void PushIndex(uint16_t index) { AppendIndices(&index, 1); }
  // A list submesh's 16-bit indices, each moved by offset: appended as a
  // block copy of their bytes, then moved in place sixteen bytes at a time.
  void AppendListIndices(const Mesh& mesh, const SubMesh& submesh, uint16_t offset) {
    const size_t before = indexBytes.size(), count = submesh.indexCount;
    const uint8_t* from = mesh.m_IndexBuffer.data() + submesh.firstByte;
    indexBytes.insert(indexBytes.end(), from, from + 2 * count);
    MoveBy(indexBytes.data() + before, count, offset);
  }
  // count values of channel from at on, to be written in place: values
  // kept from before are written over, and only those past them are made.
  static Vector3f* Claim(std::vector<Vector3f>& channel, size_t at, size_t count) {
    if (channel.size() < at + count) channel.resize(at + count);
    return channel.data() + at;
  }
  // The place of count values from at on when the values kept from before
  // reach that far; else null, the channel cut to at, for the values to be
  // appended (made in their places, not zero-filled first).
  static Vector3f* Kept(std::vector<Vector3f>& channel, size_t at, size_t count) {
    if (channel.size() >= at + count) return channel.data() + at;
    channel.resize(at);
    return nullptr;
  }
  void StoreInto(Mesh& output, const CombinePlan& plan);
  template <class T>
  static void TakeEmptied(std::vector<T>& to, std::vector<T>& from) {
    to.swap(from);
    to.clear();
  }

  std::vector<Vector3f> positions, normals;
  std::vector<Vector4f> tangents;
  std::vector<Vector2f> uv, uv1;
  std::vector<ColorRGBA32> colors;
  std::vector<BoneInfluence> skin;
  std::vector<Matrix4x4f> bindposes;
  std::vector<uint8_t> indexBytes;
  size_t written = 0;  // positions (and normals) written so far
  std::vector<uint32_t> collision;
  std::vector<SubMesh> submeshes;
  uint32_t collisionCount = 0;
  MinMaxAABB bounds;  // of the positions, widened in output order
  // List mode: each submesh's box, widened index by index in output order
  // while its indices are appended (as a recalculation walks them), while
  // the positions they name are still in the cache. Not kept when an index
  // names a position not yet written: the recalculation then finds it.
  std::vector<MinMaxAABB> submeshBoxes;
  bool submeshBoxesFound = false;
  // What is the same for every copy of one source (mesh and submesh), found
  // once for a run of inputs that name it: combined objects are mostly many
  // copies of a few meshes, placed one after another.
  struct SourceFacts {
    const Mesh* mesh = nullptr;
    int subMeshIndex = -1;
    uint32_t highestIndex = 0;  // of a list submesh
    // A list submesh's distinct indices in the order of their last use.
    // Widening a box by these gives the same box, to the bit, as widening by
    // every index in order: widening twice by one value changes nothing, and
    // the value a box keeps on ties (signed zeros) or after a NaN is the
    // one seen last.
    std::vector<uint16_t> lastUses;
    uint32_t highestCollision = 0;  // of the collision triangles
  } source;
#if defined(__SSE2__)
  // The positions of the input appended last, their own box.
  PositionBox inputBox{};
#endif
  const SourceFacts& FactsOf(const CombineInstance& instance);
};

const CombinedMesh::SourceFacts& CombinedMesh::FactsOf(const CombineInstance& instance) {
  if (source.mesh == instance.mesh && source.subMeshIndex == instance.subMeshIndex) return source;
  const Mesh& mesh = *instance.mesh;
  source.mesh = &mesh;
  source.subMeshIndex = instance.subMeshIndex;
  source.highestIndex = 0;
  source.lastUses.clear();
  const SubMesh& submesh = mesh.GetSubMesh(static_cast<uint32_t>(instance.subMeshIndex));
  if (!submesh.isTriStrip && submesh.indexCount != 0) {
    std::vector<uint16_t> from(submesh.indexCount);
    std::memcpy(from.data(), mesh.m_IndexBuffer.data() + submesh.firstByte, 2 * from.size());
    for (uint16_t index : from) source.highestIndex = std::max<uint32_t>(source.highestIndex, index);
    std::vector<bool> seen(size_t(source.highestIndex) + 1, false);
    for (size_t i = from.size(); i-- > 0;)
      if (!seen[from[i]]) {
        seen[from[i]] = true;
        source.lastUses.push_back(from[i]);
      }
    std::reverse(source.lastUses.begin(), source.lastUses.end());
  }
  source.highestCollision = 0;
  for (uint32_t index : mesh.GetCollisionTriangles()) source.highestCollision = std::max(source.highestCollision, index);
  return source;
}

void CombinedMesh::StoreInto(Mesh& output, const CombinePlan& plan) {
  const bool hasSkin = plan.hasSkin;
  positions.resize(plan.vertexTotal);
  normals.resize(plan.hasNormals ? plan.vertexTotal : 0);
  output.Clear();
  output.m_Use16BitIndices = 1;
  output.m_SubMeshes = std::move(submeshes);
  output.m_IndexBuffer = std::move(indexBytes);
  output.m_Vertices = std::move(positions);
  output.m_Normals = std::move(normals);
  output.m_Tangents = std::move(tangents);
  output.m_UV = std::move(uv);
  output.m_UV1 = std::move(uv1);
  output.m_Colors = std::move(colors);
  output.m_Skin = std::move(skin);
  if (hasSkin) output.m_BindPose = std::move(bindposes);
  output.m_CollisionTriangles = std::move(collision);
  output.m_CollisionVertexCount = static_cast<int32_t>(collisionCount);
  output.ClearSkinCache();
  output.SetChannelsDirty(true, true);
  // As RecalculateBounds would find them: the box was widened by every
  // position in the order of the vertices.
  output.m_LocalAABB = output.m_Vertices.empty() ? AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)) : AABB(bounds);
  for (uint32_t i = 0; i < output.m_SubMeshes.size(); ++i) {
    SubMesh& submesh = output.m_SubMeshes[i];
    if (!submeshBoxesFound)
      output.RecalculateSubMeshBounds(i);
    else
      submesh.localAABB =
          submesh.indexCount == 0 ? AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)) : AABB(submeshBoxes[i]);
  }
  output.NotifyUsers(kDidModifyMeshBounds);
}

namespace {

// Positions, and normals and tangents turned with them, when useMatrices.
// Positions and normals are written straight into their places (the same
// arithmetic as MultiplyPoint3 and MultiplyVector3), and the positions just
// written widen the combined bounds as widening by each in output order
// would.
void AppendGeometry(const CombineInstance& instance, const CombinePlan& plan, bool useMatrices, CombinedMesh& out) {
  const Mesh& mesh = *instance.mesh;
  const size_t n = static_cast<size_t>(mesh.GetVertexCount());
  Matrix3x3f rotation;  // used only with matrices, for normals and tangents
  if (useMatrices && (plan.hasNormals || plan.hasTangents)) rotation = RotationOnly(instance.transform);
  const size_t first = out.written;
  const Vector3f* from = mesh.GetVertices().data();
  const bool turnNormals = useMatrices && plan.hasNormals && mesh.GetNormals().size() == n;
#if defined(__SSE2__)
  Vector3f* const kept = CombinedMesh::Kept(out.positions, first, n);
  if (useMatrices) {
    const float* m = instance.transform.GetPtr();
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(m + 12);
    if (kept)
      TransformPoints<true>(from, kept, n, c0, c1, c2, c3);
    else
      AppendTransformed<true>(out.positions, from, n, c0, c1, c2, c3);
  } else if (kept) {
    std::copy(from, from + n, kept);
  } else {
    out.positions.insert(out.positions.end(), from, from + n);
  }
  out.written = first + n;
  const Vector3f* const to = out.positions.data() + first;
  // The input's own box widens the bounds when their order cannot show;
  // the submesh box may use it too. No positions leave the bounds as they
  // are (even NaN), which no box of positions can stand for.
  out.inputBox = BoxOfPositions(to, n);
  if (n != 0 && !WidenByBoxOf(out.bounds, out.inputBox, true)) WidenByPositions(out.bounds, to, n);
  if (plan.hasNormals) {
    Vector3f* const normalsKept = CombinedMesh::Kept(out.normals, first, n);
    const std::vector<Vector3f>& source = mesh.GetNormals();
    if (turnNormals) {
      auto column = [&rotation](int c) {
        return _mm_setr_ps(rotation.Get(0, c), rotation.Get(1, c), rotation.Get(2, c), 0.0f);
      };
      if (normalsKept)
        TransformPoints<false>(source.data(), normalsKept, n, column(0), column(1), column(2), _mm_setzero_ps());
      else
        AppendTransformed<false>(out.normals, source.data(), n, column(0), column(1), column(2), _mm_setzero_ps());
    } else if (!normalsKept) {
      AppendChannel(out.normals, source, n, Vector3f(0, 1, 0));
    } else if (source.size() == n) {
      std::copy(source.begin(), source.end(), normalsKept);
    } else {
      std::fill(normalsKept, normalsKept + n, Vector3f(0, 1, 0));
    }
  }
#else
  Vector3f* const to = CombinedMesh::Claim(out.positions, first, n);
  out.written = first + n;
  Vector3f* const normalsTo = plan.hasNormals ? CombinedMesh::Claim(out.normals, first, n) : nullptr;
  if (useMatrices) {
    const float* m = instance.transform.GetPtr();
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6], m8 = m[8], m9 = m[9], m10 = m[10],
                m12 = m[12], m13 = m[13], m14 = m[14];
    for (size_t i = 0; i < n; ++i) {
      const float x = from[i].x, y = from[i].y, z = from[i].z;
      to[i] = Vector3f(m0 * x + m4 * y + m8 * z + m12, m1 * x + m5 * y + m9 * z + m13, m2 * x + m6 * y + m10 * z + m14);
    }
  } else if (n != 0) {
    std::memcpy(to, from, n * sizeof(Vector3f));
  }
  WidenByPositions(out.bounds, to, n);
  if (turnNormals) {
    const Vector3f* source = mesh.GetNormals().data();
    const float r0 = rotation.Get(0, 0), r1 = rotation.Get(1, 0), r2 = rotation.Get(2, 0), r3 = rotation.Get(0, 1),
                r4 = rotation.Get(1, 1), r5 = rotation.Get(2, 1), r6 = rotation.Get(0, 2), r7 = rotation.Get(1, 2),
                r8 = rotation.Get(2, 2);
    for (size_t i = 0; i < n; ++i) {
      const float x = source[i].x, y = source[i].y, z = source[i].z;
      normalsTo[i] = Vector3f(r0 * x + r3 * y + r6 * z, r1 * x + r4 * y + r7 * z, r2 * x + r5 * y + r8 * z);
    }
  }
  if (plan.hasNormals && !turnNormals) {
    if (mesh.GetNormals().size() == n)
      std::copy(mesh.GetNormals().begin(), mesh.GetNormals().end(), normalsTo);
    else
      std::fill(normalsTo, normalsTo + n, Vector3f(0, 1, 0));
  }
#endif

  if (plan.hasTangents) {
    const size_t at = out.tangents.size();
    AppendChannel(out.tangents, mesh.GetTangents(), n, Vector4f(1, 0, 0, 1));
    if (useMatrices && !mesh.GetTangents().empty())
      for (size_t i = at; i < out.tangents.size(); ++i) {
        const Vector4f& t = out.tangents[i];
        const Vector3f v = rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z));
        out.tangents[i] = Vector4f(v.x, v.y, v.z, t.w);
      }
  }
}

// Every channel of one input; an input without a channel that another has
// gets the channel's neutral value. Bone indices move past the bind poses
// of the inputs before it.
void AppendChannels(const CombineInstance& instance, const CombinePlan& plan, bool useMatrices, uint32_t boneOffset,
                    CombinedMesh& out) {
  const Mesh& mesh = *instance.mesh;
  const size_t n = static_cast<size_t>(mesh.GetVertexCount());
  AppendGeometry(instance, plan, useMatrices, out);
  if (plan.hasUV) AppendChannel(out.uv, mesh.GetUV(), n, Vector2f(0, 0));
  if (plan.hasUV1) AppendChannel(out.uv1, mesh.GetUV1(), n, Vector2f(0, 0));
  if (plan.hasColors) AppendChannel(out.colors, mesh.GetColors(), n, ColorRGBA32(255, 255, 255, 255));
  if (plan.hasSkin) {
    const size_t at = out.skin.size();
    AppendChannel(out.skin, mesh.GetSkin(), n, BoneInfluence());
    if (mesh.GetSkin().size() == n)
      for (size_t i = at; i < out.skin.size(); ++i)
        for (int32_t& bone : out.skin[i].boneIndex) bone += static_cast<int32_t>(boneOffset);
    out.bindposes.insert(out.bindposes.end(), mesh.GetBindposes().begin(), mesh.GetBindposes().end());
  }
}

// Strip mode: the input's strip joined to the one so far by degenerate
// triangles that keep the winding.
void AppendStrip(const CombineInstance& instance, uint16_t offset, bool merge, CombinedMesh& out, SubMesh& submesh) {
  std::vector<uint32_t> strip;
  instance.mesh->GetTriangleStrip(static_cast<uint32_t>(instance.subMeshIndex), strip);
  if (out.IndexCount() != 0 && !strip.empty()) {
    const bool odd = out.IndexCount() % 2 == 1;
    out.PushIndex(out.IndexAt(out.IndexCount() - 1));
    out.PushIndex(static_cast<uint16_t>(strip[0] + offset));
    if (odd) out.PushIndex(static_cast<uint16_t>(strip[0] + offset));
  }
  const size_t before = out.IndexCount();
  std::vector<uint16_t> moved(strip.size());
  for (size_t k = 0; k < strip.size(); ++k) moved[k] = static_cast<uint16_t>(strip[k] + offset);
  out.AppendIndices(moved.data(), moved.size());
  if (!merge) {
    submesh.firstByte = static_cast<uint32_t>(2 * before);
    submesh.indexCount = static_cast<uint32_t>(strip.size());
    submesh.isTriStrip = 1;
    submesh.triangleCount =
        static_cast<uint32_t>(CountStripTriangles(moved.data(), static_cast<int>(moved.size())));
  }
}

// The box widened by the last input's own box, when the indices name each
// of its positions and that gives the box of widening by each in order.
bool WidenedByInputBox(const CombinedMesh& out, bool namesEveryPosition, MinMaxAABB& box) {
#if defined(__SSE2__)
  return namesEveryPosition && WidenByBoxOf(box, out.inputBox, false);
#else
  (void)out, (void)namesEveryPosition, (void)box;
  return false;
#endif
}

void AppendList(const CombineInstance& instance, const std::vector<uint32_t>& stripList, uint16_t offset, bool merge,
                size_t input, CombinedMesh& out, SubMesh& submesh) {
  const size_t before = out.IndexCount();
  const SubMesh& source = instance.mesh->GetSubMesh(static_cast<uint32_t>(instance.subMeshIndex));
  if (source.isTriStrip) {
    for (uint32_t index : stripList) out.PushIndex(static_cast<uint16_t>(index + offset));
  } else {
    out.AppendListIndices(*instance.mesh, source, offset);
  }
  const size_t count = out.IndexCount() - before;
  if (out.submeshBoxesFound && count != 0) {
    MinMaxAABB& box = out.submeshBoxes[merge ? 0 : input];
    const size_t vertices = static_cast<size_t>(instance.mesh->GetVertexCount());
    const CombinedMesh::SourceFacts* facts = source.isTriStrip ? nullptr : &out.FactsOf(instance);
    if (facts && facts->highestIndex < vertices) {
      // Every index names one of this input's own vertices, just written.
      // When each of them is named, the indices name the positions whose
      // box was found as they were written.
      if (!WidenedByInputBox(out, facts->lastUses.size() == vertices, box)) {
        const Vector3f* positions = out.positions.data() + offset;
        const uint16_t* uses = facts->lastUses.data();
        WidenBy(box, facts->lastUses.size(),
                [positions, uses](size_t i) -> const Vector3f& { return positions[uses[i]]; });
      }
    } else {
      const uint8_t* indices = out.indexBytes.data() + 2 * before;
      size_t highest = 0;
      for (size_t i = 0; i < count; ++i) highest = std::max<size_t>(highest, out.IndexAt(before + i));
      if (highest >= out.written)
        out.submeshBoxesFound = false;
      else
        WidenByIndexedPositions(box, out.positions.data(), indices, count);
    }
  }
  if (!merge) {
    submesh.firstByte = static_cast<uint32_t>(2 * before);
    submesh.indexCount = static_cast<uint32_t>(count);
    submesh.triangleCount = submesh.indexCount / 3;
  }
}

// The input's indices, moved past the vertices before it, its submesh (when
// not merging) and its collision triangles.
void AppendIndices(const CombineInstance& instance, const CombinePlan& plan, size_t input, bool merge,
                   uint32_t offset, CombinedMesh& out) {
  const Mesh& mesh = *instance.mesh;
  const uint16_t o = static_cast<uint16_t>(offset);
  SubMesh& submesh = out.submeshes[merge ? 0 : input];
  if (plan.allStrips)
    AppendStrip(instance, o, merge, out, submesh);
  else
    AppendList(instance, plan.stripLists[input], o, merge, input, out, submesh);
  if (!merge) {
    submesh.firstVertex = offset;
    submesh.vertexCount = static_cast<uint32_t>(mesh.GetVertexCount());
  }
  const std::vector<uint32_t>& collision = mesh.GetCollisionTriangles();
  if (!collision.empty()) {
    // Copied, then moved in place.
    const size_t at = out.collision.size(), count = collision.size();
    out.collision.insert(out.collision.end(), collision.begin(), collision.end());
    uint32_t* to = out.collision.data() + at;
    MoveBy(reinterpret_cast<uint8_t*>(to), count, offset);
    // The largest index + 1, in 32-bit arithmetic as the count is kept: the
    // source's largest moved, unless moving it wraps.
    const uint64_t highest = uint64_t(out.FactsOf(instance).highestCollision) + offset + 1;
    if (highest <= UINT32_MAX) {
      out.collisionCount = std::max(out.collisionCount, static_cast<uint32_t>(highest));
    } else {
      // Four running maxima: one would make each step wait for the last.
      uint32_t most[4] = {out.collisionCount, out.collisionCount, out.collisionCount, out.collisionCount};
      size_t i = 0;
      for (; i + 4 <= count; i += 4)
        for (size_t lane = 0; lane < 4; ++lane) most[lane] = std::max(most[lane], to[i + lane] + 1);
      for (; i < count; ++i) most[0] = std::max(most[0], to[i] + 1);
      out.collisionCount = std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
    }
  }
}

// With merged submeshes, the one submesh covers every index and vertex.
void FinishMergedSubMesh(const CombinePlan& plan, CombinedMesh& out) {
  SubMesh& all = out.submeshes[0];
  all.indexCount = static_cast<uint32_t>(out.IndexCount());
  all.isTriStrip = plan.allStrips ? 1 : 0;
  if (plan.allStrips) {
    std::vector<uint16_t> strip(out.IndexCount());
    if (!strip.empty()) std::memcpy(strip.data(), out.indexBytes.data(), out.indexBytes.size());
    all.triangleCount = static_cast<uint32_t>(CountStripTriangles(strip.data(), static_cast<int>(strip.size())));
  } else {
    all.triangleCount = all.indexCount / 3;
  }
  all.firstVertex = 0;
  all.vertexCount = static_cast<uint32_t>(plan.vertexTotal);
}

}  // namespace

void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool merge, bool useMatrices) {
  output.ClearSkinCache();
  CombinePlan plan;
  if (!PlanCombine(instances, output, plan)) return;

  CombinedMesh combined(plan, merge, output);
  uint32_t offset = 0, boneOffset = 0;
  size_t input = 0;
  for (const CombineInstance& instance : instances) {
    if (!instance.mesh) continue;
    AppendChannels(instance, plan, useMatrices, boneOffset, combined);
    boneOffset += static_cast<uint32_t>(instance.mesh->GetBindposes().size());
    AppendIndices(instance, plan, input, merge, offset, combined);
    offset += static_cast<uint32_t>(instance.mesh->GetVertexCount());
    ++input;
  }
  if (merge) FinishMergedSubMesh(plan, combined);
  combined.StoreInto(output, plan);
}
