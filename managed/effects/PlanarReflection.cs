using KorvoEngine;

// The plane routines every planar reflection shares: the reflection matrix
// of a plane, a clip plane in a camera's space, the oblique near plane of
// a projection and a sign that is 0 for 0, -0 and NaN. Planes are
// (a, b, c, d) for a x + b y + c z + d = 0 with (a, b, c) of unit length;
// matrix indices are row + 4 x column.
public static class PlanarReflection
{
	public static float SignOf(float a)
	{
		if (a > 0.0f)
			return 1.0f;
		if (a < 0.0f)
			return -1.0f;
		return 0.0f;
	}

	// Overwrites every element of m with the reflection about the plane.
	public static void BuildReflectionMatrix(ref Matrix4x4 m, Vector4 plane)
	{
		double a = plane.x, b = plane.y, c = plane.z, d = plane.w;
		m.m00 = (float)(1.0 - 2.0 * a * a);
		m.m01 = (float)(-2.0 * a * b);
		m.m02 = (float)(-2.0 * a * c);
		m.m03 = (float)(-2.0 * a * d);
		m.m10 = (float)(-2.0 * b * a);
		m.m11 = (float)(1.0 - 2.0 * b * b);
		m.m12 = (float)(-2.0 * b * c);
		m.m13 = (float)(-2.0 * b * d);
		m.m20 = (float)(-2.0 * c * a);
		m.m21 = (float)(-2.0 * c * b);
		m.m22 = (float)(1.0 - 2.0 * c * c);
		m.m23 = (float)(-2.0 * c * d);
		m.m30 = 0.0f;
		m.m31 = 0.0f;
		m.m32 = 0.0f;
		m.m33 = 1.0f;
	}

	public static Matrix4x4 BuildReflectionMatrix(Vector4 plane)
	{
		Matrix4x4 m = Matrix4x4.zero;
		BuildReflectionMatrix(ref m, plane);
		return m;
	}

	// The plane through p + n x offset with normal n, in the camera's space,
	// its normal turned by side (1 keeps what lies on n's side, -1 the
	// other). A normal too short to normalise gives (0, 0, 0, 0).
	public static void MakeClipPlaneInCameraSpace(out Vector4 plane, Camera camera, Vector3 p, Vector3 n, float side,
		float clipPlaneOffset)
	{
		Vector3 q = p + n * clipPlaneOffset;
		Matrix4x4 w = camera.worldToCameraMatrix;
		Vector3 cp = w.TransformPointProjective(q);
		Vector3 cn = Vector3.UnitVector(w.TransformDirection(n)) * side;
		plane = new Vector4(cn.x, cn.y, cn.z, -Vector3.DotProduct(cp, cn));
	}

	public static Vector4 MakeClipPlaneInCameraSpace(Camera camera, Vector3 p, Vector3 n, float side,
		float clipPlaneOffset)
	{
		Vector4 plane;
		MakeClipPlaneInCameraSpace(out plane, camera, p, n, side, clipPlaneOffset);
		return plane;
	}

	// Moves the near plane of the projection onto the clip plane (given in
	// camera space) by replacing its third row. A clip plane the far corner
	// of the view volume lies on (dot product 0, as the zero plane of a
	// degenerate normal gives) or one that gives no finite scale leaves the
	// projection as it was: the division would fill it with NaN.
	public static void ApplyObliqueNearPlane(ref Matrix4x4 projection, Vector4 clipPlane)
	{
		Vector4 corner = new Vector4(SignOf(clipPlane.x), SignOf(clipPlane.y), 1.0f, 1.0f);
		Vector4 q = Matrix4x4.Inverse(projection) * corner;
		float dot = Vector4.DotProduct(clipPlane, q);
		if (dot == 0.0f || float.IsNaN(dot) || float.IsInfinity(dot))
			return;
		float scale = 2.0f / dot;
		if (float.IsNaN(scale) || float.IsInfinity(scale))
			return;
		Vector4 s = clipPlane * scale;
		projection[2] = s.x - projection[3];
		projection[6] = s.y - projection[7];
		projection[10] = s.z - projection[11];
		projection[14] = s.w - projection[15];
	}

	public static Matrix4x4 ApplyObliqueNearPlane(Matrix4x4 projection, Vector4 clipPlane)
	{
		ApplyObliqueNearPlane(ref projection, clipPlane);
		return projection;
	}
}
