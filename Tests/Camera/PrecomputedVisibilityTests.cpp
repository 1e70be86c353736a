// Precomputed visibility: streams written by the bundle tool's encoder from
// readable descriptions, read back by the engine's decoder, queried, refused
// when malformed, and used by the scene's culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/PrecomputedVisibility.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"
#include "Tools/BundleBuilder/PVSEncoder.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Shared/ClassLayout.h"

// A renderer object that the scene's covered-renderer references can name
// (registered only in these tests, id 189).
enum PVSTestClassID : int { CLASS_PVSRendererStandIn = 189 };

class PVSRendererStandIn : public Korvo::Component, public BaseRenderer {
  REGISTER_DERIVED_CLASS(PVSRendererStandIn, Korvo::Component)
 public:
  PVSRendererStandIn(BaseAllocator* allocator, ObjectCreationMode mode)
      : Component(allocator, mode), BaseRenderer(kRendererMesh) {}
  void Render(int, const ChannelBindingSet&) override {}
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = position;
    r = Quaternionf(0, 0, 0, 1);
  }
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 0; }
  Matrix4x4f GetTransformWorldMatrix() const override {
    Matrix4x4f m;
    m.SetTranslate(position);
    return m;
  }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override {
    Matrix4x4f m;
    m.SetTranslate(-position);
    return m;
  }
  Vector3f position;
};

IMPLEMENT_CLASS(PVSRendererStandIn)

namespace {

void RegisterPVSTestClasses() { RegisterClass_PVSRendererStandIn(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterPVSTestClasses);

const char kCorrupt[] = "The precomputed visibility data is corrupt and is ignored";

// Space [-10, 10]^3 split at x = 0 into cell 0 (x <= 0) and cell 1; cell 2
// has no row. Objects 0 at x = -5, 1 at x = 5, 2 at x = 8 (object tree split
// at x = 0 and x = 6.5). Cell 0 sees objects 0 and 2, cell 1 objects 1 and 2.
OrderedJson SampleDescription() {
  return OrderedJson::parse(R"({
    "matrixWidth": 3, "matrixHeight": 2,
    "cellMap": [0, 1, -1], "objectMap": [0, 1, 2], "objectIds": [0, 1, 2],
    "bounds": {"min": [-10, -10, -10], "max": [10, 10, 10]},
    "cellTree": [{"axis": 0, "split": 0, "first": 1, "second": 2}, {"leaf": 0}, {"leaf": 1}],
    "objectTree": [{"axis": 0, "split": 0, "first": 1, "second": 2}, {"leaf": 0},
                   {"axis": 0, "split": -6.5, "first": 3, "second": 4}, {"leaf": 1}, {"leaf": 2}],
    "visible": ["101", "011"]})");
}

std::vector<uint8_t> Encode(const OrderedJson& description) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(EncodePVSDescription(description, bytes, error)) << error;
  return bytes;
}

