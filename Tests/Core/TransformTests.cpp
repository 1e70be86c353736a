/*
 * Tests the transform hierarchy: scale classification, world matrices and their caches, point and
 * direction conversion, re-parenting with its change notifications, path lookup, serialization and
 * the repair of inconsistent loaded links. The fixture creates roots through Root, which records
 * their instance ids so TearDown can destroy each surviving root with its hierarchy. Child
 * attaches a new object below a parent and is destroyed along with it. Recorder adds a
 * TransformRecorder whose masks collect, in order, the change masks its object receives. Several
 * tests set links straight through Transfer with a FakeTransfer, as a load would, instead of
 * calling SetParent.
 */
#include "Runtime/Graphics/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Tests/Core/FakeTransfer.h"
#include "Tests/Core/SceneTestClasses.h"

using Korvo::GameObject;
using scene_test::AddTestComponent;
using scene_test::NewActiveGameObject;
using scene_test::TransformOf;
using scene_test::TransformRecorder;

namespace {

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestClassesRegistered(); }
  // By id: a repaired hierarchy may have made one root a child of another.
  void TearDown() override {
    // A root that a test already destroyed resolves to null and is skipped.
    for (int id : m_Roots)
      if (Object* root = IDToPointer(id)) DestroyObjectImmediate(root);
  }

  // A game object that the fixture destroys (with its hierarchy) at the end.
  GameObject& Root(const char* name) {
    GameObject* gameObject = NewActiveGameObject(name);
    m_Roots.push_back(gameObject->GetInstanceID());
    return *gameObject;
  }
  // The child is not recorded, because destroying its root removes it too.
  GameObject& Child(const char* name, GameObject& parent) {
    GameObject* gameObject = NewActiveGameObject(name);
    scene_test::Attach(*gameObject, parent);
    return *gameObject;
  }
  TransformRecorder& Recorder(GameObject& gameObject) {
    TransformRecorder& recorder = AddTestComponent<TransformRecorder>(gameObject);
    // The label names this recorder's entries in the message-order log.
    recorder.label = gameObject.GetName();
    return recorder;
  }

 private:
  std::vector<int> m_Roots;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Same rotation: q and -q are equivalent.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual) {
  EXPECT_NEAR(std::fabs(Dot(expected, actual)), 1.0f, 1e-5f);
}

