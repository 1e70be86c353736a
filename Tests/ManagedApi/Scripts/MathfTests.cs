using System;
using KorvoEngine;

namespace KorvoApiTests
{
	public static class MathfTests
	{
		const float NaN = float.NaN;

		public static void TestMinMaxNaNOrder()
		{
			// An unordered pair gives the second operand.
			float[,] cases = {
				// a, b, Min, Max
				{ 1F, NaN, NaN, NaN },
				{ NaN, 1F, 1F, 1F },
				{ 1F, 2F, 1F, 2F },
				{ 2F, 1F, 1F, 2F },
			};
			for (int i = 0; i < cases.GetLength(0); ++i)
			{
				Check.Same(cases[i, 2], Mathf.Min(cases[i, 0], cases[i, 1]), "Min case " + i);
				Check.Same(cases[i, 3], Mathf.Max(cases[i, 0], cases[i, 1]), "Max case " + i);
			}
			Check.Equal(-3, Mathf.Min(-3, 4), "int Min");
			Check.Equal(4, Mathf.Max(-3, 4), "int Max");
		}

		public static void TestClamps()
		{
			float[,] unit = { { -0.5F, 0F }, { 1.5F, 1F }, { 0.25F, 0.25F }, { NaN, NaN } };
			for (int i = 0; i < unit.GetLength(0); ++i)
				Check.Same(unit[i, 1], Mathf.ClampUnit(unit[i, 0]), "ClampUnit " + unit[i, 0]);
			Check.Same(10F, Mathf.Lerp(0F, 10F, 2F), "Lerp t = 2");
			Check.Same(2.5F, Mathf.Lerp(0F, 10F, 0.25F), "Lerp t = 0.25");
			Check.Same(NaN, Mathf.Clamp(NaN, 0F, 1F), "Clamp NaN");
			// Lower bound first: with min > max, below min gives min, else max.
			Check.Same(5F, Mathf.Clamp(1F, 5F, 2F), "min > max, below min");
			Check.Same(2F, Mathf.Clamp(6F, 5F, 2F), "min > max, not below min");
			Check.Equal(5, Mathf.Clamp(1, 5, 2), "int min > max");
			Check.Equal(3, Mathf.Clamp(3, 0, 10), "int inside");
			Check.Equal(10, Mathf.Clamp(11, 0, 10), "int above");
		}

		public static void TestRounding()
		{
			// value, Round, Floor, FloorAsInt, CeilToInt
			float[,] cases = {
				{ 0.5F, 0F, 0F, 0F, 1F },
				{ 1.5F, 2F, 1F, 1F, 2F },
				{ 2.5F, 2F, 2F, 2F, 3F },
				{ 3.5F, 4F, 3F, 3F, 4F },
				{ -2.5F, -2F, -3F, -3F, -2F },
				{ -0.5F, -0F, -1F, -1F, 0F },
				{ 2F, 2F, 2F, 2F, 2F },
			};
			for (int i = 0; i < cases.GetLength(0); ++i)
			{
				float v = cases[i, 0];
				Check.Same(cases[i, 1], Mathf.Round(v), "Round " + v);
				Check.Same(cases[i, 2], Mathf.Floor(v), "Floor " + v);
				Check.Equal((int)cases[i, 3], Mathf.FloorAsInt(v), "FloorAsInt " + v);
				Check.Equal((int)cases[i, 4], Mathf.CeilToInt(v), "CeilToInt " + v);
			}
		}

		public static void TestWrapWithNegativeValues()
		{
			float[,] cases = { { 5.5F, 2F, 1.5F }, { -0.5F, 2F, 1.5F }, { -4F, 2F, 0F }, { 1F, 2F, 1F }, { -2.5F, 1F, 0.5F } };
			for (int i = 0; i < cases.GetLength(0); ++i)
				Check.Same(cases[i, 2], Mathf.Wrap(cases[i, 0], cases[i, 1]), "Wrap (" + cases[i, 0] + ", " + cases[i, 1] + ")");
		}

		public static void TestNearlyEqual()
		{
			Check.True(Mathf.NearlyEqual(1F, 1.0000001F), "1 and 1.0000001");
			Check.True(Mathf.NearlyEqual(0F, 1e-45F), "absolute floor");
			Check.True(!Mathf.NearlyEqual(1000F, 1000.01F), "1000 and 1000.01");
			Check.True(!Mathf.NearlyEqual(0F, 1e-43F), "beyond the floor");
			Check.True(!Mathf.NearlyEqual(NaN, NaN), "NaN");
			Check.True(Mathf.NearlyEqual(-5F, -5F), "equal negatives");
		}

		public static void TestWrappersAndAbs()
		{
			Check.Same(3F, Mathf.Sqrt(9F), "Sqrt");
			Check.Same((float)Math.Sin(0.5), Mathf.Sin(0.5F), "Sin through double");
			Check.Same(1F, Mathf.Cos(0F), "Cos");
			Check.Same(8F, Mathf.Pow(2F, 3F), "Pow");
			Check.Same(2F, Mathf.Abs(-2F), "Abs float");
			Check.Equal(7, Mathf.Abs(-7), "Abs int");
			Check.Throws<OverflowException>(delegate { Mathf.Abs(int.MinValue); }, "Abs of the smallest int");
			Check.Same(0F, Mathf.Tan(0F), "Tan");
			Check.Same((float)Math.Asin(0.5), Mathf.Asin(0.5F), "Asin");
		}
	}
}