TEST(PrecomputedVisibility, WrittenAndReadBack) {
  const std::vector<uint8_t> bytes = Encode(SampleDescription());
  DecodedPVS pvs;
  ConsoleCapture capture;
  ASSERT_TRUE(DecodePVS(bytes.data(), bytes.size(), pvs));
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(pvs.matrixWidth, 3u);
  EXPECT_EQ(pvs.matrixHeight, 2u);
  EXPECT_EQ(pvs.cellMapLength, 3u);
  EXPECT_EQ(pvs.objectTreeNodeCount, 5u);
  EXPECT_EQ(pvs.cellMap[2], -1);
  EXPECT_GT(GetPVSDecodedSize(bytes.data(), bytes.size()), sizeof(DecodedPVS));

  EXPECT_EQ(PVSFindCell(pvs, Vector3f(-3, 0, 0)), 0);
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(0, 0, 0)), 0);  // p.x + split <= 0 goes first
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(3, 0, 0)), 1);
  // The maximum bound is inside; a hair above it is not.
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(10, 10, 10)), 1);
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(10, std::nextafter(10.0f, 11.0f), 10)), -1);
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(-10, -10, std::nextafter(-10.0f, -11.0f))), -1);

  const bool expected[3][3] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (int cell = 0; cell < 3; ++cell)
    for (int object = 0; object < 3; ++object)
      EXPECT_EQ(PVSIsVisible(pvs, object, cell), expected[cell][object]) << cell << " " << object;
  EXPECT_FALSE(PVSIsVisible(pvs, 3, 0));
  EXPECT_FALSE(PVSIsVisible(pvs, 0, 3));

  uint32_t ids[3] = {9, 9, 9};
  ASSERT_EQ(PVSCountVisible(pvs, 1), 2);
  PVSListVisible(pvs, 1, ids);
  EXPECT_EQ(ids[0], 1u);
  EXPECT_EQ(ids[1], 2u);
  EXPECT_EQ(PVSCountVisible(pvs, -1), 3);  // an invalid cell sees everything
  EXPECT_EQ(PVSCountVisible(pvs, 7), 3);

  // Boxes: through the object tree to the leaves they reach.
  struct BoxCase {
    int cell;
    Vector3f min, max;
    bool visible;
  } boxes[] = {
      {0, Vector3f(-6, -1, -1), Vector3f(-4, 1, 1), true},   // object 0 from cell 0
      {1, Vector3f(-6, -1, -1), Vector3f(-4, 1, 1), false},  // object 0 from cell 1
      {0, Vector3f(4, -1, -1), Vector3f(6, 1, 1), false},    // object 1 from cell 0
      {0, Vector3f(4, -1, -1), Vector3f(7, 1, 1), true},     // reaches object 2's side
      {1, Vector3f(-1, -1, -1), Vector3f(1, 1, 1), true},    // straddles: object 1
      {0, Vector3f(-11, -1, -1), Vector3f(-4, 1, 1), true},  // not inside the bounds
      {2, Vector3f(-6, -1, -1), Vector3f(-4, 1, 1), false},  // a cell without a row
      {-1, Vector3f(4, -1, -1), Vector3f(6, 1, 1), true},    // no cell
  };
  for (const BoxCase& b : boxes)
    EXPECT_EQ(PVSIsBoxVisible(pvs, b.cell, b.min, b.max), b.visible) << b.cell << " " << b.min.x << ".." << b.max.x;
}

// Ids past the object map are never visible from a cell but are all listed
// for an invalid one; zero-width ids take no bits, so a tiny stream can
// hold millions of them.
TEST(PrecomputedVisibility, IdsPastTheObjectMapAreListedOnlyWithoutACell) {
  OrderedJson description = SampleDescription();
  description["objectIds"] = {4, 5, 6, 7, 8};
  std::vector<uint8_t> bytes = Encode(description);
  DecodedPVS pvs;
  ASSERT_TRUE(DecodePVS(bytes.data(), bytes.size(), pvs));
  uint32_t ids[5] = {};
  ASSERT_EQ(PVSCountVisible(pvs, 0), 2);
  PVSListVisible(pvs, 0, ids);
  EXPECT_EQ(ids[0], 4u);
  EXPECT_EQ(ids[1], 6u);
  ASSERT_EQ(PVSCountVisible(pvs, -1), 5);
  PVSListVisible(pvs, -1, ids);
  EXPECT_EQ(ids[4], 8u);

  description["objectIds"] = std::vector<uint32_t>(300000, 0);
  bytes = Encode(description);
  ASSERT_LT(bytes.size(), 128u);
  ASSERT_TRUE(DecodePVS(bytes.data(), bytes.size(), pvs));
  EXPECT_EQ(PVSCountVisible(pvs, 1), 2);
  ASSERT_EQ(PVSCountVisible(pvs, 7), 300000);
  std::vector<uint32_t> all(300000, 9);
  PVSListVisible(pvs, 7, all.data());
  EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 300000);
}