TEST_F(TransformTest, LocalScaleClassification) {
  struct Case {
    Vector3f scale;
    int type;
  };
  // 1.00005 still counts as no scale, so a tolerance applies. Zero and NaN scales fall into the
  // non-uniform, odd-negative class, as does -1 on all three axes, an odd count of negative axes.
  const Case cases[] = {
      {Vector3f(1, 1, 1.00005f), kNoScaleTransform},
      {Vector3f(2, 2, 2), kUniformScaleTransform},
      {Vector3f(-1, -1, -1), kNonUniformScaleTransform | kOddNegativeScaleTransform},
      {Vector3f(1, 2, 1), kNonUniformScaleTransform},
      {Vector3f(1, -2, 1), kNonUniformScaleTransform | kOddNegativeScaleTransform},
      {Vector3f(0, 0, 0), kNonUniformScaleTransform | kOddNegativeScaleTransform},
      {Vector3f(1, std::nanf(""), 1), kNonUniformScaleTransform | kOddNegativeScaleTransform},
  };
  Transform& transform = TransformOf(Root("t"));
  for (const Case& c : cases) {
    transform.SetLocalScale(c.scale);
    EXPECT_EQ(transform.GetLocalTransformType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
  }
}

TEST_F(TransformTest, OddNegativeScaleSurvivesOnlyAnOddNumberOfNegativeAxes) {
  GameObject& parent = Root("parent");
  GameObject& child = Child("child", parent);
  TransformOf(child).SetLocalScale(Vector3f(-1, 1, 1));
  Matrix4x4f world;

  // Two negative axes, one from each level, cancel out. The odd-negative bit clears while the
  // combined scale stays non-uniform.
  TransformOf(parent).SetLocalScale(Vector3f(1, -1, 1));
  int type = TransformOf(child).CalculateWorldMatrix(world);
  EXPECT_TRUE(type & kNonUniformScaleTransform);
  EXPECT_FALSE(type & kOddNegativeScaleTransform);

  // With the parent's flip gone, only the child's single negative axis remains.
  TransformOf(parent).SetLocalScale(Vector3f(1, 1, 1));
  type = TransformOf(child).CalculateWorldMatrix(world);
  EXPECT_TRUE(type & kNonUniformScaleTransform);
  EXPECT_TRUE(type & kOddNegativeScaleTransform);

  // A uniform scale above a non-uniform one is dropped from the combination.
  TransformOf(parent).SetLocalScale(Vector3f(2, 2, 2));
  type = TransformOf(child).CalculateWorldMatrix(world);
  EXPECT_EQ(type, kNonUniformScaleTransform | kOddNegativeScaleTransform);
}

TEST_F(TransformTest, DeepChainWorldMatrixIsTheProductOfTheLocals) {
  const int kDepth = 40;  // beyond the 32 entries of the rebuild walk
  std::vector<Transform*> chain;
  GameObject& root = Root("chain0");
  chain.push_back(&TransformOf(root));
  for (int i = 1; i < kDepth; ++i) chain.push_back(&TransformOf(Child("link", *chain.back()->GetGameObjectPtr())));
  for (int i = 0; i < kDepth; ++i) {
    const float f = static_cast<float>(i);
    // Every seventh link, starting at index 3, gets a uniform 1.02 scale. The rest stay unscaled.
    chain[i]->SetLocalTRS(Vector3f(0.1f * f, 1.0f, -0.05f * f),
                          AxisAngleToQuaternion(Normalize(Vector3f(1, f, 2)), 0.05f * f),
                          i % 7 == 3 ? Vector3f(1.02f, 1.02f, 1.02f) : Vector3f(1, 1, 1));
  }

  // Accumulates the local matrices from the root down to link upTo into expected.
  auto product = [&](int upTo) {
    Matrix4x4f expected = Matrix4x4f::identity;
    for (int i = 0; i <= upTo; ++i) {
      Matrix4x4f local;
      chain[i]->GetLocalMatrix(local);
      MultiplyMatrices4x4_VFP(expected.GetPtr(), local.GetPtr(), expected.GetPtr());
    }
    return expected;
  };

  Matrix4x4f world;
  const int type = chain.back()->CalculateWorldMatrix(world);
  EXPECT_TRUE(CompareApproximately(world, product(kDepth - 1), 1e-3f));
  // Both bits are set because the chain mixes 1.02-scaled links with unscaled ones.
  EXPECT_EQ(type, kUniformScaleTransform | kNoScaleTransform);

  // A walk that fits the stack also fills the caches of its ancestors.
  chain[20]->CalculateWorldMatrix(world);
  for (int i = 0; i <= 20; ++i) EXPECT_TRUE(chain[i]->HasValidWorldMatrixCache()) << i;
  EXPECT_TRUE(CompareApproximately(world, product(20), 1e-3f));

  // Moving the root invalidates the whole chain; the leaf rebuilds from it.
  chain[0]->SetLocalPosition(Vector3f(5, -3, 2));
  for (Transform* t : chain) EXPECT_FALSE(t->HasValidWorldMatrixCache());
  chain.back()->CalculateWorldMatrix(world);
  EXPECT_TRUE(CompareApproximately(world, product(kDepth - 1), 1e-3f));
  // The position read from the transform agrees with the translation of the rebuilt matrix.
  ExpectNear(world.GetPosition(), chain.back()->GetPosition(), 1e-3f);
}

// A hierarchy far deeper than the native stack allows recursion: every
// world read and write, the change walk and the destruction are loops.
TEST_F(TransformTest, AHundredThousandDeepChainIsReadMovedAndDestroyed) {
  const int kDepth = 100000;
  GameObject& root = Root("deep0");
  const int rootID = root.GetInstanceID();
  const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.001f);
  // Linked as a level load links them (each re-parenting would walk the
  // whole chain, which makes building it quadratic).
  std::vector<Transform*> chain{&TransformOf(root)};
  for (int i = 1; i < kDepth; ++i) chain.push_back(&TransformOf(*NewActiveGameObject("link")));
  for (int i = 0; i < kDepth; ++i) {
    FakeTransfer read(FakeTransfer::kRead);
    // The root gets no father and no turn, so 99 999 turned links lie above the leaf. The last
    // link gets no child list.
    if (i > 0) {
      read.SetReadValue("m_Father", ImmediatePtr<Transform>(chain[i - 1]));
      read.SetReadValue("m_LocalRotation", turn);
    }
    if (i + 1 < kDepth)
      read.SetReadValue("m_Children", Transform::TransformComList{ImmediatePtr<Transform>(chain[i + 1])});
    chain[i]->Transfer(read);
  }
  Transform* leaf = chain.back();
  TransformOf(root).SetLocalPosition(Vector3f(1, 2, 3));  // the change walk reaches every link
  EXPECT_EQ(leaf->GetDepth(), kDepth - 1);
  // Only the root's position is set, and every other local position is left as created, so the
  // leaf ends at (1, 2, 3).
  ExpectNear(Vector3f(1, 2, 3), leaf->GetPosition());
  // 99 999 turns of 0.001 rad about z.
  const float angle = 0.001f * (kDepth - 1);
  // The absolute dot product is used because q and -q match. The loose tolerances allow for float
  // error built up over the chain.
  EXPECT_NEAR(std::fabs(Dot(AxisAngleToQuaternion(Vector3f(0, 0, 1), angle), leaf->GetRotation())), 1.0f, 1e-3f);
  const Matrix3x3f rotationAndScale = leaf->GetWorldRotationAndScale();
  EXPECT_NEAR(rotationAndScale.Get(0, 0), std::cos(angle), 1e-2f);
  // Mapping the leaf's own world position back gives its local origin.
  ExpectNear(Vector3f(0, 0, 0), leaf->InverseTransformPoint(Vector3f(1, 2, 3)), 1e-3f);
  const Matrix4x4f worldToLocal = leaf->GetWorldToLocalMatrix();
  ExpectNear(Vector3f(0, 0, 0), worldToLocal.MultiplyPoint3(Vector3f(1, 2, 3)), 1e-3f);
  // Re-parenting keeps the world pose, through the same walks.
  GameObject& other = Root("other");
  ASSERT_TRUE(leaf->SetParent(&TransformOf(other)));
  ExpectNear(Vector3f(1, 2, 3), leaf->GetPosition(), 1e-3f);
  // Putting the leaf back under chain[1] makes the destruction below walk the full depth again.
  ASSERT_TRUE(leaf->SetParent(TransformOf(root).GetChild(0)));
  DestroyObjectImmediate(&root);
  EXPECT_EQ(IDToPointer(rootID), nullptr);
}

