using System;
using KorvoEngine;

namespace KorvoApiTests
{
	public static class MatrixTests
	{
		static Matrix4x4 Sequence()
		{
			Matrix4x4 m = new Matrix4x4();
			for (int i = 0; i < 16; ++i) m[i] = i + 1;
			return m;
		}

		static void SameMatrix(Matrix4x4 expected, Matrix4x4 actual, string what)
		{
			for (int i = 0; i < 16; ++i) Check.Same(expected[i], actual[i], what + " [" + i + "]");
		}

		public static void TestIndexerUsesTheCombinedIndex()
		{
			Matrix4x4 m = Sequence();
			Check.Same(2F, m[1, 0], "(1, 0) is the second stored float");
			Check.Same(m.m10, m[1, 0], "(1, 0) is m10");
			Check.Same(m.m01, m[4, 0], "(4, 0) is m01");
			Check.Same(m.m11, m[5, 0], "(5, 0) is m11");
			Check.Same(m.m23, m[2, 3], "(2, 3) is m23");
			Check.Throws<IndexOutOfRangeException>(delegate { float f = m[0, 4]; f += 1F; }, "(0, 4) is index 16");
			Check.Throws<IndexOutOfRangeException>(delegate { float f = m[-1]; f += 1F; }, "index -1");
			Check.Throws<IndexOutOfRangeException>(delegate { Matrix4x4 c = m; c[16] = 0F; }, "set index 16");
			m[3, 3] = 99F;
			Check.Same(99F, m.m33, "set (3, 3)");
			SameMatrix(Sequence(), Sequence(), "unchanged");
		}

		public static void TestColumnsAndTransforms()
		{
			Matrix4x4 t = Matrix4x4.identity;
			t.m03 = 1F;
			t.m13 = 2F;
			t.m23 = 3F;
			Vector4 column = t.ReadColumn(3);
			Check.True(column.x == 1F && column.y == 2F && column.z == 3F && column.w == 1F, "ReadColumn (3)");
			Vector3 p = new Vector3(4F, 5F, 6F);
			Check.Same(new Vector3(5F, 7F, 9F), t.TransformPointAffine(p), "affine point adds the translation");
			Check.Same(p, t.TransformDirection(p), "direction ignores the translation");
			Check.Same(p, Matrix4x4.identity.TransformPointProjective(p), "projective with identity");
			Matrix4x4 perspective = Matrix4x4.identity;
			perspective.m32 = 0.5F;
			perspective.m33 = 0F;
			Check.Near(new Vector3(4F / 3F, 5F / 3F, 2F), perspective.TransformPointProjective(p), 1e-6F, "divides by w");
			Matrix4x4 w = Matrix4x4.zero;
			w.WriteColumn(2, new Vector4(1F, 2F, 3F, 4F));
			Check.True(w.m02 == 1F && w.m12 == 2F && w.m22 == 3F && w.m32 == 4F, "WriteColumn");
			Matrix4x4 s = Matrix4x4.ScaleMatrix(new Vector3(2F, 3F, 4F));
			Check.Same(new Vector3(2F, 3F, 4F), s.TransformPointAffine(Vector3.one), "ScaleMatrix");
			Check.Same(1F, s.m33, "ScaleMatrix m33");
		}

		public static void TestProducts()
		{
			Matrix4x4 m = Sequence();
			SameMatrix(m, Matrix4x4.identity * m, "identity * M");
			SameMatrix(m, m * Matrix4x4.identity, "M * identity");
			Matrix4x4 p = m * m;
			// Row 0 of m is (1, 5, 9, 13), column 0 is (1, 2, 3, 4).
			Check.Same(1F + 10F + 27F + 52F, p.m00, "(M M) 00");
			Vector4 v = m * new Vector4(1F, 0F, 0F, 1F);
			Check.True(v.x == 14F && v.y == 16F && v.z == 18F && v.w == 20F, "M v");
		}

		public static void TestInverseAndTRS()
		{
			SameMatrix(Matrix4x4.zero, Matrix4x4.Inverse(Matrix4x4.zero), "inverse of zero");
			SameMatrix(Matrix4x4.zero, Sequence().inverted, "inverse of a singular matrix");
			SameMatrix(Matrix4x4.identity, Matrix4x4.identity.inverted, "inverse of identity");
			Quaternion q = Quaternion.AngleAxis(30F, new Vector3(1F, 1F, 0F));
			Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), q, new Vector3(2F, 2F, 2F));
			Vector3 p = new Vector3(0.5F, -1F, 2F);
			Check.Near(q * (p * 2F) + new Vector3(1F, 2F, 3F), trs.TransformPointAffine(p), 1e-5F, "TRS: scale, rotate, translate");
			Check.Near(p, trs.inverted.TransformPointAffine(trs.TransformPointAffine(p)), 1e-5F, "inverse undoes TRS");
		}

		public static void TestEqualityAndHash()
		{
			Matrix4x4 a = Matrix4x4.identity;
			Matrix4x4 b = Matrix4x4.identity;
			b.m33 = 2F;
			Check.True(!a.Equals(b), "differ in m33");
			Check.True(a.Equals(Matrix4x4.identity), "same");
			a.m12 = float.NaN;
			Matrix4x4 c = a;
			Check.True(a.Equals(c), "NaN in the same element");
			Check.True(!Matrix4x4.identity.Equals(Vector4.zero), "another type");
			Matrix4x4 id = Matrix4x4.identity;
			int expected = id.ReadColumn(0).GetHashCode() ^ (id.ReadColumn(1).GetHashCode() << 2) ^
				(id.ReadColumn(2).GetHashCode() >> 2) ^ (id.ReadColumn(3).GetHashCode() >> 1);
			Check.Equal(expected, id.GetHashCode(), "hash of the columns");
		}
	}
}
