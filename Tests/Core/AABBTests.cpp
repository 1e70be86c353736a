/*
 * Tests the axis-aligned box math. They transform a box by position and rotation, by a rotation
 * matrix and by a full matrix, undo that transform, and grow a box to take in a point. They also
 * test a box against one plane, six planes, another box and a sphere. Boxes are given as a center
 * and half extents, and the expected values are worked by hand at the edges. Touching counts as
 * intersecting for planes but not for two boxes or a box and a sphere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace {

// Compares each axis on its own with the same tolerance.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The tightest box around the eight transformed corners.
AABB BoxAroundTransformedCorners(const AABB& box, const Matrix4x4f& m) {
  MinMaxAABB bounds;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign on x, y and z; for example i = 5 (binary 101) gives (1,
    // -1, 1), and 0 to 7 covers all eight corners.
    const Vector3f corner(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    bounds.Encapsulate(m.MultiplyPoint3(box.m_Center + Scale(corner, box.m_Extent)));
  }
  // Converts the min-max bounds back to a center and half extents.
  return AABB(bounds);
}

TEST(TransformAABB, QuarterTurnAboutZSwapsExtents) {
  const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
  // A quarter turn about z takes (x, y) to (-y, x).
  const Quaternionf quarter = AxisAngleToQuaternion(Vector3f::zAxis, kPI / 2);
  AABB out;
  TransformAABB(box, Vector3f(0, 0, 5), quarter, out);
  // The x and y extents swap, (1, 2, 3) to (2, 1, 3); the center (1, 0, 0) turns to (0, 1, 0), and
  // the position (0, 0, 5) moves it to (0, 1, 5).
  ExpectVectorNear(Vector3f(2, 1, 3), out.m_Extent, 1e-6f);
  ExpectVectorNear(Vector3f(0, 1, 5), out.m_Center, 1e-6f);

  Matrix3x3f rotation;
  QuaternionToMatrix(quarter, rotation);
  // The matrix overload has no translation, so the center stays at (0, 1, 0).
  TransformAABB(box, rotation, out);
  ExpectVectorNear(Vector3f(2, 1, 3), out.m_Extent, 1e-6f);
  ExpectVectorNear(Vector3f(0, 1, 0), out.m_Center, 1e-6f);
}

TEST(TransformAABB, MatrixResultIsTheTightBoxAroundTheCorners) {
  const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 2, 1));
  Matrix4x4f m;
  m.SetTRS(Vector3f(3, 1, -2), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, -1)), 0.8f), Vector3f(2, 0.5f, 3));
  // Some shear as well.
  m.Get(0, 1) += 0.7f;
  AABB out;
  TransformAABB(box, m, out);
  const AABB expected = BoxAroundTransformedCorners(box, m);
  ExpectVectorNear(expected.m_Center, out.m_Center, 1e-5f);
  ExpectVectorNear(expected.m_Extent, out.m_Extent, 1e-5f);

  // In place.
  AABB same = box;
  // Input and output are the same box here, and the result must equal the one made separately.
  TransformAABB(same, m, same);
  EXPECT_EQ(same, out);
}

TEST(InverseTransformAABB, UndoesTheRigidTransformOfTheCenter) {
  const Vector3f position(4, -1, 2);
  const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(0, 1, 1)), 1.3f);
  const AABB local(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 1.5f));
  AABB world, back;
  TransformAABB(local, position, rotation, world);
  // The rotation and position are undone, so the center comes back to the local center.
  InverseTransformAABB(world, position, rotation, back);
  ExpectVectorNear(local.m_Center, back.m_Center, 1e-5f);
  // The box grows each way it turns, never shrinks.
  for (int i = 0; i < 3; ++i) EXPECT_GE(back.m_Extent[i] + 1e-5f, local.m_Extent[i]);
}

TEST(AABBEncapsulate, InsidePointKeepsTheBoxOutsidePointGrowsIt) {
  AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
  // (1.5, 0, 3) lies inside [0, 2] x [-1, 3] x [-2, 4], so the box is unchanged.
  box.Encapsulate(Vector3f(1.5f, 0, 3));
  ExpectVectorNear(Vector3f(1, 1, 1), box.m_Center, 1e-6f);
  ExpectVectorNear(Vector3f(1, 2, 3), box.m_Extent, 1e-6f);

  // Only x grows, its max going from 2 to 4; the min stays at (0, -1, -2).
  box.Encapsulate(Vector3f(4, 1, 1));
  ExpectVectorNear(Vector3f(0, -1, -2), box.GetMin(), 1e-6f);
  ExpectVectorNear(Vector3f(4, 3, 4), box.GetMax(), 1e-6f);
}

TEST(IntersectAABBPlaneBounds, TouchingFromOutsidePassesBeyondFails) {
  const Plane floorPlane(Vector3f(0, 1, 0), 0.0f);  // inner side y >= 0
  // normal.center + distance + radius term == 0: touching from below.
  EXPECT_TRUE(IntersectAABBPlaneBounds(AABB(Vector3f(0, -1, 0), Vector3f(1, 1, 1)), &floorPlane, 1));
  // The top face at y = -0.001 lies wholly below the plane.
  EXPECT_FALSE(IntersectAABBPlaneBounds(AABB(Vector3f(0, -1.001f, 0), Vector3f(1, 1, 1)), &floorPlane, 1));
  // A tilted plane uses the extent projected on its normal.
  const Plane tilted(Normalize(Vector3f(1, 1, 0)), 0.0f);
  const float d = std::sqrt(2.0f);  // |n.x| + |n.y| for a unit box is sqrt(2)
  // With the center at (-1, -1, 0), the dot with the normal is -sqrt(2), and the projected extent
  // sqrt(2) brings the sum to zero, so the box touches.
  EXPECT_TRUE(IntersectAABBPlaneBounds(AABB(Vector3f(-1, -1, 0), Vector3f(1, 1, 1)), &tilted, 1));
  // Moving the center 1 percent further out leaves the box wholly on the outer side.
  EXPECT_FALSE(IntersectAABBPlaneBounds(AABB(Vector3f(-d, -d, 0) * 1.01f, Vector3f(1, 1, 1)), &tilted, 1));
}

TEST(IntersectAABBFrustum, SixPlanesOfAUnitCube) {
  // The box x, y, z in [-1, 1], normals inwards.
  const Plane planes[6] = {Plane(Vector3f(1, 0, 0), 1),  Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(0, 1, 0), 1),
                           Plane(Vector3f(0, -1, 0), 1), Plane(Vector3f(0, 0, 1), 1),  Plane(Vector3f(0, 0, -1), 1)};
  const Vector3f half(0.5f, 0.5f, 0.5f);
  EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(0, 0, 0), half), planes));
  // With its center at 1.5 and half extent 0.5, the box's min x is 1, exactly on the face x = 1.
  EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(1.5f, 0, 0), half), planes));   // touching a face
  // The box spans z from -1.7 to -0.7, across the face z = -1.
  EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(0, 0, -1.2f), half), planes));  // straddling
  // The min y of 1.1 is past the face y = 1 on that plane alone.
  EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 1.6f, 0), half), planes));
  EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 0, -2), half), planes));
  // Conservative: outside only across a corner still passes.
  EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(1.4f, 1.4f, 0), half), planes));
}

TEST(IntersectAABBAABB, SharedFaceDoesNotIntersect) {
  const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  // The centers are 2 apart, equal to the summed extents, so the boxes share only a face.
  EXPECT_FALSE(IntersectAABBAABB(a, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));
  // At 1.999 apart the boxes overlap by 0.001 in x.
  EXPECT_TRUE(IntersectAABBAABB(a, AABB(Vector3f(1.999f, 0, 0), Vector3f(1, 1, 1))));
  EXPECT_TRUE(IntersectAABBAABB(a, AABB(Vector3f(0.2f, 0.1f, 0), Vector3f(0.1f, 0.1f, 0.1f))));
  // The box spans z from 1.1 to 1.9, clear of a's top at z = 1.
  EXPECT_FALSE(IntersectAABBAABB(a, AABB(Vector3f(1.5f, 1.5f, 1.5f), Vector3f(0.5f, 0.5f, 0.4f))));
}

TEST(IntersectAABBSphere, TouchingSphereDoesNotIntersect) {
  const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  // The point is inside the box, so its distance is zero.
  EXPECT_EQ(CalculateSqrDistance(Vector3f(0.5f, -0.5f, 0), box), 0.0f);
  // The point lies 3 past the box in x and 4 past it in y, and z is inside, so the squared
  // distance is 9 + 16.
  EXPECT_EQ(CalculateSqrDistance(Vector3f(4, 5, 0.5f), box), 9.0f + 16.0f);
  // The sphere's center is 2 from the face and its radius is 2, so it only touches; at 2.001 it
  // overlaps.
  EXPECT_FALSE(IntersectAABBSphere(box, Vector3f(3, 0, 0), 2.0f));
  EXPECT_TRUE(IntersectAABBSphere(box, Vector3f(3, 0, 0), 2.001f));
  // Corner region: distance sqrt(3) from (2, 2, 2).
  EXPECT_FALSE(IntersectAABBSphere(box, Vector3f(2, 2, 2), 1.7f));
  // sqrt(3) is about 1.732, between 1.7 and 1.74.
  EXPECT_TRUE(IntersectAABBSphere(box, Vector3f(2, 2, 2), 1.74f));
}

}  // namespace