TEST_F(TransformTest, WorldPointsAndDirectionsRoundTrip) {
  GameObject& parent = Root("p");
  GameObject& child = Child("c", parent);
  // The parent's non-uniform scale (2, 3, 0.5) makes the round trips go through a non-uniform
  // inverse.
  TransformOf(parent).SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f),
                                  Vector3f(2, 3, 0.5f));
  TransformOf(child).SetLocalTRS(Vector3f(-1, 0, 4), AxisAngleToQuaternion(Vector3f(1, 0, 0), -0.3f),
                                 Vector3f(1, 1, 1));
  Transform& t = TransformOf(child);
  const Vector3f point(0.5f, -2, 7);
  // Each conversion is checked against its inverse and against the explicit matrices.
  ExpectNear(point, t.InverseTransformPoint(t.TransformPoint(point)));
  ExpectNear(t.GetLocalToWorldMatrix().MultiplyPoint3(point), t.TransformPoint(point));
  ExpectNear(t.GetWorldToLocalMatrix().MultiplyPoint3(t.TransformPoint(point)), point);
  const Vector3f direction(0, 0, 1);
  ExpectNear(direction, t.InverseTransformDirection(t.TransformDirection(direction)));

  t.SetPosition(Vector3f(10, 20, 30));
  ExpectNear(Vector3f(10, 20, 30), t.GetPosition(), 1e-3f);
  const Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 1.1f);
  t.SetRotation(q);
  ExpectSameRotation(q, t.GetRotation());
}

