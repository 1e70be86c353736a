using System;
using KorvoEngine;

namespace KorvoApiTests
{
	public static class VectorTests
	{
		public static void TestNormalisation()
		{
			float nan = float.NaN;
			Vector3[] toZero = { new Vector3(0F, 0F, 0F), new Vector3(1e-5F, 0F, 0F), new Vector3(nan, 0F, 0F) };
			foreach (Vector3 v in toZero)
				Check.Same(Vector3.zero, Vector3.UnitVector(v), "UnitVector " + v);
			Check.Same(new Vector3(0.6F, 0F, 0.8F), Vector3.UnitVector(new Vector3(3F, 0F, 4F)), "UnitVector (3, 0, 4)");
			Vector3 w = new Vector3(0F, 2F, 0F);
			Check.Same(Vector3.axisY, w.unit, "unit");
			Check.Same(new Vector3(0F, 2F, 0F), w, "unit leaves the vector");
			w.MakeUnit();
			Check.Same(Vector3.axisY, w, "MakeUnit");
			Check.Same(5F, new Vector3(3F, 4F, 0F).length, "length");
			Check.Same(5F, Vector3.Length(new Vector3(0F, 3F, 4F)), "Length");
		}

		public static void TestLerpClampsAndSlerpTurns()
		{
			Vector3 a = new Vector3(1F, 2F, 3F);
			Vector3 b = new Vector3(5F, 6F, 7F);
			Check.Same(b, Vector3.Lerp(a, b, 2F), "Lerp t = 2");
			Check.Same(a, Vector3.Lerp(a, b, -1F), "Lerp t = -1");
			Check.Same(new Vector3(3F, 4F, 5F), Vector3.Lerp(a, b, 0.5F), "Lerp t = 0.5");
			Vector3 half = Vector3.Slerp(new Vector3(1F, 0F, 0F), new Vector3(0F, 2F, 0F), 0.5F);
			float s = 1.5F * 0.70710678F;
			Check.Near(new Vector3(s, s, 0F), half, 1e-5F, "Slerp turns the direction and lerps the length");
			Check.Same(Vector3.Slerp(a, b, 1F), Vector3.Slerp(a, b, 1.5F), "Slerp t = 1.5");
			Check.Same(Vector3.Slerp(a, b, 0F), Vector3.Slerp(a, b, -1F), "Slerp t = -1");
		}

		public static void TestApproximateComparisons()
		{
			Vector2 p = new Vector2(1F, 1F);
			Check.True(p == new Vector2(1F, 1.000001F), "Vector2 == at 1e-6");
			Check.True(!(p != new Vector2(1F, 1.000001F)), "Vector2 != at 1e-6");
			Check.True(!(p == new Vector2(1F, 1.0001F)), "Vector2 == at 1e-4");
			Check.True(p != new Vector2(1F, 1.0001F), "Vector2 != at 1e-4");
			Vector3 n = new Vector3(float.NaN, 0F, 0F);
			Check.True(n.Equals(n), "Equals with NaN");
			Vector3 n2 = n;
			Check.True(!(n != n2), "!= with NaN");
			Check.True(!(new Vector3(1F, 1F, 1F) != new Vector3(1F, 1F, 1.000001F)), "Vector3 != at 1e-6");
			Check.True(new Vector3(1F, 1F, 1F) != new Vector3(1F, 1F, 1.0001F), "Vector3 != at 1e-4");
			Check.True(new Vector3(0F, 0F, 0F).Equals(new Vector3(-0F, 0F, 0F)), "+0 equals -0");
			Check.True(!new Vector3(1F, 2F, 3F).Equals(new Vector4(1F, 2F, 3F, 0F)), "Equals of another type");
			Check.True(!new Vector2(1F, 2F).Equals(new Vector3(1F, 2F, 0F)), "Vector2 Equals of a Vector3");
		}

