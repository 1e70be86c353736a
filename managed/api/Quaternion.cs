using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// Rotation (x, y, z) vector part, w scalar part. Composition and vector
	// rotation are managed; everything needing trigonometry is an engine call.
	[StructLayout(LayoutKind.Sequential)]
	public struct Quaternion
	{
		public float x;
		public float y;
		public float z;
		public float w;

		// Single-precision constants (3C8EFA35 and 42652EE1).
		private const float kDegToRad = 0.0174532924f;
		private const float kRadToDeg = 57.2957802f;
		// The float nearest to 0.999999.
		private const float kSameRotation = 0.999998987f;

		public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

		public static Quaternion identity { get { return new Quaternion(0F, 0F, 0F, 1F); } }

		public static float DotProduct(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

		public static Quaternion AngleAxis(float angle, Vector3 axis) { return INTERNAL_CALL_AngleAxis(angle, ref axis); }

		public static Quaternion FromToRotation(Vector3 from, Vector3 to) { return INTERNAL_CALL_FromToRotation(ref from, ref to); }

		public void AssignFromToRotation(Vector3 from, Vector3 to) { this = FromToRotation(from, to); }

		public static Quaternion LookRotation(Vector3 forward)
		{
			Vector3 up = Vector3.axisY;
			return INTERNAL_CALL_LookRotation(ref forward, ref up);
		}

		public static Quaternion Slerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Slerp(ref from, ref to, t); }

		public static Quaternion Lerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Lerp(ref from, ref to, t); }

		public static Quaternion Inverse(Quaternion rotation) { return INTERNAL_CALL_Inverse(ref rotation); }

		private static Vector3 Internal_ToEulerRad(Quaternion rotation) { return INTERNAL_CALL_Internal_ToEulerRad(ref rotation); }

		private static Quaternion Internal_FromEulerRad(Vector3 euler) { return INTERNAL_CALL_Internal_FromEulerRad(ref euler); }

		public Vector3 eulerDegrees
		{
			get { return Internal_ToEulerRad(this) * kRadToDeg; }
			set { this = Internal_FromEulerRad(value * kDegToRad); }
		}

		public static Quaternion Euler(float x, float y, float z) { return Internal_FromEulerRad(new Vector3(x, y, z) * kDegToRad); }

		public static Quaternion Euler(Vector3 euler) { return Internal_FromEulerRad(euler * kDegToRad); }

		public override int GetHashCode()
		{
			return FloatBits.Hash(x) ^ (FloatBits.Hash(y) << 2) ^ (FloatBits.Hash(z) >> 2) ^ (FloatBits.Hash(w) >> 1);
		}

		public override bool Equals(object other)
		{
			if (!(other is Quaternion)) return false;
			Quaternion q = (Quaternion)other;
			return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
		}

		public override string ToString()
		{
			return String.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", new object[] { x, y, z, w });
		}

		// The rotation rhs followed by lhs.
		public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
		{
			return new Quaternion(
				lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
				lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
				lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
				lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
		}

		// The quaternion is not normalised first.
		public static Vector3 operator *(Quaternion rotation, Vector3 point)
		{
			float x2 = rotation.x * 2F;
			float y2 = rotation.y * 2F;
			float z2 = rotation.z * 2F;
			float xx = rotation.x * x2;
			float yy = rotation.y * y2;
			float zz = rotation.z * z2;
			float xy = rotation.x * y2;
			float xz = rotation.x * z2;
			float yz = rotation.y * z2;
			float wx = rotation.w * x2;
			float wy = rotation.w * y2;
			float wz = rotation.w * z2;
			Vector3 res;
			res.x = (1F - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z;
			res.y = (xy + wz) * point.x + (1F - (xx + zz)) * point.y + (yz - wx) * point.z;
			res.z = (xz - wy) * point.x + (yz + wx) * point.y + (1F - (xx + yy)) * point.z;
			return res;
		}

		// q and -q are the same rotation but compare unequal (dot product -1);
		// a NaN dot product is neither equal nor unequal.
		public static bool operator ==(Quaternion a, Quaternion b) { return DotProduct(a, b) > kSameRotation; }
		public static bool operator !=(Quaternion a, Quaternion b) { return DotProduct(a, b) <= kSameRotation; }

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 from, ref Vector3 to);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion from, ref Quaternion to, float t);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);
	}
}