TEST_F(TransformTest, UniformScaleFactorOnlyWithoutNonUniformScale) {
  GameObject& parent = Root("p");
  GameObject& child = Child("c", parent);
  TransformOf(parent).SetLocalTRS(Vector3f(1, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f),
                                  Vector3f(2, 2, 2));
  TransformOf(child).SetLocalScale(Vector3f(3, 3, 3));
  Transform& t = TransformOf(child);

  Matrix4x4f matrix;
  float factor = 0.0f;
  int type = t.GetWorldMatrixAndUniformScale(matrix, factor);
  EXPECT_EQ(type, kUniformScaleTransform);
  // Both levels are uniform, so the factor is their product, 2 * 3 = 6. The returned matrix still
  // includes it.
  EXPECT_FLOAT_EQ(factor, 6.0f);
  EXPECT_TRUE(CompareApproximately(matrix, t.GetLocalToWorldMatrix(), 1e-5f));
  Matrix4x4f scale;
  // The world scale matrix leaves out a uniform factor, giving identity. The Including variant
  // puts 6 on the diagonal and leaves element 12 at 0.
  EXPECT_EQ(t.GetWorldScaleMatrix(scale), kUniformScaleTransform);
  EXPECT_TRUE(CompareApproximately(scale, Matrix4x4f::identity, 1e-6f));
  t.GetWorldScaleMatrixIncludingUniform(scale);
  EXPECT_NEAR(scale[0], 6.0f, 1e-4f);
  EXPECT_EQ(scale[12], 0.0f);

  // Once the scale is non-uniform, the factor falls back to 1 and the matrix is the scale-free
  // one. The scale matrix holds the parent's 2 times the child's (1, 3, 1), giving (2, 6, 2).
  t.SetLocalScale(Vector3f(1, 3, 1));
  type = t.GetWorldMatrixAndUniformScale(matrix, factor);
  EXPECT_EQ(type, kNonUniformScaleTransform);
  EXPECT_FLOAT_EQ(factor, 1.0f);
  EXPECT_TRUE(CompareApproximately(matrix, t.GetLocalToWorldMatrixNoScale(), 1e-5f));
  t.GetWorldScaleMatrix(scale);
  ExpectNear(Vector3f(2, 6, 2), Vector3f(scale[0], scale[5], scale[10]));
}

TEST_F(TransformTest, ReparentingKeepsWorldValuesAndNotifiesInOrder) {
  GameObject& oldParent = Root("old");
  GameObject& newParent = Root("new");
  GameObject& moved = Child("moved", oldParent);
  GameObject& below = Child("below", moved);
  TransformOf(oldParent).SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.4f),
                                     Vector3f(2, 2, 2));
  TransformOf(newParent).SetLocalTRS(Vector3f(-4, 0, 1), AxisAngleToQuaternion(Vector3f(0, 1, 0), -1.2f),
                                     Vector3f(0.5f, 0.5f, 0.5f));
  Transform& t = TransformOf(moved);
  t.SetLocalTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f), Vector3f(1, 1, 1));
  TransformRecorder& movedRecorder = Recorder(moved);
  TransformRecorder& belowRecorder = Recorder(below);

  const Vector3f position = t.GetPosition();
  const Quaternionf rotation = t.GetRotation();
  const Vector3f lossyScale = t.GetLossyScale();
  // Adding the recorders already logged masks, so they are cleared to keep only what SetParent
  // sends.
  movedRecorder.masks.clear();
  belowRecorder.masks.clear();

  ASSERT_TRUE(t.SetParent(&TransformOf(newParent)));
  EXPECT_EQ(t.GetParent(), &TransformOf(newParent));
  ExpectNear(position, t.GetPosition());
  ExpectSameRotation(rotation, t.GetRotation());
  ExpectNear(lossyScale, t.GetLossyScale());
  // SetParent sends these four masks in order. The object below gets each with bit 1 added: 2
  // becomes 3 and 32 becomes 33, while 1 and 11 already hold the bit.
  EXPECT_EQ(movedRecorder.masks, (std::vector<int>{2, 1, 11, 32}));
  EXPECT_EQ(belowRecorder.masks, (std::vector<int>{3, 1, 11, 33}));

  // Without keeping the world values: one notification, local values as they were.
  const Vector3f localPosition = t.GetLocalPosition();
  movedRecorder.masks.clear();
  belowRecorder.masks.clear();
  ASSERT_TRUE(t.SetParent(&TransformOf(oldParent), 0));
  EXPECT_EQ(t.GetLocalPosition(), localPosition);
  // The single mask 43 is 32 combined with 11, so the object below gets it unchanged.
  EXPECT_EQ(movedRecorder.masks, (std::vector<int>{43}));
  EXPECT_EQ(belowRecorder.masks, (std::vector<int>{43}));
  EXPECT_EQ(TransformOf(newParent).GetChildrenCount(), 0);
}