		public static void TestIndexers()
		{
			Vector3 v = new Vector3(1F, 2F, 3F);
			Check.Same(3F, v[2], "v[2]");
			v[1] = 7F;
			Check.Same(7F, v.y, "set v[1]");
			Check.Throws<IndexOutOfRangeException>(delegate { float f = v[3]; f += 1F; }, "v[3]");
			Check.Throws<IndexOutOfRangeException>(delegate { float f = v[-1]; f += 1F; }, "v[-1]");
			Check.Throws<IndexOutOfRangeException>(delegate { Vector3 c = v; c[3] = 0F; }, "set v[3]");
			Check.Same(new Vector3(1F, 7F, 3F), v, "a failed set leaves the vector");
			Vector4 q = new Vector4(1F, 2F, 3F, 4F);
			Check.Same(4F, q[3], "Vector4 [3]");
			Check.Throws<IndexOutOfRangeException>(delegate { float f = q[4]; f += 1F; }, "Vector4 [4]");
			Check.Throws<IndexOutOfRangeException>(delegate { float f = q[-1]; f += 1F; }, "Vector4 [-1]");
		}

		public static void TestConversionsAndConstructors()
		{
			Vector3 fromTwo = new Vector2(1F, 2F);
			Check.Same(new Vector3(1F, 2F, 0F), fromTwo, "Vector2 to Vector3");
			Vector2 toTwo = new Vector3(1F, 2F, 3F);
			Check.True(toTwo.x == 1F && toTwo.y == 2F, "Vector3 to Vector2");
			Vector4 four = new Vector3(1F, 2F, 3F);
			Check.Same(0F, four.w, "Vector4 from Vector3");
			Vector3 back = new Vector4(1F, 2F, 3F, 4F);
			Check.Same(new Vector3(1F, 2F, 3F), back, "Vector4 to Vector3");
			Check.Same(new Vector3(1F, 2F, 0F), new Vector3(1F, 2F), "two-float Vector3");
			Vector4 two = new Vector4(1F, 2F);
			Check.True(two.z == 0F && two.w == 0F, "two-float Vector4");
		}

		public static void TestArithmetic()
		{
			Vector3 a = new Vector3(1F, 2F, 3F);
			Vector3 b = new Vector3(4F, 5F, 6F);
			Check.Same(new Vector3(5F, 7F, 9F), a + b, "+");
			Check.Same(new Vector3(-3F, -3F, -3F), a - b, "-");
			Check.Same(new Vector3(-1F, -2F, -3F), -a, "negation");
			Check.Same(new Vector3(2F, 4F, 6F), 2F * a, "float * v");
			Check.Same(new Vector3(0.5F, 1F, 1.5F), a / 2F, "/");
			Check.Same(new Vector3(4F, 10F, 18F), Vector3.ComponentProduct(a, b), "ComponentProduct");
			Check.Same(new Vector3(-3F, 6F, -3F), Vector3.CrossProduct(a, b), "CrossProduct");
			Check.Same(new Vector3(1F, float.NaN, 3F), Vector3.ComponentMin(a, new Vector3(2F, float.NaN, 4F)),
				"ComponentMin: an unordered pair gives the second");
			Check.Same(new Vector3(2F, 2F, 4F), Vector3.ComponentMax(a, new Vector3(2F, 0F, 4F)), "ComponentMax");
			Vector2 c = new Vector2(1F, 2F) * 3F;
			Check.True(c.x == 3F && c.y == 6F, "Vector2 *");
			Check.Same(13F, new Vector2(2F, 3F).sqrMagnitude, "Vector2 sqrMagnitude");
			Check.Same(-1F, Vector3.negativeAxisX.x, "negativeAxisX");
		}

		public static void TestHashCodes()
		{
			Check.Equal(0, Vector3.zero.GetHashCode(), "hash (0, 0, 0)");
			Check.Equal(0x3F800000, new Vector3(1F, 0F, 0F).GetHashCode(), "hash (1, 0, 0)");
			Check.Equal(0x3F800000 ^ (0x40000000 << 2), new Vector2(1F, 2F).GetHashCode(), "Vector2 hash");
			Check.Equal(0x3F800000 >> 2, new Vector3(0F, 0F, 1F).GetHashCode(), "z shifts right");
			Check.Equal(unchecked((int)0x80000000) >> 1, new Vector4(0F, 0F, 0F, -0F).GetHashCode(),
				"the bit pattern of -0, shifted arithmetically");
		}

		public static void TestText()
		{
			Check.Equal("(1.0, 2.0, 3.0)", new Vector3(1F, 2F, 3F).ToString(), "Vector3 text");
			Check.Equal("(1.0, 2.0)", new Vector2(1F, 2F).ToString(), "Vector2 text");
			Check.Equal("(1.0, 2.0, 3.0, 4.0)", new Vector4(1F, 2F, 3F, 4F).ToString(), "Vector4 text");
		}
	}
}