TEST(PrecomputedVisibility, LargerMatricesKeepEveryBit) {
  // Odd sizes with full, empty and mixed quadrants, so every symbol size and
  // the clipping at the matrix edge are used.
  struct Size {
    uint32_t width, height;
  } sizes[] = {{1, 1}, {3, 1}, {5, 7}, {17, 9}, {33, 2}};
  for (const Size& size : sizes) {
    OrderedJson description = SampleDescription();
    description["matrixWidth"] = size.width;
    description["matrixHeight"] = size.height;
    std::vector<int32_t> cells, objects;
    std::vector<uint32_t> ids;
    std::vector<std::string> rows(size.height, std::string(size.width, '0'));
    for (uint32_t r = 0; r < size.height; ++r) cells.push_back(static_cast<int32_t>(r));
    for (uint32_t c = 0; c < size.width; ++c) {
      objects.push_back(static_cast<int32_t>(c));
      ids.push_back(c * 3);
    }
    for (uint32_t r = 0; r < size.height; ++r)
      for (uint32_t c = 0; c < size.width; ++c)
        rows[r][c] = (c < size.width / 2 && r < size.height / 2) || ((c * 7 + r * 3) % 5 == 0) ? '1' : '0';
    description["cellMap"] = cells;
    description["objectMap"] = objects;
    description["objectIds"] = ids;
    description["visible"] = rows;
    const std::vector<uint8_t> bytes = Encode(description);
    DecodedPVS pvs;
    ASSERT_TRUE(DecodePVS(bytes.data(), bytes.size(), pvs)) << size.width << "x" << size.height;
    for (uint32_t r = 0; r < size.height; ++r)
      for (uint32_t c = 0; c < size.width; ++c)
        ASSERT_EQ(PVSIsVisible(pvs, int(c), int(r)), rows[r][c] == '1') << size.width << "x" << size.height << " "
                                                                         << c << "," << r;
    EXPECT_EQ(pvs.objectIds[size.width - 1], (size.width - 1) * 3);
  }
}

// Bits least significant first, for streams the encoder would not write.
class TestBitWriter {
 public:
  TestBitWriter& Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++m_Bit) {
      if ((m_Bit & 7) == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(1u << (m_Bit & 7));
    }
    return *this;
  }
  TestBitWriter& PutFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Put(bits, 32);
  }
  std::vector<uint8_t> bytes;

 private:
  int m_Bit = 0;
};

TEST(PrecomputedVisibility, FullQuadrantsOutsideTheMatrixSetNothing) {
  // A 3 x 5 matrix (quadtree side 8) whose one symbol marks all four
  // quadrants full: the right ones start beyond the last column.
  TestBitWriter w;
  w.Put(0, 32).Put(5, 16).Put(3, 5).Put(3, 3).Put(5, 3).Put(3, 3).Put(1, 3);
  w.Put(3, 32).Put(1, 32).Put(0, 32).Put(0, 32);
  w.Put(0, 5).Put(1, 1);                                                    // cell map: cell 0 -> row 0
  w.Put(2, 5).Put(1, 1).Put(0, 2).Put(1, 1).Put(1, 2).Put(1, 1).Put(2, 2);  // object map
  w.Put(2, 6).Put(0, 2).Put(1, 2).Put(2, 2);                                // object ids
  w.Put(0, 1).Put(0, 1).Put(1, 1).Put(0, 1).Put(1 + 3 + 9 + 27, 8);         // one leaf in the large tree
  for (float v : {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}) w.PutFloat(v);
  w.Put(1, 1).Put(0, 32);  // the cell tree: one leaf, cell 0
  DecodedPVS pvs;
  ASSERT_TRUE(DecodePVS(w.bytes.data(), w.bytes.size(), pvs));
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(0, 0, 0)), 0);
  for (int object = 0; object < 3; ++object) EXPECT_TRUE(PVSIsVisible(pvs, object, 0)) << object;
  // The fifteen bits of the matrix, no more.
  EXPECT_EQ(pvs.matrix[0], 0xFF);
  EXPECT_EQ(pvs.matrix[1], 0x7F);
}

TEST(PrecomputedVisibility, OtherVersionsAreRefusedQuietly) {
  OrderedJson description = SampleDescription();
  description["version"] = 4;
  const std::vector<uint8_t> bytes = Encode(description);
  DecodedPVS pvs;
  ConsoleCapture capture;
  EXPECT_FALSE(DecodePVS(bytes.data(), bytes.size(), pvs));
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(GetPVSDecodedSize(bytes.data(), bytes.size()), sizeof(DecodedPVS));
  EXPECT_EQ(PVSFindCell(pvs, Vector3f(0, 0, 0)), -1);
}

TEST(PrecomputedVisibility, WithoutAnObjectTreeEveryBoxIsVisible) {
  OrderedJson description = SampleDescription();
  description.erase("objectTree");
  const std::vector<uint8_t> bytes = Encode(description);
  DecodedPVS pvs;
  ASSERT_TRUE(DecodePVS(bytes.data(), bytes.size(), pvs));
  EXPECT_TRUE(PVSIsBoxVisible(pvs, 1, Vector3f(-6, -1, -1), Vector3f(-4, 1, 1)));
  EXPECT_FALSE(PVSIsVisible(pvs, 0, 1));
}

