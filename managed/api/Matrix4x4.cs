using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// 4x4 matrix stored column by column (mRC at index R + C*4, as the engine
	// and OpenGL ES keep it); points are columns, the translation is column 3.
	[StructLayout(LayoutKind.Sequential)]
	public struct Matrix4x4
	{
		public float m00; public float m10; public float m20; public float m30;
		public float m01; public float m11; public float m21; public float m31;
		public float m02; public float m12; public float m22; public float m32;
		public float m03; public float m13; public float m23; public float m33;

		// Only the combined index is checked: row 5, column 0 is element 5.
		public float this[int row, int column]
		{
			get { return this[row + column * 4]; }
			set { this[row + column * 4] = value; }
		}

		public float this[int index]
		{
			get
			{
				switch (index)
				{
					case 0: return m00;
					case 1: return m10;
					case 2: return m20;
					case 3: return m30;
					case 4: return m01;
					case 5: return m11;
					case 6: return m21;
					case 7: return m31;
					case 8: return m02;
					case 9: return m12;
					case 10: return m22;
					case 11: return m32;
					case 12: return m03;
					case 13: return m13;
					case 14: return m23;
					case 15: return m33;
					default: throw new IndexOutOfRangeException("Invalid matrix index!");
				}
			}
			set
			{
				switch (index)
				{
					case 0: m00 = value; break;
					case 1: m10 = value; break;
					case 2: m20 = value; break;
					case 3: m30 = value; break;
					case 4: m01 = value; break;
					case 5: m11 = value; break;
					case 6: m21 = value; break;
					case 7: m31 = value; break;
					case 8: m02 = value; break;
					case 9: m12 = value; break;
					case 10: m22 = value; break;
					case 11: m32 = value; break;
					case 12: m03 = value; break;
					case 13: m13 = value; break;
					case 14: m23 = value; break;
					case 15: m33 = value; break;
					default: throw new IndexOutOfRangeException("Invalid matrix index!");
				}
			}
		}

		public Vector4 ReadColumn(int i) { return new Vector4(this[0, i], this[1, i], this[2, i], this[3, i]); }

		public void WriteColumn(int i, Vector4 v)
		{
			this[0, i] = v.x;
			this[1, i] = v.y;
			this[2, i] = v.z;
			this[3, i] = v.w;
		}

		public override int GetHashCode()
		{
			return ReadColumn(0).GetHashCode() ^ (ReadColumn(1).GetHashCode() << 2) ^ (ReadColumn(2).GetHashCode() >> 2) ^
			       (ReadColumn(3).GetHashCode() >> 1);
		}

		public override bool Equals(object other)
		{
			if (!(other is Matrix4x4)) return false;
			Matrix4x4 m = (Matrix4x4)other;
			return ReadColumn(0).Equals(m.ReadColumn(0)) && ReadColumn(1).Equals(m.ReadColumn(1)) &&
			       ReadColumn(2).Equals(m.ReadColumn(2)) && ReadColumn(3).Equals(m.ReadColumn(3));
		}

		// All zeros for a singular matrix.
		public static Matrix4x4 Inverse(Matrix4x4 m) { return INTERNAL_CALL_Inverse(ref m); }

		public Matrix4x4 inverted { get { return Inverse(this); } }

		// A zero w gives infinite or NaN components.
		public Vector3 TransformPointProjective(Vector3 v)
		{
			Vector3 res;
			res.x = m00 * v.x + m01 * v.y + m02 * v.z + m03;
			res.y = m10 * v.x + m11 * v.y + m12 * v.z + m13;
			res.z = m20 * v.x + m21 * v.y + m22 * v.z + m23;
			float w = m30 * v.x + m31 * v.y + m32 * v.z + m33;
			w = 1F / w;
			res.x *= w;
			res.y *= w;
			res.z *= w;
			return res;
		}

		public Vector3 TransformPointAffine(Vector3 v)
		{
			Vector3 res;
			res.x = m00 * v.x + m01 * v.y + m02 * v.z + m03;
			res.y = m10 * v.x + m11 * v.y + m12 * v.z + m13;
			res.z = m20 * v.x + m21 * v.y + m22 * v.z + m23;
			return res;
		}

		public Vector3 TransformDirection(Vector3 v)
		{
			Vector3 res;
			res.x = m00 * v.x + m01 * v.y + m02 * v.z;
			res.y = m10 * v.x + m11 * v.y + m12 * v.z;
			res.z = m20 * v.x + m21 * v.y + m22 * v.z;
			return res;
		}

		public static Matrix4x4 ScaleMatrix(Vector3 v)
		{
			Matrix4x4 m = zero;
			m.m00 = v.x;
			m.m11 = v.y;
			m.m22 = v.z;
			m.m33 = 1F;
			return m;
		}

		public static Matrix4x4 zero { get { return new Matrix4x4(); } }

		public static Matrix4x4 identity
		{
			get
			{
				Matrix4x4 m = new Matrix4x4();
				m.m00 = 1F;
				m.m11 = 1F;
				m.m22 = 1F;
				m.m33 = 1F;
				return m;
			}
		}

		// Scales, then rotates, then translates.
		public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s) { return INTERNAL_CALL_TRS(ref pos, ref q, ref s); }

		public override string ToString()
		{
			return String.Format("{0:F5}, {1:F5}, {2:F5}, {3:F5}\n{4:F5}, {5:F5}, {6:F5}, {7:F5}\n{8:F5}, {9:F5}, {10:F5}, {11:F5}\n{12:F5}, {13:F5}, {14:F5}, {15:F5}\n",
				new object[] { m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33 });
		}

		public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
		{
			Matrix4x4 res = new Matrix4x4();
			res.m00 = lhs.m00 * rhs.m00 + lhs.m01 * rhs.m10 + lhs.m02 * rhs.m20 + lhs.m03 * rhs.m30;
			res.m01 = lhs.m00 * rhs.m01 + lhs.m01 * rhs.m11 + lhs.m02 * rhs.m21 + lhs.m03 * rhs.m31;
			res.m02 = lhs.m00 * rhs.m02 + lhs.m01 * rhs.m12 + lhs.m02 * rhs.m22 + lhs.m03 * rhs.m32;
			res.m03 = lhs.m00 * rhs.m03 + lhs.m01 * rhs.m13 + lhs.m02 * rhs.m23 + lhs.m03 * rhs.m33;
			res.m10 = lhs.m10 * rhs.m00 + lhs.m11 * rhs.m10 + lhs.m12 * rhs.m20 + lhs.m13 * rhs.m30;
			res.m11 = lhs.m10 * rhs.m01 + lhs.m11 * rhs.m11 + lhs.m12 * rhs.m21 + lhs.m13 * rhs.m31;
			res.m12 = lhs.m10 * rhs.m02 + lhs.m11 * rhs.m12 + lhs.m12 * rhs.m22 + lhs.m13 * rhs.m32;
			res.m13 = lhs.m10 * rhs.m03 + lhs.m11 * rhs.m13 + lhs.m12 * rhs.m23 + lhs.m13 * rhs.m33;
			res.m20 = lhs.m20 * rhs.m00 + lhs.m21 * rhs.m10 + lhs.m22 * rhs.m20 + lhs.m23 * rhs.m30;
			res.m21 = lhs.m20 * rhs.m01 + lhs.m21 * rhs.m11 + lhs.m22 * rhs.m21 + lhs.m23 * rhs.m31;
			res.m22 = lhs.m20 * rhs.m02 + lhs.m21 * rhs.m12 + lhs.m22 * rhs.m22 + lhs.m23 * rhs.m32;
			res.m23 = lhs.m20 * rhs.m03 + lhs.m21 * rhs.m13 + lhs.m22 * rhs.m23 + lhs.m23 * rhs.m33;
			res.m30 = lhs.m30 * rhs.m00 + lhs.m31 * rhs.m10 + lhs.m32 * rhs.m20 + lhs.m33 * rhs.m30;
			res.m31 = lhs.m30 * rhs.m01 + lhs.m31 * rhs.m11 + lhs.m32 * rhs.m21 + lhs.m33 * rhs.m31;
			res.m32 = lhs.m30 * rhs.m02 + lhs.m31 * rhs.m12 + lhs.m32 * rhs.m22 + lhs.m33 * rhs.m32;
			res.m33 = lhs.m30 * rhs.m03 + lhs.m31 * rhs.m13 + lhs.m32 * rhs.m23 + lhs.m33 * rhs.m33;
			return res;
		}

		public static Vector4 operator *(Matrix4x4 m, Vector4 v)
		{
			Vector4 res;
			res.x = m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w;
			res.y = m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w;
			res.z = m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w;
			res.w = m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w;
			return res;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);
	}
}