TEST_F(TransformTest, ACycleIsRefusedAndChangesNothing) {
  GameObject& parent = Root("parent");
  GameObject& child = Child("child", parent);
  GameObject& grandchild = Child("grandchild", child);
  TransformRecorder& recorder = Recorder(child);
  recorder.masks.clear();

  // Both the grandchild and the object itself would close a cycle. The refusal sends no
  // notification and leaves every child list as it was.
  EXPECT_FALSE(TransformOf(child).SetParent(&TransformOf(grandchild)));
  EXPECT_FALSE(TransformOf(child).SetParent(&TransformOf(child)));
  EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(parent));
  EXPECT_EQ(TransformOf(grandchild).GetChildrenCount(), 0);
  EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 1);
  EXPECT_TRUE(recorder.masks.empty());
  EXPECT_TRUE(TransformOf(grandchild).IsChildOf(TransformOf(parent)));
  // IsChildOf counts a transform as its own child.
  EXPECT_TRUE(TransformOf(child).IsChildOf(TransformOf(child)));
  EXPECT_EQ(TransformOf(grandchild).GetDepth(), 2);
  EXPECT_EQ(&TransformOf(grandchild).GetRoot(), &TransformOf(parent));
}

TEST_F(TransformTest, ReparentingToTheSameFatherMovesToTheEnd) {
  GameObject& father = Root("father");
  Transform& a = TransformOf(Child("A", father));
  Transform& b = TransformOf(Child("B", father));
  Transform& c = TransformOf(Child("C", father));
  // Re-parenting to the current father still succeeds and moves B from the middle to the end of
  // the list.
  EXPECT_TRUE(b.SetParent(&TransformOf(father)));
  Transform& f = TransformOf(father);
  ASSERT_EQ(f.GetChildrenCount(), 3);
  EXPECT_EQ(f.GetChild(0), &a);
  EXPECT_EQ(f.GetChild(1), &c);
  EXPECT_EQ(f.GetChild(2), &b);
}

TEST_F(TransformTest, LocalChangesReachTheReceiversOfTheSubtree) {
  GameObject& root = Root("root");
  GameObject& child = Child("child", root);
  TransformRecorder& rootRecorder = Recorder(root);
  TransformRecorder& childRecorder = Recorder(child);
  rootRecorder.masks.clear();
  childRecorder.masks.clear();

  TransformOf(root).SetLocalPosition(Vector3f(1, 0, 0));
  TransformOf(root).SetLocalEulerAngles(Vector3f(0, 90, 0));
  TransformOf(root).SetLocalScale(Vector3f(3, 3, 3));
  TransformOf(root).RotateAround(Vector3f(0, 0, 0), 1.0f);  // degenerate: nothing
  // Position sends 1, rotation 2 and scale 11. The child gets each with bit 1 added, so only the
  // rotation's 2 changes, to 3.
  EXPECT_EQ(rootRecorder.masks, (std::vector<int>{1, 2, 11}));
  EXPECT_EQ(childRecorder.masks, (std::vector<int>{1, 3, 11}));
  ExpectNear(Vector3f(0, 90, 0), TransformOf(root).GetLocalEulerAngles(), 1e-3f);
}