TEST(PrecomputedVisibility, MalformedDataIsRefusedWithOneMessage) {
  struct Case {
    const char* what;
    void (*change)(OrderedJson&);
  } cases[] = {
      {"a node reached twice", [](OrderedJson& d) { d["cellTree"][0]["first"] = 2; }},
      {"a node that links to itself",
       [](OrderedJson& d) { d["cellTree"][1] = OrderedJson::parse(R"({"axis":0,"split":0,"first":1,"second":0})"); }},
      {"two nodes that link to each other",
       [](OrderedJson& d) {
         d["cellTree"] = OrderedJson::parse(R"([{"axis":0,"split":0,"first":1,"second":2},
           {"axis":1,"split":0,"first":2,"second":0},{"axis":1,"split":0,"first":1,"second":0}])");
       }},
      {"a child index beyond the nodes", [](OrderedJson& d) { d["objectTree"][2]["second"] = 40; }},
      {"a cell row beyond the matrix", [](OrderedJson& d) { d["cellMap"][1] = 2; }},
      {"an object column beyond the matrix", [](OrderedJson& d) { d["objectMap"][0] = 7; }},
      {"a matrix far beyond the size limit",
       [](OrderedJson& d) { d["matrixWidth"] = 1 << 20; d["matrixHeight"] = 1 << 20; d["visible"] = OrderedJson::array(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrderedJson description = SampleDescription();
    c.change(description);
    const std::vector<uint8_t> bytes = Encode(description);
    DecodedPVS pvs;
    ConsoleCapture capture;
    EXPECT_FALSE(DecodePVS(bytes.data(), bytes.size(), pvs));
    EXPECT_EQ(capture.Count(kCorrupt), 1) << capture.Text();
    EXPECT_EQ(PVSFindCell(pvs, Vector3f(-3, 0, 0)), -1);
    EXPECT_TRUE(PVSIsBoxVisible(pvs, 0, Vector3f(-6, -1, -1), Vector3f(-4, 1, 1)));
  }
  // Every truncation of a good stream is refused (or, for padding only,
  // read whole), never read beyond its end.
  const std::vector<uint8_t> good = Encode(SampleDescription());
  for (size_t size = 6; size < good.size(); ++size) {
    DecodedPVS pvs;
    ConsoleCapture capture;
    EXPECT_FALSE(DecodePVS(good.data(), size, pvs)) << size;
    EXPECT_EQ(capture.Count(kCorrupt), 1) << size;
  }
}

TEST(PrecomputedVisibility, TheBundleToolWritesADescribedSceneStream) {
  EnsureGfxTestClassesRegistered();
  OrderedJson file;
  file["objects"] = OrderedJson::array();
  file["objects"].push_back({{"class", "Scene"}, {"pathID", 1}, {"fields", {{"m_PVSData", SampleDescription()}}}});
  ClassLayoutCache layouts;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(BuildSerializedFileFromText(file.dump(), layouts, bytes, error)) << error;
  // The stream is stored as a byte array: its length, then the bytes.
  const std::vector<uint8_t> stream = Encode(SampleDescription());
  std::vector<uint8_t> stored(4);
  const uint32_t length = static_cast<uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(length >> (8 * i));
  stored.insert(stored.end(), stream.begin(), stream.end());
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end());
  // A description the encoder cannot read names the key.
  file["objects"][0]["fields"]["m_PVSData"].erase("cellMap");
  EXPECT_FALSE(BuildSerializedFileFromText(file.dump(), layouts, bytes, error));
  EXPECT_NE(error.find("\"cellMap\" is missing"), std::string::npos) << error;
}

// ---- The scene's culling

class PVSCullingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = static_cast<Scene*>(MakeTestManager(ClassID(Scene), ManagerContext::kScene));
  }
  void TearDown() override {
    for (PVSRendererStandIn* r : renderers) {
      r->RemoveFromScene();
      DestroySingleObject(r);
    }
    RemoveTestManager(scene, ManagerContext::kScene);
  }
  PVSRendererStandIn* Add(const Vector3f& position) {
    PVSRendererStandIn* r = static_cast<PVSRendererStandIn*>(Object::CreateInstance(CLASS_PVSRendererStandIn));
    r->position = position;
    renderers.push_back(r);
    scene->AddRenderer(*r);
    return r;
  }
  // Looking down +x from the position, far enough to see the whole space.
  std::vector<SceneSlot*> Cull(const Vector3f& position) {
    std::vector<SceneSlot*> visible;
    Culler culler(visible);
    Matrix4x4f projection, view;
    projection.SetOrtho(-100, 100, -100, 100, -100, 100);
    view.SetTranslate(-position);
    Matrix4x4f worldToClip = projection;
    worldToClip *= view;
    float distances[32] = {};
    culler.Cull(position, worldToClip, ~0u, distances, ++frame);
    std::vector<SceneSlot*> seen = visible;
    visible.clear();
    return seen;
  }
  bool Seen(const std::vector<SceneSlot*>& slots, PVSRendererStandIn* r) {
    for (SceneSlot* s : slots)
      if (s->node->renderer == r) return true;
    return false;
  }
  Scene* scene = nullptr;
  std::vector<PVSRendererStandIn*> renderers;
  int frame = 0;
};

