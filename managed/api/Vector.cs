using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvoEngine
{
	// The vector value types. Arithmetic: each operation evaluates in double
	// precision and rounds every stored component once to single precision
	// (the runtime starts without its single-precision optimisation).
	[StructLayout(LayoutKind.Sequential)]
	public struct Vector2
	{
		public float x;
		public float y;

		// The single-precision square of the single-precision 1e-5.
		internal const float kSqrEpsilon = 9.99999944e-11f;

		public Vector2(float x, float y) { this.x = x; this.y = y; }

		public static Vector2 ComponentProduct(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }

		public override string ToString() { return String.Format("({0:F1}, {1:F1})", x, y); }

		public override int GetHashCode() { return FloatBits.Hash(x) ^ (FloatBits.Hash(y) << 2); }

		public override bool Equals(object other)
		{
			if (!(other is Vector2)) return false;
			Vector2 v = (Vector2)other;
			return x.Equals(v.x) && y.Equals(v.y);
		}

		public float sqrMagnitude { get { return x * x + y * y; } }

		public static float SqrMagnitude(Vector2 v) { return v.x * v.x + v.y * v.y; }

		public static Vector2 zero { get { return new Vector2(0F, 0F); } }
		public static Vector2 one { get { return new Vector2(1F, 1F); } }

		public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
		public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
		public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
		public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }

		// Approximate: a distance below 1e-5 is equal; a NaN difference is neither.
		public static bool operator ==(Vector2 a, Vector2 b) { return SqrMagnitude(a - b) < kSqrEpsilon; }
		public static bool operator !=(Vector2 a, Vector2 b) { return SqrMagnitude(a - b) >= kSqrEpsilon; }

		public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
		public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0F); }
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct Vector3
	{
		public float x;
		public float y;
		public float z;

		// The single-precision 1e-5.
		internal const float kEpsilon = 9.99999975e-06f;

		public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
		public Vector3(float x, float y) { this.x = x; this.y = y; this.z = 0F; }

		public static Vector3 Lerp(Vector3 from, Vector3 to, float t)
		{
			t = Mathf.ClampUnit(t);
			return new Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
		}

		public static Vector3 Slerp(Vector3 from, Vector3 to, float t)
		{
			Vector3 result;
			result = INTERNAL_CALL_Slerp(ref from, ref to, t);
			return result;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 from, ref Vector3 to, float t);

		public float this[int index]
		{
			get
			{
				switch (index)
				{
					case 0: return x;
					case 1: return y;
					case 2: return z;
					default: throw new IndexOutOfRangeException("Invalid Vector3 index!");
				}
			}
			set
			{
				switch (index)
				{
					case 0: x = value; break;
					case 1: y = value; break;
					case 2: z = value; break;
					default: throw new IndexOutOfRangeException("Invalid Vector3 index!");
				}
			}
		}

		public static Vector3 ComponentProduct(Vector3 a, Vector3 b) { return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }

		public static Vector3 CrossProduct(Vector3 a, Vector3 b)
		{
			return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
		}

		public override int GetHashCode()
		{
			return FloatBits.Hash(x) ^ (FloatBits.Hash(y) << 2) ^ (FloatBits.Hash(z) >> 2);
		}

		public override bool Equals(object other)
		{
			if (!(other is Vector3)) return false;
			Vector3 v = (Vector3)other;
			return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
		}

		// Zero for a length of at most 1e-5 or a NaN length.
		public static Vector3 UnitVector(Vector3 v)
		{
			float m = Length(v);
			if (m > kEpsilon) return v / m;
			return zero;
		}

		public void MakeUnit() { this = UnitVector(this); }

		public Vector3 unit { get { return UnitVector(this); } }

		public override string ToString() { return String.Format("({0:F1}, {1:F1}, {2:F1})", x, y, z); }

		public static float DotProduct(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

		// The difference is stored (rounded) before it is squared.
		public static float DistanceBetween(Vector3 a, Vector3 b)
		{
			Vector3 d = a - b;
			return Mathf.Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
		}

		public static float Length(Vector3 v) { return Mathf.Sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
		public float length { get { return Mathf.Sqrt(x * x + y * y + z * z); } }

		public static float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
		public float sqrMagnitude { get { return x * x + y * y + z * z; } }

		public static Vector3 ComponentMin(Vector3 a, Vector3 b)
		{
			return new Vector3(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Min(a.z, b.z));
		}

		public static Vector3 ComponentMax(Vector3 a, Vector3 b)
		{
			return new Vector3(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.z, b.z));
		}

		public static Vector3 zero { get { return new Vector3(0F, 0F, 0F); } }
		public static Vector3 one { get { return new Vector3(1F, 1F, 1F); } }
		public static Vector3 axisZ { get { return new Vector3(0F, 0F, 1F); } }
		public static Vector3 axisY { get { return new Vector3(0F, 1F, 0F); } }
		public static Vector3 negativeAxisX { get { return new Vector3(-1F, 0F, 0F); } }
		public static Vector3 axisX { get { return new Vector3(1F, 0F, 0F); } }

		public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
		public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
		public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
		public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
		public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
		public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

		// C# declares the two together; equality is the exact negation of the
		// approximate inequality except that a NaN difference makes both false.
		public static bool operator ==(Vector3 a, Vector3 b) { return SqrMagnitude(a - b) < Vector2.kSqrEpsilon; }
		public static bool operator !=(Vector3 a, Vector3 b) { return SqrMagnitude(a - b) >= Vector2.kSqrEpsilon; }
	}

	[StructLayout(LayoutKind.Sequential)]
	public struct Vector4
	{
		public float x;
		public float y;
		public float z;
		public float w;

		public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
		public Vector4(float x, float y) { this.x = x; this.y = y; this.z = 0F; this.w = 0F; }

		public float this[int index]
		{
			get
			{
				switch (index)
				{
					case 0: return x;
					case 1: return y;
					case 2: return z;
					case 3: return w;
					default: throw new IndexOutOfRangeException("Invalid Vector4 index!");
				}
			}
		}

		public override int GetHashCode()
		{
			return FloatBits.Hash(x) ^ (FloatBits.Hash(y) << 2) ^ (FloatBits.Hash(z) >> 2) ^ (FloatBits.Hash(w) >> 1);
		}

		public override bool Equals(object other)
		{
			if (!(other is Vector4)) return false;
			Vector4 v = (Vector4)other;
			return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z) && w.Equals(v.w);
		}

		public override string ToString()
		{
			return String.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", new object[] { x, y, z, w });
		}

		public static float DotProduct(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

		public static Vector4 zero { get { return new Vector4(0F, 0F, 0F, 0F); } }

		public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }

		public static implicit operator Vector4(Vector3 v) { return new Vector4(v.x, v.y, v.z, 0F); }
		public static implicit operator Vector3(Vector4 v) { return new Vector3(v.x, v.y, v.z); }
	}
}