TEST_F(TransformTest, SendMessageToHierarchyReachesTheSubtreeDepthFirst) {
  GameObject& root = Root("root");
  GameObject& first = Child("first", root);
  GameObject& below = Child("below", first);
  GameObject& second = Child("second", root);
  GameObject& outside = Root("outside");
  std::vector<std::string> order;
  // Recorders are added in a shuffled order, so the logged order comes from the hierarchy, not
  // from when the components were added. "outside" is another root and must not be reached.
  for (GameObject* g : {&second, &below, &outside, &root, &first}) {
    TransformRecorder& recorder = Recorder(*g);
    // Each time a change message arrives, logs the label and the mask just recorded.
    recorder.onTransformChanged = [&order, &recorder] {
      order.push_back(recorder.label + " " + std::to_string(recorder.masks.back()));
    };
  }
  // The data reaches every receiver unchanged (a change notification would add bit 1 below the root).
  MessageData data(kMessageParameterInt, 6);
  TransformOf(root).SendMessageToHierarchy(kTransformChanged, data);
  // The order is pre-order: each transform comes before its children, and each child's subtree
  // comes before the next sibling.
  EXPECT_EQ(order, (std::vector<std::string>{"root 6", "first 6", "below 6", "second 6"}));
}

TEST_F(TransformTest, FindFollowsChildNamesAndFatherSteps) {
  GameObject& root = Root("findroot");
  GameObject& a = Child("a", root);
  GameObject& b = Child("b", a);
  GameObject& x = Child("x", root);
  Transform& r = TransformOf(root);
  EXPECT_EQ(r.Find("a/b"), &TransformOf(b));
  // ".." steps to the father. From a root it finds nothing.
  EXPECT_EQ(TransformOf(a).Find("../x"), &TransformOf(x));
  EXPECT_EQ(TransformOf(a).Find(".."), &r);
  EXPECT_EQ(r.Find(".."), nullptr);
  EXPECT_EQ(r.Find("a/c"), nullptr);
  EXPECT_EQ(r.Find("A"), nullptr);  // case-sensitive
  EXPECT_EQ(r.Find("a/"), nullptr);  // an empty segment names a child with an empty name
}

TEST_F(TransformTest, FindGameObjectByPathUsesThePrefixRule) {
  GameObject& root = Root("pathroot");
  GameObject& a = Child("pathchild", root);
  GameObject& b = Child("leaf", a);
  GameObject& x = Child("x", root);

  EXPECT_EQ(FindGameObjectByPath("pathchild"), &TransformOf(a));  // not a root, still found
  EXPECT_EQ(FindGameObjectByPath("/pathchild"), nullptr);         // "/" asks for a root
  EXPECT_EQ(FindGameObjectByPath("/pathroot/pathchild/leaf"), &TransformOf(b));
  EXPECT_EQ(FindGameObjectByPath("pathrootx"), &TransformOf(x));  // the name merely begins the path
  EXPECT_EQ(FindGameObjectByPath("/"), nullptr);
  EXPECT_EQ(TransformOf(a).Find("/pathroot/x"), &TransformOf(x));

  // Deactivated objects are no longer found by path.
  x.Deactivate();
  EXPECT_EQ(FindGameObjectByPath("pathroot/x"), nullptr);
}