TEST_F(PVSCullingTest, StaticAndDynamicNodesAreNarrowedByTheCell) {
  PVSRendererStandIn* left = Add(Vector3f(-5, 0, 0));
  PVSRendererStandIn* right = Add(Vector3f(5, 0, 0));
  PVSRendererStandIn* far = Add(Vector3f(8, 0, 0));
  PVSRendererStandIn* dynamicRight = Add(Vector3f(5, 3, 0));  // not covered: checked by its box
  PVSRendererStandIn* outside = Add(Vector3f(50, 0, 0));      // beyond the bounds: always a candidate
  // Covered renderers 0-2, plus a reference to nothing; one extra id that
  // indexes past the covered list is skipped.
  OrderedJson description = SampleDescription();
  description["objectIds"] = {0, 1, 7};
  std::vector<Scene::RendererReference> covered = {Scene::RendererReference(left), Scene::RendererReference(right),
                                                    Scene::RendererReference(far)};
  scene->SetPVSData(Encode(description), covered);
  scene->PostLoad(0);

  const std::vector<SceneSlot*> fromLeft = Cull(Vector3f(-3, 0, 0));
  EXPECT_EQ(scene->GetStaticNodeCount(), 3);
  EXPECT_TRUE(Seen(fromLeft, left));
  EXPECT_FALSE(Seen(fromLeft, right));
  EXPECT_FALSE(Seen(fromLeft, far));  // its id (7) names no covered renderer
  EXPECT_FALSE(Seen(fromLeft, dynamicRight));
  EXPECT_TRUE(Seen(fromLeft, outside));

  const std::vector<SceneSlot*> fromRight = Cull(Vector3f(3, 0, 0));
  EXPECT_FALSE(Seen(fromRight, left));
  EXPECT_TRUE(Seen(fromRight, right));
  EXPECT_TRUE(Seen(fromRight, dynamicRight));

  // Outside the precomputed volume everything in the frustum is drawn.
  EXPECT_EQ(Cull(Vector3f(-30, 0, 0)).size(), 5u);

  // A renderer leaving the scene leaves the static table.
  right->RemoveFromScene();
  EXPECT_FALSE(Seen(Cull(Vector3f(3, 0, 0)), right));
  EXPECT_EQ(scene->GetStaticNodeCount(), 2);
}

TEST_F(PVSCullingTest, UnusableDataFallsBackToTheFrustum) {
  PVSRendererStandIn* left = Add(Vector3f(-5, 0, 0));
  PVSRendererStandIn* right = Add(Vector3f(5, 0, 0));
  std::vector<Scene::RendererReference> covered = {Scene::RendererReference(left), Scene::RendererReference(right)};
  for (int version : {4, 5}) {
    OrderedJson description = SampleDescription();
    description["version"] = version;
    if (version == 5) description["cellTree"][0]["first"] = 2;  // node 2 reached twice
    ConsoleCapture capture;
    scene->SetPVSData(Encode(description), covered);
    scene->PostLoad(0);
    EXPECT_EQ(capture.Count(kCorrupt), version == 5 ? 1 : 0);
    const std::vector<SceneSlot*> seen = Cull(Vector3f(-3, 0, 0));
    EXPECT_TRUE(Seen(seen, left)) << version;
    EXPECT_TRUE(Seen(seen, right)) << version;
  }
  // Data removed: the static nodes are dynamic again.
  scene->SetPVSData({}, {});
  scene->PostLoad(0);
  Cull(Vector3f(0, 0, 0));
  EXPECT_EQ(scene->GetStaticNodeCount(), 0);
  EXPECT_EQ(scene->GetNodeCount(), 2);
}

}  // namespace
