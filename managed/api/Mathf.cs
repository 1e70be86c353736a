using System;

namespace KorvoEngine
{
	// Single-precision math: transcendental functions and rounding over the
	// class library's double-precision routines, the rest with a fixed
	// comparison order (an unordered pair gives the second operand).
	public static class Mathf
	{
		public static float Sin(float f) { return (float)Math.Sin(f); }
		public static float Cos(float f) { return (float)Math.Cos(f); }
		public static float Tan(float f) { return (float)Math.Tan(f); }
		public static float Asin(float f) { return (float)Math.Asin(f); }
		public static float Sqrt(float f) { return (float)Math.Sqrt(f); }

		public static float Abs(float f) { return Math.Abs(f); }
		// The smallest int throws OverflowException.
		public static int Abs(int value) { return Math.Abs(value); }

		public static float Min(float a, float b) { return a < b ? a : b; }
		public static int Min(int a, int b) { return a < b ? a : b; }
		public static float Max(float a, float b) { return a > b ? a : b; }
		public static int Max(int a, int b) { return a > b ? a : b; }

		public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
		public static float Floor(float f) { return (float)Math.Floor(f); }
		// Ties go to the even neighbour.
		public static float Round(float f) { return (float)Math.Round(f); }
		public static int CeilToInt(float f) { return (int)Math.Ceiling(f); }
		public static int FloorAsInt(float f) { return (int)Math.Floor(f); }

		// The lower bound is tested first; NaN passes both tests unchanged.
		public static float Clamp(float value, float min, float max)
		{
			if (value < min) return min;
			if (value > max) return max;
			return value;
		}

		public static int Clamp(int value, int min, int max)
		{
			if (value < min) return min;
			if (max < value) return max;
			return value;
		}

		public static float ClampUnit(float value)
		{
			if (value < 0F) return 0F;
			if (value > 1F) return 1F;
			return value;
		}

		public static float Lerp(float a, float b, float t) { return a + (b - a) * ClampUnit(t); }

		// Relative to the larger magnitude, with an absolute floor of eight
		// times the smallest denormal.
		public static bool NearlyEqual(float a, float b)
		{
			float d = Abs(b - a);
			float s = Max(Abs(a), Abs(b));
			float m = 9.99999997e-07f * s;
			float limit = Max(m, FloatBits.FromBits(8));
			return d < limit;
		}

		// Also for negative t: Wrap (-0.5, 2) is 1.5.
		public static float Wrap(float t, float length)
		{
			float q = t / length;
			return t - Floor(q) * length;
		}
	}
}