TEST_F(TransformTest, TransferBodyNamesTheFieldsAndRecomputesTheType) {
  Transform& t = TransformOf(Root("serialized"));
  t.SetLocalScale(Vector3f(2, 2, 2));
  FakeTransfer write(FakeTransfer::kWrite);
  t.Transfer(write);
  EXPECT_EQ(write.FieldNames(), (std::vector<std::string>{"m_GameObject", "m_LocalRotation", "m_LocalPosition",
                                                          "m_LocalScale", "m_Children", "m_Father"}));
  // These flags follow the order of the field names above.
  const int expectedFlags[] = {0x10061, 0x800, 0x800, 0x800, 0x10061, 0x10081};
  for (size_t i = 0; i < write.fields.size(); ++i) EXPECT_EQ(write.fields[i].metaFlags, expectedFlags[i]) << i;

  FakeTransfer read(FakeTransfer::kRead);
  read.SetReadValue("m_LocalScale", Vector3f(1, -1, 1));
  t.Transfer(read);
  // Reading the scale recomputes the cached type: one negative axis gives the odd-negative class.
  EXPECT_EQ(t.GetLocalTransformType(), kNonUniformScaleTransform | kOddNegativeScaleTransform);
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndChildLinks) {
  GameObject& root = Root("consistent");
  GameObject& other = Root("other");
  GameObject& stray = Child("stray", other);
  Transform& t = TransformOf(root);

  // A loaded child list naming a transform that has another father, and
  // values that are not numbers.
  FakeTransfer read(FakeTransfer::kRead);
  Transform::TransformComList children{ImmediatePtr<Transform>(&TransformOf(stray))};
  read.SetReadValue("m_Children", children);
  read.SetReadValue("m_LocalPosition", Vector3f(std::nanf(""), INFINITY, 2));
  read.SetReadValue("m_LocalRotation", Quaternionf(0, 0, 0, 0));
  t.Transfer(read);
  // Transfer takes the child list as given. Only CheckConsistency examines it.
  ASSERT_EQ(t.GetChildrenCount(), 1);

  ConsoleCapture console;
  t.CheckConsistency();
  EXPECT_EQ(t.GetChildrenCount(), 0);
  EXPECT_NE(console.Text().find("CheckConsistency: Transform child has another parent\n \n"
                                "(Filename: Runtime/Graphics/Transform Line: 1282)"),
            std::string::npos)
      << console.Text();
  // NaN and infinite components become 0 and the finite one is kept. The zero quaternion becomes
  // identity.
  EXPECT_EQ(t.GetLocalPosition(), Vector3f(0, 0, 2));
  EXPECT_EQ(t.GetLocalRotation(), Quaternionf::identity());
  // The stray keeps its real father. Only the wrong list entry is dropped.
  EXPECT_EQ(TransformOf(other).GetChildrenCount(), 1);
}

// Father and child links as a loaded file may give them: unresolved ids.
void ReadLinks(Transform& transform, int fatherID, const std::vector<int>& childIDs) {
  FakeTransfer read(FakeTransfer::kRead);
  ImmediatePtr<Transform> father;
  // An id of 0, which kNone maps to, leaves the father empty.
  father.SetInstanceID(fatherID);
  Transform::TransformComList children;
  for (int id : childIDs) {
    children.emplace_back();
    children.back().SetInstanceID(id);
  }
  read.SetReadValue("m_Father", father);
  read.SetReadValue("m_Children", children);
  transform.Transfer(read);
}

TEST_F(TransformTest, CheckConsistencyRepairsHostileLinks) {
  // Indices 0..2 name the three transforms, kMesh a MeshFilter, kNone nothing.
  constexpr int kNone = -1, kMesh = -2;
  struct Links {
    int father;
    std::vector<int> children;
  };
  struct Case {
    const char* name;
    Links loaded[3];
    Links repaired[3];
    const char* report;
  };
  const Case cases[] = {
      {"its own father",
       {{0, {0}}, {kNone, {}}, {kNone, {}}},
       {{kNone, {}}, {kNone, {}}, {kNone, {}}},
       "CheckConsistency: Transform is its own ancestor. Removing its father!"},
      {"each other's fathers",
       {{1, {1}}, {0, {0}}, {kNone, {}}},
       {{kNone, {1}}, {0, {}}, {kNone, {}}},
       "CheckConsistency: Transform is its own ancestor. Removing its father!"},
      {"a ring of three",
       {{2, {1}}, {0, {2}}, {1, {0}}},
       {{kNone, {1}}, {0, {2}}, {1, {}}},
       "CheckConsistency: Transform is its own ancestor. Removing its father!"},
      {"a child listed twice",
       {{kNone, {1, 1}}, {0, {}}, {kNone, {}}},
       {{kNone, {1}}, {0, {}}, {kNone, {}}},
       "CheckConsistency: Transform child is listed twice"},
      {"a father that is a MeshFilter",
       {{kMesh, {}}, {kNone, {}}, {kNone, {}}},
       {{kNone, {}}, {kNone, {}}, {kNone, {}}},
       "CheckConsistency: Transform father is not a Transform"},
      {"a child that is a MeshFilter",
       {{kNone, {kMesh, 1}}, {0, {}}, {kNone, {}}},
       {{kNone, {1}}, {0, {}}, {kNone, {}}},
       "CheckConsistency: Transform child can't be loaded"},
  };
  // Each case builds three fresh roots and a MeshFilter holder, so cases share no links. The
  // fixture destroys them all at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* transforms[3];
    for (Transform*& t : transforms) t = &TransformOf(Root("linked"));
    const int meshID = AddTestComponent<scene_test::MeshFilter>(Root("mesh")).GetInstanceID();
    auto id = [&](int index) {
      return index == kNone ? 0 : index == kMesh ? meshID : transforms[index]->GetInstanceID();
    };
    for (int i = 0; i < 3; ++i) {
      std::vector<int> childIDs;
      for (int child : c.loaded[i].children) childIDs.push_back(id(child));
      ReadLinks(*transforms[i], id(c.loaded[i].father), childIDs);
    }
    ConsoleCapture console;
    // Checks run in index order, so in a cycle the first transform checked loses its father. In
    // the ring of three, 0 drops its father 2, and 2 then drops 0 from its children.
    for (Transform* t : transforms) t->CheckConsistency();
    EXPECT_NE(console.Text().find(c.report), std::string::npos) << console.Text();
    for (int i = 0; i < 3; ++i) {
      const Links& expected = c.repaired[i];
      EXPECT_EQ(transforms[i]->GetParent(), expected.father == kNone ? nullptr : transforms[expected.father]) << i;
      std::vector<Transform*> children, expectedChildren;
      for (int k = 0; k < transforms[i]->GetChildrenCount(); ++k) children.push_back(transforms[i]->GetChild(k));
      for (int child : expected.children) expectedChildren.push_back(transforms[child]);
      EXPECT_EQ(children, expectedChildren) << i;
    }
  }
}

TEST_F(TransformTest, PathSearchesStayPolynomialWithRepeatedNames) {
  // Two roots of one name and "//" in the path: each "r//" may restart at
  // either root, which a search without memory tries 2^n ways.
  Root("r");
  GameObject& second = Root("r");
  GameObject& leaf = Child("leaf", second);
  std::string path;
  // With 40 repeats, a search without memory would try 2^40 ways.
  for (int i = 0; i < 40; ++i) path += "r//";
  EXPECT_EQ(FindGameObjectByPath((path + "missing").c_str()), nullptr);
  EXPECT_EQ(FindGameObjectByPath((path + "r/leaf").c_str()), &TransformOf(leaf));
  // Find with a leading "/" searches from the roots, as the global lookup does.
  EXPECT_EQ(TransformOf(leaf).Find(("/" + path + "r/leaf").c_str()), &TransformOf(leaf));
}

TEST_F(TransformTest, HierarchyWalksSkipChildEntriesThatDoNotResolve) {
  GameObject& root = Root("holder");
  GameObject& child = Child("kept", root);
  Transform& t = TransformOf(root);
  // Instance 7004 resolves to no object, and 0 gives no father.
  ReadLinks(t, 0, {TransformOf(child).GetInstanceID(), 7004});
  ASSERT_EQ(t.GetChildrenCount(), 2);
  // The unresolved entry stays in the list and reads as null.
  EXPECT_EQ(t.GetChild(1), nullptr);
  MessageData data(kMessageParameterInt, 0);
  // Message sending, the change walk, Find and destruction all pass over the null entry.
  t.SendMessageToHierarchy(kTransformChanged, data);
  t.SetLocalPosition(Vector3f(1, 0, 0));
  EXPECT_EQ(t.Find("kept"), &TransformOf(child));
  const int childID = child.GetInstanceID();
  DestroyObjectImmediate(&root);
  // The kept child is destroyed along with the root.
  EXPECT_EQ(IDToPointer(childID), nullptr);
}

}  // namespace
